// The timer state against a fake ClickUp client, fake notifications and fake alert windows: reading,
// starting and stopping the timer, the no-timer warning rules and the active-timer reminder.
#include "support/ClickUpSamples.h"
#include "support/FakeClickUpAPI.h"
#include "support/FakeClock.h"
#include "support/FakeFloatingAlertService.h"
#include "support/FakeNotificationService.h"
#include "support/FakeToastAlertService.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "core/SettingsFileService.h"
#include "core/WorkAbandoned.h"
#include "services/clickup/TimerState.h"

#include <QSignalSpy>

#include <ctime>
#include <memory>

namespace {
// Monday 10:00, inside the 9:00–17:00 hours the working-hours rows test.
const QDateTime kMondayMorning(QDate(2026, 3, 2), QTime(10, 0));
// The team the timer calls name (made on the heap, as every value that goes into a coroutine).
const QString kTeam = onHeap(u"team-1");

// Maps data-row names to thrown errors. Any other name, such as "transport", becomes a transport
// failure with "Connection refused".
std::exception_ptr failureNamed(const QString& name) {
    if (name == QLatin1String("http")) {
        return std::make_exception_ptr(APIError::httpError(500, QStringLiteral("boom")));
    }
    if (name == QLatin1String("decoding")) {
        return std::make_exception_ptr(APIError::decodingError(QStringLiteral("bad JSON")));
    }
    if (name == QLatin1String("token")) {
        return std::make_exception_ptr(APIError::invalidToken());
    }
    return std::make_exception_ptr(FakeClickUpAPI::TransportFailure("Connection refused"));
}
} // namespace

// Each test gets every fake and a new `TimerState` from `init`. Callbacks recorded in
// `m_timerChanges` and `m_stoppedCalls` let tests see what the state reported.
class TimerStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Held by pointer so `init` can replace each fake, and `cleanup` and
    // `endsItsWorkOnceTheStateIsGone` can destroy the state at a chosen moment.
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<FakeClickUpAPI> m_api;
    std::unique_ptr<FakeNotificationService> m_notifications;
    std::unique_ptr<FakeToastAlertService> m_toasts;
    std::unique_ptr<FakeFloatingAlertService> m_panels;
    std::unique_ptr<TimerState> m_state;
    // Every value passed to the timer-changed callback, in call order.
    QList<std::optional<ActiveTimer>> m_timerChanges;
    // How many times the timer-stopped callback ran.
    int m_stoppedCalls = 0;

    // Valid only while `m_state` exists, that is, after `init` and before a test or `cleanup`
    // resets it.
    TimerState& state() { return *m_state; }

    // The no-timer check as a refresh runs it, recording the snooze durations it is given.
    void checkNoTimer(bool silent = false, bool popoverVisible = false, bool disableWarning = false,
                      QList<double>* snoozes = nullptr) {
        // The dismiss callback handed to the alerts. It appends each snooze length when a list is
        // given.
        auto onDismiss = [snoozes](double seconds) -> QCoro::Task<> {
            if (snoozes) {
                snoozes->append(seconds);
            }
            co_return;
        };
        QVERIFY(awaitTask(state().showNoTimerAlertIfNeeded(silent, popoverVisible, disableWarning, onDismiss))
                    .finished);
    }

private Q_SLOTS:
    void initTestCase() {
        // A fixed zone with `tzset()` makes the local wall-clock times in the data rows (9:00,
        // 17:00, Saturday) mean the same on every machine.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
    }

    void init() {
        // The clock comes first, and `TimerState` comes after every fake it is given by reference.
        m_clock = std::make_unique<FakeClock>(kMondayMorning);
        m_settings = std::make_unique<TestSettings>();
        m_api = std::make_unique<FakeClickUpAPI>();
        m_notifications = std::make_unique<FakeNotificationService>();
        m_toasts = std::make_unique<FakeToastAlertService>();
        m_panels = std::make_unique<FakeFloatingAlertService>();
        m_state = std::make_unique<TimerState>(*m_api, *m_notifications, *m_settings, *m_toasts, *m_panels);
        m_timerChanges.clear();
        m_stoppedCalls = 0;
        // Callbacks are installed after construction. Records are cleared here, so each test
        // starts with none.
        m_state->setOnTimerChanged(
            [this](const std::optional<ActiveTimer>& timer) { m_timerChanges.append(timer); });
        m_state->setOnTimerStopped([this]() -> QCoro::Task<> {
            ++m_stoppedCalls;
            co_return;
        });
    }

    void cleanup() {
        // The state is released before the clock. The other fakes live on until the next `init`
        // replaces them.
        m_state.reset();
        m_clock.reset();
    }

    // The state destroyed while ClickUp answers: the operation ends with WorkAbandoned, and neither the
    // state, its callbacks nor the notifications hear of it (the sanitizer run sees a use of the freed
    // state).
    void endsItsWorkOnceTheStateIsGone_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("fails");
        // Three operations, each answering and each failing: six rows.
        for (const QString& operation :
             {FakeClickUpAPI::getCurrentTimerOp, FakeClickUpAPI::startTimerOp, FakeClickUpAPI::stopTimerOp}) {
            QTest::newRow(qPrintable(operation + QStringLiteral(" answers"))) << operation << false;
            QTest::newRow(qPrintable(operation + QStringLiteral(" fails"))) << operation << true;
        }
    }

    void endsItsWorkOnceTheStateIsGone() {
        QFETCH(QString, operation);
        QFETCH(bool, fails);
        // A timer started ten minutes ago is running on the fake server.
        m_api->runningTimer = timerOn(onHeap(u"abc"), kMondayMorning.addSecs(-600));
        awaitTask(state().fetchActiveTimer(kTeam)); // a timer runs, for the stop to stop
        // Clears what the setup fetch produced, so the checks below see only the held operation.
        m_timerChanges.clear();
        m_notifications->events.clear();
        // Holding the operation leaves the call waiting. `failNext` makes it throw once released.
        m_api->hold(operation);
        if (fails) {
            m_api->failNext(operation, failureNamed(QStringLiteral("http")));
        }
        QCoro::Task<> task = operation == FakeClickUpAPI::startTimerOp
                                 ? state().startTimer(kTeam, onHeap(u"def"), false)
                             : operation == FakeClickUpAPI::stopTimerOp ? state().stopTimer(kTeam, false)
                                                                        : state().fetchActiveTimer(kTeam);
        // Exactly one waiting call shows the task is suspended inside the fake client.
        QCOMPARE(m_api->waiting(operation), 1);

        // The state is destroyed while suspended. Only then is the reply released into a coroutine
        // whose owner is gone.
        m_state.reset();
        m_api->release(operation);
        const TaskOutcome<void> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.errorAs<WorkAbandoned>().has_value());
        QVERIFY(m_timerChanges.isEmpty());
        QCOMPARE(m_stoppedCalls, 0);
        QVERIFY(m_notifications->events.isEmpty());
        // Besides the setup fetch, only a held fetch adds a timer read. A start or stop that would
        // normally reread the timer does not reach that step once the state is gone.
        QCOMPARE(m_api->callCount(FakeClickUpAPI::getCurrentTimerOp),
                 operation == FakeClickUpAPI::getCurrentTimerOp ? 2 : 1);
    }

    // --- reading the running timer ---

    void fetchPublishesTheTimerAndNotifiesOnlyOnChange() {
        m_api->runningTimer = timerOn(QStringLiteral("abc"), kMondayMorning.addSecs(-600));
        // Spies on the change and loading signals to count how often each is emitted.
        QSignalSpy timerSpy(&state(), &TimerState::activeTimerChanged);
        QSignalSpy loadingSpy(&state(), &TimerState::isLoadingChanged);

        awaitTask(state().fetchActiveTimer(kTeam));
        awaitTask(state().fetchActiveTimer(kTeam));

        QCOMPARE(state().activeTimer(), m_api->runningTimer);
        QCOMPARE(timerSpy.count(), 1);      // the second read found the same timer
        QCOMPARE(m_timerChanges.size(), 2); // but the callback hears every successful read
        QCOMPARE(loadingSpy.count(), 4);    // on and off, twice
        QVERIFY(!state().isLoading());
        // The call got the value of `kTeam`.
        QCOMPARE(m_api->calls(FakeClickUpAPI::getCurrentTimerOp).constFirst().teamId,
                 QStringLiteral("team-1"));
    }

    void fetchIsLoadingWhileClickUpAnswers() {
        m_api->hold(FakeClickUpAPI::getCurrentTimerOp);
        auto task = state().fetchActiveTimer(kTeam);
        // While the held call waits, the returned task has not finished and loading is already on.
        QVERIFY(state().isLoading());
        m_api->release(FakeClickUpAPI::getCurrentTimerOp);
        awaitTask(std::move(task));
        QVERIFY(!state().isLoading());
    }

    void fetchFailure_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("timerKept");
        QTest::addColumn<QString>("errorText"); // empty: no error

        // A decoding failure clears the timer and leaves no error: the invalid-URL error set
        // beforehand is gone too.
        QTest::newRow("unreadable reply means no timer") << "decoding" << false << QString();
        // The other failures replace the earlier error with their own description and keep the
        // shown timer.
        QTest::newRow("server error keeps the timer") << "http" << true << "Server error (500): boom";
        QTest::newRow("missing token keeps the timer")
            << "token" << true << "Please add API Token first in Settings.";
        QTest::newRow("transport failure becomes a network error")
            << "transport" << true << "Network error: Connection refused";
    }

    void fetchFailure() {
        QFETCH(QString, failure);
        QFETCH(bool, timerKept);
        QFETCH(QString, errorText);
        const ActiveTimer shown = timerOn(QStringLiteral("abc"), kMondayMorning.addSecs(-60));
        // A timer and an error are set first, so each row shows whether the fetch keeps, clears or
        // replaces them.
        state().setActiveTimer(shown);
        state().setError(APIError::invalidURL());
        m_api->failNext(FakeClickUpAPI::getCurrentTimerOp, failureNamed(failure));

        awaitTask(state().fetchActiveTimer(kTeam));

        QCOMPARE(state().activeTimer().has_value(), timerKept);
        QCOMPARE(state().error() ? state().error()->description() : QString(), errorText);
        // A failed read never reaches the timer-changed callback.
        QVERIFY(m_timerChanges.isEmpty());
        QVERIFY(!state().isLoading());
    }

    // --- starting a timer ---

    void startTellsTheUserWithdrawsTheWarningAndRereads_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("normal") << false;
        QTest::newRow("silent mode") << true;
    }

    void startTellsTheUserWithdrawsTheWarningAndRereads() {
        QFETCH(bool, silent);
        // The fake's task names let the started notice name the task.
        m_api->taskNames.insert(onHeap(u"t1"), onHeap(u"Fix login bug"));
        // A successful start must clear this earlier error.
        state().setError(APIError::invalidURL());

        awaitTask(state().startTimer(kTeam, onHeap(u"t1"), silent));

        QVERIFY(state().activeTimer());
        QCOMPARE(state().activeTimer()->taskId, QStringLiteral("t1"));
        QVERIFY(!state().error());
        // Silent mode drops only the started notice. The no-timer warning is still withdrawn.
        const QStringList expected = silent ? QStringList{QStringLiteral("removeNoTimerWarning")}
                                            : QStringList{QStringLiteral("timerStarted:Fix login bug"),
                                                          QStringLiteral("removeNoTimerWarning")};
        QCOMPARE(m_notifications->events, expected);
        // A start is followed by one reread of the current timer.
        QCOMPARE(m_api->operations(),
                 QStringList({FakeClickUpAPI::startTimerOp, FakeClickUpAPI::getCurrentTimerOp}));
        QVERIFY(!m_timerChanges.isEmpty());
        // The last callback value is the timer the reread found.
        QCOMPARE(m_timerChanges.constLast()->taskId, QStringLiteral("t1"));
    }

    void startWithoutTaskSendsNothing() {
        const ActiveTimer running = timerOn(QStringLiteral("abc"), kMondayMorning.addSecs(-60));
        state().setActiveTimer(running);

        // An empty task id.
        awaitTask(state().startTimer(kTeam, QString(), false));

        QVERIFY(m_api->calls().isEmpty()); // a start would first have stopped the running timer
        QCOMPARE(state().activeTimer(), running);
        QVERIFY(state().error());
        // The refused start is reported as `requestFailed` and keeps the running timer.
        QCOMPARE(state().error()->kind(), APIError::Kind::requestFailed);
        QVERIFY(m_notifications->events.isEmpty());
    }

    void startFailure_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("timerRunsAnyway");
        QTest::addColumn<QString>("errorText");

        QTest::newRow("refused, nothing runs") << "http" << false << "Server error (500): boom";
        QTest::newRow("transport failure, nothing runs")
            << "transport" << false << "Network error: Connection refused";
        // With `failAfterEffect` the fake starts the timer and then throws. The reread finds it
        // running and leaves no error.
        QTest::newRow("reply lost but the timer runs") << "transport" << true << QString();
    }

    void startFailure() {
        QFETCH(QString, failure);
        QFETCH(bool, timerRunsAnyway);
        QFETCH(QString, errorText);
        m_api->failAfterEffect = timerRunsAnyway;
        m_api->failNext(FakeClickUpAPI::startTimerOp, failureNamed(failure));

        awaitTask(state().startTimer(kTeam, onHeap(u"t1"), false));

        QCOMPARE(state().activeTimer().has_value(), timerRunsAnyway);
        QCOMPARE(state().error() ? state().error()->description() : QString(), errorText);
        QVERIFY(m_notifications->events.isEmpty()); // no notice, no withdrawal
        // The reread happens once in every row, failed or not.
        QCOMPARE(m_api->callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
    }

    // --- stopping the timer ---

    void stopWithoutTimerSendsNothing() {
        // With no active timer, a stop makes no call, sends no notice and skips the callback.
        awaitTask(state().stopTimer(kTeam, false));
        QVERIFY(m_api->calls().isEmpty());
        QVERIFY(m_notifications->events.isEmpty());
        QCOMPARE(m_stoppedCalls, 0);
    }

    void stopTellsTheDurationAndRunsTheCallbacks_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("normal") << false;
        QTest::newRow("silent mode") << true;
    }

    void stopTellsTheDurationAndRunsTheCallbacks() {
        QFETCH(bool, silent);
        // The timer started 1 h 5 min 59 s ago. The notice reads "01:05", so seconds are dropped,
        // not rounded up.
        const QDateTime start = kMondayMorning.addSecs(-(3600 + 5 * 60 + 59));
        m_api->runningTimer = timerOn(QStringLiteral("t1"), start);
        state().setActiveTimer(m_api->runningTimer);

        awaitTask(state().stopTimer(kTeam, silent));

        QVERIFY(!state().activeTimer());
        // The stop reached the fake server, which no longer runs a timer.
        QVERIFY(!m_api->runningTimer);
        QCOMPARE(m_notifications->events,
                 silent ? QStringList() : QStringList{QStringLiteral("timerStopped:01:05")});
        QCOMPARE(m_timerChanges.size(), 1);
        // One callback, carrying no timer.
        QVERIFY(!m_timerChanges.constFirst());
        QCOMPARE(m_stoppedCalls, 1);
    }

    void stopFailureKeepsTheTimer() {
        const ActiveTimer running = timerOn(QStringLiteral("t1"), kMondayMorning.addSecs(-60));
        m_api->runningTimer = running;
        state().setActiveTimer(running);
        // A failed stop keeps the timer, sets the network error and runs no callbacks.
        m_api->failNext(FakeClickUpAPI::stopTimerOp, failureNamed(QStringLiteral("transport")));

        awaitTask(state().stopTimer(kTeam, false));

        QCOMPARE(state().activeTimer(), running);
        QCOMPARE(state().error()->description(), QStringLiteral("Network error: Connection refused"));
        QVERIFY(m_timerChanges.isEmpty());
        QCOMPARE(m_stoppedCalls, 0);
        QVERIFY(m_notifications->events.isEmpty());
    }

    // --- the no-timer warning ---

    // A refresh that finds a timer started elsewhere withdraws the warning sent before, once; a
    // refresh that finds none, or a failed one, leaves it.
    void refreshFindingATimerWithdrawsTheWarning() {
        // Floating alert and pulsing are off, so the warning goes out as a notification that the
        // test can see.
        m_settings->setValue(QStringLiteral("useFloatingAlert"), false);
        m_settings->setValue(QStringLiteral("useMenuBarPulsing"), false);
        // A fetch that finds no timer sends no warning of its own.
        awaitTask(state().fetchActiveTimer(kTeam));
        QCOMPARE(m_notifications->events, QStringList());
        checkNoTimer();
        QCOMPARE(m_notifications->events, QStringList{QStringLiteral("noTimerWarning")});

        // A second empty refresh withdraws nothing.
        awaitTask(state().fetchActiveTimer(kTeam));
        m_api->runningTimer = timerOn(QStringLiteral("abc"), kMondayMorning.addSecs(-60));
        // The server now runs a timer, but this fetch fails, so the warning stays.
        m_api->failNext(FakeClickUpAPI::getCurrentTimerOp, failureNamed(QStringLiteral("http")));
        awaitTask(state().fetchActiveTimer(kTeam));
        QCOMPARE(m_notifications->events, QStringList{QStringLiteral("noTimerWarning")});

        m_api->runningTimer = timerOn(QStringLiteral("abc"), kMondayMorning.addSecs(-60));
        awaitTask(state().fetchActiveTimer(kTeam));
        // The second read finds the same timer, so the withdrawal is sent only once.
        awaitTask(state().fetchActiveTimer(kTeam));
        QCOMPARE(m_notifications->events,
                 (QStringList{QStringLiteral("noTimerWarning"), QStringLiteral("removeNoTimerWarning")}));
    }

    void noTimerWarningKinds_data() {
        QTest::addColumn<QVariantMap>("settings");
        // Auto-dismiss seconds of each panel shown, and of each toast in the next column.
        QTest::addColumn<QList<int>>("panels");
        QTest::addColumn<QList<int>>("toasts");
        QTest::addColumn<bool>("notification");

        // Fresh settings show the floating panel with 30 s and no toast.
        QTest::newRow("fresh settings: the panel alone, 30 s")
            << QVariantMap() << QList<int>{30} << QList<int>{} << false;
        QTest::newRow("panel and toast")
            << QVariantMap{{"useToastAlert", true}} << QList<int>{30} << QList<int>{30} << false;
        QTest::newRow("toast alone, 10 s") << QVariantMap{{"useFloatingAlert", false},
                                                          {"useToastAlert", true},
                                                          {"alertAutoDismissSeconds", 10}}
                                           << QList<int>{} << QList<int>{10} << false;
        // Zero and negative seconds reach the panel unchanged.
        QTest::newRow("never: 0 passed on, the panel stays")
            << QVariantMap{{"alertAutoDismissSeconds", 0}} << QList<int>{0} << QList<int>{} << false;
        QTest::newRow("negative seconds passed on")
            << QVariantMap{{"alertAutoDismissSeconds", -1}} << QList<int>{-1} << QList<int>{} << false;
        // Pulsing is still on, so the state shows nothing itself and sends no notification.
        QTest::newRow("only pulsing: nothing shown here")
            << QVariantMap{{"useFloatingAlert", false}} << QList<int>{} << QList<int>{} << false;
        // The notification is used only when floating and pulsing are both off and no toast is
        // wanted.
        QTest::newRow("every visual kind off: the notification")
            << QVariantMap{{"useFloatingAlert", false}, {"useMenuBarPulsing", false}} << QList<int>{}
            << QList<int>{} << true;
    }

    void noTimerWarningKinds() {
        QFETCH(QVariantMap, settings);
        QFETCH(QList<int>, panels);
        QFETCH(QList<int>, toasts);
        QFETCH(bool, notification);
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            m_settings->setValue(it.key(), it.value());
        }

        checkNoTimer();

        QCOMPARE(m_panels->panels, panels);
        QCOMPARE(m_toasts->toasts, toasts);
        QCOMPARE(m_notifications->events.contains(QStringLiteral("noTimerWarning")), notification);
        // Showing the warning dismisses nothing.
        QCOMPARE(m_panels->dismissCount, 0);
        QCOMPARE(m_toasts->dismissCount, 0);
    }

    void noTimerWarningWhenDue_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("workingHours");
        QTest::addColumn<bool>("timerRuns");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("popoverVisible");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("due");

        // 2 March 2026 is a Monday, and 7 March a Saturday.
        const QDate monday(2026, 3, 2);
        const QDateTime tenAm(monday, QTime(10, 0));
        // With working hours off, even 23:00 is due.
        QTest::newRow("no timer, hours not enforced, late evening")
            << QDateTime(monday, QTime(23, 0)) << false << false << false << false << false << true;
        QTest::newRow("within working hours") << tenAm << true << false << false << false << false << true;
        // The start minute 9:00 counts as inside. 8:59 and the end minute 17:00 do not.
        QTest::newRow("first working minute")
            << QDateTime(monday, QTime(9, 0)) << true << false << false << false << false << true;
        QTest::newRow("before working hours")
            << QDateTime(monday, QTime(8, 59)) << true << false << false << false << false << false;
        QTest::newRow("end minute is outside")
            << QDateTime(monday, QTime(17, 0)) << true << false << false << false << false << false;
        QTest::newRow("Saturday") << QDateTime(QDate(2026, 3, 7), QTime(10, 0)) << true << false << false
                                  << false << false << false;
        QTest::newRow("a timer runs") << tenAm << false << true << false << false << false << false;
        QTest::newRow("silent mode") << tenAm << false << false << true << false << false << false;
        QTest::newRow("popover open") << tenAm << false << false << false << true << false << false;
        QTest::newRow("warning switched off") << tenAm << false << false << false << false << true << false;
    }

    void noTimerWarningWhenDue() {
        QFETCH(QDateTime, now);
        QFETCH(bool, workingHours);
        QFETCH(bool, timerRuns);
        QFETCH(bool, silent);
        QFETCH(bool, popoverVisible);
        QFETCH(bool, disabled);
        QFETCH(bool, due);
        // The clock is set to the row's time. Working hours are enforced only in rows that ask for
        // it.
        m_clock->set(now);
        m_settings->setWorkingHoursEnabled(workingHours);
        if (timerRuns) {
            state().setActiveTimer(timerOn(QStringLiteral("t1"), now.addSecs(-60)));
        }

        checkNoTimer(silent, popoverVisible, disabled);

        // Due rows show one panel. Other rows close the open panel and toast once each.
        QCOMPARE(m_panels->panels.size(), due ? 1 : 0);
        // When not due, whatever is still open closes.
        QCOMPARE(m_panels->dismissCount, due ? 0 : 1);
        QCOMPARE(m_toasts->dismissCount, due ? 0 : 1);
        // The default floating alert means no notification in any row.
        QVERIFY(m_notifications->events.isEmpty());
    }

    void snoozeRunsTheDismissCallbackLater() {
        // Toasts on, so both a panel and a toast get a dismiss callback.
        m_settings->setUseToastAlert(true);
        QList<double> snoozes;
        checkNoTimer(false, false, false, &snoozes);
        QVERIFY(m_panels->lastOnDismiss);
        QVERIFY(m_toasts->onDismissWithDuration);

        // Snoozing the panel for 3600 s runs the test's callback, but later.
        m_panels->lastOnDismiss(3600);
        QVERIFY(snoozes.isEmpty()); // not inside the panel's own handler
        // `QTRY_COMPARE` spins the event loop until the deferred callback has run.
        QTRY_COMPARE(snoozes, QList<double>{3600});

        // The toast's snooze goes through the same deferred path.
        m_toasts->onDismissWithDuration(900);
        QTRY_COMPARE(snoozes, (QList<double>{3600, 900}));
    }

    // --- the active-timer reminder ---

    void reminderSpacing_data() {
        QTest::addColumn<int>("intervalSetting"); // minutes; 0 means the default
        QTest::addColumn<int>("expectedMinutes");
        QTest::newRow("default 30 minutes") << 0 << 30;
        QTest::newRow("10 minutes") << 10 << 10;
    }

    void reminderSpacing() {
        QFETCH(int, intervalSetting);
        QFETCH(int, expectedMinutes);
        m_settings->setActiveTimerReminderInterval(intervalSetting);
        // A timer running for 2 h 15 min.
        state().setActiveTimer(timerOn(QStringLiteral("t1"), kMondayMorning.addSecs(-(2 * 3600 + 15 * 60))));

        // No reminder has been shown yet, so the first check shows one at once.
        awaitTask(state().checkActiveTimerReminder(false, false));
        QCOMPARE(m_toasts->activeTimerToasts.size(), 1);
        QCOMPARE(m_toasts->activeTimerToasts[0].taskName, QStringLiteral("Task t1"));
        // The elapsed time is shown as hours:minutes, so 2 h 15 min reads "02:15".
        QCOMPARE(m_toasts->activeTimerToasts[0].elapsedText, QStringLiteral("02:15"));
        QCOMPARE(m_toasts->activeTimerToasts[0].autoDismissSeconds, 5);
        // The reminder time is recorded as the clock's now.
        QCOMPARE(state().lastReminderDate(), kMondayMorning);

        // One second short of the interval (599 s for 10 minutes) shows nothing more.
        m_clock->advance(expectedMinutes * 60 - 1);
        awaitTask(state().checkActiveTimerReminder(false, false));
        QCOMPARE(m_toasts->activeTimerToasts.size(), 1);

        // Exactly the interval shows the second reminder.
        m_clock->advance(1);
        awaitTask(state().checkActiveTimerReminder(false, false));
        QCOMPARE(m_toasts->activeTimerToasts.size(), 2);

        // The spacing holds across timers.
        state().setActiveTimer(timerOn(QStringLiteral("t2"), m_clock->now()));
        // A new timer does not reset the spacing from the last reminder.
        awaitTask(state().checkActiveTimerReminder(false, false));
        QCOMPARE(m_toasts->activeTimerToasts.size(), 2);
    }

    void noReminder_data() {
        QTest::addColumn<bool>("timerRuns");
        QTest::addColumn<bool>("popoverVisible");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("reminderOn");
        QTest::newRow("no timer") << false << false << false << true;
        QTest::newRow("popover open") << true << true << false << true;
        QTest::newRow("silent mode") << true << false << true << true;
        QTest::newRow("reminder switched off") << true << false << false << false;
    }

    void noReminder() {
        QFETCH(bool, timerRuns);
        QFETCH(bool, popoverVisible);
        QFETCH(bool, silent);
        QFETCH(bool, reminderOn);
        m_settings->setShowActiveTimerReminder(reminderOn);
        if (timerRuns) {
            state().setActiveTimer(timerOn(QStringLiteral("t1"), kMondayMorning.addSecs(-60)));
        }
        awaitTask(state().checkActiveTimerReminder(popoverVisible, silent));
        QVERIFY(m_toasts->activeTimerToasts.isEmpty());
        // When no reminder is shown, no reminder time is recorded.
        QVERIFY(!state().lastReminderDate());
    }

    // --- observable members ---

    void errorAlwaysNotifies() {
        QSignalSpy spy(&state(), &TimerState::errorChanged);
        state().setError(std::nullopt);
        // Setting the same empty error twice still emits twice. The active-timer signal, by
        // contrast, is emitted only on change.
        state().setError(std::nullopt);
        QCOMPARE(spy.count(), 2);
    }
};

PENDLOW_TEST_MAIN(TimerStateTest)
#include "tst_TimerState.moc"
