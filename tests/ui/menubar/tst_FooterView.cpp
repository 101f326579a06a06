// The popover's footer over the root state's silent mode and e-mail forward (real, over fakes): the
// silent-mode menu and countdown, ending silent mode, e-mail forwarding (and n8n's long answer in the
// popover at its least and its default height), and the Dashboard, Settings, Updates and Quit actions.
#include "support/AppStateFixture.h"
#include "support/FakeHttpServer.h"
#include "support/LayoutProblems.h"
#include "support/LogCapture.h"
#include "support/RequireChild.h"
#include "support/SettleEvents.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/Formatting.h"
#include "services/alerts/SilentMode.h"
#include "services/forwarding/EmailForwarder.h"
#include "services/forwarding/EmailForwardingError.h"
#include "services/forwarding/EmailForwardingService.h"
#include "services/forwarding/EmailSource.h"
#include "services/forwarding/ForwardingClient.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/menubar/FooterView.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PopoverWindow.h"
#include <QCoroTimer>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

namespace {
// Fixed instant the fixture's clock starts at: every expected end and remaining time below is
// worked out from it, so no result depends on the wall clock.
const QDateTime kNoon(QDate(2026, 3, 2), QTime(12, 0));

// An e-mail open in the mail client, with its link on the clipboard.
class OpenEmail : public EmailSource {
public:
    // Both answers are fixed and never empty, so the real forwarding service in the popover test
    // always has a subject and a link to send.
    std::optional<QString> getEmailSubject() override { return onHeap(u"Invoice 4411"); }
    std::optional<QString> getEmailLink() override { return onHeap(u"https://mail.example.com/m/4411"); }
};

// Forwarding that answers after a short wait with a set address or error.
class FakeForwarding : public ForwardingClient {
public:
    // Read by isConfigured(); the footer checks it each time it is shown, so a test changes it
    // between a hide and a show.
    bool configured = true;
    // Counts forward requests, which lets a test prove that a second click during a forward starts
    // nothing.
    int calls = 0;
    // Left empty, the forward succeeds without a task address; set, it is what the footer may
    // open.
    std::optional<QString> taskUrl;
    // When set, it is rethrown after the wait instead of returning taskUrl, so a failure takes
    // precedence over any address.
    std::exception_ptr error;

    bool isConfigured() const override { return configured; }
    // The call is counted before the wait, so an overlapping second forward would already show as
    // two calls; the 150 ms sleep keeps the forward in flight long enough for the test to see the
    // busy state and click again.
    QCoro::Task<std::optional<QString>> forwardCurrentEmail() override {
        ++calls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        if (error) {
            std::rethrow_exception(error);
        }
        co_return taskUrl;
    }
};
} // namespace

// Each test gets a fresh fixture and footer from init(), and both are dropped in cleanup(), so no
// silent mode, service or page opener carries over between tests.
class FooterViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;
    // Built from the fixture's services, so cleanup() destroys it before the fixture.
    std::unique_ptr<FooterView> m_view;

    // The footer is wired to these same objects, so tests check the state the footer changed
    // rather than a copy of it.
    AppState& state() { return m_fixture->state(); }
    SilentMode& silentMode() { return state().silentMode(); }
    EmailForwarder& forwarder() { return state().emailForwarder(); }

    template <typename T>
    T* child(const char* name) {
        return requireChild<T>(m_view.get(), name);
    }
    // isVisibleTo() answers relative to the footer, so it tells whether the footer's layout shows
    // the child, apart from whether the footer window itself is on screen.
    bool shows(const char* name) { return child<QWidget>(name)->isVisibleTo(m_view.get()); }
    QString silentLine() { return child<QLabel>("silentModeLabel")->text(); }

    // Exact-title linear search over the silent-mode menu; returns nullptr when no action matches,
    // which the caller catches with QVERIFY.
    QAction* menuItem(const QString& title) {
        for (QAction* action : m_view->silentModeMenu()->actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    // The page opener goes through state().openPage(), so a test that swaps the opener with
    // setPageOpener() captures whatever the footer opens, even after the footer was built.
    void init() {
        m_fixture = std::make_unique<AppStateFixture>(kNoon);
        FooterView::Services services{
            .silentMode = silentMode(),
            .forwarder = forwarder(),
            .openPage = [this](const QUrl& url, const QString& title) { state().openPage(url, title); }};
        m_view = std::make_unique<FooterView>(std::move(services));
        m_view->resize(316, 90);
    }

    // The view goes first, before the fixture whose objects it was given.
    void cleanup() {
        m_view.reset();
        m_fixture.reset();
    }

    // A QVariant column lets a row carry no value at all (no stored end) as well as fractional
    // seconds. The rows pin the rules: zero or less reads "ending", under a minute "<1m left",
    // minutes are cut down (119.9 s is 1m), and hours never roll over into days (172800 s is 48h
    // 0m).
    void remainingText_data() {
        QTest::addColumn<QVariant>("secondsLeft"); // invalid: no end stored
        QTest::addColumn<QString>("text");
        QTest::newRow("no end") << QVariant() << QString();
        QTest::newRow("passed") << QVariant(-5) << QStringLiteral("ending");
        QTest::newRow("now") << QVariant(0) << QStringLiteral("ending");
        QTest::newRow("59 s") << QVariant(59) << QStringLiteral("<1m left");
        QTest::newRow("60 s") << QVariant(60) << QStringLiteral("1m left");
        QTest::newRow("119.9 s") << QVariant(119.9) << QStringLiteral("1m left");
        QTest::newRow("3599 s") << QVariant(3599) << QStringLiteral("59m left");
        QTest::newRow("3600 s") << QVariant(3600) << QStringLiteral("1h 0m left");
        QTest::newRow("3900 s") << QVariant(3900) << QStringLiteral("1h 5m left");
        QTest::newRow("two days") << QVariant(172800) << QStringLiteral("48h 0m left");
    }

    void remainingText() {
        QFETCH(QVariant, secondsLeft);
        QFETCH(QString, text);
        // Seconds become milliseconds after kNoon, e.g. 119.9 gives kNoon + 119900 ms; an invalid
        // variant gives no end, which must yield an empty string.
        const std::optional<QDateTime> end =
            secondsLeft.isValid() ? std::optional(kNoon.addMSecs(qint64(secondsLeft.toDouble() * 1000)))
                                  : std::nullopt;
        QCOMPARE(FooterView::remainingText(end, kNoon), text);
    }

    // One row per menu item: its title, the seconds it should store and the line shown afterwards;
    // 86400 s reads 24h 0m because hours are not folded into days.
    void silentModeMenuEnablesTheChosenDuration_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 hour") << QStringLiteral("1 hour") << qint64(3600)
                                << QStringLiteral("Silent (1h 0m left)");
        QTest::newRow("4 hours") << QStringLiteral("4 hours") << qint64(14400)
                                 << QStringLiteral("Silent (4h 0m left)");
        QTest::newRow("1 day") << QStringLiteral("1 day") << qint64(86400)
                               << QStringLiteral("Silent (24h 0m left)");
        QTest::newRow("2 days") << QStringLiteral("2 days") << qint64(172800)
                                << QStringLiteral("Silent (48h 0m left)");
    }

    // Starts from the idle footer (menu button shown, countdown line hidden), picks one item and
    // checks the stored end, the single notification and the switch from button to countdown line.
    void silentModeMenuEnablesTheChosenDuration() {
        QFETCH(QString, item);
        QFETCH(qint64, seconds);
        QFETCH(QString, line);
        m_view->show();
        QVERIFY(shows("silentModeButton"));
        QVERIFY(!shows("silentModeLine"));
        // Exactly the four durations listed in the data rows.
        QCOMPARE(m_view->silentModeMenu()->actions().size(), 4);

        QAction* action = menuItem(item);
        QVERIFY(action);
        action->trigger();
        // Triggering starts silent mode asynchronously, so the check polls until it is active.
        QTRY_VERIFY(silentMode().isActive());
        QCOMPARE(m_fixture->settings.silentModeEnd(), std::optional(kNoon.addSecs(seconds)));
        // Enabling from the menu must send exactly one notification event carrying the silent-mode
        // prefix.
        QCOMPARE(m_fixture->notifications.eventsStartingWith(QStringLiteral("silentMode:")).size(), 1);

        // The menu gives way to the countdown line.
        QVERIFY(shows("silentModeLine"));
        QVERIFY(!shows("silentModeButton"));
        QCOMPARE(silentLine(), line);
        QVERIFY(m_view->countdownTimer().isActive());
        QCOMPARE(m_view->countdownTimer().interval(), FooterView::countdownIntervalMs);
    }

    // A 20 ms interval makes the line follow clock jumps well within the polling timeout of
    // QTRY_COMPARE.
    void countdownTicksOnlyWhileTheLineIsOnScreen() {
        m_view->setCountdownInterval(20);
        m_view->show();
        QVERIFY(awaitTask(silentMode().enable(3600)).finished);
        QCOMPARE(silentLine(), QStringLiteral("Silent (1h 0m left)"));

        // 1830 s past leaves 3600 - 1830 = 1770 s, i.e. 29.5 minutes, cut down to 29m.
        m_fixture->clock().advance(30 * 60 + 30);
        QTRY_COMPARE(silentLine(), QStringLiteral("Silent (29m left)"));
        // A further 1860 s puts the end 90 s in the past, which reads "ending".
        m_fixture->clock().advance(31 * 60);
        QTRY_COMPARE(silentLine(), QStringLiteral("Silent (ending)"));
        // The footer never ends silent mode by itself.
        QVERIFY(silentMode().isActive());

        // Without a stored end the parentheses stay empty.
        m_fixture->settings.setSilentModeEnd(std::nullopt);
        QTRY_COMPARE(silentLine(), QStringLiteral("Silent ()"));

        // The timer follows the footer's visibility: hiding stops it and showing starts it again.
        m_view->hide();
        QVERIFY(!m_view->countdownTimer().isActive());
        m_view->show();
        QVERIFY(m_view->countdownTimer().isActive());
    }

    // Notifications from enabling are cleared first, so the empty list checked later proves that
    // ending silent mode sends none.
    void disableButtonEndsSilentMode() {
        m_view->show();
        QVERIFY(awaitTask(silentMode().enable(14400)).finished);
        QCOMPARE(child<QToolButton>("disableSilentModeButton")->toolTip(),
                 QStringLiteral("Disable Silent Mode"));
        m_fixture->notifications.events.clear();

        child<QToolButton>("disableSilentModeButton")->click();
        // The click ends silent mode asynchronously; afterwards the stored end is cleared, the
        // menu button is back and the countdown timer is stopped.
        QTRY_VERIFY(!silentMode().isActive());
        QVERIFY(!m_fixture->settings.silentModeEnd().has_value());
        QVERIFY(m_fixture->notifications.events.isEmpty());
        QVERIFY(shows("silentModeButton"));
        QVERIFY(!shows("silentModeLine"));
        QVERIFY(!m_view->countdownTimer().isActive());
    }

    // The opener is replaced on the root state; the footer's opener forwards to it, so the click
    // is recorded at once, with no waiting.
    void dashboardOpensTheWeekView() {
        QList<QPair<QUrl, QString>> opened;
        state().setPageOpener([&](const QUrl& url, const QString& title) { opened.append({url, title}); });
        child<QToolButton>("dashboardButton")->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).first.scheme(), QStringLiteral("https"));
        // The host is checked against the footer's own constant; scheme, path and the page title
        // are fixed strings.
        QCOMPARE(opened.at(0).first.host(), FooterView::dashboardHost);
        QCOMPARE(opened.at(0).first.path(), QStringLiteral("/admin/tool/brisvane/view/weekview.php"));
        QCOMPARE(opened.at(0).second, QStringLiteral("Dashboard"));
    }

    // The log line is written synchronously on click, while the update check may run later, hence
    // the polling wait for it.
    void updatesLogsThenChecks() {
        int checks = 0;
        m_view->setUpdateChecker([&] { ++checks; });
        LogCapture log;
        child<QToolButton>("updatesButton")->click();
        QCOMPARE(log.lines(Log::Level::notice), QStringList{QStringLiteral("[UI] Update button clicked.")});
        QTRY_COMPARE(checks, 1);
    }

    // The quit action runs synchronously, exactly once per click.
    void quitRunsTheQuitAction() {
        int quits = 0;
        m_view->setQuitAction([&] { ++quits; });
        child<QToolButton>("quitButton")->click();
        QCOMPARE(quits, 1);
    }

    // Without a settings action the button stays disabled and carries a tooltip; installing the
    // action enables it, and a click runs it once.
    void settingsStaysDisabledUntilThereIsAWindow() {
        QToolButton* settings = child<QToolButton>("settingsButton");
        QCOMPARE(settings->text(), QStringLiteral("Settings"));
        QVERIFY(!settings->isEnabled());
        QVERIFY(!settings->toolTip().isEmpty());

        int opened = 0;
        m_view->setSettingsAction([&] { ++opened; });
        QVERIFY(settings->isEnabled());
        settings->click();
        QCOMPARE(opened, 1);
    }

    // Visibility is read when the footer is shown, so each change to the service or its configured
    // flag is followed by a hide and show: hidden with no service, hidden when not configured,
    // shown when configured.
    void emailButtonOnlyWhileForwardingIsConfigured() {
        m_view->show();
        QVERIFY(!shows("emailForwardButton")); // no forwarding service at all

        FakeForwarding forwarding;
        forwarding.configured = false;
        forwarder().setService(&forwarding);
        m_view->hide();
        m_view->show();
        QVERIFY(!shows("emailForwardButton"));

        forwarding.configured = true;
        m_view->hide();
        m_view->show(); // read each time the footer is shown
        QVERIFY(shows("emailForwardButton"));
        QCOMPARE(child<QToolButton>("emailForwardButton")->text(), QStringLiteral("Email → ClickUp"));
        // The fake lives on this test's stack, so the forwarder is unset before the scope ends.
        forwarder().setService(nullptr);
    }

    // Rows cover a task address that is opened, no address, a script-scheme and a file-scheme
    // address (neither is opened, only the sent message is shown) and a failure, whose text names
    // the HTTP status.
    void emailButtonForwardsAndShowsTheOutcome_data() {
        QTest::addColumn<QString>("taskUrl"); // empty: none
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened"); // empty: nothing opened

        QTest::newRow("task created")
            << "https://app.clickup.com/t/86a" << false << "Email sent to n8n; opening the ClickUp task"
            << "https://app.clickup.com/t/86a";
        QTest::newRow("no task") << "" << false << "Email sent to n8n"
                                 << "";
        QTest::newRow("task address not web") << "javascript:alert(1)" << false << "Email sent to n8n"
                                              << "";
        QTest::newRow("file address") << "file:///etc/passwd" << false << "Email sent to n8n"
                                      << "";
        QTest::newRow("failure") << "" << true << "n8n webhook error (HTTP 500)"
                                 << "";
    }

    void emailButtonForwardsAndShowsTheOutcome() {
        QFETCH(QString, taskUrl);
        QFETCH(bool, fails);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        FakeForwarding forwarding;
        if (!taskUrl.isEmpty()) {
            forwarding.taskUrl = QString::fromUtf8(taskUrl.toUtf8());
        }
        if (fails) {
            forwarding.error = std::make_exception_ptr(EmailForwardingError::httpError(500));
        }
        // Must be set before the footer is shown, since the button's visibility is read at show
        // time.
        forwarder().setService(&forwarding);
        QList<QPair<QUrl, QString>> openedUrls;
        state().setPageOpener([&](const QUrl& url, const QString& title) {
            openedUrls.append({url, title});
        });
        m_view->show();

        auto* button = child<QToolButton>("emailForwardButton");
        // While the fake waits its 150 ms the footer is busy: the button is hidden or disabled and
        // the progress indicator shows.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_view->isForwardingEmail());
        QVERIFY(!button->isVisibleTo(m_view.get()) || !button->isEnabled());
        QVERIFY(shows("emailForwardProgress"));
        // A click during the forward must not start another: the calls counter stays at one.
        QTest::mouseClick(button, Qt::LeftButton); // no second forward
        QTRY_VERIFY(!m_view->isForwardingEmail());
        QCOMPARE(forwarding.calls, 1);
        QVERIFY(shows("emailForwardButton"));
        QVERIFY(button->isEnabled());
        QVERIFY(!shows("emailForwardProgress"));

        QVERIFY(shows("emailForwardResult"));
        QCOMPARE(child<QLabel>("emailForwardResult")->text(), shown);
        // The no-timer toast says nothing about forwarding: it is not used for the outcome.
        QVERIFY(m_fixture->toasts.toasts.isEmpty());
        // With nothing to open, the test waits past the forwarder's open delay plus a margin, so a
        // late open would have been caught; otherwise it polls for exactly one open with the
        // task-page title.
        if (opened.isEmpty()) {
            QTest::qWait(EmailForwarder::taskOpenDelayMs + 200);
            QVERIFY(openedUrls.isEmpty());
        } else {
            QTRY_COMPARE(openedUrls.size(), 1);
            QCOMPARE(openedUrls.first().first, QUrl(opened));
            QCOMPARE(openedUrls.first().second, QStringLiteral("ClickUp Task"));
        }
        forwarder().setService(nullptr);
    }

    // A forward's outcome in the popover at its least height (300 px) and at its default one, here n8n's
    // answer for a webhook it has not registered (404, its message and a hint of a few sentences): the
    // rows of buttons keep their height, the outcome gets the room the popover has left for it (the
    // content gives its room first) and scrolls where that is less than its text needs, every line
    // of it reachable; nothing else of the popover is cut or out of place.
    void forwardOutcomeTakesTheRoomLeftInThePopover_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("least height") << 300;
        QTest::newRow("default height") << 450;
    }

    // Runs the real forwarding service against a local HTTP server: HEAD on the hook answers 200
    // and POST answers 404 with a JSON body of code, message and hint.
    void forwardOutcomeTakesTheRoomLeftInThePopover() {
        QFETCH(int, height);
        const QString hookPath = QStringLiteral("/webhook/footer-test");
        const QString notRegistered =
            QStringLiteral("The requested webhook \"POST footer-test\" is not registered.");
        const QString hint = QStringLiteral(
            "The workflow must be active for a production URL to run successfully. You can activate the "
            "workflow using the toggle in the top-right of the editor. Note that unlike test URL calls, "
            "production URL calls aren't shown on the canvas (only in the executions list)");
        const QJsonObject answer{{QStringLiteral("code"), 404},
                                 {QStringLiteral("message"), notRegistered},
                                 {QStringLiteral("hint"), hint}};
        FakeHttpServer server;
        server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
        server.route(
            "POST", hookPath,
            FakeHttpServer::Response::json(QJsonDocument(answer).toJson(QJsonDocument::Compact), 404));
        QUrl endpoint = server.baseUrl();
        endpoint.setPath(hookPath);
        // The endpoint is the server's base address with the hook path, stored in settings where
        // the service reads it.
        m_fixture->settings.setN8nEndpoint(endpoint.toString());
        OpenEmail email;
        EmailForwardingService forwarding(m_fixture->keychain, m_fixture->settings, email);
        forwarder().setService(&forwarding);
        // QVERIFY returns early from the function on failure, so the guard unsets the stack-owned
        // service on every exit.
        const auto unset = qScopeGuard([this] { forwarder().setService(nullptr); });
        // Stored before the popover is built, so it opens at this height, as the size check below
        // confirms.
        m_fixture->settings.setValue(MenuBarView::popoverHeightKey, double(height));
        PopoverWindow popover(state(), m_fixture->settings, m_fixture->toasts, m_fixture->panels);
        popover.showAt(QRect(1000, 0, 24, 24));
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QCOMPARE(popover.size(), QSize(MenuBarView::popoverWidth, height));
        const MenuBarView& view = *popover.content();
        QCOMPARE(view.size(), popover.size());
        FooterView* footer = view.footerView();
        const QList<QToolButton*> buttons{requireChild<QToolButton>(footer, "settingsButton"),
                                          requireChild<QToolButton>(footer, "updatesButton"),
                                          requireChild<QToolButton>(footer, "quitButton"),
                                          requireChild<QToolButton>(footer, "emailForwardButton")};
        // Taken before the click, to show later that the footer grew when its outcome fit without
        // scrolling.
        const int footerHeight = footer->height();

        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        // A real HTTP round trip, so the wait allows up to 15 s; settleEvents then lets the layout
        // finish before anything is measured.
        QTRY_VERIFY_WITH_TIMEOUT(!footer->isForwardingEmail(), 15000);
        settleEvents();
        auto* text = requireChild<QLabel>(footer, "emailForwardResult");
        // The outcome text is the error prefix with the status, then the server's message, a space
        // and its hint.
        QCOMPARE(text->text(),
                 QStringLiteral("n8n webhook error (HTTP 404): ") + notRegistered + u' ' + hint);
        QVERIFY(text->isVisible());

        // The buttons keep their height, inside the popover.
        for (const QToolButton* button : buttons) {
            // Each button is at least as tall as its size hint and lies wholly inside the view.
            QVERIFY2(button->height() >= button->sizeHint().height(),
                     qPrintable(QStringLiteral("%1: %2 of %3 px")
                                    .arg(button->objectName())
                                    .arg(button->height())
                                    .arg(button->sizeHint().height())));
            const QRect frame(button->mapTo(&view, QPoint(0, 0)), button->size());
            QVERIFY2(view.rect().contains(frame), qPrintable(button->objectName()));
        }
        auto* area = footer->findChild<QScrollArea*>(QStringLiteral("emailForwardResultArea"));
        // The label must sit in the scroll area's viewport; otherwise a long outcome could not
        // scroll.
        QVERIFY2(area && area->isVisible() && text->parentWidget() == area->viewport(),
                 "the outcome does not scroll");
        // The outcome: at least a line, inside the popover, its whole text laid out in the label, which
        // scrolls where the room left is less than the text needs.
        const QRect outcome(area->mapTo(&view, QPoint(0, 0)), area->size());
        QVERIFY(view.rect().contains(outcome));
        // At least one line of text is visible, and the label is as tall as its whole text needs
        // at its width.
        QVERIFY2(area->height() >= text->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(area->height())));
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
        QScrollBar* bar = area->verticalScrollBar();
        // When the viewport is shorter than the label, the bar's maximum is the overflow, e.g. a
        // 200 px label in a 120 px viewport gives 80, and the content area must have shrunk to 0
        // first. Otherwise no bar is shown, the area is exactly the label's height and the footer
        // is taller than before the click.
        if (area->viewport()->height() < text->height()) {
            QVERIFY(bar->isVisible());
            QCOMPARE(bar->maximum(), text->height() - area->viewport()->height());
            // The room came from the content first: it gave all of it.
            QCOMPARE(view.scrollArea()->height(), 0);
        } else {
            // Room enough: the whole text, and no more than it.
            QVERIFY(!bar->isVisible());
            QCOMPARE(area->height(), text->height());
            QVERIFY(footer->height() > footerHeight);
        }
        // At 300 px the answer must overflow; otherwise this row would not exercise scrolling at
        // all.
        if (height == 300) {
            QVERIFY2(bar->isVisible(), "the whole answer fits at the least height: not the case looked at");
        }
        // layoutProblems lists every layout problem it finds in the view; the list is joined into
        // the failure message.
        const QStringList faults = layoutProblems(&view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        qInfo("outcome %d px high, text %d px, footer %d px", area->height(), text->height(),
              footer->height());
    }

    // The label is "v" followed by the application's version string.
    void versionText() {
        QCOMPARE(child<QLabel>("versionLabel")->text(), QStringLiteral("v") + appVersion());
    }
};

PENDLOW_TEST_MAIN(FooterViewTest)
#include "tst_FooterView.moc"
