#pragma once

#include "services/reports/ReportWriter.h"

// The CSV export: a header line and one row per session, earliest start first (equal starts keep
// their order). Text cells are written through csvField().
class CsvReportWriter : public ReportWriter {
public:
    QString write(const DailyUsageSummary& summary) const override;

    // One CSV cell holding the text. A text that starts with "=", "+", "-", "@", a tab or a carriage
    // return gets a leading apostrophe, so that a spreadsheet never reads it as a formula; a text
    // that then holds a comma, a double quote, a line feed or a carriage return is written between
    // double quotes with every double quote doubled.
    static QString csvField(const QString& text);
};
