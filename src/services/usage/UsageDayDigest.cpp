/*
 * Formats the digest's total with DailyUsageSummary's own duration formatter, so both read alike.
 */
#include "services/usage/UsageDayDigest.h"

#include "services/usage/DailyUsageSummary.h"

QString UsageDayDigest::formattedTotalDuration() const {
    return DailyUsageSummary::formatDuration(totalDuration);
}
