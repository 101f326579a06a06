/*
 * Serves the report tests' usage days from the public fields a test fills in, and records each
 * load and delete in its own list before it can wait or fail. Loads and deletes suspend on QCoro
 * sleeps, so a test controls when they end: a load sleeps its per-day delay, then polls every 10
 * ms while its day is held, and only then joins endedLoads. A successful delete drops the day from
 * both dates and summaries.
 */
#include "support/FakeUsageDayLoader.h"

#include "services/usage/UsageDay.h"
#include "services/usage/UsageStorageError.h"
#include "support/TestData.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<QList<QDate>> FakeUsageDayLoader::availableDates() {
    // The error is carried by the task and comes out where the caller awaits the listing.
    if (listingFails) {
        throw UsageStorageError(UsageStorageError::Kind::folderUnavailable, onHeap(u"/nowhere/usage"),
                                onHeap(u"the folder does not exist"));
    }
    // A copy, so a later delete or test change to dates leaves a listing already given as it was.
    co_return QList<QDate>(dates);
}

QCoro::Task<std::optional<DailyUsageSummary>> FakeUsageDayLoader::loadDay(QDate day) {
    loads.append(day);
    // value() gives 0 for a day with no delay set, so such a load does not sleep.
    const int delay = loadDelayMs.value(day);
    if (delay > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    }
    // Checked every 10 ms, so a held load ends within about that time after the test removes its
    // day.
    while (heldLoads.contains(day)) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    endedLoads.append(day);
    const auto found = summaries.constFind(day);
    if (found == summaries.constEnd()) {
        co_return std::nullopt;
    }
    co_return DailyUsageSummary(*found);
}

QCoro::Task<> FakeUsageDayLoader::deleteDay(QDate day) {
    // Recorded before the delay and the failure, so failed deletes are listed too.
    deletes.append(day);
    if (deleteDelayMs > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(deleteDelayMs));
    }
    if (deleteFailure) {
        throw UsageStorageError(UsageStorageError::Kind::unremovable, onHeap(u"/data/usage/day.json"),
                                *deleteFailure);
    }
    dates.removeAll(day);
    summaries.remove(day);
}

DailyUsageSummary FakeUsageDayLoader::summaryWith(QDate day, int sessions) {
    DailyUsageSummary summary{day, {}, std::nullopt, std::nullopt};
    for (int i = 0; i < sessions; ++i) {
        AppUsageSession session;
        session.id = QUuid::createUuid();
        session.appId = onHeap(u"org.example.editor");
        session.appName = onHeap(u"Editor");
        // Sessions follow each other hourly from 08:00 after the day's start: with sessions = 3
        // they run 08:00–09:00, 09:00–10:00 and 10:00–11:00.
        session.startTime = usageday::start(day).addSecs(8 * 3600 + i * 3600);
        session.endTime = session.startTime.addSecs(3600);
        summary.sessions.append(session);
    }
    return summary;
}
