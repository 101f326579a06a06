// Reading and deleting usage days for the report windows over real day files and a real tracker:
// today merges its file with the tracker's memory by session id; other days come from their files;
// deleting today clears the tracker's memory only once the file is gone.
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"
#include "support/UsageSamples.h"
#include "support/UsageTrackerRig.h"

#include "services/reports/UsageDayLoader.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/UsageStorageError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace usagesamples;

namespace {
// Application names in the order the summary holds its sessions; both no summary and an empty one
// give an empty list, so tests that need to tell them apart check has_value as well.
QStringList names(const std::optional<DailyUsageSummary>& summary) {
    QStringList result;
    if (summary) {
        for (const AppUsageSession& session : summary->sessions) {
            result.append(session.appName);
        }
    }
    return result;
}
} // namespace

// Every fixture is rebuilt in init and torn down in cleanup, so no test sees another's files,
// settings or tracker memory.
class UsageDayLoaderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<AppUsageStorageService> m_storage;
    std::unique_ptr<UsageTrackerRig> m_tracker;

    // A session for the test day whose bundle id is "org.example." plus the lower-cased name;
    // tests that need another day shift its times afterwards.
    AppUsageSession named(const char16_t* name, const QString& start, const QString& end) {
        return session(onHeap(u"org.example.") + onHeap(name).toLower(), onHeap(name), at(start), at(end));
    }

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    void init() {
        // The clock stands at 18:00 of the test day, after every session these tests build (the
        // latest opens at 17:30).
        m_clock = std::make_unique<FakeClock>(at(QStringLiteral("18:00")));
        // A fresh temporary folder per test holds the day files the storage writes and reads.
        m_folder = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<TestSettings>();
        m_storage = std::make_unique<AppUsageStorageService>(m_folder->path());
        // The tracker uses the same settings and storage as the loader, so its saves land in the
        // files the loader reads.
        m_tracker = std::make_unique<UsageTrackerRig>(*m_settings, *m_storage);
    }

    // Torn down in reverse order of creation: the tracker before the storage it uses, and the
    // folder, with its files, only after the storage is gone.
    void cleanup() {
        m_tracker.reset();
        m_storage.reset();
        m_settings.reset();
        m_folder.reset();
        m_clock.reset();
    }

    // Expected names are ordered by start: Files at 9:00, then the 10:00 session (shown as Mail
    // when memory is merged), then Editor at 11:00.
    void todayMergesFileAndMemoryById_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<bool>("withTracker");
        QTest::addColumn<QStringList>("shown");
        // The file's Browser and the memory's Mail share an id, so only the memory's newer copy
        // shows; yesterday's session in memory started the day before and is left out.
        QTest::newRow("file and memory") << true << true << true << QStringList{"Files", "Mail", "Editor"};
        // Tracking off since start-up, or restarted: the file still shows.
        QTest::newRow("file only") << true << false << true << QStringList{"Files", "Browser"};
        // Without a tracker the loader ignores memory entirely, so the file's Browser shows even
        // though memory holds a newer copy.
        QTest::newRow("no tracker") << true << true << false << QStringList{"Files", "Browser"};
        QTest::newRow("memory only") << false << true << true << QStringList{"Mail", "Editor"};
        // With neither file nor memory the day is still a summary, an empty one, as has_value
        // below requires.
        QTest::newRow("nothing") << false << false << true << QStringList{};
    }

    void todayMergesFileAndMemoryById() {
        QFETCH(bool, stored);
        QFETCH(bool, inMemory);
        QFETCH(bool, withTracker);
        QFETCH(QStringList, shown);
        const AppUsageSession files = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        const AppUsageSession browser = named(u"Browser", QStringLiteral("10:00"), QStringLiteral("10:30"));
        // The same session as the browser's, grown since the last save (and renamed to tell it apart).
        AppUsageSession grown = browser;
        grown.appName = onHeap(u"Mail");
        grown.endTime = at(QStringLiteral("10:45"));
        const AppUsageSession editor = named(u"Editor", QStringLiteral("11:00"), QStringLiteral("12:00"));
        AppUsageSession yesterdays = editor;
        // A new id keeps it from merging with Editor, and its start on the previous evening keeps
        // it out of today.
        yesterdays.id = QUuid::createUuid();
        yesterdays.startTime = at(QStringLiteral("23:00")).addDays(-1);
        if (stored) {
            // Saved as Browser then Files, yet shown Files first: the loader orders sessions by
            // their start, not by the file's order.
            m_storage->save({browser, files}, day());
        }
        if (inMemory) {
            m_tracker->service.setTodaySessions({yesterdays, editor, grown});
        }
        // A null tracker is allowed and means the file alone is read.
        UsageDayLoader loader(*m_storage, withTracker ? &m_tracker->service : nullptr);

        const TaskOutcome<std::optional<DailyUsageSummary>> outcome = awaitTask(loader.loadDay(day()));
        QVERIFY(!outcome.failed());
        const std::optional<DailyUsageSummary>& summary = *outcome.value;
        QVERIFY(summary.has_value());
        QCOMPARE(summary->date, day());
        QCOMPARE(names(summary), shown);
        // A loaded day carries no filter window.
        QVERIFY(!summary->filterStart && !summary->filterEnd);
    }

    // While tracking, the tracker holds today's file whole since it read it: today comes from memory,
    // and the file is not read again (here a file broken behind its back would be). Once its sessions
    // are replaced, or tracking stops, the file is read again.
    void todayComesFromTheTrackerThatHoldsItsFile() {
        const AppUsageSession files = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        const AppUsageSession browser = named(u"Browser", QStringLiteral("08:00"), QStringLiteral("08:30"));
        m_storage->save({files, browser}, day());
        // Starting the tracker reads today's file, so it holds the stored day for today and for no
        // other date.
        m_tracker->service.startTracking();
        QVERIFY(m_tracker->service.holdsStoredDay(day()));
        QVERIFY(!m_tracker->service.holdsStoredDay(day().addDays(1)));
        // The file is broken after the tracker read it; reading it now would log an error.
        QFile broken(m_storage->filePath(day()));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not a usage day");
        broken.close();
        UsageDayLoader loader(*m_storage, &m_tracker->service);

        LogCapture log;
        // Browser comes first because it starts at 8:00; no error line proves the broken file was
        // not parsed.
        QCOMPARE(names(loader.readDay(day())), (QStringList{"Browser", "Files"})); // by their start
        QVERIFY(log.lines(Log::Level::error).isEmpty());

        // Replacing the sessions means memory no longer covers the whole file, so the loader reads
        // the file again.
        m_tracker->service.setTodaySessions({files});
        QVERIFY(!m_tracker->service.holdsStoredDay(day()));
        QCOMPARE(names(loader.readDay(day())), QStringList{"Files"});
        // The broken file gives one error line, and the day shows memory's Files only.
        QCOMPARE(log.lines(Log::Level::error).size(), 1); // the file was read
        m_tracker->service.stopTracking();
    }

    // A past day comes from its file only; the tracker's sessions for today never appear in it.
    void otherDaysComeFromTheirFiles() {
        const QDate past = day().addDays(-3);
        AppUsageSession early = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        early.startTime = early.startTime.addDays(-3);
        AppUsageSession late = early;
        late.id = QUuid::createUuid();
        late.appName = onHeap(u"Late");
        // Started the day after: not the day's.
        late.startTime = early.startTime.addDays(1);
        m_storage->save({early, late}, past);
        m_tracker->service.setTodaySessions(
            {named(u"Editor", QStringLiteral("11:00"), QStringLiteral("12:00"))});
        UsageDayLoader loader(*m_storage, &m_tracker->service);

        QCOMPARE(names(loader.readDay(past)), QStringList{"Files"});
        // A day with no file gives no summary, not an empty one.
        QVERIFY(!loader.readDay(past.addDays(-1)).has_value());
        QFile broken(m_storage->filePath(past.addDays(-2)));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not a usage day");
        broken.close();
        // A file that fails to parse also gives no summary rather than an error.
        QVERIFY(!loader.readDay(past.addDays(-2)).has_value());
        // Dates are listed from the files present, the broken one included, newest first.
        QCOMPARE(loader.readAvailableDates(), (QList<QDate>{past, past.addDays(-2)}));
    }

    void deletingTodayClearsMemoryAfterTheFile() {
        const AppUsageSession files = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        AppUsageSession yesterdays = files;
        yesterdays.id = QUuid::createUuid();
        yesterdays.startTime = at(QStringLiteral("23:00")).addDays(-1);
        m_storage->save({files}, day());
        m_tracker->service.setTodaySessions({yesterdays, files});
        // An open session at 17:30, which the delete must also drop.
        m_tracker->service.setCurrentSession(
            named(u"Editor", QStringLiteral("17:30"), QStringLiteral("17:30")));
        UsageDayLoader loader(*m_storage, &m_tracker->service);

        // The file is removed first; only then are today's sessions dropped from memory.
        QVERIFY(!awaitTask(loader.deleteDay(day())).failed());
        QVERIFY(!QFile::exists(m_storage->filePath(day())));
        // Yesterday's session waits for its own save; today's are gone, the open one too.
        QCOMPARE(m_tracker->service.todaySessions(), QList<AppUsageSession>{yesterdays});
        QVERIFY(!m_tracker->service.currentSession().has_value());
        // The next save does not bring the day back.
        m_tracker->service.saveData();
        // names gives an empty list for both no file and an empty day, so either passes here.
        QCOMPARE(names(loader.readDay(day())), QStringList{});
    }

    void failedDeleteLeavesFileAndMemory() {
        const AppUsageSession files = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        m_tracker->service.setTodaySessions({files});
        const AppUsageSession open = named(u"Editor", QStringLiteral("17:30"), QStringLiteral("17:30"));
        m_tracker->service.setCurrentSession(open);
        // Something the removal of a file cannot take: a folder under the day file's name.
        QVERIFY(QDir().mkpath(m_storage->filePath(day()) + QStringLiteral("/inside")));
        UsageDayLoader loader(*m_storage, &m_tracker->service);

        const TaskOutcome<void> outcome = awaitTask(loader.deleteDay(day()));
        QVERIFY(outcome.failed());
        QVERIFY(outcome.errorAs<UsageStorageError>().has_value());
        // The failure reports the unremovable kind, so callers can tell it from other storage
        // errors.
        QCOMPARE(outcome.errorAs<UsageStorageError>()->kind(), UsageStorageError::Kind::unremovable);
        // Memory and the open session are untouched, because they are cleared only after the file
        // is gone.
        QCOMPARE(m_tracker->service.todaySessions(), QList<AppUsageSession>{files});
        QCOMPARE(m_tracker->service.currentSession(), std::optional<AppUsageSession>(open));
    }

    void deletingAPastDayLeavesMemory() {
        const QDate past = day().addDays(-2);
        AppUsageSession old = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        old.startTime = old.startTime.addDays(-2);
        m_storage->save({old}, past);
        const AppUsageSession files = named(u"Files", QStringLiteral("09:00"), QStringLiteral("09:30"));
        m_tracker->service.setTodaySessions({files});
        UsageDayLoader loader(*m_storage, &m_tracker->service);

        // Deleting a day other than today removes only its file; today's sessions in memory stay
        // as they were.
        QVERIFY(!awaitTask(loader.deleteDay(past)).failed());
        QVERIFY(!QFile::exists(m_storage->filePath(past)));
        QCOMPARE(m_tracker->service.todaySessions(), QList<AppUsageSession>{files});
    }
};

PENDLOW_TEST_MAIN(UsageDayLoaderTest)
#include "tst_UsageDayLoader.moc"
