/*
 * Builds the export dialog's texts from one day's summary. exportText hands each whole-day format
 * to its writer, while the three quick copies are built here. timelineText and byTaskText take the
 * summary's kept index and one value of now. They first work out each block's or task's one-line
 * contexts while summing a size estimate, then reserve that size and write the paragraphs.
 * summaryText uses only the summary's totals and its application breakdown. Every date is written
 * by longDate: the locale's long pattern with the weekday removed by withoutWeekday.
 */
#include "services/reports/UsageExport.h"

#include "services/reports/CsvReportWriter.h"
#include "services/reports/MarkdownReportWriter.h"
#include "services/reports/TextReportWriter.h"

#include "services/usage/ActivityGrouping.h"
#include "services/usage/DailyUsageSummary.h"
#include "services/usage/UsageDayIndex.h"
#include "services/usage/UsageDuration.h"
#include "services/usage/UsageText.h"

#include <QLocale>

#include <cstdio>

using namespace Qt::StringLiterals;
using usagetext::append;
using usagetext::appendJoined;
using usagetext::oneLine;
using usagetext::totalLength;

namespace {
// The rule under every quick copy's title, including the summary.
const QString rule40 = QString(40, u'=');

bool isDateSeparator(QChar ch) {
    // The separators are whitespace, the comma, the period, the Arabic comma (U+060C) and the
    // ideographic comma (U+3001).
    return ch.isSpace() || ch == u',' || ch == u'.' || ch == u'\u060C' || ch == u'\u3001';
}

// The date pattern without its weekday field ("ddd" or "dddd") and the separator that joined it to
// the rest; quoted literal text is kept as it is.
QString withoutWeekday(const QString& pattern) {
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar ch = pattern[i];
        // A quoted literal is copied whole, quotes included. An unclosed quote runs to the end of
        // the pattern.
        if (ch == u'\'') {
            const qsizetype close = pattern.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close + 1;
            out += QStringView(pattern).mid(i, end - i);
            i = end;
            continue;
        }
        if (ch == u'd') {
            qsizetype run = i;
            while (run < pattern.size() && pattern[run] == u'd') {
                ++run;
            }
            // Three or more d's are the weekday (ddd or dddd) and are dropped, along with the
            // separators after them. One or two d's are the day number and are kept. For example,
            // "dddd, d MMMM yyyy" gives "d MMMM yyyy".
            if (run - i >= 3) {
                i = run;
                while (i < pattern.size() && isDateSeparator(pattern[i])) {
                    ++i;
                }
                continue;
            }
            out += QStringView(pattern).mid(i, run - i);
            i = run;
            continue;
        }
        out += ch;
        ++i;
    }
    qsizetype begin = 0;
    qsizetype end = out.size();
    // Leading separators are trimmed, except a leading period. Trailing ones are trimmed only if
    // they are spaces or commas. For example, "MMMM d, yyyy dddd" gives "MMMM d, yyyy " and then
    // "MMMM d, yyyy", while a trailing period stays.
    while (begin < end && isDateSeparator(out[begin]) && out[begin] != u'.') {
        ++begin;
    }
    while (end > begin && (out[end - 1].isSpace() || out[end - 1] == u',')) {
        --end;
    }
    return out.mid(begin, end - begin);
}

// Whole seconds as "2h 5m" or "5m" ("0m" under a minute): the application times of a timeline block.
QString blockAppDuration(double seconds) {
    // The value is truncated to whole seconds. For example, 7530.9 becomes 7530, which is "2h 5m",
    // and 59 becomes "0m". Below an hour, (s % 3600) / 60 is just the minutes.
    const qint64 s = qint64(seconds);
    if (s >= 3600) {
        return QString::number(s / 3600) + u"h "_s + QString::number((s % 3600) / 60) + u'm';
    }
    return QString::number((s % 3600) / 60) + u'm';
}

// The percentage rounded to a whole number and a percent sign, as printf's "%.0f%%" writes it.
QString roundedPercent(double percentage) {
    char buffer[64];
    // Rounded, unlike the tracked percentage, which is truncated: 66.7 gives "67%" here but 66
    // there.
    std::snprintf(buffer, sizeof buffer, "%.0f%%", percentage);
    return QString::fromLatin1(buffer);
}

QString titleBlock(const QString& title, QDate date) {
    // For example, "TIMELINE - 14 March 2025", a line feed, the 40-character rule and a blank
    // line.
    return title + UsageExport::longDate(date) + u'\n' + rule40 + u"\n\n"_s;
}
} // namespace

UsageExport::UsageExport(const ActivityGrouping& grouping)
    : m_grouping(grouping) {}

QString UsageExport::exportText(ExportFormat format, const DailyUsageSummary& summary) const {
    switch (format) {
    case ExportFormat::markdown:
        return MarkdownReportWriter(m_grouping).write(summary);
    case ExportFormat::plainText:
        return TextReportWriter(m_grouping).write(summary);
    case ExportFormat::csv:
        return CsvReportWriter().write(summary);
    }
    // Reached only for a value outside the enumerators, which gives an empty text.
    return {};
}

QString UsageExport::longDate(QDate date) {
    const QLocale locale;
    // The weekday is removed from the pattern before formatting, so the date itself never contains
    // a weekday name.
    return locale.toString(date, withoutWeekday(locale.dateFormat(QLocale::LongFormat)));
}

QString UsageExport::shortTime(const QDateTime& moment) {
    return usagetext::shortTime(moment);
}

QString UsageExport::timelineText(const DailyUsageSummary& summary) const {
    // The blocks, their times and contexts come from the summary's kept index, which has each
    // capture's context line worked out once.
    const std::shared_ptr<const UsageDayIndex> day = summary.index();
    const UsageDayIndex::Now now = day->now();
    const QList<UsageDayIndex::Block> blocks = m_grouping.groupIntoBlocks(*day, now);
    QList<QStringList> contexts;
    contexts.reserve(blocks.size());
    // The size is an estimate used only for the reservation: 128 for the title, plus 160 per
    // block, 8 per session and the contexts' length with 2 per separator. A low guess costs only a
    // reallocation; the text stays the same.
    qsizetype size = 128;
    for (const UsageDayIndex::Block& block : blocks) {
        // The contexts are worked out in this first pass so their length can go into the estimate.
        // The writing loop then reuses them by block position.
        contexts.append(oneLine(day->contextsOf(block.sessions)));
        size += 160 + block.sessions.size() * 8 + totalLength(contexts.constLast(), 2);
    }

    QString out = titleBlock(u"TIMELINE - "_s, summary.date);
    out.reserve(size);
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const UsageDayIndex::Block& block = blocks[b];
        append(out, u'[', shortTime(block.startTime), u" - "_s, shortTime(block.endTime), u"] "_s,
               formatDuration(double(block.startTime.msecsTo(block.endTime)) / 1000.0), u'\n');
        out += u"  Apps: "_s;
        const QList<QPair<QString, double>> apps = day->secondsByAppName(block.sessions, now);
        for (qsizetype i = 0; i < apps.size(); ++i) {
            if (i > 0) {
                out += u", "_s;
            }
            append(out, oneLine(apps[i].first), u" ("_s, blockAppDuration(apps[i].second), u')');
        }
        out += u'\n';
        // The Task line is written only when the block has a dominant task.
        if (const std::optional<QString> taskId = day->dominantTaskId(block.sessions, now)) {
            append(out, u"  Task: "_s, oneLine(*taskId), u'\n');
        }
        if (!contexts[b].isEmpty()) {
            out += u"  Context: "_s;
            appendJoined(out, contexts[b]);
            out += u'\n';
        }
        out += u'\n';
    }
    return out;
}

QString UsageExport::byTaskText(const DailyUsageSummary& summary) const {
    // The tasks and their contexts come from the summary's kept index, as the timeline's do.
    const std::shared_ptr<const UsageDayIndex> day = summary.index();
    const UsageDayIndex::Now now = day->now();
    const QList<UsageDayIndex::Task> tasks = day->tasks(now);
    QList<QStringList> contexts;
    contexts.reserve(tasks.size());
    qsizetype size = 128;
    for (const UsageDayIndex::Task& task : tasks) {
        contexts.append(oneLine(day->contextsOf(task.sessions)));
        // Unlike the timeline's estimate, a task's estimate adds nothing per session.
        size += 160 + totalLength(contexts.constLast(), 2);
    }

    QString out = titleBlock(u"BY TASK - "_s, summary.date);
    out.reserve(size);
    for (qsizetype t = 0; t < tasks.size(); ++t) {
        const UsageDayIndex::Task& task = tasks[t];
        // Time with no task id is written as "○ Untracked".
        if (task.taskId) {
            append(out, u"\u2713 "_s, oneLine(*task.taskId));
        } else {
            out += u"\u25CB Untracked"_s;
        }
        append(out, u": "_s, formatDuration(task.total), u'\n');
        out += u"  Apps: "_s;
        appendJoined(out, oneLine(ActivityGrouping::appNamesOf(*day, task.sessions)));
        out += u'\n';
        if (!contexts[t].isEmpty()) {
            out += u"  Context: "_s;
            appendJoined(out, contexts[t]);
            out += u'\n';
        }
        // A task with no sessions gets no Time line.
        if (!task.sessions.isEmpty()) {
            // The earliest start and the latest end (now for an open session); the first session
            // wins a tie, which changes nothing in the times written.
            const QList<AppUsageSession>& sessions = day->sessions();
            // task.sessions holds positions into the index's session list. Both bounds start from
            // the first of them.
            QDateTime earliest = sessions[task.sessions.first()].startTime;
            QDateTime latest = day->endOrNow(task.sessions.first(), now);
            for (const qsizetype i : task.sessions) {
                if (sessions[i].startTime < earliest) {
                    earliest = sessions[i].startTime;
                }
                const QDateTime end = day->endOrNow(i, now);
                if (end > latest) {
                    latest = end;
                }
            }
            append(out, u"  Time: "_s, shortTime(earliest), u" - "_s, shortTime(latest), u'\n');
        }
        out += u'\n';
    }
    return out;
}

QString UsageExport::summaryText(const DailyUsageSummary& summary) const {
    const double total = summary.totalDuration();
    const double tracked = summary.trackedDuration();
    // Truncated the same way as in the plain-text report, and 0 when the total is zero.
    const int trackedPercent = total > 0 ? int(tracked / total * 100.0) : 0;
    QString out = u"APP USAGE SUMMARY\n"_s + rule40 + u"\n\n"_s;
    out += u"Date:      "_s + longDate(summary.date) + u'\n';
    out += u"Total:     "_s + summary.formattedTotalDuration() + u'\n';
    out += u"Tracked:   "_s + DailyUsageSummary::formatDuration(tracked) + u" ("_s +
           QString::number(trackedPercent) + u"%)\n"_s;
    out += u"Untracked: "_s + DailyUsageSummary::formatDuration(summary.untrackedDuration()) + u"\n\n"_s;
    out += u"APPS\n"_s + QString(20, u'-') + u'\n';
    // The applications appear in the order appBreakdown returns them, each with its percentage
    // rounded by roundedPercent.
    for (const AppUsageBreakdown& app : summary.appBreakdown()) {
        out += oneLine(app.appName) + u": "_s + DailyUsageSummary::formatDuration(app.duration) + u" ("_s +
               roundedPercent(app.percentage) + u")\n"_s;
    }
    return out;
}
