#pragma once

#include "services/usage/DailyUsageSummary.h"

#include <QDate>

#include <optional>

class AppUsageStorageService;

// A day as its file holds it, for the readers of days other than the one the tracker keeps in memory.
namespace storedusageday {

// The stored sessions of that day that started on it (a file also holds sessions that began the day
// before), in file order; none when the day has no file or no such session. Throws what reading the
// file throws (UsageStorageError).
std::optional<DailyUsageSummary> summary(AppUsageStorageService& storage, QDate day);

} // namespace storedusageday
