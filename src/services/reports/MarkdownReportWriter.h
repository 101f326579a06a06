#pragma once

#include "services/reports/ReportWriter.h"

class ActivityGrouping;

// The Markdown export, "# App Usage Report": the totals, the timeline of activity blocks with their
// contexts and window history, the time by task, and a table of the applications. Names, titles and
// contexts are written through usagetext::markdownInline.
class MarkdownReportWriter : public ReportWriter {
public:
    explicit MarkdownReportWriter(const ActivityGrouping& grouping);

    QString write(const DailyUsageSummary& summary) const override;

private:
    const ActivityGrouping& m_grouping;
};
