#pragma once

#include <QString>

struct DailyUsageSummary;

// One whole-day export format: the text of a day's usage, built afresh from its summary. Dates and
// times follow the default locale and the local time zone at the moment of the call, and an open
// session ends now (Clock::now()). A new format is one more writer (a file of its own, with its
// test against a golden text) and one more ExportFormat.
class ReportWriter {
public:
    virtual ~ReportWriter() = default;

    virtual QString write(const DailyUsageSummary& summary) const = 0;
};
