// The popover's timer row against the real states over a fake ClickUp client: the running form
// (elapsed time on its own clock, the task name and its shortening, stop, open, copy) and the idle
// form (today's total, the loading spinner, the timer error).
#include "services/alerts/SilentMode.h"
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/RequireChild.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "ui/kit/ElidedLabel.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/TimerStatusView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {
// The instant at which the fixture's clock starts. Every timer and entry in these tests is placed
// relative to it.
const QDateTime kNoon(QDate(2026, 3, 2), QTime(12, 0));

} // namespace

// init and cleanup give each test its own fixture and view, so no timer, entry, error or recorded
// opening carries over from one test to the next.
class TimerStatusViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;
    std::unique_ptr<TimerStatusView> m_view;
    // Every address and title pair the view's opener receives, collected instead of opening a
    // browser.
    QList<QPair<QUrl, QString>> m_opened;

    AppState& state() { return m_fixture->state(); }

    template <typename T>
    T* child(const char* name) {
        // Looks up the view's child by object name through requireChild, with the view as the
        // parent.
        return requireChild<T>(m_view.get(), name);
    }
    // isVisibleTo(view) answers whether the child would be visible within the view even while the
    // view itself is hidden. Several tests never call show().
    bool shows(const char* name) { return child<QWidget>(name)->isVisibleTo(m_view.get()); }

    // Sets the timer both on the fake client and in the timer state, so a later fetch or stop on
    // the client agrees with what the view shows.
    void runTimer(const ActiveTimer& timer) {
        m_fixture->clickUp.runningTimer = timer;
        state().timerState()->setActiveTimer(timer);
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<AppStateFixture>(kNoon);
        m_fixture->configureClickUp();
        // The view is built on the timer and worklog states and bound with
        // MenuBarView::bindTimerStatusView. A test that skips show() still sees its forms switch
        // with these states.
        m_view = std::make_unique<TimerStatusView>(*state().timerState(), *state().worklogState());
        MenuBarView::bindTimerStatusView(*m_view, state());
        m_view->resize(316, 120);
        m_opened.clear();
        // Replaces opening a browser with recording, so taskNameIsShortened can compare the
        // address and title.
        m_view->setUrlOpener([this](const QUrl& url, const QString& title) {
            m_opened.append({url, title});
        });
    }

    void cleanup() {
        // The view goes first, because it was built on states that the fixture owns.
        m_view.reset();
        m_fixture.reset();
    }

    // --- timer running ---

    void runningTimerShowsElapsedTimeOnItsOwnClock() {
        // The timer started 1 h 5 min 59 s before noon, and the label reads "01:05": the seconds
        // are dropped, not rounded up.
        runTimer(timerOn(QStringLiteral("abc"), kNoon.addSecs(-(3600 + 5 * 60 + 59)),
                         QStringLiteral("Write report")));
        m_view->show();
        QVERIFY(shows("runningForm"));
        QVERIFY(!shows("idleForm"));
        QCOMPARE(child<QLabel>("elapsedLabel")->text(), QStringLiteral("01:05"));
        QCOMPARE(child<ElidedLabel>("taskNameLabel")->text(), QStringLiteral("Write report"));

        // Nothing but the row's clock tells it that time went on.
        m_fixture->clock().advance(60);
        // After 60 s the elapsed time is 1 h 6 min 59 s, so the label reads "01:06". QTRY waits
        // for the view's next tick.
        QTRY_COMPARE(child<QLabel>("elapsedLabel")->text(), QStringLiteral("01:06"));

        m_view->hide();
        // Hiding the view stops its clock.
        QVERIFY(!m_view->clock().isActive());
    }

    // Names of up to 50 characters stay whole. Longer ones keep 47 characters and add "...", which
    // makes 50.
    void taskNameIsShortened_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString fifty = QString(50, QLatin1Char('a'));
        QTest::newRow("50 characters stay whole") << fifty << fifty;
        QTest::newRow("51 characters become 47 and dots")
            << fifty + QStringLiteral("b") << QString(47, QLatin1Char('a')) + QStringLiteral("...");
        // Each family emoji is one character of several code points and is never cut apart.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // family.size() counts UTF-16 units, so families.left(47 * family.size()) keeps exactly 47
        // whole emoji out of the 51.
        QString families;
        for (int i = 0; i < 51; ++i) {
            families += family;
        }
        QTest::newRow("grapheme clusters")
            << families << families.left(47 * family.size()) + QStringLiteral("...");
        QTest::newRow("short") << QStringLiteral("Fix login") << QStringLiteral("Fix login");
    }

    void taskNameIsShortened() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const ActiveTimer timer = timerOn(QStringLiteral("t1"), kNoon.addSecs(-60), name);
        runTimer(timer);
        QCOMPARE(child<ElidedLabel>("taskNameLabel")->text(), shown);

        // The browser window's title follows the same rule; the address is the timer's.
        child<QToolButton>("openInClickUpButton")->click();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).first, timer.taskUrl);
        QCOMPARE(m_opened.at(0).second, shown);
    }

    void copyIdReplacesTheClipboard() {
        // Putting other text on the clipboard first shows that the copy button replaces it with
        // the timer's task ID.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        runTimer(timerOn(QStringLiteral("86abc12"), kNoon.addSecs(-60), QStringLiteral("Task")));
        child<QToolButton>("copyIdButton")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("86abc12"));
    }

    void stopStopsTheTimerWithTheTeamAndSilentMode_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("not silent") << false;
        QTest::newRow("silent") << true;
    }

    void stopStopsTheTimerWithTheTeamAndSilentMode() {
        QFETCH(bool, silent);
        if (silent) {
            // Silent mode is set to end one hour after noon. Reloading the configuration lets the
            // state pick it up, and isActive confirms this before the stop.
            m_fixture->settings.setSilentModeEnd(kNoon.addSecs(3600));
            QVERIFY(awaitTask(state().loadConfiguration()).finished);
            QVERIFY(state().silentMode().isActive());
        }
        runTimer(timerOn(QStringLiteral("t1"), kNoon.addSecs(-30 * 60), QStringLiteral("Task")));

        child<QPushButton>("stopButton")->click();
        // Stopping is asynchronous, so QTRY waits until the timer state has no active timer.
        QTRY_VERIFY(!state().timerState()->hasActiveTimer());
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::stopTimerOp), 1);
        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::stopTimerOp).at(0).teamId, AppStateFixture::teamId);
        // In silent mode the stop sends no timerStopped notification; otherwise it sends exactly
        // one.
        QCOMPARE(m_fixture->notifications.eventsStartingWith(QStringLiteral("timerStopped")).size(),
                 silent ? 0 : 1);
        // The row turns to the idle form by itself.
        QVERIFY(shows("idleForm"));
        QVERIFY(!shows("runningForm"));
    }

    // --- no timer ---

    void idleBoxShowsTodaysTotalOnlyWhenSomethingIsLogged() {
        m_view->show();
        // With no entries and no timer, the idle form shows its title but not the logged-today
        // row.
        QVERIFY(shows("idleForm"));
        QCOMPARE(child<QLabel>("noTimerTitle")->text(), QStringLiteral("No Timer Running"));
        QVERIFY(!shows("loggedTodayRow"));

        // Entries of 30 and 45 minutes add up to 75 minutes, which the label shows as "01:15".
        state().worklogState()->setTimeEntries(
            {finishedEntry(QStringLiteral("a"), kNoon.addSecs(-3 * 3600), 30),
             finishedEntry(QStringLiteral("b"), kNoon.addSecs(-3600), 45)});
        QVERIFY(shows("loggedTodayRow"));
        QCOMPARE(child<QLabel>("loggedTodayLabel")->text(), QStringLiteral("01:15 logged today"));

        // A running entry counts up to now: the total follows the row's clock.
        state().worklogState()->setTimeEntries({runningEntry(QStringLiteral("c"), kNoon)});
        // A running entry that started at noon has logged nothing yet, so the row is hidden.
        QVERIFY(!shows("loggedTodayRow"));
        // Two minutes on the fixture's clock make the running entry count 2 minutes, so the row
        // appears with "00:02".
        m_fixture->clock().advance(2 * 60);
        QTRY_VERIFY(shows("loggedTodayRow"));
        QCOMPARE(child<QLabel>("loggedTodayLabel")->text(), QStringLiteral("00:02 logged today"));
    }

    void spinnerShowsWhileAStateLoads() {
        m_view->show();
        state().worklogState()->setTimeEntries(
            {finishedEntry(QStringLiteral("a"), kNoon.addSecs(-3600), 30)});
        QVERIFY(!shows("loadingIndicator"));

        // Holding getCurrentTimer keeps the fetch pending, so the loading state can be seen. The
        // logged-today row stays visible next to the spinner.
        m_fixture->clickUp.hold(FakeClickUpAPI::getCurrentTimerOp);
        auto fetch = state().timerState()->fetchActiveTimer(AppStateFixture::teamId);
        QVERIFY(shows("loadingIndicator"));
        QVERIFY(child<ProgressIndicator>("loadingIndicator")->isSpinning());
        QVERIFY(shows("loggedTodayRow"));

        // Once the call is released and the fetch has finished, the spinner is hidden again.
        m_fixture->clickUp.release(FakeClickUpAPI::getCurrentTimerOp);
        QVERIFY(awaitTask(std::move(fetch)).finished);
        QVERIFY(!shows("loadingIndicator"));
    }

    void timerErrorShowsOnlyWhileNoTimerRuns() {
        const APIError error = APIError::httpError(500, QStringLiteral("Server unavailable"));
        state().timerState()->setError(error);
        QVERIFY(shows("timerErrorRow"));
        // The label shows the error's description text.
        QCOMPARE(child<QLabel>("timerErrorLabel")->text(), error.description());

        state().timerState()->setError(std::nullopt);
        QVERIFY(!shows("timerErrorRow"));

        // Stored while a timer runs, it appears once the timer has stopped.
        runTimer(timerOn(QStringLiteral("t1"), kNoon.addSecs(-60), QStringLiteral("Task")));
        // While a timer runs, the error is kept but hidden. Clearing the timer is enough to show
        // it.
        state().timerState()->setError(error);
        QVERIFY(!shows("timerErrorRow"));
        state().timerState()->setActiveTimer(std::nullopt);
        QVERIFY(shows("timerErrorRow"));
    }

    void failedStopKeepsTheTimerAndShowsNoError() {
        runTimer(timerOn(QStringLiteral("t1"), kNoon.addSecs(-60), QStringLiteral("Task")));
        // failNext makes only the next stop fail, with HTTP 500.
        m_fixture->clickUp.failNext(FakeClickUpAPI::stopTimerOp,
                                    std::make_exception_ptr(APIError::httpError(500, std::nullopt)));
        child<QPushButton>("stopButton")->click();
        // The failure is stored in the timer state. QTRY is needed because the stop runs
        // asynchronously.
        QTRY_VERIFY(state().timerState()->error().has_value());
        QVERIFY(state().timerState()->hasActiveTimer());
        // The timer is kept, so the running form stays and the idle form, where the error row
        // lives, stays hidden.
        QVERIFY(shows("runningForm"));
        QVERIFY(!shows("idleForm"));
    }
};

PENDLOW_TEST_MAIN(TimerStatusViewTest)
#include "tst_TimerStatusView.moc"
