// The report's day list and detail (Today first, the selection, the refresh, export and delete
// buttons, the busy bar and the empty state), the delete confirmation's texts and both answers, a
// failed delete shown in the window, the export through the application's callback, today's ClickUp
// lane following the timer's stop and start and the refresh, the banner that says window titles
// cannot be read, the tabs, and "Done" and Esc closing the report window.
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/FakeUsageDayLoader.h"
#include "support/ReportContextFill.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/UsageSamples.h"

#include "services/clickup/TimerState.h"
#include "services/reports/UsageReportState.h"
#include "ui/dayplan/DayPlanningView.h"
#include "ui/reports/AccessibilityWarningBanner.h"
#include "ui/reports/AppUsageReportView.h"
#include "ui/reports/DashboardTabContent.h"
#include "ui/reports/DashboardView.h"
#include "ui/reports/DateRow.h"
#include "ui/reports/ReportTab.h"
#include "ui/reports/TimelineSectionWithSelection.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace usagesamples;

namespace {
// today, yesterday and lastWeek are each taken from day() once; the titles expected below ("14
// March 2025" for today, "13 March 2025" for yesterday) hold only if day() gives that same date
// every time it is called.
const QDate today = day();
const QDate yesterday = day().addDays(-1);
const QDate lastWeek = day().addDays(-7);

// Collects each row's text in the order dateRows() returns them, so one comparison checks both the
// labels and the order of the list.
QStringList rowTitles(const DashboardTabContent& content) {
    QStringList titles;
    for (const DateRow* row : content.dateRows()) {
        titles.append(row->text());
    }
    return titles;
}

// Returns a list rather than one date so a test can catch no row selected, or several rows
// selected at once.
QList<QDate> selectedRows(const DashboardTabContent& content) {
    QList<QDate> selected;
    for (const DateRow* row : content.dateRows()) {
        if (row->isSelected()) {
            selected.append(row->date());
        }
    }
    return selected;
}

// A null widget counts as hidden, so findChild results can be passed in directly. isVisibleTo
// judges visibility relative to root only, so a widget hidden by an ancestor inside root reads as
// not shown.
bool shown(const QWidget* widget, const QWidget& root) {
    return widget && widget->isVisibleTo(&root);
}

// A box that has been closed but not deleted stays a child of the window. Returning only a visible
// one lets the tests wait for the dialog to disappear, not just for it to appear.
QMessageBox* openDialog(const QWidget& window, const QString& name) {
    for (QMessageBox* box : window.findChildren<QMessageBox*>(name)) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Matches the exact button text and returns null when none matches.
QAbstractButton* buttonNamed(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}
} // namespace

// init() builds a fresh fixture, loader and context before every slot and cleanup() drops them, so
// no slot sees another slot's data.
class ReportViewsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppStateFixture> m_app;
    std::unique_ptr<FakeUsageDayLoader> m_loader;
    // The context keeps a raw pointer to m_loader, set in init(). That is why cleanup() resets the
    // context before the loader.
    std::unique_ptr<ReportContext> m_context;

    // Today (no sessions), yesterday (one) and last week (two) stored; a day two days ago listed but
    // without a summary.
    void storeDays() {
        // The loader lists four dates but holds summaries for only three. Selecting
        // today.addDays(-2) therefore loads nothing and exercises the empty state.
        m_loader->dates = {today, yesterday, today.addDays(-2), lastWeek};
        m_loader->summaries.insert(today, FakeUsageDayLoader::summaryWith(today, 0));
        m_loader->summaries.insert(yesterday, FakeUsageDayLoader::summaryWith(yesterday, 1));
        m_loader->summaries.insert(lastWeek, FakeUsageDayLoader::summaryWith(lastWeek, 2));
    }

    // window owns state and content as Qt children. The raw pointers stay valid only while window
    // lives, and the structured bindings in the tests keep it alive for the whole slot.
    struct Shown {
        std::unique_ptr<QWidget> window;
        UsageReportState* state;
        DashboardTabContent* content;
    };

    // The day list in a window of its own, after its first load.
    Shown showDayList() {
        Shown result;
        result.window = std::make_unique<QWidget>();
        result.state = new UsageReportState(*m_loader, result.window.get());
        result.content = new DashboardTabContent(*m_context, *result.state, result.window.get());
        // Both the window and the content are sized to 900x600 so the dashboard is laid out before
        // the first load.
        result.window->resize(900, 600);
        result.content->resize(900, 600);
        result.window->show();
        // Waits for the first load to finish. A failure is only logged, so the test's own checks
        // then report what is missing.
        const TaskOutcome<void> outcome = awaitTask(result.state->appear());
        if (outcome.failed()) {
            qWarning("appear failed");
        }
        return result;
    }

    void clickRow(DashboardTabContent& content, QDate date) {
        for (DateRow* row : content.dateRows()) {
            if (row->date() == date) {
                // A click selects the row and starts a load of that day. Callers wait for
                // isLoading() to clear before they check the detail.
                QTest::mouseClick(row, Qt::LeftButton);
                return;
            }
        }
        // QFAIL marks the test failed and returns from this helper when no row carries the date.
        QFAIL("no such row");
    }

private Q_SLOTS:
    void initTestCase() { pinZoneAndLocale(); }

    void init() {
        // The fixture is built at 18:00, later than every time the tests use (09:00 to 17:50).
        m_app = std::make_unique<AppStateFixture>(at(QStringLiteral("18:00")));
        m_loader = std::make_unique<FakeUsageDayLoader>();
        m_context = std::make_unique<ReportContext>();
        fillReportContext(*m_context, m_app->state());
        // Replaces whatever loader fillReportContext set with the fake, so every list and summary
        // comes from storeDays or the test itself.
        m_context->loader = m_loader.get();
    }

    void cleanup() {
        m_context.reset();
        m_loader.reset();
        m_app.reset();
    }

    void dayListAndDetail() {
        storeDays();
        auto [window, state, content] = showDayList();
        // Today heads the list, and the other dates follow in the order the loader lists them. The
        // day with no summary still gets a row.
        QCOMPARE(rowTitles(*content),
                 (QStringList{"Today", "13 March 2025", "12 March 2025", "7 March 2025"}));
        // Today is selected after the first load without any click.
        QCOMPARE(selectedRows(*content), QList<QDate>{today});
        // Today with no sessions is a dashboard, not the empty state.
        QVERIFY(shown(content->dashboardView(), *window));
        const auto* title = content->findChild<QLabel*>(QStringLiteral("dayTitle"));
        QCOMPARE(title->text(), QStringLiteral("14 March 2025"));
        QVERIFY(shown(title, *window));
        QVERIFY(shown(content->refreshButton(), *window));
        QVERIFY(shown(content->exportButton(), *window));
        QVERIFY(shown(content->deleteButton(), *window));
        QCOMPARE(content->refreshButton()->toolTip(), QStringLiteral("Refresh data"));
        QCOMPARE(content->exportButton()->toolTip(), QStringLiteral("Export report"));
        QCOMPARE(content->deleteButton()->toolTip(), QStringLiteral("Delete history for this day"));

        clickRow(*content, yesterday);
        QTRY_VERIFY(!state->isLoading());
        QCOMPARE(selectedRows(*content), QList<QDate>{yesterday});
        QCOMPARE(title->text(), QStringLiteral("13 March 2025"));
        QVERIFY(shown(content->dashboardView(), *window));

        // A listed day that has nothing stored: only refresh, and the empty state.
        clickRow(*content, today.addDays(-2));
        QTRY_VERIFY(!state->isLoading());
        // With no summary, dashboardView() is null, not just hidden.
        QVERIFY(!content->dashboardView());
        QVERIFY(!shown(title, *window));
        QVERIFY(shown(content->refreshButton(), *window));
        QVERIFY(!shown(content->exportButton(), *window));
        QVERIFY(!shown(content->deleteButton(), *window));
        QVERIFY(shown(content->findChild<QLabel*>(QStringLiteral("emptyStateText")), *window));
    }

    void emptyListAndLoading() {
        storeDays();
        // Only lastWeek is delayed, by 300 ms. This keeps the busy bar on screen long enough to be
        // checked right after the click, while the first load still finishes at once.
        m_loader->loadDelayMs.insert(lastWeek, 300);
        QWidget window;
        UsageReportState state(*m_loader);
        auto* content = new DashboardTabContent(*m_context, state, &window);
        window.show();
        // Before the first load ends.
        QVERIFY(shown(content->findChild<QLabel*>(QStringLiteral("noDataLabel")), window));
        QVERIFY(content->dateRows().isEmpty());
        QVERIFY(!awaitTask(state.appear()).failed());
        QVERIFY(!shown(content->findChild<QLabel*>(QStringLiteral("noDataLabel")), window));

        clickRow(*content, lastWeek);
        // The busy bar, under the header of the summary still held.
        QVERIFY(state.isLoading());
        QVERIFY(shown(content->findChild<QProgressBar*>(QStringLiteral("loadingIndicator")), window));
        // While lastWeek loads, the header of the previously selected summary stays, so export is
        // still offered.
        QVERIFY(shown(content->exportButton(), window));
        QTRY_VERIFY(!state.isLoading());
        QVERIFY(!shown(content->findChild<QProgressBar*>(QStringLiteral("loadingIndicator")), window));
        QVERIFY(shown(content->dashboardView(), window));
    }

    void refreshReloadsTheList() {
        storeDays();
        auto [window, state, content] = showDayList();
        // After the refresh the list is "Today" plus lastWeek. This shows the Today row is added
        // even when the loader does not list today.
        m_loader->dates = {lastWeek};
        const qsizetype loadsBefore = m_loader->loads.size();
        QTest::mouseClick(content->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(rowTitles(*content), (QStringList{"Today", "7 March 2025"}));
        // Exactly one more summary load, and it is for the selected day (today), not for every
        // listed day.
        QTRY_COMPARE(m_loader->loads.size(), loadsBefore + 1);
        QCOMPARE(m_loader->loads.last(), today);
    }

    // Today's dashboard open, the timer stopped as the popover's Stop does: the stopped entry is in
    // the CLICKUP lane at once, in the same dashboard (the range dragged across it kept). A start has
    // today's entries loaded again (ClickUp lists the running one), and so does the refresh button
    // (an entry made elsewhere).
    void clickUpLaneFollowsTheTimer() {
        // Connects the timer state to the fake ClickUp service so that stop, start and entry
        // fetches go to m_app->clickUp.
        m_app->configureClickUp();
        storeDays();
        // Replaces the empty summary that storeDays stored for today with one holding three
        // sessions.
        m_loader->summaries.insert(today, FakeUsageDayLoader::summaryWith(today, 3));
        FakeClickUpAPI& clickUp = m_app->clickUp;
        TimerState& timer = *m_app->state().timerState();
        // A timer running since 09:30 is fetched before the view opens. timeEntries is still
        // empty, so the lane starts with no entries.
        clickUp.runningTimer = timerOn(onHeap(u"t-1"), at(QStringLiteral("09:30")));
        QVERIFY(!awaitTask(timer.fetchActiveTimer(AppStateFixture::teamId)).failed());
        auto [window, state, content] = showDayList();
        QPointer<DashboardView> dashboard = content->dashboardView();
        QVERIFY(dashboard);
        QVERIFY(dashboard->timeline()->entries().isEmpty());
        // The 09:00 to 10:30 range covers the entry stopped below (09:30 plus 45 minutes, ending
        // at 10:15).
        dashboard->setFilter(at(QStringLiteral("09:00")), at(QStringLiteral("10:30")));

        // ClickUp lists the stopped timer's entry.
        clickUp.timeEntries = {finishedEntry(onHeap(u"e-1"), at(QStringLiteral("09:30")), 45)};
        QVERIFY(!awaitTask(timer.stopTimer(AppStateFixture::teamId, true)).failed());
        QTRY_COMPARE(content->dashboardView()->timeline()->entries().size(), 1);
        // It is the same dashboard object, so the entries were updated in place rather than by a
        // rebuilt view. That is why the filter start checked next is still 09:00.
        QCOMPARE(content->dashboardView(), dashboard.data());
        QCOMPARE(dashboard->filterStartTime(), std::optional(at(QStringLiteral("09:00"))));
        QVERIFY(!dashboard->timeline()->clickUpRail().isEmpty());
        dashboard->clearFilter();

        // A start: the running entry too.
        const int fetches = clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp);
        // The running entry at 17:50 joins e-1, so two entries are expected.
        clickUp.timeEntries.prepend(runningEntry(onHeap(u"e-2"), at(QStringLiteral("17:50"))));
        QVERIFY(!awaitTask(timer.startTimer(AppStateFixture::teamId, onHeap(u"t-2"), true)).failed());
        QTRY_COMPARE(dashboard->timeline()->entries().size(), 2);
        QVERIFY(clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp) > fetches);

        // Refresh: an entry added in ClickUp meanwhile.
        clickUp.timeEntries.append(finishedEntry(onHeap(u"e-3"), at(QStringLiteral("11:00")), 30));
        QTest::mouseClick(content->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(content->dashboardView()->timeline()->entries().size(), 3);
    }

    void deleteConfirmation_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<QDate>>("deleted");
        QTest::newRow("Cancel") << "Cancel" << QList<QDate>{};
        QTest::newRow("Delete") << "Delete" << QList<QDate>{yesterday};
    }

    void deleteConfirmation() {
        QFETCH(QString, answer);
        QFETCH(QList<QDate>, deleted);
        storeDays();
        auto [window, state, content] = showDayList();
        clickRow(*content, yesterday);
        QTRY_VERIFY(!state->isLoading());

        QTest::mouseClick(content->deleteButton(), Qt::LeftButton);
        QMessageBox* box = nullptr;
        // The box is polled for because the click may return before it shows. The doubled
        // parentheses mark the assignment inside the condition as intended.
        QTRY_VERIFY((box = openDialog(*window, QStringLiteral("deleteConfirmation"))));
        QCOMPARE(box->windowTitle(), QStringLiteral("Delete Usage Data"));
        QCOMPARE(box->text(), QStringLiteral("Delete Usage Data"));
        QCOMPARE(
            box->informativeText(),
            QStringLiteral("Are you sure you want to delete all usage data for 13 March 2025? This cannot "
                           "be undone."));
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) {
            buttons.append(button->text());
        }
        // Sorting makes the check independent of the order the platform's button layout gives the
        // two buttons.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Delete"}));
        QCOMPARE(box->buttonRole(buttonNamed(*box, QStringLiteral("Delete"))), QMessageBox::DestructiveRole);
        QCOMPARE(box->windowModality(), Qt::WindowModal);

        QTest::mouseClick(buttonNamed(*box, answer), Qt::LeftButton);
        // Waits for the box to close before reading the loader's deletes and the new selection.
        QTRY_VERIFY(!openDialog(*window, QStringLiteral("deleteConfirmation")));
        QTRY_VERIFY(!state->isLoading());
        QCOMPARE(m_loader->deletes, deleted);
        QCOMPARE(state->selectedDate(), deleted.isEmpty() ? yesterday : today);
        QCOMPARE(content->dateRows().size(), deleted.isEmpty() ? 4 : 3);
    }

    void failedDeleteIsShown() {
        storeDays();
        // Every delete now fails with this message.
        m_loader->deleteFailure = onHeap(u"Operation not permitted");
        auto [window, state, content] = showDayList();
        clickRow(*content, yesterday);
        QTRY_VERIFY(!state->isLoading());
        QTest::mouseClick(content->deleteButton(), Qt::LeftButton);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = openDialog(*window, QStringLiteral("deleteConfirmation"))));
        QTest::mouseClick(buttonNamed(*box, QStringLiteral("Delete")), Qt::LeftButton);

        const auto* error = content->findChild<QLabel*>(QStringLiteral("reportError"));
        QTRY_VERIFY(shown(error, *window));
        // On failure, QVERIFY2 prints the label's actual text.
        QVERIFY2(error->text().contains(QStringLiteral("Operation not permitted")),
                 qPrintable(error->text()));
        // After the failed delete the list, the selection and the dashboard are all as they were
        // before it.
        QCOMPARE(content->dateRows().size(), 4);
        QCOMPARE(selectedRows(*content), QList<QDate>{yesterday});
        QVERIFY(shown(content->dashboardView(), *window));
    }

    void exportGoesThroughTheCallback() {
        storeDays();
        QList<QDate> exported;
        QList<QWidget*> parents;
        m_context->showExport = [&](const DailyUsageSummary& summary, QWidget* parent) {
            exported.append(summary.date);
            parents.append(parent);
        };
        auto [window, state, content] = showDayList();
        clickRow(*content, lastWeek);
        QTRY_VERIFY(!state->isLoading());
        QTest::mouseClick(content->exportButton(), Qt::LeftButton);
        QCOMPARE(exported, QList<QDate>{lastWeek});
        // The callback receives the top-level window as its parent, not the content widget.
        QCOMPARE(parents, QList<QWidget*>{window.get()});

        // Without an export the button does nothing.
        m_context->showExport = nullptr;
        QTest::mouseClick(content->exportButton(), Qt::LeftButton);
        QCOMPARE(exported.size(), 1);
    }

    void banner_data() {
        QTest::addColumn<bool>("titleTracking");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("bannerShown");
        // The banner shows only when window titles are tracked and cannot be read. The two rows
        // for other combinations expect it hidden.
        QTest::newRow("tracking titles, cannot read") << true << false << true;
        QTest::newRow("tracking titles, can read") << true << true << false;
        QTest::newRow("not tracking titles, cannot read") << false << false << false;
    }

    void banner() {
        QFETCH(bool, titleTracking);
        QFETCH(bool, readable);
        QFETCH(bool, bannerShown);
        storeDays();
        m_app->settings.setIsWindowTitleTrackingEnabled(titleTracking);
        bool canRead = readable;
        m_context->windowTitlesReadable = [&canRead] { return canRead; };
        AppUsageReportView view(*m_context, nullptr);
        view.show();
        QCOMPARE(shown(view.banner(), view), bannerShown);
        // Rows that expect no banner end here, because there is no banner to click.
        if (!bannerShown) {
            return;
        }
        QCOMPARE(view.banner()->findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
                 AccessibilityWarningBanner::title);
        // The button explains what is needed and looks again a second later.
        QTest::mouseClick(view.banner()->grantButton(), Qt::LeftButton);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = openDialog(view, QStringLiteral("windowTitlesExplanation"))));
        QCOMPARE(box->text(), AccessibilityWarningBanner::explanation);
        box->close();
        canRead = true;
        // QTRY_VERIFY polls for up to its default five seconds, which leaves room for the banner's
        // later recheck to notice that titles are now readable.
        QTRY_VERIFY(!shown(view.banner(), view));
    }

    void tabs() {
        storeDays();
        // Raw values are matched case-sensitively, and the planning tab's raw value is
        // "Timesheet".
        QCOMPARE(reporttab::fromRawValue(onHeap(u"Timesheet")),
                 std::optional<ReportTab>(ReportTab::planning));
        QCOMPARE(reporttab::fromRawValue(onHeap(u"Dashboard")),
                 std::optional<ReportTab>(ReportTab::dashboard));
        QVERIFY(!reporttab::fromRawValue(onHeap(u"dashboard")).has_value());
        AppUsageReportView view(*m_context, nullptr);
        view.resize(1100, 700);
        view.show();
        QTRY_COMPARE(view.dashboardTab()->dateRows().size(), 4);
        QCOMPARE(view.tabButton(ReportTab::dashboard)->text(), QStringLiteral("Dashboard"));
        QCOMPARE(view.tabButton(ReportTab::planning)->text(), QStringLiteral("Timesheet"));
        // The planning view does not exist until its tab is first selected.
        QVERIFY(!view.planningView());

        QTest::mouseClick(view.tabButton(ReportTab::planning), Qt::LeftButton);
        QCOMPARE(view.selectedTab(), ReportTab::planning);
        QVERIFY(shown(view.planningView(), view));
        QVERIFY(!shown(view.dashboardTab(), view));
        // Back again, the day list is as it was.
        view.dashboardTab()->dateRows().at(1)->click();
        QTest::mouseClick(view.tabButton(ReportTab::dashboard), Qt::LeftButton);
        QVERIFY(shown(view.dashboardTab(), view));
        QTRY_COMPARE(view.state().selectedDate(), yesterday);
    }

    void doneAndEscapeClose_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Done") << false;
        QTest::newRow("Esc") << true;
    }

    void doneAndEscapeClose() {
        QFETCH(bool, escape);
        storeDays();
        AppUsageReportView view(*m_context, nullptr);
        view.show();
        // Waits until the window is exposed before sending the click or the key.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.doneButton()->text(), QStringLiteral("Done"));
        if (escape) {
            // Esc reaches the view only when it is the active window. Activation is polled because
            // the window system grants focus asynchronously.
            view.activateWindow();
            QTRY_VERIFY(view.isActiveWindow());
            QTest::keyClick(&view, Qt::Key_Escape);
        } else {
            QTest::mouseClick(view.doneButton(), Qt::LeftButton);
        }
        // Done and Esc both end with the window hidden, checked by polling.
        QTRY_VERIFY(!view.isVisible());
    }
};

PENDLOW_TEST_MAIN(ReportViewsTest)
#include "tst_ReportViews.moc"
