// The popover's frame against the real root state over fakes: its size from the stored height and
// the resize handle, the tab rule and the tab bar, and the filter field. With
// PENDLOW_POPOVER_SCREENSHOTS set to a folder, the "screenshots" case saves PNGs of the popover there.
#include "core/SettingsFileService.h"
#include "services/alerts/SilentMode.h"
#include "services/usage/AppUsageSwitch.h"
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "ui/kit/ResizeHandle.h"
#include "ui/kit/SearchField.h"
#include "ui/menubar/ContentTabBar.h"
#include "ui/menubar/ContentTabButton.h"
#include "ui/menubar/FooterView.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PlanningSection.h"
#include "ui/menubar/WorklogSection.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// Fixed clock handed to the fixture; every timestamp in the screenshot data is computed relative
// to it.
const QDateTime kNoon(QDate(2026, 3, 2), QTime(12, 0));

// Builds one search hit for the fake ClickUp API to return; only the id and name vary, and the
// task URL ends in the id.
ClickUpSearchResult found(const QString& id, const QString& name) {
    ClickUpSearchResult result;
    result.id = id;
    result.name = name;
    result.listName = QStringLiteral("Backlog");
    result.taskUrl = QUrl(QStringLiteral("https://app.clickup.com/t/") + id);
    return result;
}

// Wraps finishedEntry with a task name, a URL ending in "t-" plus the id, and the in-progress
// status, so the worklog rows render like real tasks.
TimeEntry entry(const QString& id, const QString& name, const QDateTime& start, qint64 minutes) {
    TimeEntry e = finishedEntry(id, start, minutes);
    e.taskName = name;
    e.taskUrl = QUrl(QStringLiteral("https://app.clickup.com/t/t-") + id);
    e.status = TaskStatus::inProgress;
    return e;
}
} // namespace

// Each case gets a fresh AppStateFixture from init, but SettingsFileService::shared() lives across
// cases, so init clears the two keys the view reads.
class MenuBarViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;

    // Valid only between init and cleanup, because the fixture is rebuilt for each case.
    AppState& state() { return m_fixture->state(); }

    static SettingsFileService& shared() { return SettingsFileService::shared(); }

    // Flips the setting, then awaits loadConfiguration, because the app usage switch only picks
    // the setting up on reload; the final compare confirms it did.
    void setTracking(bool active) {
        m_fixture->settings.setIsAppUsageTrackingEnabled(active);
        QVERIFY(awaitTask(state().loadConfiguration()).finished);
        QCOMPARE(state().appUsageSwitch().isActive(), active);
    }

    // isVisibleTo(&view) judges visibility relative to the view, so it works whether or not the
    // view itself is on screen.
    static bool shows(const MenuBarView& view, const QWidget* widget) { return widget->isVisibleTo(&view); }
    // The tab bar and search field are checked through their parent widgets, because these tests
    // expect them to be hidden by hiding their container.
    static bool showsContainerOf(const MenuBarView& view, const QWidget* widget) {
        return widget->parentWidget()->isVisibleTo(&view);
    }

    // Sends press, move and release straight to the handle, with the grab point at (170, 6) and
    // the release dy pixels lower; from the default 450, a dy of 60 gives 510.
    static void dragHandle(ResizeHandle* handle, qreal dy) {
        const QPointF from = handle->mapToGlobal(QPointF(170, 6));
        const QPointF to = from + QPointF(0, dy);
        QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(from), from, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(to), to, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
    }

private Q_SLOTS:
    // Removing the stored height and tab before building the fixture makes every case start from
    // the default 450 height and an unset tab.
    void init() {
        shared().remove(MenuBarView::popoverHeightKey);
        shared().remove(MenuBarView::selectedTabKey);
        m_fixture = std::make_unique<AppStateFixture>(kNoon);
        m_fixture->configureClickUp();
    }

    void cleanup() { m_fixture.reset(); }

    // --- size ---

    void sizeFollowsTheStoredHeight_data() {
        // An invalid QVariant stands for a key that was never written.
        QTest::addColumn<QVariant>("stored"); // invalid: unset
        QTest::addColumn<int>("height");
        // With nothing stored, the height falls back to 450.
        QTest::newRow("unset") << QVariant() << 450;
        QTest::newRow("600") << QVariant(600.0) << 600;
        // The height is clamped to the range 300 to 800: 1000 reads as 800, and 120 reads as 300.
        QTest::newRow("above the bounds") << QVariant(1000.0) << 800;
        // Stored as an int rather than a double, so whole-number values are also accepted before
        // clamping.
        QTest::newRow("below the bounds") << QVariant(120) << 300;
        // A value that is not numeric falls back to the 450 default rather than to a bound.
        QTest::newRow("not a number") << QVariant(QStringLiteral("tall")) << 450;
    }

    void sizeFollowsTheStoredHeight() {
        QFETCH(QVariant, stored);
        QFETCH(int, height);
        shared().setValue(MenuBarView::popoverHeightKey, stored);
        MenuBarView view(state(), SettingsFileService::shared());
        // The width stays 340 in every row; only the height comes from the store.
        QCOMPARE(view.sizeHint(), QSize(340, height));
        QCOMPARE(view.size(), QSize(340, height));
        // Showing a stored value does not write it back.
        QCOMPARE(shared().value(MenuBarView::popoverHeightKey), stored);

        // A height stored elsewhere is followed at once.
        shared().setValue(MenuBarView::popoverHeightKey, 512.0);
        // No call is made on the view after the write, so the view must be watching the store
        // itself.
        QCOMPARE(view.height(), 512);
    }

    void squeezedByItsWindowTheFooterStaysInside() {
        shared().setValue(MenuBarView::popoverHeightKey, 700.0);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new MenuBarView(state(), SettingsFileService::shared(), &window);
        layout->addWidget(view);
        // The window is 360 tall, far less than the stored 700, so the view cannot take its full
        // height.
        window.setFixedSize(340, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The footer rectangle is mapped into window coordinates so it can be tested against
        // window.rect().
        const QRect footer(view->footerView()->mapTo(&window, QPoint(0, 0)), view->footerView()->size());
        QVERIFY2(window.rect().contains(footer), qPrintable(QStringLiteral("footer at %1,%2 %3x%4")
                                                                .arg(footer.x())
                                                                .arg(footer.y())
                                                                .arg(footer.width())
                                                                .arg(footer.height())));
        // The scroll area absorbs the shortfall: it must lose more than the 340 pixels by which
        // the window is short of the stored height.
        QVERIFY(view->scrollArea()->height() < 700 - 360);
    }

    void draggingTheHandleStoresTheHeight() {
        MenuBarView view(state(), SettingsFileService::shared());
        view.show();
        dragHandle(view.resizeHandle(), 60);
        // From the default 450, dragging 60 down stores 510 as a double.
        QCOMPARE(shared().value(MenuBarView::popoverHeightKey).toDouble(), 510.0);
        QCOMPARE(view.height(), 510);

        // 510 + 1000 = 1510, which is clamped to the 800 maximum both in the store and in the
        // view.
        dragHandle(view.resizeHandle(), 1000);
        QCOMPARE(shared().value(MenuBarView::popoverHeightKey).toDouble(), 800.0);
        QCOMPARE(view.height(), 800);
        // A freshly built view reads the stored 800, showing the drag result persists beyond the
        // view that made it.
        QCOMPARE(MenuBarView(state(), SettingsFileService::shared()).height(), 800);
    }

    // --- tabs ---

    void effectiveTab_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<ContentTab>("tab");
        // The activity tab is chosen only when it is stored exactly as "activity" and tracking is
        // on; every other case, including wrong letter case, yields planning.
        QTest::newRow("planning") << QStringLiteral("planning") << true << ContentTab::planning;
        QTest::newRow("activity while tracking")
            << QStringLiteral("activity") << true << ContentTab::activity;
        QTest::newRow("activity without tracking")
            << QStringLiteral("activity") << false << ContentTab::planning;
        QTest::newRow("empty") << QString() << true << ContentTab::planning;
        QTest::newRow("unknown") << QStringLiteral("reports") << true << ContentTab::planning;
        QTest::newRow("other case") << QStringLiteral("Activity") << true << ContentTab::planning;
    }

    void effectiveTab() {
        QFETCH(QString, stored);
        QFETCH(bool, tracking);
        QFETCH(ContentTab, tab);
        QCOMPARE(ContentTabs::effective(stored, tracking), tab);
    }

    // The stored tab is activity but tracking is off, so the planning content shows and the tab
    // bar is hidden and has no buttons.
    void withoutTrackingOnlyTheTimesheetShows() {
        MenuBarView::setSelectedTab(SettingsFileService::shared(), QStringLiteral("activity"));
        MenuBarView view(state(), SettingsFileService::shared());
        QCOMPARE(view.effectiveTab(), ContentTab::planning);
        QVERIFY(!showsContainerOf(view, view.tabBar()));
        QVERIFY(view.tabBar()->buttons().isEmpty());
        QVERIFY(showsContainerOf(view, view.searchField()));
        QVERIFY(shows(view, view.worklogSection()));
        QVERIFY(shows(view, view.planningSection()));
        QVERIFY(!shows(view, view.activityContent()));
        // The choice is kept for when tracking comes back.
        QCOMPARE(MenuBarView::selectedTab(SettingsFileService::shared()), QStringLiteral("activity"));

        // Turning tracking on after construction switches the existing view to the stored activity
        // tab without building a new one.
        setTracking(true);
        QCOMPARE(view.effectiveTab(), ContentTab::activity);
        QVERIFY(showsContainerOf(view, view.tabBar()));
        QVERIFY(shows(view, view.activityContent()));
        QVERIFY(!shows(view, view.worklogSection()));
    }

    void activityTabHidesTheFilterButKeepsItsText() {
        setTracking(true);
        // The search text is set before the view exists, so the field must pick it up at
        // construction.
        state().searchState()->setSearchText(QStringLiteral("invoice"));
        MenuBarView view(state(), SettingsFileService::shared());
        // Buttons come in the order Timesheet, then Activity.
        QCOMPARE(view.tabBar()->buttons().size(), 2);
        ContentTabButton* timesheet = view.tabBar()->buttons().at(0);
        ContentTabButton* activity = view.tabBar()->buttons().at(1);
        QCOMPARE(timesheet->text(), QStringLiteral("Timesheet"));
        QCOMPARE(activity->text(), QStringLiteral("Activity"));
        QVERIFY(timesheet->isSelected());
        QVERIFY(!activity->isSelected());

        // Clicking a tab writes its key to the store at once; Activity writes "activity".
        activity->click();
        QCOMPARE(MenuBarView::selectedTab(SettingsFileService::shared()), QStringLiteral("activity"));
        QCOMPARE(view.effectiveTab(), ContentTab::activity);
        QVERIFY(activity->isSelected());
        QVERIFY(!timesheet->isSelected());
        QVERIFY(!showsContainerOf(view, view.searchField()));
        // Hiding the filter leaves the search state's text untouched.
        QCOMPARE(state().searchState()->searchText(), QStringLiteral("invoice"));

        timesheet->click();
        // The Timesheet button is stored under the key "planning".
        QCOMPARE(MenuBarView::selectedTab(SettingsFileService::shared()), QStringLiteral("planning"));
        QVERIFY(showsContainerOf(view, view.searchField()));
        // The field still shows the kept text when the timesheet tab returns.
        QCOMPARE(view.searchField()->lineEdit()->text(), QStringLiteral("invoice"));
    }

    // An unknown stored tab falls back to planning content, yet neither button is highlighted, so
    // the highlight follows the stored string and not the effective tab.
    void unknownStoredTabHighlightsNeitherButton() {
        setTracking(true);
        MenuBarView::setSelectedTab(SettingsFileService::shared(), QStringLiteral("reports"));
        MenuBarView view(state(), SettingsFileService::shared());
        QCOMPARE(view.effectiveTab(), ContentTab::planning);
        QVERIFY(shows(view, view.worklogSection()));
        QCOMPARE(view.tabBar()->buttons().size(), 2);
        for (ContentTabButton* button : view.tabBar()->buttons()) {
            QVERIFY(!button->isSelected());
        }
    }

    // --- filter field ---

    void typingFiltersAndSearchesClearEmptiesBoth() {
        // One hit is queued, so a completed search yields exactly one result.
        m_fixture->clickUp.searchResults = {found(QStringLiteral("a1"), QStringLiteral("Invoice run"))};
        MenuBarView view(state(), SettingsFileService::shared());
        SearchField* field = view.searchField();
        QCOMPARE(field->lineEdit()->placeholderText(), QStringLiteral("Filter tasks..."));
        // The clear button stays hidden while the field is empty.
        QVERIFY(!field->clearButton()->isVisibleTo(field));

        // Each keystroke updates the search state's text at once.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("inv"));
        QCOMPARE(state().searchState()->searchText(), QStringLiteral("inv"));
        QVERIFY(field->clearButton()->isVisibleTo(field));
        // ClickUp results arrive asynchronously, hence the polling compare; after three keystrokes
        // the fake has seen a single search call, for "inv" against the fixture's team.
        QTRY_COMPARE(state().searchState()->clickUpResults().size(), 1);
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::searchTasksOp), 1);
        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::searchTasksOp).at(0).teamId,
                 AppStateFixture::teamId);
        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::searchTasksOp).at(0).query, QStringLiteral("inv"));

        // Clearing empties the text, the results, the line edit and hides the button, all in one
        // step.
        field->clearButton()->click();
        QCOMPARE(state().searchState()->searchText(), QString());
        QVERIFY(state().searchState()->clickUpResults().isEmpty());
        QCOMPARE(field->lineEdit()->text(), QString());
        QVERIFY(!field->clearButton()->isVisibleTo(field));
    }

    void fieldFollowsTextSetElsewhere() {
        MenuBarView view(state(), SettingsFileService::shared());
        // Text set on the search state from outside is mirrored into the line edit and reveals the
        // clear button.
        state().searchState()->setSearchText(QStringLiteral("from day planning"));
        QCOMPARE(view.searchField()->lineEdit()->text(), QStringLiteral("from day planning"));
        QVERIFY(view.searchField()->clearButton()->isVisibleTo(view.searchField()));
        state().searchState()->clearSearch();
        QCOMPARE(view.searchField()->lineEdit()->text(), QString());
    }

    // --- pictures for a person to look at ---

    void screenshots() {
        // Without the variable the case is skipped, so normal runs write no files.
        const QString folder = qEnvironmentVariable("PENDLOW_POPOVER_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("set PENDLOW_POPOVER_SCREENSHOTS to a folder to save pictures of the popover");
        }
        // mkpath creates the folder and any missing parents.
        QVERIFY(QDir().mkpath(folder));
        // Two entries before noon: 95 minutes from 9:00 and 30 minutes from 5600 seconds before
        // noon, so they overlap a little.
        state().worklogState()->setTimeEntries(
            {entry(QStringLiteral("1"), QStringLiteral("Client - Fix login redirect"),
                   kNoon.addSecs(-3 * 3600), 95),
             entry(QStringLiteral("2"), QStringLiteral("Weekly planning meeting"), kNoon.addSecs(-5600),
                   30)});

        // The idle picture is taken with a 401 error set on the timer state, so the error display
        // is captured too.
        state().timerState()->setError(APIError::httpError(401, QStringLiteral("Token invalid")));
        MenuBarView idle(state(), SettingsFileService::shared());
        idle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&idle));
        QVERIFY(idle.grab().save(QDir(folder).filePath(QStringLiteral("popover-idle.png"))));
        idle.hide();

        // The timer started 1 hour 25 minutes before noon, and its long task name tests how the
        // popover handles overflow.
        state().timerState()->setActiveTimer(ActiveTimer{
            QStringLiteral("timer-1"), QStringLiteral("86abc12"),
            QStringLiteral("Client - Rework the invoice export so that totals include the discounts"),
            QUrl(QStringLiteral("https://app.clickup.com/t/86abc12")), kNoon.addSecs(-(3600 + 25 * 60))});
        setTracking(true);
        // Silent mode runs for 4 * 3600 = 14400 seconds.
        QVERIFY(awaitTask(state().silentMode().enable(4 * 3600)).finished);
        state().searchState()->setSearchText(QStringLiteral("invoice"));
        // The running view is built only after the timer, tracking, silent mode and search text
        // are set, so it starts in that state.
        MenuBarView running(state(), SettingsFileService::shared());
        running.show();
        QVERIFY(QTest::qWaitForWindowExposed(&running));
        QVERIFY(running.grab().save(QDir(folder).filePath(QStringLiteral("popover-running.png"))));
    }
};

// The project's test entry point, which runs this class.
PENDLOW_TEST_MAIN(MenuBarViewTest)
#include "tst_MenuBarView.moc"
