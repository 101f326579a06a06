// Day planning: the timeline's blocks and their column layout for a crowded day, and a sync of 50
// new entries against a loopback ClickUp that answers each request after 20 ms.
#include "support/FakeClickUpAPI.h"
#include "support/FakeClickUpServer.h"
#include "support/FakeToolsAPI.h"
#include "support/InMemoryKeychain.h"
#include "support/TaskAwait.h"

#include "core/Clock.h"
#include "platform/secrets/KeychainItem.h"
#include "services/clickup/ClickUpAPIService.h"
#include "services/dayplan/DayPlanningState.h"
#include "services/dayplan/DayPlanningStorageService.h"
#include "services/dayplan/QuarterHour.h"
#include "services/dayplan/TimelineColumnLayout.h"
#include "services/tools/PlanningState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// count planned entries of the day; every third one overlaps its neighbour, so columns form.
QList<PlannedTimeEntry> crowdedDay(const QDate& day, int count, SyncStatus status) {
    QList<PlannedTimeEntry> entries;
    const QDateTime first = localTimeOfDay(day, 7);
    for (int i = 0; i < count; ++i) {
        PlannedTimeEntry entry;
        // A fresh id per entry, so each call yields entries distinct from any saved before.
        entry.id = QUuid::createUuid();
        entry.taskId = QStringLiteral("task-%1").arg(i);
        entry.taskName = QStringLiteral("Client %1 - Task %2").arg(i % 7).arg(i);
        entry.startTime = first.addSecs(qint64(i) * 240);
        // Entry i starts i × 240 s after the first; entries with i % 3 == 0 last 900 s and the
        // rest 225 s, so entry 0 (0–900 s) runs over entries 1 (240–465 s), 2 (480–705 s) and 3
        // (720–1620 s), while each 225 s entry ends before the next one starts.
        entry.endTime = entry.startTime.addSecs(i % 3 == 0 ? 900 : 225);
        entry.syncStatus = status;
        entry.createdAt = first;
        entry.modifiedAt = first;
        entries.append(entry);
    }
    return entries;
}

void BM_TimelineEntriesAndColumns(benchmark::State& state) {
    QTemporaryDir dir;
    DayPlanningStorageService store(dir.path());
    FakeClickUpAPI clickUp;
    FakeToolsAPI tools;
    PlanningState planning(tools);
    DayPlanningState dayPlan(clickUp, store, planning);
    const QDate day = Clock::now().date();
    // Saved as local before the date is selected, so selecting it loads them; only reading the
    // blocks and laying out their columns is timed.
    store.saveEntries(crowdedDay(day, int(state.range(0)), SyncStatus::local), day.startOfDay());
    awaitTask(dayPlan.setSelectedDate(day.startOfDay()));
    for (auto _ : state) {
        const QList<TimelineEntry> blocks = dayPlan.timelineEntries();
        const TimelineColumnLayout layout = TimelineColumnLayout::compute(blocks);
        benchmark::DoNotOptimize(layout.columnCounts.size());
    }
}
// 200 entries at 240 s spacing spread over 48,000 s, about 13 h 20 min.
BENCHMARK(BM_TimelineEntriesAndColumns)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SyncFiftyEntries(benchmark::State& state) {
    constexpr int entryCount = 50;
    constexpr int latencyMs = 20;
    FakeClickUpServer server;
    server.latencyMs = latencyMs;
    InMemoryKeychain keychain;
    keychain.putItem(KeychainItem::clickUpAPIToken, QStringLiteral("pk_81234567_BENCHMARKTOKEN"));
    ClickUpAPIService client(keychain, server.apiUrl());
    FakeToolsAPI tools;
    PlanningState planning(tools);
    QTemporaryDir dir;
    DayPlanningStorageService store(dir.path());
    const QDate day = Clock::now().date();
    qint64 totalMs = 0;
    for (auto _ : state) {
        // Untimed reset: the server's entries are cleared and all 50 are saved again as local, so
        // every iteration syncs the same full set.
        state.PauseTiming();
        server.timeEntries = {};
        store.saveEntries(crowdedDay(day, entryCount, SyncStatus::local), day.startOfDay());
        // A new state per iteration, built after the save so that it loads the fresh local
        // entries.
        DayPlanningState dayPlan(client, store, planning);
        awaitTask(dayPlan.setSelectedDate(day.startOfDay()));
        // The sync sends to the team whose entries the state loaded.
        awaitTask(dayPlan.loadExistingEntries(QString::number(9012345678LL)));
        state.ResumeTiming();
        QElapsedTimer elapsed;
        elapsed.start();
        // Timed with a separate QElapsedTimer, so ms_per_entry covers the sync alone.
        awaitTask(dayPlan.syncToClickUp(), 60000);
        totalMs += elapsed.elapsed();
        // Any entry still needing sync after the sync ends the run with an error.
        if (dayPlan.entriesNeedingSync() != 0) {
            state.SkipWithError("the sync left entries unsynced");
            break;
        }
    }
    state.counters["max_concurrent_requests"] = double(server.maxConcurrentRequests());
    // Average per entry: three iterations totalling 3,000 ms give 3000 / 3 / 50 = 20 ms, the
    // server's delay per answer.
    state.counters["ms_per_entry"] = double(totalMs) / double(state.iterations()) / entryCount;
}
// Real time, since most of a sync is spent waiting on the server rather than on the CPU.
BENCHMARK(BM_SyncFiftyEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
