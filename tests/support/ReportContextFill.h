#pragma once

#include "app/DayPlanningSourcesOf.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "services/AppState.h"
#include "ui/dayplan/DayPlanningView.h"
#include "ui/reports/ReportContext.h"

// The report windows' context over a root state, filled in the way the application fills it: its
// settings, worklog, timer and day plan, the reload of today's entries, and day-planning screens over
// it. The loader and the rest are the
// test's.
inline void fillReportContext(ReportContext& context, AppState& state) {
    context.settings = &state.settingsStore();
    context.worklog = state.worklogState();
    context.timer = state.timerState();
    context.reloadTimeEntries = [&state] {
        if (state.configuration().isClickUpConfigured()) {
            runDetached(state.worklogState()->fetchTimeEntries(state.configuration().teamId),
                        QStringLiteral("Loading today's time entries failed"), Log::Category::api);
        }
    };
    context.dayPlan = state.dayPlanningState();
    AppState* appState = &state;
    context.makePlanningView = [appState](QWidget* parent) {
        return new DayPlanningView(dayPlanningSourcesOf(*appState), parent);
    };
}
