/*
 * Writes the Markdown export of a day: a header with total, tracked and untracked time, a timeline
 * of the grouping's blocks, a section per task, and an app table with each app's share. partsOf
 * works out every number and list first and estimates the text's size, so write() reserves once;
 * the writer functions then append to one string in that order. blockLists and taskLists run
 * parallel to blocks and tasks, index for index. Texts from the captures (app names, task IDs,
 * contexts, titles) go through markdownInline.
 */
#include "services/reports/MarkdownReportWriter.h"

#include "services/usage/ActivityGrouping.h"
#include "services/usage/DailyUsageSummary.h"
#include "services/usage/UsageDayIndex.h"
#include "services/usage/UsageDuration.h"
#include "services/usage/UsageText.h"

#include <QLocale>

#include <numeric>

using namespace Qt::StringLiterals;
using usagetext::append;
using usagetext::markdownInline;
using usagetext::shortTime;

namespace {
// Cut down, not rounded: 2 of 3 gives 66, so the shares need not add up to 100. A zero total gives
// 0 rather than a division by zero.
int truncatedPercent(double part, double total) {
    return total > 0 ? int(part / total * 100.0) : 0;
}

// The context lines and window titles of a block or a task.
struct Lists {
    QStringList contexts;
    QStringList titles;
};

// What the report shows, worked out before the text, so that the text is reserved once at its
// full size.
struct ReportParts {
    // Seconds: each app's seconds from secondsByAppName are divided by this total for its share.
    double total = 0;
    double tracked = 0;
    double untracked = 0;
    QList<UsageDayIndex::Block> blocks;
    QList<Lists> blockLists;
    QList<UsageDayIndex::Task> tasks;
    QList<Lists> taskLists;
    QList<QPair<QString, double>> apps;
    qsizetype size = 0;
};

ReportParts partsOf(const UsageDayIndex& day, const UsageDayIndex::Now& now,
                    const ActivityGrouping& grouping) {
    const qsizetype count = day.sessions().size();
    ReportParts parts;
    for (qsizetype i = 0; i < count; ++i) {
        parts.total += day.duration(i, now);
    }
    // Each session adds to exactly one of tracked and untracked, so the two sum to total.
    for (qsizetype i = 0; i < count; ++i) {
        (day.sessions()[i].clickUpTaskId ? parts.tracked : parts.untracked) += day.duration(i, now);
    }
    parts.blocks = grouping.groupIntoBlocks(day, now);
    parts.tasks = day.tasks(now);
    QList<qsizetype> all(count);
    // Every position, so the app table covers the whole day.
    std::iota(all.begin(), all.end(), 0);
    parts.apps = day.secondsByAppName(all, now);
    const auto listsOf = [&day](const QList<qsizetype>& of) {
        return Lists{day.contextsOf(of), day.windowTitlesOf(of)};
    };
    const auto lengthOf = [](const Lists& lists) {
        return usagetext::totalLength(lists.contexts, 4) + usagetext::totalLength(lists.titles, 5);
    };
    // A fixed 4096, plus 64 per app row and 256 per block or task on top of its lists; a low guess
    // only costs the string a regrowth.
    parts.size = 4096 + parts.apps.size() * 64;
    for (const UsageDayIndex::Block& block : parts.blocks) {
        // constLast is the Lists just added, which keeps blockLists aligned with blocks.
        parts.blockLists.append(listsOf(block.sessions));
        parts.size += 256 + lengthOf(parts.blockLists.constLast());
    }
    for (const UsageDayIndex::Task& task : parts.tasks) {
        parts.taskLists.append(listsOf(task.sessions));
        parts.size += 256 + lengthOf(parts.taskLists.constLast());
    }
    return parts;
}

void writeHeader(QString& out, QDate date, const ReportParts& parts) {
    out += u"# App Usage Report\n\n"_s;
    append(out, u"**Date:** "_s, QLocale().toString(date, QLocale::LongFormat), u"\n\n"_s);
    append(out, u"**Total Active Time:** "_s, formatDuration(parts.total), u" | **Tracked:** "_s,
           formatDuration(parts.tracked), u" ("_s,
           QString::number(truncatedPercent(parts.tracked, parts.total)), u"%) | **Untracked:** "_s,
           formatDuration(parts.untracked), u"\n\n"_s);
    // The Timeline heading opens the block sections that write() appends next.
    out += u"---\n\n## Timeline\n\n"_s;
}

// A titled list of lines, one "- " item each, and a blank line; nothing for an empty list.
void writeItems(QString& out, const QString& title, const QStringList& items) {
    // An empty list writes no title either, so no heading stands without items.
    if (items.isEmpty()) {
        return;
    }
    out += title;
    for (const QString& item : items) {
        append(out, u"- "_s, markdownInline(item), u'\n');
    }
    out += u'\n';
}

void writeBlock(QString& out, const UsageDayIndex& day, const UsageDayIndex::Now& now,
                const UsageDayIndex::Block& block, const Lists& lists) {
    append(out, u"### "_s, shortTime(block.startTime), u" - "_s, shortTime(block.endTime), u" ("_s,
           formatDuration(double(block.startTime.msecsTo(block.endTime)) / 1000.0), u")\n\n"_s);
    QStringList appTexts;
    for (const auto& [name, seconds] : day.secondsByAppName(block.sessions, now)) {
        appTexts.append(markdownInline(name) + u" ("_s + formatDuration(seconds) + u')');
    }
    append(out, u"**Apps:** "_s, appTexts.join(u", "_s), u"\n\n"_s);
    // The Task line appears only when dominantTaskId finds one.
    if (const std::optional<QString> taskId = day.dominantTaskId(block.sessions, now)) {
        append(out, u"**Task:** "_s, markdownInline(*taskId), u"\n\n"_s);
    }
    writeItems(out, u"**Context:**\n"_s, lists.contexts);
    writeItems(out, u"**Window History:**\n"_s, lists.titles);
    // Each block ends with a rule, so the last one closes the timeline before By Task.
    out += u"---\n\n"_s;
}

// The texts, each through markdownInline, joined by ", ".
void writeInlineJoined(QString& out, const QStringList& texts) {
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += u", "_s;
        }
        out += markdownInline(texts[i]);
    }
}

// The earliest start and the latest end (now for an open session) of a task's sessions.
void writeTimeRange(QString& out, const UsageDayIndex& day, const UsageDayIndex::Now& now,
                    const QList<qsizetype>& of) {
    const QList<AppUsageSession>& sessions = day.sessions();
    // Starts from the first position, so of must not be empty (writeTask checks); the loop visits
    // that position again with no effect.
    QDateTime earliest = sessions[of.first()].startTime;
    QDateTime latest = day.endOrNow(of.first(), now);
    for (const qsizetype i : of) {
        if (sessions[i].startTime < earliest) {
            earliest = sessions[i].startTime;
        }
        const QDateTime end = day.endOrNow(i, now);
        if (end > latest) {
            latest = end;
        }
    }
    append(out, u"- **Time Range:** "_s, shortTime(earliest), u" - "_s, shortTime(latest), u'\n');
}

void writeTask(QString& out, const UsageDayIndex& day, const UsageDayIndex::Now& now,
               const UsageDayIndex::Task& task, const Lists& lists) {
    // A check mark for a task with an ID, an open circle for untracked time.
    const QString mark = task.taskId ? u"\u2713"_s : u"\u25CB"_s;
    const QString name = task.taskId ? markdownInline(*task.taskId) : u"Untracked"_s;
    append(out, u"### "_s, mark, u' ', name, u" ("_s, formatDuration(task.total), u")\n\n"_s);
    // The Apps line is always written, even with no names; Context and Window Titles appear only
    // when their lists hold something.
    out += u"- **Apps:** "_s;
    writeInlineJoined(out, ActivityGrouping::appNamesOf(day, task.sessions));
    out += u'\n';
    if (!lists.contexts.isEmpty()) {
        out += u"- **Context:** "_s;
        writeInlineJoined(out, lists.contexts);
        out += u'\n';
    }
    if (!lists.titles.isEmpty()) {
        out += u"- **Window Titles:**\n"_s;
        for (const QString& title : lists.titles) {
            append(out, u"  - "_s, markdownInline(title), u'\n');
        }
    }
    if (!task.sessions.isEmpty()) {
        writeTimeRange(out, day, now, task.sessions);
    }
    out += u'\n';
}

void writeAppSummary(QString& out, const ReportParts& parts) {
    // The table's heading and separator row; one row per app follows, in the order
    // secondsByAppName gives.
    out += u"---\n\n## App Summary\n\n| App | Duration | % of Total |\n|-----|----------|------------|\n"_s;
    for (const auto& [name, seconds] : parts.apps) {
        append(out, u"| "_s, markdownInline(name), u" | "_s, formatDuration(seconds), u" | "_s,
               QString::number(truncatedPercent(seconds, parts.total)), u"% |\n"_s);
    }
    out += u"\n---\n\n*Generated by Pendlow*\n"_s;
}
} // namespace

MarkdownReportWriter::MarkdownReportWriter(const ActivityGrouping& grouping)
    : m_grouping(grouping) {}

QString MarkdownReportWriter::write(const DailyUsageSummary& summary) const {
    // The summary's kept index has each capture's context line and title worked out once.
    const std::shared_ptr<const UsageDayIndex> index = summary.index();
    const UsageDayIndex& day = *index;
    const UsageDayIndex::Now now = day.now();
    const ReportParts parts = partsOf(day, now, m_grouping);
    QString out;
    out.reserve(parts.size);
    writeHeader(out, summary.date, parts);
    // b indexes blocks and blockLists alike, as partsOf built them together.
    for (qsizetype b = 0; b < parts.blocks.size(); ++b) {
        writeBlock(out, day, now, parts.blocks[b], parts.blockLists[b]);
    }
    // The heading is written even when there are no tasks.
    out += u"## By Task\n\n"_s;
    for (qsizetype t = 0; t < parts.tasks.size(); ++t) {
        writeTask(out, day, now, parts.tasks[t], parts.taskLists[t]);
    }
    writeAppSummary(out, parts);
    return out;
}
