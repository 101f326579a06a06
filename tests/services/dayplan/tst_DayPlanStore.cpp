// The plan store, the one owner of the shown day's list and its file: after every change the list is
// what the file holds, a failed write changes neither, and a change to another day's file (a sync
// that started before the user moved on) leaves the shown list alone.
#include "support/DayPlanSamples.h"
#include "support/FakeClock.h"
#include "support/TestMain.h"

#include "services/dayplan/DayPlanStore.h"
#include "services/dayplan/DayPlanningStorageService.h"
#include "services/dayplan/PlanFileError.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {
const QDate day(2025, 3, 10);

// A store of files whose writes fail as a full disk would while `failing` is set.
class FullDisk : public DayPlanningStorageService {
public:
    using DayPlanningStorageService::DayPlanningStorageService;
    bool failing = false;

    void saveEntries(const QList<PlannedTimeEntry>& entries, const QDateTime& when) const override {
        if (failing) {
            throw PlanFileError(PlanFileError::Kind::unwritable, filePath(when), "No space left on device");
        }
        DayPlanningStorageService::saveEntries(entries, when);
    }
};

using Change = std::function<void(DayPlanStore&, const QList<PlannedTimeEntry>&)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class DayPlanStoreTest : public QObject {
    Q_OBJECT

private:
    // A: local, B: synced with a ClickUp id, C: modified with one.
    static QList<PlannedTimeEntry> sample() {
        return {plannedEntry("A", at(day, "09:00"), at(day, "10:00")),
                plannedEntry("B", at(day, "11:00"), at(day, "12:00"), SyncStatus::synced, QString("te-b")),
                plannedEntry("C", at(day, "13:00"), at(day, "14:00"), SyncStatus::modified, QString("te-c"))};
    }

private Q_SLOTS:
    void initTestCase() { useBerlinTime(); }

    void changes_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("add") << Change([](DayPlanStore& store, const QList<PlannedTimeEntry>&) {
            store.add(plannedEntry("D", at(day, "08:00"), at(day, "08:30")));
        });
        QTest::newRow("replace, back in start order")
            << Change([](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) {
                   PlannedTimeEntry moved = entries[0];
                   moved.startTime = at(day, "15:00");
                   moved.endTime = at(day, "16:00");
                   store.replace(moved);
               });
        QTest::newRow("mark deleted")
            << Change([](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) {
                   store.markDeleted(entries[1].id);
               });
        QTest::newRow("remove") << Change(
            [](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) { store.remove(entries[2].id); });
        QTest::newRow("mark synced") << Change(
            [](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) {
                store.markSynced(entries[0].id, QString("te-a"), at(day, "20:00"));
            });
        QTest::newRow("unlink") << Change([](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) {
            store.unlink(entries[2].id, at(day, "20:00"));
        });
        QTest::newRow("remove on the sync's day")
            << Change([](DayPlanStore& store, const QList<PlannedTimeEntry>& entries) {
                   store.remove(entries[1].id, at(day, "20:00"));
               });
    }

    // The list is the file after the change; a write that fails throws and leaves both as they were.
    void changes() {
        QFETCH(Change, change);
        const FakeClock clock(at(day, "17:00"));
        const QTemporaryDir folder;
        FullDisk files(folder.path() + "/planning");
        const QList<PlannedTimeEntry> entries = sample();
        files.saveEntries(entries, at(day, "12:00"));
        DayPlanStore store(files, at(day, "12:00"));
        store.load(at(day, "12:00"));
        QCOMPARE(store.entries(), entries);

        files.failing = true;
        QSignalSpy changed(&store, &DayPlanStore::entriesChanged);
        QVERIFY_THROWS_EXCEPTION(PlanFileError, change(store, entries));
        QCOMPARE(store.entries(), entries);
        QCOMPARE(files.loadEntries(at(day, "12:00")), entries);
        QCOMPARE(changed.count(), 0);

        files.failing = false;
        change(store, entries);
        QVERIFY(store.entries() != entries);
        QCOMPARE(store.entries(), files.loadEntries(at(day, "12:00")));
        QCOMPARE(changed.count(), 1);
    }

    // The sync names the day it started on: once the store shows another day, that day's file changes
    // and the shown list does not; an unreadable file empties the list and throws.
    void anotherDaysFile() {
        const FakeClock clock(at(day, "17:00"));
        const QTemporaryDir folder;
        DayPlanningStorageService files(folder.path() + "/planning");
        const QList<PlannedTimeEntry> entries = sample();
        files.saveEntries(entries, at(day, "12:00"));
        const QDateTime nextDay = at(day.addDays(1), "12:00");
        const QList<PlannedTimeEntry> next{
            plannedEntry("N", at(day.addDays(1), "09:00"), at(day.addDays(1), "10:00"))};
        files.saveEntries(next, nextDay);
        DayPlanStore store(files, nextDay);
        store.load(nextDay);

        store.markSynced(entries[0].id, QString("te-a"), at(day, "12:00"));
        store.remove(entries[1].id, at(day, "12:00"));
        QCOMPARE(store.entries(), next);
        const QList<PlannedTimeEntry> stored = files.loadEntries(at(day, "12:00"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].clickUpEntryId, QString("te-a"));
        QCOMPARE(store.pendingCount(), 1);

        QFile broken(files.filePath(nextDay));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("{ not a plan");
        broken.close();
        QVERIFY_THROWS_EXCEPTION(PlanFileError, store.load(nextDay));
        QVERIFY(store.entries().isEmpty());
    }
};

PENDLOW_TEST_MAIN(DayPlanStoreTest)
#include "tst_DayPlanStore.moc"
