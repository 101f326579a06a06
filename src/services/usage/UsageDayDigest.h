#pragma once

#include "services/usage/AppUsageBreakdown.h"

#include <QList>
#include <QString>
#include <QStringList>

// The little that the popover's activity section shows of a day, worked out from the kept sessions
// without making their records or the day's index: the total, the time per application and the first
// context lines. Each figure equals the one DailyUsageSummary gives for the same sessions.
struct UsageDayDigest {
    // DailyUsageSummary::totalDuration, in seconds.
    double totalDuration = 0;
    // DailyUsageSummary::appBreakdown: one entry per application, longest first.
    QList<AppUsageBreakdown> apps;
    // The first lines of DailyUsageSummary::allContexts (distinct, sorted), and how many there are in all.
    QStringList firstContexts;
    qsizetype contextCount = 0;

    // The total as DailyUsageSummary::formattedTotalDuration gives it.
    QString formattedTotalDuration() const;
};
