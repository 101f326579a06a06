// The state behind a report window's day list: today first in the list, the last selected day shown
// when loads overlap, and deleting a day (a failure is shown and changes nothing; a removal moves the
// selection to today; a day picked while the delete runs stays picked).
#include "support/FakeClock.h"
#include "support/FakeUsageDayLoader.h"
#include "support/SettleEvents.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/UsageSamples.h"

#include "services/reports/UsageReportState.h"

#include <QSignalSpy>

#include <memory>

using namespace usagesamples;

namespace {
// All three dates come from the same day() call, so yesterday and lastWeek are always one and
// seven days before the today these tests use.
const QDate today = day();
const QDate yesterday = day().addDays(-1);
const QDate lastWeek = day().addDays(-7);
} // namespace

// Each test gets a fresh clock and loader from init and builds its own UsageReportState on that
// loader, so one row's stored days, delays and failures never reach the next row.
class UsageReportStateTest : public QObject {
    Q_OBJECT

private:
    // Set to 18:00 in init and reset in cleanup, so it lives as long as every state a test builds.
    std::unique_ptr<FakeClock> m_clock;
    // Tests set stored dates, summaries, delays, held loads and failures here, then read back what
    // the state asked of it (loads, endedLoads, deletes).
    std::unique_ptr<FakeUsageDayLoader> m_loader;

    // Today without sessions, yesterday with one, last week with two, all stored.
    void storeThreeDays() {
        // Stored newest first, the same order the state is expected to list them in.
        m_loader->dates = {today, yesterday, lastWeek};
        m_loader->summaries.insert(today, FakeUsageDayLoader::summaryWith(today, 0));
        m_loader->summaries.insert(yesterday, FakeUsageDayLoader::summaryWith(yesterday, 1));
        m_loader->summaries.insert(lastWeek, FakeUsageDayLoader::summaryWith(lastWeek, 2));
    }

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    void init() {
        m_clock = std::make_unique<FakeClock>(at(QStringLiteral("18:00")));
        m_loader = std::make_unique<FakeUsageDayLoader>();
    }

    void cleanup() {
        // Released in the reverse order of init, loader before clock.
        m_loader.reset();
        m_clock.reset();
    }

    // In every row the listed dates begin with today, exactly once, even when today is stored. A
    // listing failure leaves only today listed and is not reported as an error.
    void dayListStartsWithToday_data() {
        QTest::addColumn<QList<QDate>>("stored");
        QTest::addColumn<bool>("listingFails");
        QTest::addColumn<QList<QDate>>("listed");
        QTest::newRow("no files") << QList<QDate>{} << false << QList<QDate>{today};
        QTest::newRow("past days only")
            << QList<QDate>{yesterday, lastWeek} << false << QList<QDate>{today, yesterday, lastWeek};
        QTest::newRow("today stored")
            << QList<QDate>{today, lastWeek} << false << QList<QDate>{today, lastWeek};
        // Yesterday is stored but the listing fails, so it must not appear, and appear() still
        // succeeds with empty errorText.
        QTest::newRow("listing fails") << QList<QDate>{yesterday} << true << QList<QDate>{today};
    }

    void dayListStartsWithToday() {
        QFETCH(QList<QDate>, stored);
        QFETCH(bool, listingFails);
        QFETCH(QList<QDate>, listed);
        m_loader->dates = stored;
        m_loader->listingFails = listingFails;
        // Today's summary is stored in every row, so the summary checks below hold even in rows
        // where today is not among the stored dates.
        m_loader->summaries.insert(today, FakeUsageDayLoader::summaryWith(today, 0));
        UsageReportState state(*m_loader);

        // awaitTask waits for the task appear() returns. The load of the selected day is expected
        // to be finished by then, since isLoading is checked false right after.
        const TaskOutcome<void> outcome = awaitTask(state.appear());
        QVERIFY(!outcome.failed());
        QCOMPARE(state.availableDates(), listed);
        QCOMPARE(state.selectedDate(), today);
        // Today always has a summary, even without sessions.
        QVERIFY(state.selectedSummary().has_value());
        QCOMPARE(state.selectedSummary()->sessions.size(), 0);
        QVERIFY(!state.isLoading());
        QVERIFY(state.errorText().isEmpty());
    }

    // Delays in milliseconds for the first pick (yesterday) and the second (lastWeek). In the row
    // 300/0, lastWeek arrives at once and yesterday 300 ms later, which must not replace it.
    void lastSelectedDayIsShown_data() {
        QTest::addColumn<int>("firstDelayMs");
        QTest::addColumn<int>("secondDelayMs");
        QTest::newRow("first load ends last") << 300 << 0;
        QTest::newRow("second load ends last") << 0 << 150;
        QTest::newRow("both slow, first ends last") << 300 << 100;
    }

    void lastSelectedDayIsShown() {
        QFETCH(int, firstDelayMs);
        QFETCH(int, secondDelayMs);
        storeThreeDays();
        m_loader->loadDelayMs.insert(yesterday, firstDelayMs);
        m_loader->loadDelayMs.insert(lastWeek, secondDelayMs);
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());

        // Both picks are made back to back with no wait, so the two loads overlap.
        state.selectDate(yesterday);
        state.selectDate(lastWeek);
        QCOMPARE(state.selectedDate(), lastWeek);
        QTRY_VERIFY(!state.isLoading());
        QVERIFY(state.selectedSummary().has_value());
        QCOMPARE(state.selectedSummary()->date, lastWeek);
        // The earlier load ends too, and changes nothing.
        QTRY_COMPARE(m_loader->loads.count(yesterday), 1);
        QTest::qWait(firstDelayMs + 50);
        QCOMPARE(state.selectedSummary()->date, lastWeek);
        // Two sessions confirm the shown summary is lastWeek's stored one and not yesterday's.
        QCOMPARE(state.selectedSummary()->sessions.size(), 2);
        QVERIFY(!state.isLoading());
    }

    // Yesterday finishes after 50 ms while lastWeek is held, so isLoading must follow the last
    // request, not just any request.
    void loadingLastsUntilTheLastLoadEnds() {
        storeThreeDays();
        m_loader->loadDelayMs.insert(yesterday, 50);
        m_loader->heldLoads.insert(lastWeek);
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());
        state.selectDate(yesterday);
        state.selectDate(lastWeek);
        QTRY_VERIFY(m_loader->endedLoads.contains(yesterday));
        // Lets queued deliveries of yesterday's result run before the state is checked.
        settleEvents();
        // Yesterday has arrived but is not the day asked for last.
        QVERIFY(state.isLoading());
        // The summary is still today's from appear(), so yesterday's result was not applied.
        QCOMPARE(state.selectedSummary()->date, today);
        // Releasing the hold lets lastWeek's load finish.
        m_loader->heldLoads.remove(lastWeek);
        QTRY_VERIFY(!state.isLoading());
        QCOMPARE(state.selectedSummary()->date, lastWeek);
    }

    void failedDeleteIsShownAndChangesNothing() {
        storeThreeDays();
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());
        state.selectDate(yesterday);
        QTRY_VERIFY(!state.isLoading());
        // The failure is set only after yesterday's summary has loaded, so it affects the delete
        // alone.
        m_loader->deleteFailure = onHeap(u"Permission denied");
        // The spies are attached before the delete, and both must stay at zero: a failed delete
        // emits no change.
        QSignalSpy listChanges(&state, &UsageReportState::availableDatesChanged);
        QSignalSpy summaryChanges(&state, &UsageReportState::selectedSummaryChanged);

        QVERIFY(!awaitTask(state.deleteSelectedDay()).failed());
        QCOMPARE(m_loader->deletes, QList<QDate>{yesterday});
        // The error names the day in its display form and also carries the loader's message.
        QVERIFY2(state.errorText().contains(QStringLiteral("13 March 2025")), qPrintable(state.errorText()));
        QVERIFY2(state.errorText().contains(QStringLiteral("Permission denied")),
                 qPrintable(state.errorText()));
        QCOMPARE(state.selectedDate(), yesterday);
        QCOMPARE(state.selectedSummary()->date, yesterday);
        QCOMPARE(state.availableDates(), (QList<QDate>{today, yesterday, lastWeek}));
        QCOMPARE(listChanges.count(), 0);
        QCOMPARE(summaryChanges.count(), 0);
        QVERIFY(!state.isLoading());

        // The next delete that works clears the failure.
        m_loader->deleteFailure.reset();
        // The same day is deleted again, this time successfully.
        QVERIFY(!awaitTask(state.deleteSelectedDay()).failed());
        QVERIFY(state.errorText().isEmpty());
    }

    void deleteMovesTheSelectionToToday_data() {
        QTest::addColumn<QDate>("deleted");
        QTest::addColumn<QList<QDate>>("listed");
        // Deleting a past day removes it from the list. Deleting today leaves the list as it was,
        // because today is always listed.
        QTest::newRow("a past day") << yesterday << QList<QDate>{today, lastWeek};
        // Today stays listed after its file is gone.
        QTest::newRow("today") << today << QList<QDate>{today, yesterday, lastWeek};
    }

    void deleteMovesTheSelectionToToday() {
        QFETCH(QDate, deleted);
        QFETCH(QList<QDate>, listed);
        storeThreeDays();
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());
        state.selectDate(deleted);
        QTRY_VERIFY(!state.isLoading());

        QVERIFY(!awaitTask(state.deleteSelectedDay()).failed());
        QCOMPARE(m_loader->deletes, QList<QDate>{deleted});
        QCOMPARE(state.availableDates(), listed);
        QCOMPARE(state.selectedDate(), today);
        QVERIFY(!state.isLoading());
        // The fake forgets a deleted day's summary: today shows none after its own delete.
        QCOMPARE(state.selectedSummary().has_value(), deleted != today);
    }

    void dayPickedDuringADeleteStaysPicked() {
        storeThreeDays();
        // A 150 ms delete leaves time to pick another day while it runs.
        m_loader->deleteDelayMs = 150;
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());
        state.selectDate(yesterday);
        QTRY_VERIFY(!state.isLoading());

        // Starts the delete without waiting for it, unlike deleteSelectedDay.
        state.deleteSelected();
        state.selectDate(lastWeek);
        // The fake's dates lose yesterday once the delete has run.
        QTRY_COMPARE(m_loader->dates, (QList<QDate>{today, lastWeek}));
        // Gives the state time to handle the finished delete before the checks.
        QTest::qWait(100);
        QTRY_VERIFY(!state.isLoading());
        // The later pick wins over the move to today that a finished delete makes otherwise.
        QCOMPARE(state.selectedDate(), lastWeek);
        QCOMPARE(state.selectedSummary()->date, lastWeek);
    }

    void refreshReloadsListAndSelectedDay() {
        storeThreeDays();
        UsageReportState state(*m_loader);
        QVERIFY(!awaitTask(state.appear()).failed());
        state.selectDate(lastWeek);
        QTRY_VERIFY(!state.isLoading());
        // Removed behind the window's back.
        m_loader->dates = {yesterday};
        m_loader->summaries.remove(lastWeek);

        state.refresh();
        // The list is rebuilt from the loader, with today put first.
        QTRY_COMPARE(state.availableDates(), (QList<QDate>{today, yesterday}));
        QTRY_VERIFY(!state.isLoading());
        // The selection stays on lastWeek even though it is gone, and no summary is shown for it.
        QCOMPARE(state.selectedDate(), lastWeek);
        QVERIFY(!state.selectedSummary().has_value());
    }
};

PENDLOW_TEST_MAIN(UsageReportStateTest)
#include "tst_UsageReportState.moc"
