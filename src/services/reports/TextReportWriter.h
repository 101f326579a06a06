#pragma once

#include "services/reports/ReportWriter.h"

class ActivityGrouping;

// The plain-text export, "APP USAGE REPORT": the totals, the timeline of activity blocks and the
// time by task. Names, task ids and contexts are written on one line each (usagetext::oneLine).
class TextReportWriter : public ReportWriter {
public:
    explicit TextReportWriter(const ActivityGrouping& grouping);

    QString write(const DailyUsageSummary& summary) const override;

private:
    const ActivityGrouping& m_grouping;
};
