// The two toasts: showing, replacing, auto-dismissal, the delayed closing of hidden windows, and the
// snooze menu with its "dismissToastAlert" signal.
#include "support/LinkedAlertServices.h"
#include "support/TestMain.h"

#include "ui/alerts/ActiveTimerToastView.h"
#include "ui/alerts/AlertHub.h"
#include "ui/alerts/AlertWindow.h"
#include "ui/alerts/FloatingAlertService.h"
#include "ui/alerts/SnoozeMenu.h"
#include "ui/alerts/ToastAlertService.h"
#include "ui/alerts/ToastAlertView.h"
#include "ui/kit/ElidedLabel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

// Each test gets a fresh LinkedAlertServices, with its floating panels and toasts linked, and a
// snooze callback that records what it receives.
class ToastAlertServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkedAlertServices> m_alerts;
    // Every seconds value passed to the dismiss-with-duration callback, in the order received.
    // Tests that post no snooze expect it to stay empty.
    QList<double> m_snoozes;

    // Null when no toast window is open, and also when the window's content is not a
    // ToastAlertView.
    ToastAlertView* toastView() const {
        return m_alerts->toasts.toastWindow()
                   ? qobject_cast<ToastAlertView*>(m_alerts->toasts.toastWindow()->content())
                   : nullptr;
    }

private Q_SLOTS:
    void init() {
        m_alerts = std::make_unique<LinkedAlertServices>();
        // Cleared before each test, and the callback is registered on each new service, so values
        // never carry over between test functions.
        m_snoozes.clear();
        m_alerts->toasts.setOnDismissWithDuration([this](double seconds) { m_snoozes.append(seconds); });
    }

    void cleanup() { m_alerts.reset(); }

    // Only a positive number of seconds closes the toast by itself. 0 and negative values keep it
    // open.
    void noTimerToastDismissesItselfAfterItsSeconds_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("closes");
        QTest::newRow("1 second") << 1 << true;
        QTest::newRow("0 keeps it") << 0 << false;
        QTest::newRow("negative keeps it") << -5 << false;
    }

    void noTimerToastDismissesItselfAfterItsSeconds() {
        QFETCH(int, seconds);
        QFETCH(bool, closes);
        m_alerts->toasts.showToast(seconds);
        QPointer<AlertWindow> window = m_alerts->toasts.toastWindow();
        QVERIFY(window && window->isVisible());
        if (closes) {
            // The service drops its pointer when the time ends, while the QPointer still holds the
            // hidden window until the clean-up deletes it.
            QTRY_VERIFY(!m_alerts->toasts.toastWindow());
            QVERIFY(!window->isVisible());
            // Hidden first, freed by the clean-up a moment later.
            QTRY_VERIFY(!window);
        } else {
            // 1.5 s is longer than the 1-second row's timeout, so a timer started for 0 or a
            // negative value would already have closed the toast by now.
            QTest::qWait(1500);
            QCOMPARE(m_alerts->toasts.toastWindow(), window.data());
            QVERIFY(window->isVisible());
            m_alerts->toasts.dismissToast();
            QVERIFY(!window->isVisible());
        }
    }

    void aNewToastReplacesTheOpenOneAndKeepsItsOwnTime() {
        m_alerts->toasts.showToast(1);
        QPointer<AlertWindow> first = m_alerts->toasts.toastWindow();
        // Replacing the toast hides the first window and queues it, so exactly one window waits
        // for clean-up.
        m_alerts->toasts.showToast(0);
        QPointer<AlertWindow> second = m_alerts->toasts.toastWindow();
        QVERIFY(second && second != first);
        QVERIFY(!first->isVisible());
        QCOMPARE(m_alerts->toasts.windowsAwaitingCleanup(), 1);
        QTRY_VERIFY(!first);
        // The first toast's one second has long passed: its wait must not end the new toast.
        QTest::qWait(300);
        QCOMPARE(m_alerts->toasts.toastWindow(), second.data());
        QVERIFY(second->isVisible());
    }

    // Two windows are queued here: the no-timer toast through dismissToast, and the first active
    // toast through its replacement. The lambdas record the order in which the clean-up destroys
    // them, which must match the order they were hidden.
    void hiddenToastsAreClosedTogetherInTheOrderHidden() {
        QStringList closed;
        m_alerts->toasts.showToast(0);
        QPointer<AlertWindow> first = m_alerts->toasts.toastWindow();
        connect(first, &QObject::destroyed, this, [&closed] { closed << "first"; });
        m_alerts->toasts.dismissToast();
        m_alerts->toasts.showActiveTimerToast("Task", "00:10", 0);
        QPointer<AlertWindow> second = m_alerts->toasts.activeTimerWindow();
        connect(second, &QObject::destroyed, this, [&closed] { closed << "second"; });
        m_alerts->toasts.showActiveTimerToast("Task", "00:11", 0);
        QVERIFY(first && second);
        QCOMPARE(m_alerts->toasts.windowsAwaitingCleanup(), 2);
        // Both windows must be freed in the order they were hidden, after which the queue count is
        // back to 0.
        QTRY_COMPARE(closed, (QStringList{"first", "second"}));
        QCOMPARE(m_alerts->toasts.windowsAwaitingCleanup(), 0);
    }

    // A toast hidden for good is freed with its view; the memory goes back only once every hidden
    // toast is freed and none is on screen (not while the no-timer toast still shows).
    void toastsHiddenForGoodAreFreedBeforeTheMemoryGoesBack() {
        // windowsFreed must be emitted only once all hidden toasts are freed and none is showing.
        // goneWhenFreed captures whether all four QPointers were already null at the moment of
        // emission.
        QSignalSpy freed(&m_alerts->toasts, &ToastAlertService::windowsFreed);
        m_alerts->toasts.showActiveTimerToast(QStringLiteral("Write report"), QStringLiteral("00:10"), 1);
        QPointer<AlertWindow> reminder = m_alerts->toasts.activeTimerWindow();
        QPointer<AlertCardView> reminderView = reminder->content();
        m_alerts->toasts.showToast(0);
        QPointer<AlertWindow> toast = m_alerts->toasts.toastWindow();
        QPointer<AlertCardView> toastView = toast->content();
        bool goneWhenFreed = false;
        connect(&m_alerts->toasts, &ToastAlertService::windowsFreed, this,
                [&] { goneWhenFreed = !reminder && !reminderView && !toast && !toastView; });

        // Real timers (a second shown, a second until the clean-up): generous waits for a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(!m_alerts->toasts.activeTimerWindow(), 20000); // its own second ended it
        QTRY_VERIFY_WITH_TIMEOUT(!reminder, 20000);
        QVERIFY(!reminderView);
        // Processing pending events first ensures that a queued emission would already have
        // arrived before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(freed.count(), 0);

        // With the reminder freed, dismissing the last toast that is showing lets the clean-up
        // free it and emit windowsFreed once.
        m_alerts->toasts.dismissToast();
        QTRY_COMPARE_WITH_TIMEOUT(freed.count(), 1, 20000);
        QVERIFY(goneWhenFreed);
        QCOMPARE(m_alerts->toasts.windowsAwaitingCleanup(), 0);

        // Shown again: a new window, freed again in its turn.
        m_alerts->toasts.showActiveTimerToast(QStringLiteral("Write report"), QStringLiteral("00:40"), 1);
        // The reminder is shown again with 1 second. The second emission comes after its own
        // timeout and clean-up, and by then this window is deleted.
        QPointer<AlertWindow> again = m_alerts->toasts.activeTimerWindow();
        QVERIFY(again && again->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(freed.count(), 2, 20000);
        QVERIFY(!again);
    }

    void dismissingWithoutAToastQueuesNothing() {
        // With no toast open, dismissing hides nothing, so nothing is queued.
        m_alerts->toasts.dismissToast();
        QCOMPARE(m_alerts->toasts.windowsAwaitingCleanup(), 0);
    }

    // Each row pairs a menu index with its title and seconds: 15 min × 60 = 900, 1 h = 3600, 4 h =
    // 14400, 1 day = 86400.
    void snoozeChoiceEndsBothRemindersAndPassesItsSeconds_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("seconds");
        QTest::newRow("15 minutes") << 0 << "15 minutes" << 900.0;
        QTest::newRow("1 hour") << 1 << "1 hour" << 3600.0;
        QTest::newRow("4 hours") << 2 << "4 hours" << 14400.0;
        QTest::newRow("1 day") << 3 << "1 day" << 86400.0;
    }

    void snoozeChoiceEndsBothRemindersAndPassesItsSeconds() {
        QFETCH(int, choice);
        QFETCH(QString, title);
        QFETCH(double, seconds);
        QSignalSpy posted(&AlertHub::instance(), &AlertHub::dismissToastAlert);
        m_alerts->panels.showAlert(0, {}, {});
        m_alerts->toasts.showActiveTimerToast("Task", "00:10", 0);
        m_alerts->toasts.showToast(0);
        ToastAlertView* view = toastView();
        const QList<QAction*> items = view->snoozeMenu()->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(choice)->text(), title);

        // Triggering the item posts dismissToastAlert synchronously, exactly once, with the row's
        // seconds. The callback runs later, after control returns to the event loop.
        items.at(choice)->trigger();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).at(0).toDouble(), seconds);
        // Handled once the menu's action has returned.
        QVERIFY(m_snoozes.isEmpty());
        QTRY_COMPARE(m_snoozes, QList<double>{seconds});
        QVERIFY(!m_alerts->toasts.toastWindow());
        // A snooze closes the no-timer toast and the floating panel but leaves the active-timer
        // toast open.
        QVERIFY(!m_alerts->panels.alertPanel());
        QVERIFY(m_alerts->toasts.activeTimerWindow());

        // The toast is done: its menu is off and a second choice posts nothing.
        QVERIFY(view->isDismissed());
        QVERIFY(!view->snoozeButton()->isEnabled());
        // Once the toast is dismissed, triggering an item again posts nothing, so the spy stays at
        // 1.
        items.at(0)->trigger();
        QCOMPARE(posted.size(), 1);
    }

    // "Click to start tracking your time": a click on the toast (not on its snooze button) hides it
    // and asks for the popover; no snooze is posted.
    void clickingTheToastOpensThePopover() {
        QSignalSpy popover(&AlertHub::instance(), &AlertHub::openPopoverRequested);
        QSignalSpy posted(&AlertHub::instance(), &AlertHub::dismissToastAlert);
        m_alerts->toasts.showToast(0);
        ToastAlertView* view = toastView();
        QVERIFY(QTest::qWaitForWindowExposed(m_alerts->toasts.toastWindow()));
        QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);

        // A press that ends outside the toast is no click.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(30, 20));
        // The press is inside the toast and the release outside it, so no popover is requested and
        // the toast stays open.
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(popover.size(), 0);
        QVERIFY(m_alerts->toasts.toastWindow());

        // A full click inside the toast requests the popover once and closes the toast, without
        // posting a snooze or calling the callback.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(popover.size(), 1);
        QVERIFY(!m_alerts->toasts.toastWindow());
        QCOMPARE(posted.size(), 0);
        QVERIFY(m_snoozes.isEmpty());
    }

    void dismissSignalWithoutDurationCallsNoCallback() {
        m_alerts->panels.showAlert(0, {}, {});
        m_alerts->toasts.showToast(0);
        m_alerts->toasts.showActiveTimerToast("Task", "00:10", 0);
        // Posting 0 seconds closes the toast and the panel just as a snooze does, but the callback
        // is not called, and the active-timer toast stays open.
        AlertHub::instance().postDismissToastAlert(0);
        QTRY_VERIFY(!m_alerts->toasts.toastWindow());
        QVERIFY(!m_alerts->panels.alertPanel());
        QVERIFY(m_alerts->toasts.activeTimerWindow());
        QVERIFY(m_snoozes.isEmpty());
    }

    void activeTimerToastShowsTheTimerAndEndsItself() {
        const QString longName =
            QStringLiteral("A very long task name that does not fit on one line of the toast");
        m_alerts->toasts.showActiveTimerToast(longName, QStringLiteral("01:05"), 0);
        QPointer<AlertWindow> first = m_alerts->toasts.activeTimerWindow();
        auto* view = qobject_cast<ActiveTimerToastView*>(first->content());
        QCOMPARE(view->findChild<QLabel*>("elapsedLabel")->text(), QStringLiteral("01:05"));
        auto* name = view->findChild<ElidedLabel*>("taskNameLabel");
        // The long name is elided, ends left of the elapsed label, and keeps the full text as its
        // tooltip.
        QVERIFY(name->isElided());
        // Cut where the elapsed time begins, not drawn under it.
        QVERIFY(name->geometry().right() < view->findChild<QLabel*>("elapsedLabel")->geometry().left());
        QCOMPARE(name->toolTip(), longName);

        // Replacing the toast hides the first window. The new one, with a short name, is not
        // elided, ends after its 1 second, and is then freed.
        m_alerts->toasts.showActiveTimerToast(QStringLiteral("Next"), QStringLiteral("01:35"), 1);
        QVERIFY(!first->isVisible());
        QPointer<AlertWindow> second = m_alerts->toasts.activeTimerWindow();
        QVERIFY(second && second->isVisible());
        QVERIFY(!second->content()->findChild<ElidedLabel*>("taskNameLabel")->isElided());
        QTRY_VERIFY(!m_alerts->toasts.activeTimerWindow());
        QTRY_VERIFY(!second);
    }
};

PENDLOW_TEST_MAIN(ToastAlertServiceTest)
#include "tst_ToastAlertService.moc"
