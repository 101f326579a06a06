/*
 * Builds the plain-text day report: write takes the summary's kept index and one value of now,
 * then writes the totals, the timeline of activity blocks from the grouping, and the time by task,
 * in that order, into a single Lines buffer. Every section reads the same index and the same now,
 * so an open session ends at the same moment in every line. Each section ends with a blank line.
 */
#include "services/reports/TextReportWriter.h"

#include "services/usage/ActivityGrouping.h"
#include "services/usage/DailyUsageSummary.h"
#include "services/usage/UsageDayIndex.h"
#include "services/usage/UsageDuration.h"
#include "services/usage/UsageText.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using usagetext::oneLine;
using usagetext::shortTime;

namespace {
// Lines joined by line feeds, the parts of a line appended one after the other.
class Lines {
public:
    template <typename... Parts>
    void line(const Parts&... parts) {
        // No line feed goes before the first line. A later call with no parts adds only the line
        // feed, which gives a blank line.
        if (!m_out.isEmpty()) {
            m_out += u'\n';
        }
        ((m_out += parts), ...);
    }
    // The texts joined by ", " at the end of the current line.
    void joined(const QStringList& texts) {
        // An empty list adds nothing, and no separator follows the last text.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                m_out += u", "_s;
            }
            m_out += texts[i];
        }
    }
    // The buffer is moved out, which leaves it empty, so this is called once, at the end.
    QString text() { return std::move(m_out); }

private:
    QString m_out;
};

void writeTotals(Lines& out, const DailyUsageSummary& summary) {
    const double total = summary.totalDuration();
    const double tracked = summary.trackedDuration();
    // Truncated, not rounded: 59.9 s tracked of 60 s gives int(99.83) = 99. A total of zero gives
    // 0 instead of dividing by zero.
    const int trackedPercent = total > 0 ? int(tracked / total * 100.0) : 0;
    out.line(u"APP USAGE REPORT"_s);
    out.line(QString(50, u'='));
    out.line();
    out.line(u"Date:      "_s, QLocale().toString(summary.date, QLocale::LongFormat));
    out.line(u"Total:     "_s, summary.formattedTotalDuration());
    out.line(u"Tracked:   "_s, formatDuration(tracked), u" ("_s, QString::number(trackedPercent), u"%)"_s);
    out.line(u"Untracked: "_s, formatDuration(summary.untrackedDuration()));
    out.line();
}

void writeTimeline(Lines& out, const UsageDayIndex& day, const UsageDayIndex::Now& now,
                   const QList<UsageDayIndex::Block>& blocks) {
    out.line(u"TIMELINE"_s);
    out.line(QString(30, u'-'));
    for (const UsageDayIndex::Block& block : blocks) {
        out.line(u'[', shortTime(block.startTime), u" - "_s, shortTime(block.endTime), u"] "_s,
                 formatDuration(double(block.startTime.msecsTo(block.endTime)) / 1000.0));
        QStringList apps;
        // The per-application seconds are measured against the same now as the rest of the report.
        for (const auto& [name, seconds] : day.secondsByAppName(block.sessions, now)) {
            apps << oneLine(name) + u" ("_s + formatDuration(seconds) + u')';
        }
        // The label starts the line, and the entries are joined onto that same line.
        out.line(u"  Apps: "_s);
        out.joined(apps);
        // The Task line is written only when the block has a dominant task.
        if (const std::optional<QString> taskId = day.dominantTaskId(block.sessions, now)) {
            out.line(u"  Task: "_s, oneLine(*taskId));
        }
        const QStringList contexts = oneLine(day.contextsOf(block.sessions));
        // With no contexts, the Context line is left out entirely.
        if (!contexts.isEmpty()) {
            out.line(u"  Context: "_s);
            out.joined(contexts);
        }
        out.line();
    }
}

void writeTasks(Lines& out, const UsageDayIndex& day, const UsageDayIndex::Now& now) {
    out.line(u"BY TASK"_s);
    out.line(QString(30, u'-'));
    for (const UsageDayIndex::Task& task : day.tasks(now)) {
        // A check mark marks a task with an id. An open circle marks the time with no task,
        // written as "Untracked".
        out.line(task.taskId ? u"\u2713"_s : u"\u25CB"_s, u' ',
                 task.taskId ? oneLine(*task.taskId) : u"Untracked"_s, u": "_s, formatDuration(task.total));
        out.line(u"  Apps: "_s);
        out.joined(oneLine(ActivityGrouping::appNamesOf(day, task.sessions)));
        const QStringList contexts = oneLine(day.contextsOf(task.sessions));
        if (!contexts.isEmpty()) {
            out.line(u"  Context: "_s);
            out.joined(contexts);
        }
        out.line();
    }
}
} // namespace

TextReportWriter::TextReportWriter(const ActivityGrouping& grouping)
    : m_grouping(grouping) {}

QString TextReportWriter::write(const DailyUsageSummary& summary) const {
    // The index is held by the shared pointer for the whole write, so every section reads the same
    // data.
    const std::shared_ptr<const UsageDayIndex> day = summary.index();
    const UsageDayIndex::Now now = day->now();
    Lines out;
    writeTotals(out, summary);
    writeTimeline(out, *day, now, m_grouping.groupIntoBlocks(*day, now));
    writeTasks(out, *day, now);
    return out.text();
}
