/*
 * Reads one day's file through the storage service and keeps only the sessions whose start falls
 * on that day as usageday::of places it.
 */
#include "services/usage/StoredUsageDay.h"

#include "services/usage/AppUsageStorageService.h"
#include "services/usage/UsageDay.h"

std::optional<DailyUsageSummary> storedusageday::summary(AppUsageStorageService& storage, QDate day) {
    const QList<AppUsageSession> stored = storage.load(day);
    QList<AppUsageSession> sessions;
    sessions.reserve(stored.size());
    for (const AppUsageSession& session : stored) {
        if (usageday::of(session.startTime) == day) {
            sessions.append(session);
        }
    }
    // A file holding only sessions carried over from the day before counts as no day.
    if (sessions.isEmpty()) {
        return std::nullopt;
    }
    return DailyUsageSummary{day, sessions, std::nullopt, std::nullopt};
}
