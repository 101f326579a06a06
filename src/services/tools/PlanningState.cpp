/*
 * Fetches the user's Tools planning through the ToolsClient and turns it into display state.
 * fetchPlanning drives the rest: on success it groups the tasks with groupIntoWeekPlans, stores
 * the plans and the server version, and opens the current week. On failure it keeps the old plans
 * and records the error. The filtering and lookup methods only read m_weekPlans, so they see
 * whatever the last successful fetch left.
 */
#include "services/tools/PlanningState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/TaskNameCleaner.h"

#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
void debug(const QString& message) {
    Log::debug(message, Log::Category::api);
}

// Tasks this returns true for never reach any week plan. The name test lowercases first, so
// "ProjectInfo" is dropped too.
bool isDropped(const PlanningTask& task) {
    return task.taskStatus() == TaskStatus::needsClarification ||
           task.name.toLower().contains("projectinfo"_L1);
}

// Expects the search text already lowercased by the caller; both sides are then compared in lower
// case, so "ABC" and "abc" match alike.
bool matches(const PlanningTask& task, const QString& loweredSearch) {
    return cleanTaskName(task.name).toLower().contains(loweredSearch) ||
           task.clickUpTaskId.toLower().contains(loweredSearch);
}
} // namespace

PlanningState::PlanningState(ToolsClient& toolsAPI, QObject* parent)
    : QObject(parent)
    , m_toolsAPI(toolsAPI) {}

void PlanningState::clearError() {
    setError(std::nullopt);
}

void PlanningState::setExpandedWeeks(const QSet<int>& weeks) {
    setIfChanged(m_expandedWeeks, weeks, this, &PlanningState::expandedWeeksChanged);
}

void PlanningState::setWeekPlans(QList<WeekPlan> plans) {
    setIfChanged(m_weekPlans, std::move(plans), this, &PlanningState::weekPlansChanged);
}

void PlanningState::setIsLoading(bool loading) {
    setIfChanged(m_isLoading, loading, this, &PlanningState::isLoadingChanged);
}

// Unlike the other setters this emits on every call, even when the error is unchanged, so
// clearError always signals.
void PlanningState::setError(std::optional<APIError> error) {
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void PlanningState::setServerVersion(std::optional<QString> version) {
    setIfChanged(m_serverVersion, std::move(version), this, &PlanningState::serverVersionChanged);
}

QCoro::Task<> PlanningState::fetchPlanning(QString toolsUrl, QString userKey,
                                           std::optional<QString> toolsWSToken) {
    debug(u"fetchPlanning() called"_s);
    debug(u"toolsUrl = "_s + toolsUrl + u", userKey = "_s + Log::redacted(userKey));
    debug(u"toolsWSToken = "_s + (toolsWSToken ? Log::redacted(*toolsWSToken) : u"nil"_s));

    setIsLoading(true);
    // attempt holds the request's failure in the result instead of throwing it, so the failure
    // branch below can still reset the loading flag.
    const Attempt<PersonalPlanning> planning = co_await attempt(this, m_toolsAPI.getPersonalPlanning());
    if (!planning) {
        const CaughtError caught = CaughtError::from(planning.failure());
        Log::error((caught.isAPIError ? u"Planning API error: "_s : u"Planning error: "_s) +
                       caught.description,
                   Log::Category::api);
        // The previous week plans and server version stay as they were; only the error and the
        // loading flag change.
        setError(caught.apiError);
        setIsLoading(false);
        co_return;
    }

    Log::info(u"Received %1 tasks from API"_s.arg(planning.value().tasks.size()), Log::Category::api);
    setWeekPlans(groupIntoWeekPlans(planning.value().tasks));
    debug(u"Grouped into %1 week plans"_s.arg(m_weekPlans.size()));
    setServerVersion(planning.value().serverVersion);
    // Checked after setWeekPlans, so it looks at the plans just stored. The current week is only
    // ever added to the open set here, never removed from it.
    if (currentWeekPlan()) {
        QSet<int> expanded = m_expandedWeeks;
        expanded.insert(currentWeek());
        setExpandedWeeks(expanded);
    }
    // The error is cleared before loading ends, so a view reacting to isLoadingChanged sees no
    // stale error.
    setError(std::nullopt);
    setIsLoading(false);
}

QList<WeekPlan> PlanningState::filteredWeekPlans(const QString& searchText) const {
    if (searchText.isEmpty()) {
        return m_weekPlans;
    }
    const QString lowered = searchText.toLower();
    QList<WeekPlan> filtered;
    for (const WeekPlan& plan : m_weekPlans) {
        // Each kept plan has the same week number and the matching tasks in their original order.
        WeekPlan kept{plan.weekNumber, {}};
        std::copy_if(plan.tasks.begin(), plan.tasks.end(), std::back_inserter(kept.tasks),
                     [&](const PlanningTask& task) { return matches(task, lowered); });
        if (!kept.tasks.isEmpty()) {
            filtered.append(std::move(kept));
        }
    }
    return filtered;
}

std::optional<WeekPlan> PlanningState::currentWeekPlan() const {
    const int week = currentWeek();
    for (const WeekPlan& plan : m_weekPlans) {
        if (plan.weekNumber == week) {
            return plan;
        }
    }
    return std::nullopt;
}

std::optional<WeekPlan> PlanningState::unscheduledPlan() const {
    for (const WeekPlan& plan : m_weekPlans) {
        if (plan.weekNumber == WeekPlan::unscheduled) {
            return plan;
        }
    }
    return std::nullopt;
}

QList<WeekPlan> PlanningState::groupIntoWeekPlans(const QList<PlanningTask>& tasks) const {
    const int week = currentWeek();
    QMap<int, QList<PlanningTask>> byWeek;
    for (const PlanningTask& task : tasks) {
        if (!isDropped(task)) {
            byWeek[task.firstWeek(week)].append(task);
        }
    }
    QList<WeekPlan> plans;
    plans.reserve(byWeek.size());
    for (auto it = byWeek.begin(); it != byWeek.end(); ++it) {
        plans.append({it.key(), it.value()});
    }
    // QMap already gives ascending keys; the sort then moves the current week first and 0 last.
    // With current week 10 and weeks {0, 3, 10, 12}, the result is 10, 3, 12, 0.
    std::sort(plans.begin(), plans.end(), [week](const WeekPlan& a, const WeekPlan& b) {
        return isWeekOrderedBefore(a.weekNumber, b.weekNumber, week);
    });
    return plans;
}

int PlanningState::currentWeek() {
    return Clock::now().date().weekNumber();
}

bool PlanningState::isWeekOrderedBefore(int a, int b, int currentWeek) {
    if (a == WeekPlan::unscheduled) {
        return false;
    }
    if (b == WeekPlan::unscheduled) {
        return true;
    }
    // Equal arguments give false in every branch, as std::sort requires. Weeks carry no year: with
    // current week 52 and weeks {1, 5, 52}, the order is 52, 1, 5.
    return b != currentWeek && (a == currentWeek || a < b);
}
