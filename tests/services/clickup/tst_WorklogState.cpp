// Today's time entries against a fake ClickUp client: the day asked for, the order, the total (with
// ClickUp's running entry, which comes with a negative duration), the filter and failures.
#include "core/Log.h"
#include "support/FakeClickUpAPI.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/SettingsFileService.h"
#include "services/clickup/WorklogState.h"

#include <QSignalSpy>

#include <ctime>
#include <memory>

namespace {
// Every entry the helpers build falls on this day, and kNow is 15:00 on it, so a running entry
// started at 14:40 has run for 20 minutes when the total is taken.
const QDate kMonday(2026, 3, 2);
// The team the fetches name (made on the heap, as every value that goes into a coroutine).
const QString kTeam = onHeap(u"team-1");
const QDateTime kNow(kMonday, QTime(15, 0));

// Builds a finished entry on kMonday whose duration is in milliseconds as a double, so 30 minutes
// gives 1 800 000, and whose end is start plus that duration, so both always agree.
TimeEntry entry(const QString& id, const QString& taskId, const QString& taskName, QTime start,
                qint64 durationMinutes) {
    TimeEntry e;
    e.id = id;
    e.taskId = taskId;
    e.taskName = taskName;
    e.startTime = QDateTime(kMonday, start);
    e.duration = double(durationMinutes * 60 * 1000);
    e.endTime = e.startTime.addMSecs(qint64(e.duration));
    return e;
}

// How ClickUp lists the timer that still runs: no end, duration minus its start.
TimeEntry runningEntry(const QString& id, QTime start) {
    // Starts from a zero-length entry so that id, task and start are filled in, then overrides the
    // end and the duration.
    TimeEntry e = entry(id, QStringLiteral("run"), QStringLiteral("Running task"), start, 0);
    e.endTime = e.startTime;
    // The duration is the negated epoch milliseconds of the start, so adding the current epoch
    // time gives the elapsed time: started at 14:40 and read at 15:00, that is 1 200 000 ms.
    e.duration = -double(e.startTime.toMSecsSinceEpoch());
    return e;
}
} // namespace

// Each test function gets a fresh fake clock, fake API and state from init, so API calls, entries
// and errors never carry over between tests.
class WorklogStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeClickUpAPI> m_api;
    std::unique_ptr<WorklogState> m_state;

private Q_SLOTS:
    void initTestCase() {
        // A zone ahead of UTC makes local midnight differ from UTC midnight, so the start date of
        // the query shows which one is used; tzset makes the C runtime reread TZ.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        // Debug logging is switched on for the whole run because several tests assert on "[API]"
        // log lines.
        Log::setDebugEnabled(true);
    }

    void init() {
        m_clock = std::make_unique<FakeClock>(kNow);
        m_api = std::make_unique<FakeClickUpAPI>();
        // The state keeps the API it is given, so the API has to exist before the state does.
        m_state = std::make_unique<WorklogState>(*m_api);
    }

    void cleanup() {
        // The state is released before the clock; the API stays until the next init replaces it,
        // after the state that refers to it is already gone.
        m_state.reset();
        m_clock.reset();
    }

    void fetchAsksFromLocalMidnightAndSortsNewestFirst() {
        // The starts are given as 09:00, 13:00 and 11:00, so sorting newest first must give b
        // (13:00), c (11:00), a (09:00).
        m_api->timeEntries = {entry("a", "t1", "Morning", QTime(9, 0), 30),
                              entry("b", "t2", "Afternoon", QTime(13, 0), 30),
                              entry("c", "t3", "Late morning", QTime(11, 0), 30)};
        LogCapture log;
        QSignalSpy loadingSpy(m_state.get(), &WorklogState::isLoadingChanged);

        awaitTask(m_state->fetchTimeEntries(kTeam));

        const auto call = m_api->calls(FakeClickUpAPI::getTimeEntriesOp).constFirst();
        QCOMPARE(call.teamId, QStringLiteral("team-1"));
        // Midnight is taken in local time on kMonday, which is not UTC midnight in this zone.
        QCOMPARE(call.startDate, QDateTime(kMonday, QTime(0, 0)));
        QStringList order;
        for (const TimeEntry& e : m_state->timeEntries()) {
            order.append(e.id);
        }
        QCOMPARE(order, QStringList({"b", "c", "a"}));
        QVERIFY(!m_state->error());
        QVERIFY(!m_state->isLoading());
        // Two changes are expected, loading switching on at the start of the fetch and off at its
        // end.
        QCOMPARE(loadingSpy.count(), 2);
        QVERIFY(log.contains(QStringLiteral("[API] Fetched 3 time entries")));
        QVERIFY(log.contains(QStringLiteral("[API] fetchTimeEntries() called with teamId: team-1")));
    }

    void afterMidnightOnlyTheNewDayIsAsked() {
        // At 00:05 on Tuesday, Monday's entries must not be asked for: the start date moves to
        // Tuesday's midnight.
        m_clock->set(QDateTime(kMonday.addDays(1), QTime(0, 5)));
        awaitTask(m_state->fetchTimeEntries(kTeam));
        QCOMPARE(m_api->calls(FakeClickUpAPI::getTimeEntriesOp).constFirst().startDate,
                 QDateTime(kMonday.addDays(1), QTime(0, 0)));
    }

    void totalTimeText_data() {
        QTest::addColumn<QList<TimeEntry>>("entries");
        QTest::addColumn<QString>("total");

        QTest::newRow("no entries") << QList<TimeEntry>{} << "00:00";
        QTest::newRow("30 and 45 minutes")
            << QList<TimeEntry>{entry("a", "t", "A", QTime(9, 0), 30), entry("b", "t", "B", QTime(10, 0), 45)}
            << "01:15";
        TimeEntry almostHour = entry("a", "t", "A", QTime(9, 0), 0);
        // 3 599 000 ms is 59:59, which shows as 00:59 because the leftover seconds are cut off,
        // not rounded.
        almostHour.duration = (59 * 60 + 59) * 1000.0;
        QTest::newRow("seconds are dropped") << QList<TimeEntry>{almostHour} << "00:59";
        // The finished entry gives 30 minutes and the running one gives 20 (14:40 to kNow 15:00),
        // so the total is 00:50.
        QTest::newRow("a running entry counts up to now, never negative")
            << QList<TimeEntry>{entry("a", "t", "A", QTime(9, 0), 30), runningEntry("r", QTime(14, 40))}
            << "00:50";
    }

    void totalTimeText() {
        QFETCH(QList<TimeEntry>, entries);
        QFETCH(QString, total);
        m_api->timeEntries = entries;
        awaitTask(m_state->fetchTimeEntries(kTeam));
        QCOMPARE(m_state->totalTimeText(), total);
    }

    void filteredEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");

        // Entry c starts at 08:00, so newest first gives b (11:00), a (09:00), c (08:00). The
        // match ignores case, falls back to the task id ("CU-9" is found inside "cu-99"), and
        // keeps the leading space in " login", which still matches "Fix login".
        QTest::newRow("empty text keeps all") << QString() << QStringList{"b", "a", "c"};
        QTest::newRow("capitals match lower-case names") << "LOGIN" << QStringList{"a"};
        QTest::newRow("task id when the name does not match") << "CU-9" << QStringList{"c"};
        QTest::newRow("no trimming") << " login" << QStringList{"a"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void filteredEntries() {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        m_api->timeEntries = {entry("a", "x1", "Fix login bug", QTime(9, 0), 30),
                              entry("b", "x2", "Write docs", QTime(11, 0), 30),
                              entry("c", "cu-99", "Meeting", QTime(8, 0), 30)};
        awaitTask(m_state->fetchTimeEntries(kTeam));

        QStringList found;
        for (const TimeEntry& e : m_state->filteredEntries(text)) {
            found.append(e.id);
        }
        QCOMPARE(found, ids);
    }

    void failureKeepsTheEntries_data() {
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("logLine");
        // Each failure kind has its own error text and its own log line: an HTTP 503 from the API,
        // and a transport failure raised below the API layer.
        QTest::newRow("API error") << true << "Server error: 503"
                                   << "[API] Failed to fetch time entries";
        QTest::newRow("transport failure") << false << "Network error: Host unreachable"
                                           << "[API] Unexpected error fetching time entries";
    }

    void failureKeepsTheEntries() {
        QFETCH(bool, apiError);
        QFETCH(QString, errorText);
        QFETCH(QString, logLine);
        m_api->timeEntries = {entry("a", "t1", "A", QTime(9, 0), 30)};
        awaitTask(m_state->fetchTimeEntries(kTeam));
        // A successful fetch first, so that there are entries the failed fetch must leave in
        // place.
        const QList<TimeEntry> before = m_state->timeEntries();

        // Emptied so that the next successful fetch returns nothing, which shows that a success
        // replaces the kept list.
        m_api->timeEntries.clear();
        // Only the next getTimeEntries call fails; the recovery fetch at the end goes through
        // normally.
        m_api->failNext(FakeClickUpAPI::getTimeEntriesOp,
                        apiError
                            ? std::make_exception_ptr(APIError::httpError(503, std::nullopt))
                            : std::make_exception_ptr(FakeClickUpAPI::TransportFailure("Host unreachable")));
        LogCapture log;
        QSignalSpy entriesSpy(m_state.get(), &WorklogState::timeEntriesChanged);
        awaitTask(m_state->fetchTimeEntries(kTeam));

        QCOMPARE(m_state->timeEntries(), before);
        // A failed fetch does not emit timeEntriesChanged.
        QCOMPARE(entriesSpy.count(), 0);
        QCOMPARE(m_state->error()->description(), errorText);
        QVERIFY(!m_state->isLoading());
        QVERIFY(log.contains(logLine));

        // The next success clears the error.
        awaitTask(m_state->fetchTimeEntries(kTeam));
        QVERIFY(!m_state->error());
        QVERIFY(m_state->timeEntries().isEmpty());
    }
};

PENDLOW_TEST_MAIN(WorklogStateTest)
#include "tst_WorklogState.moc"
