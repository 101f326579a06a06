// The day-planning state over a fake ClickUp and a plan store in a folder of its own: adding by drop
// and by button with the placement rules, the free start time, the timeline list and totals, loading
// and changing the day, assignees, and moving and deleting planned and ClickUp entries.
#include "support/ClickUpSamples.h"
#include "support/DayPlanRig.h"
#include "support/DayPlanSamples.h"
#include "support/FakeClickUpAPI.h"
#include "support/LogCapture.h"
#include "support/PlanningSamples.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "core/WorkAbandoned.h"
#include "services/clickup/APIError.h"
#include "services/dayplan/DayPlanningState.h"
#include "services/dayplan/DayPlanningStorageService.h"
#include "services/tools/PlanningState.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

namespace {
const QDate day(2025, 3, 10);
const QString team = QStringLiteral("9001");

// Returns an empty array when the file cannot be opened, so a file that is missing both before and
// after a refused change still compares equal.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A ClickUp entry of the day from start to end ("HH:mm").
TimeEntry clickUpEntry(const QString& id, const QString& start, const QString& end, const QDate& on = day) {
    // Both ends are read on the given day, so callers pass only clock times.
    const QDateTime from = at(on, start);
    QDateTime to = at(on, end);
    // An end earlier than the start means the entry runs past midnight, so "23:30" to "00:30"
    // becomes one hour ending on the next day rather than a negative span.
    if (to < from) {
        to = to.addDays(1);
    }
    // The length goes in as whole minutes, taken from the seconds between the two ends.
    return finishedEntry(id, from, from.secsTo(to) / 60);
}

// Folds each entry into name, time range and raw sync status, for example "A[12:00 - 13:00]local",
// joined by commas, so a single comparison checks order, times and statuses together.
QString ranges(const QList<PlannedTimeEntry>& entries) {
    QStringList parts;
    for (const PlannedTimeEntry& entry : entries) {
        parts.append(entry.taskName + entry.timeRangeText() + rawValue(entry.syncStatus));
    }
    return parts.join(',');
}
} // namespace

class DayPlanningStateTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init for every test, so no plan file, fake call log or clock setting carries over
    // from one test to the next.
    std::unique_ptr<DayPlanRig<>> m_rig;
    // The rig's parts the tests use most.
    DayPlanningStorageService* m_store = nullptr;
    FakeClickUpAPI* m_clickUp = nullptr;
    // Set to null once a test destroys the state, so no helper reaches the freed object
    // afterwards.
    DayPlanningState* m_state = nullptr;

    DayPlanningState& state() { return *m_state; }
    // The store maps a moment to its day's file; noon is a time well inside the day.
    QString planPath() const { return m_store->filePath(at(day, "12:00")); }
    // Reads the file back through the store, independent of the state's in-memory list, so each
    // check sees what was really written.
    QList<PlannedTimeEntry> stored() const { return m_store->loadEntries(at(day, "12:00")); }

    // Puts entries into the day's file and loads them, with the ClickUp entries given.
    void seed(const QList<PlannedTimeEntry>& planned, const QList<TimeEntry>& clickUp = {}) {
        m_rig->seed(at(day, "12:00"), planned, clickUp, team);
    }

    // Returns a default entry when no entry has that name, so a missing entry shows up as a failed
    // comparison.
    PlannedTimeEntry listed(const QString& name) const {
        for (const PlannedTimeEntry& entry : m_state->plannedEntries()) {
            if (entry.taskName == name) {
                return entry;
            }
        }
        return {};
    }

private Q_SLOTS:
    // Runs once before all tests; every "HH:mm" time and day boundary in the expectations is read
    // in this zone.
    void initTestCase() { useBerlinTime(); }

    void init() {
        // The clock starts at 08:30 on the test day and the state opens on it, before 09:00, the
        // first free start the tests expect.
        m_rig = std::make_unique<DayPlanRig<>>(at(day, "08:30"));
        m_rig->open(at(day, "08:30"));
        m_store = &m_rig->store;
        m_clickUp = &m_rig->fakeClickUp;
        m_state = m_rig->state.get();
    }

    // Drops the whole rig so the next init starts from an empty store and a fresh fake.
    void cleanup() { m_rig.reset(); }

    // The drop time is floored to the quarter hour, and the duration in seconds is floored to
    // quarters with one quarter as the least: 3000 s (50 min) dropped at 10:07 gives 10:00 to
    // 10:45.
    void addsDroppedTasks_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("task");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("dropAt");
        QTest::addColumn<QString>("expected");
        // The payload carries the name its list shows; the drop keeps it as it is.
        QTest::newRow("client and task") << "Acme"
                                         << "Acme - Website" << 3000.0 << "10:07"
                                         << "Acme - Website[10:00 - 10:45]local";
        // 600 s is ten minutes, below a quarter, so the entry is raised to 15 minutes.
        QTest::newRow("short task gets a quarter") << "Acme"
                                                   << "Acme - Website" << 600.0 << "10:07"
                                                   << "Acme - Website[10:00 - 10:15]local";
        // 13:59 floors to 13:45; an empty client leaves the task name as it is.
        QTest::newRow("no client") << ""
                                   << "Website" << 3600.0 << "13:59"
                                   << "Website[13:45 - 14:45]local";
        QTest::newRow("name is the client") << "Solo"
                                            << "Solo" << 3600.0 << "09:00"
                                            << "Solo[09:00 - 10:00]local";
        QTest::newRow("search result under its list") << "Sprint 12"
                                                      << "Fix login" << 3600.0 << "16:20"
                                                      << "Fix login[16:15 - 17:15]local";
    }

    // Each row checks the list in memory, the file, the stored task id, and that the single new
    // local entry counts as needing a sync.
    void addsDroppedTasks() {
        QFETCH(QString, client);
        QFETCH(QString, task);
        QFETCH(double, duration);
        QFETCH(QString, dropAt);
        QFETCH(QString, expected);
        QVERIFY(state().addDroppedTask(DraggableTask{"abc", task, client, duration}, at(day, dropAt)));
        QCOMPARE(ranges(state().plannedEntries()), expected);
        QCOMPARE(ranges(stored()), expected);
        QCOMPARE(stored().first().taskId, QString("abc"));
        QCOMPARE(state().entriesNeedingSync(), 1);
    }

    // Adds refuse any overlap with planned entries (deleted ones aside) and with ClickUp entries,
    // say so in the notice and store nothing; touching ends are no overlap.
    void refusesOverlappingAdds() {
        // The deleted entry at 14:00 and the ClickUp entry from 11:00 to 12:00 are the two
        // blockers the adds below probe.
        const PlannedTimeEntry gone =
            plannedEntry("Gone", at(day, "14:00"), at(day, "15:00"), SyncStatus::deleted, QString("ce-gone"));
        seed({gone}, {clickUpEntry("logged", "11:00", "12:00")});
        const QByteArray before = readFile(planPath());
        LogCapture log;
        QSignalSpy notices(&state(), &DayPlanningState::noticeChanged);

        // 10:15 plus one hour ends at 11:15, inside the ClickUp entry from 11:00.
        QVERIFY(!state().addDroppedTask(DraggableTask{"a", "A", "", 3600}, at(day, "10:15")));
        QCOMPARE(state().notice(), QString("Cannot add dropped task: overlaps with existing entry"));
        // Exactly one notice signal per refusal.
        QCOMPARE(notices.count(), 1);
        QVERIFY(log.contains("Cannot add dropped task: overlaps with existing entry"));
        // Byte-for-byte equal: a refused add writes nothing at all.
        QCOMPARE(readFile(planPath()), before);
        // A refusal is a notice, not an error.
        QVERIFY(!state().error());

        // Starts exactly where the ClickUp entry ends, which counts as touching, not overlapping.
        QVERIFY(state().addDroppedTask(DraggableTask{"a", "A", "", 3600}, at(day, "12:00")));
        QVERIFY(state().addDroppedTask(DraggableTask{"b", "B", "", 3600},
                                       at(day, "14:00"))); // over a deleted one

        // Two quick adds at the same start: the second sees the first.
        const PlanningTask task = plannedTask("c1", "Acme - Report");
        // The first add is already in the list when the second checks, so the same start is
        // refused.
        QVERIFY(state().addPlannedEntry(task, at(day, "16:00"), 3600));
        QVERIFY(!state().addPlannedEntry(task, at(day, "16:00"), 3600));
        QCOMPARE(state().notice(), QString("Cannot add entry: overlaps with existing entry"));
        // The file is ordered by start; at 14:00 the deleted entry stored first stays ahead of B.
        QCOMPARE(ranges(stored()), "A[12:00 - 13:00]local,Gone[14:00 - 15:00]deleted,B[14:00 - "
                                   "15:00]local,Acme - Report[16:00 - 17:00]local");
    }

    void findsTheNextFreeStart() {
        // With nothing planned the search starts at 09:00, not at the clock's 08:30.
        QCOMPARE(state().nextAvailableStartTime(3600), at(day, "09:00"));
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:00"))});
        QCOMPARE(state().nextAvailableStartTime(3600), at(day, "10:00"));

        // A ClickUp entry that a planned entry stands for blocks the add but not the search.
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:00"), SyncStatus::synced, QString("ce-a"))},
             {clickUpEntry("ce-a", "09:00", "10:00"), clickUpEntry("other", "10:00", "10:30")});
        // The ClickUp entry ce-a is stood for by planned A, so only "other" (10:00 to 10:30)
        // counts here, and the first 30-minute gap begins at 10:30.
        QCOMPARE(state().nextAvailableStartTime(1800), at(day, "10:30"));

        // A full day falls back to 09:00, and the add is then refused.
        seed({plannedEntry("Day", at(day, "09:00"), at(day, "18:30"))});
        // 09:00 to 18:30 leaves no hour free, and the search falls back to 09:00 instead of
        // failing.
        QCOMPARE(state().nextAvailableStartTime(3600), at(day, "09:00"));
        ClickUpSearchResult result;
        result.id = "r1";
        result.name = "Found";
        // The search result takes the start found above and then meets the usual overlap check,
        // which refuses it.
        QVERIFY(!state().addSearchResult(result, 3600));
        QCOMPARE(state().notice(), QString("Cannot add search result entry: overlaps with existing entry"));

        seed({});
        // On an empty day the same result lands at 09:00 with its duration.
        QVERIFY(state().addSearchResult(result, 3600));
        QCOMPARE(ranges(state().plannedEntries()), QString("Found[09:00 - 10:00]local"));
    }

    void keepsTheDaysClickUpEntries() {
        // Starts on the day before and runs into this day; it is left out, since only entries
        // starting on the day are kept.
        const TimeEntry before = clickUpEntry("before", "23:30", "00:30", day.addDays(-1));
        // Starts late on the day and ends on the next; it is kept.
        const TimeEntry late = clickUpEntry("late", "23:30", "00:30");
        const TimeEntry morning = clickUpEntry("morning", "08:00", "09:30");
        seed({}, {before, late, morning});
        QCOMPARE(state().existingEntries(), (QList<TimeEntry>{late, morning}));
        QCOMPARE(state().currentTeamId(), team);
        // 60 minutes for the late entry plus 90 for the morning one make 150 minutes, shown as "2h
        // 30m".
        QCOMPARE(state().totalLoggedText(), QString("2h 30m"));
    }

    // The deleted entry is left out of the shown count and the planned total, while its ClickUp
    // entry still counts as logged.
    void sumsAndListsTheDay() {
        const PlannedTimeEntry hour = plannedEntry("Hour", at(day, "13:00"), at(day, "14:00"));
        const PlannedTimeEntry linked =
            plannedEntry("Linked", at(day, "09:00"), at(day, "09:30"), SyncStatus::synced, QString("ce-1"));
        const PlannedTimeEntry gone =
            plannedEntry("Gone", at(day, "10:00"), at(day, "10:30"), SyncStatus::deleted, QString("ce-2"));
        seed({linked, gone, hour},
             {clickUpEntry("ce-1", "09:00", "09:30"), clickUpEntry("ce-2", "10:00", "10:30"),
              clickUpEntry("free", "07:15", "08:00")});
        // The count and total are what the timeline shows: the deleted entry waits only for the sync.
        QCOMPARE(state().shownPlannedCount(), 2);
        // Hour (60) plus Linked (30); Gone is not counted.
        QCOMPARE(state().totalPlannedText(), QString("1h 30m"));
        // All three ClickUp entries count, including the one whose delete waits: 30 + 30 + 45
        // minutes = 105, "1h 45m".
        QCOMPARE(state().totalLoggedText(), QString("1h 45m"));
        // Hour is local and Gone waits for its delete; Linked is synced.
        QCOMPARE(state().entriesNeedingSync(), 2);
        QVERIFY(state().hasUnsyncedChanges());

        // Blocks come sorted by start; ClickUp entries that a planned entry stands for or that
        // wait for a delete are left out, and planned blocks are marked by isPlanned.
        const QList<TimelineEntry> blocks = state().timelineEntries();
        QStringList names;
        for (const TimelineEntry& block : blocks) {
            names.append(block.taskName + (block.isPlanned ? "*" : "") + block.durationText());
        }
        QCOMPARE(names, (QStringList{"Task free45m", "Linked*30m", "Hour*1h"}));
        // A planned block keeps its planned entry's id and points at the ClickUp entry it stands
        // for.
        QCOMPARE(blocks[1].id, linked.id);
        QCOMPARE(blocks[1].existingEntryId, std::optional<QString>("ce-1"));
        // The ClickUp block gets a different id on each call to timelineEntries.
        QVERIFY(blocks[0].id != state().timelineEntries()[0].id);

        seed({});
        // Totals on an empty day are still formatted with two-digit minutes.
        QCOMPARE(state().totalPlannedText(), QString("0h 00m"));
        QCOMPARE(state().totalLoggedText(), QString("0h 00m"));
    }

    void offersTheWeeksTasks() {
        const int week = PlanningState::currentWeek();
        // The task with an empty ClickUp id is the one left out of the offer below; the other two
        // keep their order.
        m_rig->tools.planning = {{plannedTask("c1", "Acme - Site", {QString::number(week)}),
                                  plannedTask("", "Acme - No id", {QString::number(week)}),
                                  plannedTask("u1", "Beta - Later")},
                                 "1.0"};
        // The state reads the planning service the rig handed it, so it sees this fetch.
        awaitTask(m_rig->planning.fetchPlanning(QString(), QString(), std::nullopt));
        QStringList ids;
        for (const PlanningTask& task : state().availableTasks()) {
            ids.append(task.clickUpTaskId);
        }
        QCOMPARE(ids, (QStringList{"c1", "u1"}));
    }

    // A day whose plan or ClickUp entries cannot be loaded lists nothing of the day before, and says why.
    void failedLoadsClearTheNewDay() {
        // Monday gets one planned and one ClickUp entry, so leftovers on Tuesday would show.
        seed({plannedEntry("Monday", at(day, "09:00"), at(day, "10:00"))},
             {clickUpEntry("m", "11:00", "12:00")});
        const QDate tuesday = day.addDays(1);
        const QString tuesdayPath = m_store->filePath(at(tuesday, "12:00"));
        QFile file(tuesdayPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated JSON, so Tuesday's plan cannot be parsed.
        file.write("{\"date\":");
        file.close();
        // The next listing of entries fails too, so both of Tuesday's loads go wrong.
        m_clickUp->failNext(FakeClickUpAPI::getTimeEntriesOp,
                            std::make_exception_ptr(APIError::httpError(500, {})));

        awaitTask(state().nextDay());
        // The date still moves on although both loads failed.
        QCOMPARE(state().selectedDate(), tuesday.startOfDay());
        QVERIFY(state().plannedEntries().isEmpty());
        QVERIFY(state().existingEntries().isEmpty());
        QVERIFY(state().error());

        // Every change of that day fails and leaves the file as it is.
        state().clearMessages();
        QVERIFY(!state().addDroppedTask(DraggableTask{"a", "A", "", 3600}, at(tuesday, "09:00")));
        QVERIFY(state().error());
        // The description names the day's file and starts with the parse-failure wording.
        QVERIFY2(state().error()->description().startsWith("Failed to parse response: The day plan "
                                                           "plan-2025-03-11.json is damaged"),
                 qPrintable(state().error()->description()));
        // The damaged file stays exactly as it was.
        QCOMPARE(readFile(tuesdayPath), QByteArray("{\"date\":"));

        // Going back reloads Monday from its file and from ClickUp.
        awaitTask(state().previousDay());
        QCOMPARE(ranges(state().plannedEntries()), QString("Monday[09:00 - 10:00]local"));
        QCOMPARE(state().existingEntries().size(), 1);
    }

    void opensOnToday() {
        awaitTask(state().previousDay());
        // The clock moves past midnight while the state shows the previous day.
        m_rig->clock.set(at(day.addDays(1), "00:05")); // after midnight
        m_clickUp->clearCalls();
        // The date comes from the clock, not from the day shown before.
        awaitTask(state().openToday(team));
        QCOMPARE(state().selectedDate(), day.addDays(1).startOfDay());
        // The open lists the day's entries and then runs one task search.
        QCOMPARE(m_clickUp->operations(),
                 (QStringList{FakeClickUpAPI::getTimeEntriesOp, FakeClickUpAPI::searchTasksOp}));
        QCOMPARE(m_clickUp->calls().first().startDate, day.addDays(1).startOfDay());
        // The search asks with a single-space query and a limit of 500.
        QCOMPARE(m_clickUp->calls().last().query, QString(" "));
        QCOMPARE(m_clickUp->calls().last().limit, 500);
    }

    void loadsAssignees() {
        ClickUpSearchResult withPeople;
        withPeople.id = "t1";
        withPeople.assignees = {ClickUpAssignee{1, "jane doe", {}, {}}};
        ClickUpSearchResult alone;
        alone.id = "t2";
        m_clickUp->searchResults = {withPeople, alone};
        awaitTask(state().loadTaskAssignees(team));
        // Only tasks that have assignees get a key; t2 has none and is left out.
        QCOMPARE(state().taskAssignees().keys(), QStringList{"t1"});

        // A later load without assignees for t1 keeps its list; a call during a load returns at once.
        withPeople.assignees.clear();
        m_clickUp->searchResults = {withPeople};
        // Holds the next search so the load stays running.
        m_clickUp->hold(FakeClickUpAPI::searchTasksOp);
        auto running = state().loadTaskAssignees(team);
        QVERIFY(state().isLoadingAssignees());
        awaitTask(state().loadTaskAssignees(team));
        // The second call returned at once without searching, so the count is still two.
        QCOMPARE(m_clickUp->callCount(FakeClickUpAPI::searchTasksOp), 2);
        m_clickUp->release(FakeClickUpAPI::searchTasksOp);
        awaitTask(std::move(running));
        QVERIFY(!state().isLoadingAssignees());
        // The empty assignee list in the later result did not replace t1's earlier one.
        QCOMPARE(state().taskAssignees().value("t1").size(), 1);

        awaitTask(state().loadTaskAssignees(QString()));
        // An empty team id sends no search.
        QCOMPARE(m_clickUp->callCount(FakeClickUpAPI::searchTasksOp), 2);
    }

    // Start and end are floored to quarter hours; any end not after the start gives a quarter-hour
    // entry; moves may land on ClickUp entries or deleted entries but not on other shown planned
    // entries.
    void movesPlannedEntries_data() {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newEnd");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("notice");
        QTest::newRow("local, floored") << SyncStatus::local << "10:52"
                                        << "11:52"
                                        << "E[10:45 - 11:45]local"
                                        << "";
        // A synced entry that really moves is marked modified so the next sync sends it.
        QTest::newRow("synced becomes modified") << SyncStatus::synced << "10:52"
                                                 << "11:52"
                                                 << "E[10:45 - 11:45]modified"
                                                 << "";
        // 09:05 and 10:05 floor back to 09:00 and 10:00, so nothing changes and the status stays
        // synced.
        QTest::newRow("tiny drag changes nothing") << SyncStatus::synced << "09:05"
                                                   << "10:05"
                                                   << "E[09:00 - 10:00]synced"
                                                   << "";
        // Five minutes is raised to one quarter.
        QTest::newRow("resize keeps a quarter") << SyncStatus::local << "09:00"
                                                << "09:05"
                                                << "E[09:00 - 09:15]local"
                                                << "";
        // An end before the start also leaves a quarter from the new start.
        QTest::newRow("end before start keeps a quarter") << SyncStatus::local << "12:00"
                                                          << "11:00"
                                                          << "E[12:00 - 12:15]local"
                                                          << "";
        // Would overlap Other at 14:00; the entry stays put and the notice says why.
        QTest::newRow("onto a planned entry") << SyncStatus::local << "13:30"
                                              << "14:30"
                                              << "E[09:00 - 10:00]local"
                                              << "Cannot move entry: would overlap with another entry";
        // Unlike an add, a move is not refused over a ClickUp entry.
        QTest::newRow("onto a ClickUp entry") << SyncStatus::local << "11:00"
                                              << "12:00"
                                              << "E[11:00 - 12:00]local"
                                              << "";
        QTest::newRow("onto a deleted entry") << SyncStatus::local << "16:00"
                                              << "17:00"
                                              << "E[16:00 - 17:00]local"
                                              << "";
    }

    // Each row then checks the list in memory against the file and that no ClickUp call was made.
    void movesPlannedEntries() {
        QFETCH(SyncStatus, status);
        QFETCH(QString, newStart);
        QFETCH(QString, newEnd);
        QFETCH(QString, expected);
        QFETCH(QString, notice);
        const PlannedTimeEntry entry =
            plannedEntry("E", at(day, "09:00"), at(day, "10:00"), status,
                         status == SyncStatus::local ? std::nullopt : std::optional<QString>("ce-e"));
        const PlannedTimeEntry other = plannedEntry("Other", at(day, "14:00"), at(day, "15:00"));
        const PlannedTimeEntry gone =
            plannedEntry("Gone", at(day, "16:00"), at(day, "17:00"), SyncStatus::deleted, QString("ce-g"));
        seed({entry, other, gone}, {clickUpEntry("logged", "11:00", "12:00")});
        const QByteArray before = readFile(planPath());

        // Moves of planned entries stay local; ClickUp hears of them only at the next sync.
        state().updateEntryTimes(entry.id, at(day, newStart), at(day, newEnd));
        QCOMPARE(ranges({listed("E")}), expected);
        QCOMPARE(state().notice(), notice);
        PlannedTimeEntry inFile;
        for (const PlannedTimeEntry& storedEntry : stored()) {
            if (storedEntry.id == entry.id) {
                inFile = storedEntry;
            }
        }
        QCOMPARE(inFile, listed("E"));
        // When the entry did not move, the file must be untouched byte for byte.
        if (expected.contains("09:00 - 10:00")) {
            QCOMPARE(readFile(planPath()), before);
        }
        QVERIFY(m_clickUp->calls().isEmpty());
    }

    // An entry known to ClickUp by an id is kept as deleted so the sync can remove it there; any
    // other is removed at once.
    void deletesPlannedEntries_data() {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("hasClickUpId");
        QTest::addColumn<bool>("keptAsDeleted");
        QTest::newRow("local") << SyncStatus::local << false << false;
        QTest::newRow("synced with id") << SyncStatus::synced << true << true;
        QTest::newRow("synced without id") << SyncStatus::synced << false << false;
        QTest::newRow("modified with id") << SyncStatus::modified << true << true;
        QTest::newRow("modified without id") << SyncStatus::modified << false << false;
    }

    // Every row seeds a ClickUp entry ce-e at the same times as the planned entry.
    void deletesPlannedEntries() {
        QFETCH(SyncStatus, status);
        QFETCH(bool, hasClickUpId);
        QFETCH(bool, keptAsDeleted);
        const PlannedTimeEntry entry =
            plannedEntry("E", at(day, "09:00"), at(day, "10:00"), status,
                         hasClickUpId ? std::optional<QString>("ce-e") : std::nullopt);
        seed({entry}, {clickUpEntry("ce-e", "09:00", "10:00")});
        // Runs at once, with no ClickUp call.
        state().removePlannedEntry(entry.id);
        QVERIFY(m_clickUp->calls().isEmpty());
        if (keptAsDeleted) {
            QCOMPARE(ranges(stored()), QString("E[09:00 - 10:00]deleted"));
            QCOMPARE(ranges(state().plannedEntries()), QString("E[09:00 - 10:00]deleted"));
            QCOMPARE(state().entriesNeedingSync(), 1);
            // Neither the planned block nor its ClickUp entry is drawn while the delete waits.
            QVERIFY(state().timelineEntries().isEmpty());
        } else {
            // Without an id nothing is left to sync, so the entry is gone from the file and the
            // list.
            QVERIFY(stored().isEmpty());
            QVERIFY(state().plannedEntries().isEmpty());
            // The ClickUp entry ce-e is drawn again, since no planned entry stands for it any
            // more.
            QCOMPARE(state().timelineEntries().size(), 1);
        }
    }

    // ClickUp entries, unlike planned ones, are updated and deleted on ClickUp at once.
    void movesAndDeletesClickUpEntries() {
        seed({}, {clickUpEntry("ce-1", "09:07", "09:52")});
        // A zero-shift drag, or one that floors back onto the stored times, sends nothing.
        awaitTask(state().updateExistingEntryTimes("ce-1", at(day, "09:07"), at(day, "09:52")));
        // The same start and end as stored change nothing, so no request goes out.
        QVERIFY(m_clickUp->calls().isEmpty());

        // 10:07 and 10:52 floor to 10:00 and 10:45; the update is followed by a fresh listing of
        // the day.
        awaitTask(state().updateExistingEntryTimes("ce-1", at(day, "10:07"), at(day, "10:52")));
        QCOMPARE(m_clickUp->operations(),
                 (QStringList{FakeClickUpAPI::updateTimeEntryOp, FakeClickUpAPI::getTimeEntriesOp}));
        const FakeClickUpAPI::Call update = m_clickUp->calls().first();
        QCOMPARE(update.teamId, team);
        QCOMPARE(update.taskId, QString("ce-1"));
        QCOMPARE(update.startDate, at(day, "10:00"));
        QCOMPARE(update.endDate, at(day, "10:45"));

        m_clickUp->clearCalls();
        m_clickUp->failNext(FakeClickUpAPI::updateTimeEntryOp,
                            std::make_exception_ptr(APIError::httpError(500, {})));
        // The failed update leaves its error and is not followed by a listing.
        awaitTask(state().updateExistingEntryTimes("ce-1", at(day, "12:00"), at(day, "13:00")));
        QCOMPARE(state().error(), std::optional<APIError>(APIError::httpError(500, {})));
        QCOMPARE(m_clickUp->operations(), QStringList{FakeClickUpAPI::updateTimeEntryOp});

        m_clickUp->failNext(FakeClickUpAPI::deleteTimeEntryOp,
                            std::make_exception_ptr(FakeClickUpAPI::TransportFailure("connection reset")));
        awaitTask(state().deleteExistingEntry("ce-1"));
        // The entry stays listed when its delete fails.
        QCOMPARE(state().existingEntries().size(), 1);
        // The transport failure surfaces as a network error.
        QCOMPARE(state().error()->kind(), APIError::Kind::networkError);

        // The next delete goes through and the entry leaves the list.
        awaitTask(state().deleteExistingEntry("ce-1"));
        QVERIFY(state().existingEntries().isEmpty());
    }

    // The state destroyed while its sync waits for ClickUp: the sync ends with WorkAbandoned, sends
    // nothing more and leaves the plan file as it was (the sanitizer run sees a use of the freed state
    // or of its sync).
    void syncEndsOnceTheStateIsGone_data() {
        // The sync is held either at its first step, the day's listing, or at its first create.
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("the day's listing") << FakeClickUpAPI::getTimeEntriesOp;
        QTest::newRow("the first create") << FakeClickUpAPI::createTimeEntryOp;
    }

    void syncEndsOnceTheStateIsGone() {
        QFETCH(QString, waitingFor);
        // Two local entries, so a sync that went on would create a second entry after the first.
        seed({plannedEntry("A", at(day, "09:00"), at(day, "10:00")),
              plannedEntry("B", at(day, "11:00"), at(day, "12:00"))});
        m_clickUp->hold(waitingFor);
        QCoro::Task<> sync = state().syncToClickUp();
        // One held call confirms the sync is parked where the row wants it.
        QCOMPARE(m_clickUp->waiting(waitingFor), 1);

        // Destroys the state while its sync is suspended.
        m_rig->state.reset();
        m_state = nullptr;
        m_clickUp->release(waitingFor);
        const TaskOutcome<void> outcome = awaitTask(std::move(sync));
        QVERIFY(outcome.finished);
        // The sync ends with WorkAbandoned instead of running on against the destroyed state.
        QVERIFY(outcome.errorAs<WorkAbandoned>().has_value());
        // At most the held create was sent; no create follows after the state is gone.
        QCOMPARE(m_clickUp->callCount(FakeClickUpAPI::createTimeEntryOp),
                 waitingFor == FakeClickUpAPI::createTimeEntryOp ? 1 : 0);
        const QList<PlannedTimeEntry> kept = stored();
        // Both entries are still in the file and still local, so nothing was marked synced.
        QCOMPARE(kept.size(), 2);
        for (const PlannedTimeEntry& entry : kept) {
            QCOMPARE(entry.syncStatus, SyncStatus::local);
        }
    }

    void needsATeamForClickUpEntries() {
        // Built directly and never opened, so it has no team id.
        DayPlanningState fresh(*m_clickUp, *m_store, m_rig->planning);
        LogCapture log;
        awaitTask(fresh.updateExistingEntryTimes("ce-1", at(day, "10:00"), at(day, "11:00")));
        QCOMPARE(fresh.notice(), QString("Cannot update: no team ID configured"));
        awaitTask(fresh.deleteExistingEntry("ce-1"));
        QCOMPARE(fresh.notice(), QString("Cannot delete: no team ID configured"));
        // The sync reports the missing team only in the log, not as a notice, and does not stay in
        // the syncing state.
        awaitTask(fresh.syncToClickUp());
        QVERIFY(log.contains("Cannot sync: no team ID configured"));
        QVERIFY(!fresh.isSyncing());
        QVERIFY(m_clickUp->calls().isEmpty());
    }

    // A plan file that cannot be parsed makes moves and deletes of planned entries fail without
    // writing.
    void plainFailuresOfMovesAndDeletes() {
        const PlannedTimeEntry entry = plannedEntry("E", at(day, "09:00"), at(day, "10:00"));
        seed({entry});
        QFile file(planPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Replaces the valid plan on disk after it was loaded, so the list in memory still holds
        // E.
        file.write("garbage");
        file.close();
        state().updateEntryTimes(entry.id, at(day, "11:00"), at(day, "12:00"));
        QVERIFY(state().error());
        // Fails the same way; the file and the list keep what they had.
        state().removePlannedEntry(entry.id);
        QCOMPARE(readFile(planPath()), QByteArray("garbage"));
        QCOMPARE(ranges(state().plannedEntries()), QString("E[09:00 - 10:00]local"));
    }
};

PENDLOW_TEST_MAIN(DayPlanningStateTest)
#include "tst_DayPlanningState.moc"
