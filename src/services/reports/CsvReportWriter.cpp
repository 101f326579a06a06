/*
 * Writes the CSV export of a day's sessions. byStart orders positions of the summary's sessions by
 * start time. write() appends the fixed header and then, for each position, one row built from the
 * summary's UsageDayIndex: the date, the local start and end in the locale's short time format,
 * whole minutes, the app, the task ID, the primary context, the window titles, and Yes or No.
 * Every free-text cell goes through csvField.
 */
#include "services/reports/CsvReportWriter.h"

#include "services/usage/DailyUsageSummary.h"
#include "services/usage/UsageDayIndex.h"
#include "services/usage/UsageText.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {
// The summary's sessions by start time, equal starts in list order.
QList<qsizetype> byStart(const DailyUsageSummary& summary) {
    QList<qsizetype> sorted(summary.sessions.size());
    std::iota(sorted.begin(), sorted.end(), qsizetype(0));
    // Stable, so sessions with the same start keep list order: positions 1 and 3, both at 09:00,
    // stay 1 then 3.
    std::stable_sort(sorted.begin(), sorted.end(), [&summary](qsizetype a, qsizetype b) {
        return summary.sessions[a].startTime < summary.sessions[b].startTime;
    });
    return sorted;
}

// The row of the index's session `at`.
void appendRow(QString& out, const UsageDayIndex& index, qsizetype at, const UsageDayIndex::Now& now,
               const QLocale& locale, const QString& timeFormat) {
    const AppUsageSession& session = index.sessions()[at];
    const QDateTime start = session.startTime.toLocalTime();
    const QDateTime end = index.endOrNow(at, now).toLocalTime();
    // From the index's milliseconds: a local date-time goes through the time zone on every
    // conversion.
    const qint64 minutes = index.durationMSecs(at, now) / 60'000;
    out += start.toString(u"yyyy-MM-dd"_s);
    out += u',';
    out += locale.toString(start.time(), timeFormat);
    out += u',';
    out += locale.toString(end.time(), timeFormat);
    out += u',';
    out += QString::number(minutes);
    out += u',';
    out += CsvReportWriter::csvField(session.appName);
    out += u',';
    // An untracked session leaves the cell empty; the commas keep all nine columns.
    out += session.clickUpTaskId ? CsvReportWriter::csvField(*session.clickUpTaskId) : QString();
    out += u',';
    const std::optional<QString> context = index.dominantContextOf(at);
    out += context ? CsvReportWriter::csvField(*context) : QString();
    out += u',';
    const QList<qsizetype> one{at};
    out += CsvReportWriter::csvField(index.windowTitlesOf(one).join(u"; "_s));
    // Decided by whether a task ID is present at all, the same test as the Task ID cell.
    out += session.clickUpTaskId ? u",Yes\n"_s : u",No\n"_s;
}
} // namespace

QString CsvReportWriter::csvField(const QString& text) {
    QString cell;
    if (!text.isEmpty()) {
        const QChar first = text.front();
        // For example, "-5" becomes "'-5" and "=1+1" becomes "'=1+1".
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
            first == u'\r') {
            cell.reserve(text.size() + 1);
            cell += u'\'';
        }
    }
    cell += text;
    const bool needsQuotes = std::any_of(cell.cbegin(), cell.cend(), [](QChar ch) {
        return ch == u',' || ch == u'"' || ch == u'\n' || ch == u'\r';
    });
    if (!needsQuotes) {
        return cell;
    }
    // Example: He said "hi" becomes "He said ""hi""" between outer quotes.
    cell.replace(u'"', u"\"\""_s);
    return u'"' + cell + u'"';
}

QString CsvReportWriter::write(const DailyUsageSummary& summary) const {
    // The summary's kept index has each capture's context line and title worked out once.
    const std::shared_ptr<const UsageDayIndex> index = summary.index();
    const QList<qsizetype> sorted = byStart(summary);
    const QLocale locale;
    const QString timeFormat = usagetext::shortTimeFormat(locale);
    const UsageDayIndex::Now now = index->now();
    QString out;
    // A size guess only: 96 for the header line and 160 per row; longer rows just grow the text.
    out.reserve(96 + sorted.size() * 160);
    out += u"Date,Start Time,End Time,Duration (min),App,Task ID,Primary Context,Window Titles,Tracked\n"_s;
    for (const qsizetype at : sorted) {
        appendRow(out, *index, at, now, locale, timeFormat);
    }
    return out;
}
