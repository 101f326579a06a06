/*
 * Lists, reads and deletes usage days for the report, combining the storage service's files with
 * the tracker's in-memory sessions when a tracker is given. Today is read differently from other
 * days. Its sessions come from the tracker alone when the tracker holds the stored day; otherwise
 * the file is merged with memory by session id, and the tracker's copy wins. Other days come whole
 * from storage. The coroutine methods only wrap the synchronous readAvailableDates, readDay and
 * removeDay.
 */
#include "services/reports/UsageDayLoader.h"

#include "core/Clock.h"
#include "core/Error.h"
#include "core/Log.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/StoredUsageDay.h"
#include "services/usage/UsageConsole.h"
#include "services/usage/UsageDay.h"

#include <QHash>

#include <algorithm>

UsageDayLoader::UsageDayLoader(AppUsageStorageService& storage, AppUsageTrackingService* tracker)
    : m_storage(storage)
    , m_tracker(tracker) {}

QList<QDate> UsageDayLoader::readAvailableDates() const {
    return m_storage.availableDates();
}

DailyUsageSummary UsageDayLoader::readToday(QDate today) const {
    // Without a tracker, today is always read from the file.
    if (m_tracker && m_tracker->holdsStoredDay(today)) {
        // The file holds nothing the tracker has not: a heavy day's file is megabytes to read and decode
        // before the report shows.
        QList<AppUsageSession> sessions = m_tracker->sessionsStartedToday();
        // The sort is stable, so sessions with equal starts keep the tracker's order.
        std::stable_sort(
            sessions.begin(), sessions.end(),
            [](const AppUsageSession& a, const AppUsageSession& b) { return a.startTime < b.startTime; });
        return DailyUsageSummary{today, sessions, std::nullopt, std::nullopt};
    }
    QList<AppUsageSession> stored;
    // A failed load leaves the stored list empty, so the report falls back to memory alone. The
    // error is logged, not passed on.
    try {
        stored = m_storage.load(today);
    } catch (const std::exception& error) {
        Log::warning(QStringLiteral("Today's usage file cannot be read; the report shows the sessions in "
                                    "memory: ") +
                         Error::describe(error),
                     Log::Category::storage);
    }
    QList<AppUsageSession> memory;
    if (m_tracker) {
        memory = m_tracker->sessionsStartedToday();
    }
    QHash<QUuid, qsizetype> indexById;
    QList<AppUsageSession> merged;
    merged.reserve(stored.size() + memory.size());
    for (const AppUsageSession& session : stored) {
        // Sessions in the file that start on another usage day are dropped here. The memory list
        // is not filtered again.
        if (usageday::of(session.startTime) != today) {
            continue;
        }
        // Each id is indexed by its position in merged, so a memory session with the same id can
        // replace it in place. When the file holds an id twice, the index points at the later
        // copy.
        indexById.insert(session.id, merged.size());
        merged.append(session);
    }
    for (const AppUsageSession& session : memory) {
        const auto found = indexById.constFind(session.id);
        if (found != indexById.constEnd()) {
            // The tracker's copy replaces the file's copy and keeps the file copy's position until
            // the sort.
            merged[*found] = session;
        } else {
            indexById.insert(session.id, merged.size());
            merged.append(session);
        }
    }
    // A stable sort keeps file sessions ahead of new memory sessions when their starts are equal.
    std::stable_sort(merged.begin(), merged.end(), [](const AppUsageSession& a, const AppUsageSession& b) {
        return a.startTime < b.startTime;
    });
    return DailyUsageSummary{today, merged, std::nullopt, std::nullopt};
}

std::optional<DailyUsageSummary> UsageDayLoader::readDay(QDate day) const {
    const QDate today = usageday::of(Clock::now());
    if (day == today) {
        return readToday(today);
    }
    try {
        // Any exception from reading a past day becomes nullopt, after a warning.
        return storedusageday::summary(m_storage, day);
    } catch (const std::exception& error) {
        Log::warning(QStringLiteral("A usage day cannot be read: ") + Error::describe(error),
                     Log::Category::storage);
        return std::nullopt;
    }
}

void UsageDayLoader::removeDay(QDate day) {
    // First the file: when it stays, nothing else changes.
    m_storage.deleteData(day);
    // Memory changes only when the deleted day is today and there is a tracker.
    if (!m_tracker || day != usageday::of(Clock::now())) {
        return;
    }
    // Sessions of an earlier day still waiting for their save are not today's: they stay.
    QList<AppUsageSession> kept;
    // Only sessions whose start falls on the deleted day are removed.
    for (const AppUsageSession& session : m_tracker->todaySessions()) {
        if (usageday::of(session.startTime) != day) {
            kept.append(session);
        }
    }
    m_tracker->setTodaySessions(kept);
    // The open session is dropped as well, so the current session cannot bring the deleted day
    // back.
    m_tracker->setCurrentSession(std::nullopt);
    usageconsole::tracking(QStringLiteral("Cleared today's sessions from memory"));
}

QCoro::Task<QList<QDate>> UsageDayLoader::availableDates() {
    co_return readAvailableDates();
}

QCoro::Task<std::optional<DailyUsageSummary>> UsageDayLoader::loadDay(QDate day) {
    co_return readDay(day);
}

QCoro::Task<> UsageDayLoader::deleteDay(QDate day) {
    removeDay(day);
    co_return;
}
