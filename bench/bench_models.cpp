// Cost of reading ClickUp replies into display values and of the shared formatting helpers.
#include "core/Formatting.h"
#include "core/JsonReader.h"
#include "services/clickup/ClickUpConversions.h"
#include "services/clickup/TimeEntryListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {
// Used as the reply's entry count, as the count each decode must return, and as the loop length in
// the per-value time benchmarks.
constexpr int entryCount = 5000;

// A time-entry list reply shaped like ClickUp's: most entries finished, some without task, the
// last one running; numbers mostly as text, some as JSON numbers.
QByteArray timeEntriesReply() {
    const qint64 dayStart = 1772409600000; // 2026-03-02 00:00 UTC
    const QStringList statuses{QStringLiteral("in progress"), QStringLiteral("In Review"),
                               QStringLiteral("code review"), QStringLiteral("done"),
                               QStringLiteral("needs quote")};
    QJsonArray entries;
    for (int i = 0; i < entryCount; ++i) {
        // Starts 90,000 ms apart; durations of 60,000 + (i % 7) × 5,000 range from 60,000 to
        // 90,000 ms, so the longest entry ends just as the next starts and none overlap.
        const qint64 start = dayStart + qint64(i) * 90000;
        const qint64 duration = 60000 + (i % 7) * 5000;
        // Only entry 4999 runs: its end is null and its duration is minus its start.
        const bool running = i == entryCount - 1;
        QJsonObject entry{
            {QStringLiteral("id"), QString::number(4211094917234000000LL + i)},
            {QStringLiteral("wid"), QStringLiteral("9012345678")},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("id"), 81234567},
                         {QStringLiteral("username"), QStringLiteral("Jane Doe")},
                         {QStringLiteral("email"), QStringLiteral("jane@example.com")},
                         {QStringLiteral("color"), QStringLiteral("#7b68ee")},
                         {QStringLiteral("initials"), QStringLiteral("JD")},
                         {QStringLiteral("profilePicture"), QJsonValue::Null}}},
            {QStringLiteral("billable"), false},
            {QStringLiteral("description"), i % 3 == 0 ? QStringLiteral("Follow-up call") : QString()},
            {QStringLiteral("tags"), QJsonArray()},
            {QStringLiteral("source"), QStringLiteral("clickup")},
            {QStringLiteral("at"), QString::number(start + duration + 123)},
        };
        // Even entries give start and duration as text, odd ones as JSON numbers; entry 4999 is
        // odd, so its negative duration comes as a number.
        if (i % 2 == 0) {
            entry.insert(QStringLiteral("start"), QString::number(start));
            entry.insert(QStringLiteral("duration"), QString::number(running ? -start : duration));
        } else {
            entry.insert(QStringLiteral("start"), start);
            entry.insert(QStringLiteral("duration"), running ? -start : duration);
        }
        entry.insert(QStringLiteral("end"),
                     running ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::number(start + duration)));
        // Every tenth entry, 500 in all, has no task, task URL or task location.
        if (i % 10 != 0) {
            // The task id is i % 400 in base 36, padded with '0' to five places: i = 399 is 11 ×
            // 36 + 3, written "b3", padded to "000b3", so the id is "86c0000b3"; 400 distinct
            // tasks in all.
            const QString taskId = QStringLiteral("86c0%1").arg(i % 400, 5, 36, QLatin1Char('0'));
            entry.insert(QStringLiteral("task"),
                         QJsonObject{{QStringLiteral("id"), taskId},
                                     {QStringLiteral("name"),
                                      QStringLiteral("Task %1 [Client %2]").arg(i % 400).arg(i % 9)},
                                     {QStringLiteral("status"),
                                      QJsonObject{{QStringLiteral("status"), statuses[i % statuses.size()]},
                                                  {QStringLiteral("color"), QStringLiteral("#4194f6")},
                                                  {QStringLiteral("type"), QStringLiteral("custom")},
                                                  {QStringLiteral("orderindex"), i % 5}}},
                                     {QStringLiteral("custom_type"), QJsonValue::Null}});
            entry.insert(QStringLiteral("task_url"), QStringLiteral("https://app.clickup.com/t/") + taskId);
            entry.insert(QStringLiteral("task_location"),
                         QJsonObject{{QStringLiteral("list_id"), QStringLiteral("901234")},
                                     {QStringLiteral("folder_id"), QStringLiteral("901233")},
                                     {QStringLiteral("space_id"), QStringLiteral("90120")}});
        }
        entries.append(entry);
    }
    // Compact JSON, without whitespace, so the bytes are exactly what is parsed.
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), entries}}).toJson(QJsonDocument::Compact);
}

// Built once, on first use, and shared by every benchmark below.
const QByteArray& reply() {
    static const QByteArray bytes = timeEntriesReply();
    return bytes;
}

// The whole road of a list reply: bytes → reply type → display values.
void decodeTimeEntries(benchmark::State& state) {
    const QByteArray& bytes = reply();
    // The zone is taken once, outside the timed loop.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state) {
        bool clockRead = false;
        const QList<TimeEntry> entries = TimeEntryListing::decode(bytes, zone, clockRead);
        // A wrong count marks the run as an error, but the loop keeps going.
        if (entries.size() != entryCount) {
            state.SkipWithError("entries lost");
        }
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(decodeTimeEntries)->Unit(benchmark::kMillisecond);

// The same reply again, as each refresh brings it while nothing changed: new bytes equal to the last,
// compared with them and the kept entries given back.
void listingOfTheSameBytes(benchmark::State& state) {
    TimeEntryListing listing;
    // A first call before timing, so each timed call gets bytes equal to the last ones.
    listing.entriesOf(reply());
    for (auto _ : state) {
        // A deep copy into a new buffer: the bytes are equal but not shared, so the listing must
        // compare their contents.
        const QByteArray again(reply().constData(), reply().size());
        const QList<TimeEntry> entries = listing.entriesOf(again);
        if (entries.size() != entryCount) {
            state.SkipWithError("entries lost");
        }
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(listingOfTheSameBytes)->Unit(benchmark::kMillisecond);

// 1,000 epoch times to local date-times: through the C library's local time (with TZ unset, a look at
// /etc/localtime for each), and in the system zone taken once.
void localTimePerValue(benchmark::State& state) {
    for (auto _ : state) {
        for (qint64 i = 0; i < entryCount; ++i) {
            // One value a minute from the same start; entryCount values span 5,000 minutes, about
            // 3.5 days.
            benchmark::DoNotOptimize(QDateTime::fromMSecsSinceEpoch(1772438400000 + i * 60000));
        }
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(localTimePerValue)->Unit(benchmark::kMicrosecond);

void zoneTakenOnce(benchmark::State& state) {
    for (auto _ : state) {
        // Taken inside the timed loop, once per 5,000 values, so its cost counts.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        for (qint64 i = 0; i < entryCount; ++i) {
            benchmark::DoNotOptimize(dateFromMilliseconds(1772438400000 + i * 60000, zone));
        }
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(zoneTakenOnce)->Unit(benchmark::kMicrosecond);

// Qt's JSON parse of the same bytes alone: the floor under decodeTimeEntries.
void parseTimeEntriesJsonOnly(benchmark::State& state) {
    const QByteArray& bytes = reply();
    for (auto _ : state) {
        // Only the parse; the document is discarded.
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(parseTimeEntriesJsonOnly)->Unit(benchmark::kMillisecond);

void hoursMinutes(benchmark::State& state) {
    double milliseconds = 0;
    for (auto _ : state) {
        // Each call gets a new value: milliseconds grows by 61,234.5 per iteration and returns to
        // zero after the 23,517th step, when it first passes 400 h (1,440,000,000 ms).
        benchmark::DoNotOptimize(hoursMinutesText(milliseconds));
        milliseconds += 61234.5;
        if (milliseconds > 400.0 * 3600 * 1000) {
            milliseconds = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(hoursMinutes);

void colorsFromHex(benchmark::State& state) {
    // Eight inputs in different forms: with and without '#', with three, five, six and eight
    // digits, with surrounding blanks, and with non-hex letters.
    const QStringList samples{QStringLiteral("#7b68ee"),  QStringLiteral("#FF0000"),
                              QStringLiteral("80FF0000"), QStringLiteral("#abc"),
                              QStringLiteral(" #f80 "),   QStringLiteral("12345"),
                              QStringLiteral("GGGGGG"),   QStringLiteral("#4194f6")};
    qsizetype index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(colorFromHex(samples[index]));
        // Round-robin over the samples, so each is used in turn.
        index = (index + 1) % samples.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(colorsFromHex);
} // namespace

// Google Benchmark's own main, with no Qt application object.
BENCHMARK_MAIN();
