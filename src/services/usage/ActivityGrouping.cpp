#include "services/usage/ActivityGrouping.h"

#include "core/SettingsStore.h"
#include "services/usage/SessionLists.h"
#include "services/usage/TaskTotals.h"
#include "services/usage/UsageDuration.h"
#include "services/usage/UsageText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

ActivityGrouping::ActivityGrouping(const SettingsStore& settings)
    : m_settings(settings) {}

QList<UsageDayIndex::Block> ActivityGrouping::groupIntoBlocks(const UsageDayIndex& day,
                                                              const UsageDayIndex::Now& now) const {
    // The settings getter already reads a missing or zero value as the default.
    return day.blocks(qint64(m_settings.activityBlockGapMinutes()) * 60 * 1000, now);
}

QList<ActivityBlock> ActivityGrouping::groupIntoBlocks(const QList<AppUsageSession>& sessions) const {
    const UsageDayIndex day(sessions);
    const UsageDayIndex::Now now = day.now();
    QList<ActivityBlock> blocks;
    for (const UsageDayIndex::Block& run : groupIntoBlocks(day, now)) {
        ActivityBlock block{
            QUuid::createUuid(), run.startTime, run.endTime, {}, day.dominantTaskId(run.sessions, now)};
        block.sessions.reserve(run.sessions.size());
        for (const qsizetype session : run.sessions) {
            block.sessions.append(sessions[session]);
        }
        blocks.append(std::move(block));
    }
    return blocks;
}

std::optional<QString> ActivityGrouping::dominantTaskId(const QList<AppUsageSession>& sessions) {
    TaskTotals totals;
    for (const AppUsageSession& session : sessions) {
        if (session.clickUpTaskId) {
            totals.add(*session.clickUpTaskId, session.duration());
        }
    }
    return totals.dominant();
}

QList<TaskUsageSummary> ActivityGrouping::groupByTask(const QList<AppUsageSession>& sessions) const {
    const UsageDayIndex day(sessions);
    QList<TaskUsageSummary> result;
    for (const UsageDayIndex::Task& task : day.tasks(day.now())) {
        TaskUsageSummary summary{QUuid::createUuid(), task.taskId, {}};
        summary.sessions.reserve(task.sessions.size());
        for (const qsizetype session : task.sessions) {
            summary.sessions.append(sessions[session]);
        }
        result.append(std::move(summary));
    }
    return result;
}

QPair<double, double> ActivityGrouping::trackedUntrackedDurations(const QList<AppUsageSession>& sessions) {
    double tracked = 0;
    double untracked = 0;
    for (const AppUsageSession& session : sessions) {
        (session.clickUpTaskId ? tracked : untracked) += session.duration();
    }
    return {tracked, untracked};
}

QStringList ActivityGrouping::appNamesOf(const UsageDayIndex& day, const QList<qsizetype>& sessions) {
    QSet<QString> names;
    for (const qsizetype session : sessions) {
        names.insert(day.sessions()[session].appName);
    }
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}
