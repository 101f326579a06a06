// The application's start-up with fake services: the launch-end work, the start-up task that runs
// once and refreshes twice, the one-second clock and the label it redraws, the popover opened from
// the tray item and from the reminders, the ClickUp and OpenAI addresses from the environment, and
// e-mail forwarding wired to the root state; a quit while reads of session files run ends the process.
#include "support/AppRig.h"
#include "support/FakeClickUpAPI.h"
#include "support/FakeClock.h"
#include "support/FakeFloatingAlertService.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeNotificationService.h"
#include "support/FakeToastAlertService.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/PrivateDBus.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "app/PendlowApp.h"
#include "core/Log.h"
#include "core/SettingsFileService.h"
#include "platform/notifications/DesktopNotificationClient.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/tray/TrayIcon.h"
#include "services/AppState.h"
#include "services/alerts/NotificationService.h"
#include "services/forwarding/EmailForwarder.h"
#include "services/forwarding/ForwardingClient.h"
#include "services/openai/OpenAIService.h"
#include "services/updates/UpdateService.h"
#include "ui/alerts/AlertHub.h"
#include "ui/alerts/AlertWindow.h"
#include "ui/alerts/FloatingAlertService.h"
#include "ui/alerts/ToastAlertService.h"
#include "ui/menubar/MenuBarIcon.h"
#include "ui/menubar/PopoverWindow.h"
#include "ui/settings/SettingsWindow.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <memory>

// Waits until the notification server's replies sent so far have reached the application: one more
// round trip over the same connection, whose reply comes after theirs. A call still waiting when its
// connection closes would never end.
static void awaitRepliesSentSoFar(const QDBusConnection& connection) {
    DesktopNotificationClient probe(connection);
    QVERIFY(!awaitTask(probe.capabilities()).failed());
}

class PendlowAppTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppRig> m_rig;
    int m_updaterStarts = 0;

    std::unique_ptr<PendlowApp> makeApp() { return m_rig->makeApp(); }

private Q_SLOTS:
    void init() {
        m_updaterStarts = 0;
        m_rig = std::make_unique<AppRig>([this]() -> AppcastUpdater* {
            ++m_updaterStarts;
            return nullptr;
        });
    }

    void launchRefreshesOnceAndStartsThePeriodicRefresh() {
        m_rig->keychain.putItem(KeychainItem::clickUpAPIToken, QStringLiteral("pk_1234"));
        m_rig->settings.setTeamId(QStringLiteral("9001"));
        auto app = makeApp();
        QSignalSpy finished(app.get(), &PendlowApp::startupFinished);
        QVERIFY(!app->hasStartedMonitoring());

        app->launch();
        QVERIFY(!app->hasStartedMonitoring()); // not before the event loop runs
        QTRY_COMPARE(finished.count(), 1);
        QTRY_COMPARE(m_rig->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
        QCOMPARE(m_rig->clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp), 1);
        QVERIFY(app->appState().refreshService()->isScheduled());
        QCOMPARE(m_rig->notifications.events.count(QStringLiteral("permission")), 1);
        QCOMPARE(m_rig->notifications.events.constFirst(),
                 QStringLiteral("permission")); // launch end comes first
        QCOMPARE(m_updaterStarts, 1);
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(app->tray().isShown());
        }

        // The start-up task never runs twice.
        QVERIFY(awaitTask(app->runStartupTask()).finished);
        QTest::qWait(250);
        QCOMPARE(m_rig->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
        QCOMPARE(finished.count(), 1);
    }

    // Opening the settings window, like opening the popover, is the user asking for the secrets: a
    // keyring whose unlock prompt was cancelled may ask again, each time the window is opened.
    void openingTheSettingsWindowLetsTheKeyringAskAgain() {
        auto app = makeApp();
        QCOMPARE(m_rig->keychain.unlockPromptsAllowed(), 0);
        app->openSettings();
        QCOMPARE(m_rig->keychain.unlockPromptsAllowed(), 1);
        app->settingsWindow().close();
        app->openSettings();
        QCOMPARE(m_rig->keychain.unlockPromptsAllowed(), 2);
        app->settingsWindow().close();
    }

    void launchWithoutTokenSkipsTheRefresh() {
        LogCapture log;
        auto app = makeApp();
        QSignalSpy finished(app.get(), &PendlowApp::startupFinished);
        app->launch();
        QTRY_COMPARE(finished.count(), 1);
        QTest::qWait(250);
        QCOMPARE(log.count(QStringLiteral("ClickUp not configured, skipping refresh")), 1);
        QVERIFY(m_rig->clickUp.calls().isEmpty());
    }

    // The label blinks with the clock; its record dot starts as "●" in both phases (every text font
    // has it), and the installed fonts are asked for its glyphs only after the tray item is shown, not
    // before (fontconfig's first reading would delay the item).
    void clockFlipsTheTriggerAndTheLabelBlinks() {
        const FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        auto app = makeApp();
        QCOMPARE(app->clock().interval(), 1000);
        QVERIFY(app->clock().isActive());
        app->appState().timerState()->setActiveTimer(ActiveTimer{QStringLiteral("e1"), QStringLiteral("t1"),
                                                                 QStringLiteral("Implement the login flow"),
                                                                 QUrl(), clock.now().addSecs(-65 * 60)});
        // The glyph is what comes before the first space.
        const auto glyphOf = [](const QString& label) { return label.left(label.indexOf(QLatin1Char(' '))); };
        const QString before = app->tray().label();
        const qsizetype beforeGlyph = before.indexOf(QLatin1Char(' '));
        QCOMPARE(before.mid(beforeGlyph), QStringLiteral(" 01:05 \u2502 Implement the logi"));

        const bool trigger = app->refreshTrigger();
        QSignalSpy spy(app.get(), &PendlowApp::refreshTriggerChanged);
        QVERIFY(spy.wait(testsupport::hangMs));
        QCOMPARE(app->refreshTrigger(), !trigger);
        const QString after = app->tray().label();
        QCOMPARE(after.mid(after.indexOf(QLatin1Char(' '))), before.mid(beforeGlyph));
        QCOMPARE(app->tray().toolTip(), after);
        // Not launched, no tray item asked for: the first glyph in both phases.
        const MenuBarIcon::RecordGlyphs& first = MenuBarIcon::firstRecordGlyphs();
        QCOMPARE(QSet<QString>({glyphOf(before), glyphOf(after)}), QSet<QString>({first.on}));

        QSignalSpy answered(&app->menuBarIcon(), &MenuBarIcon::recordGlyphsAnswered);
        app->launch();
        QVERIFY(answered.wait(testsupport::hangMs));
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(app->tray().isShown());
        }
        // From then on, the record glyphs for the fonts installed.
        const MenuBarIcon::RecordGlyphs& glyphs = MenuBarIcon::installedRecordGlyphs();
        QSet<QString> shown{glyphOf(app->tray().label())};
        QVERIFY(spy.wait(testsupport::hangMs));
        shown.insert(glyphOf(app->tray().label()));
        QCOMPARE(shown, QSet<QString>({glyphs.on, glyphs.off}));
    }

    void trayClicksAndRemindersOpenThePopover() {
        auto app = makeApp();
        // The popover is built at its first opening: launched and started, the application has
        // none (an unopened popover costs no memory).
        QVERIFY(!app->hasPopover());
        app->launch();
        QTRY_VERIFY(app->hasStartedMonitoring());
        QTest::qWait(1500);
        QVERIFY(!app->hasPopover());

        emit app->tray().activated(QRect(1800, 0, 24, 24));
        QVERIFY(app->hasPopover());
        PopoverWindow& popover = app->popover();
        QVERIFY(popover.isVisible());
        QVERIFY(app->appState().isPopoverVisible());
        QCOMPARE(popover.geometry().top(), 24); // hangs under the item
        QCOMPARE(m_rig->toasts.dismissCount, 1);
        QCOMPARE(m_rig->panels.dismissCount, 1);
        QVERIFY(app->appState().refreshService()->isScheduled());

        emit app->tray().activated(QRect(1800, 0, 24, 24));
        QVERIFY(!popover.isVisible());
        QVERIFY(!app->appState().isPopoverVisible());

        // The floating panel's "Open Timer".
        AlertHub::instance().requestOpenPopover();
        QVERIFY(popover.isVisible());
        QCOMPARE(m_rig->panels.dismissCount, 2);
        popover.hide();
    }

    // Without alert windows of its own the application takes the process-wide ones, wired to each
    // other: a snooze in the toast also closes the panel.
    void sharedInstancesAreWiredToEachOther() {
        const auto app =
            std::make_unique<PendlowApp>(PendlowApp::Services{.keychainService = m_rig->keychain,
                                                              .clickUpAPI = m_rig->clickUp,
                                                              .settingsStore = m_rig->settings,
                                                              .notificationService = m_rig->notifications,
                                                              .updateService = &m_rig->updates});
        ToastAlertService::shared().showToast(0);
        FloatingAlertService::shared().showAlert(0, {}, {});
        AlertHub::instance().postDismissToastAlert(900);
        QTRY_VERIFY(!ToastAlertService::shared().toastWindow());
        QVERIFY(!FloatingAlertService::shared().alertPanel());
        // They stay usable after the application object is gone (they live for the process).
        ToastAlertService::shared().showActiveTimerToast("Task", "00:01", 0);
        FloatingAlertService::shared().showAlert(0, {}, {});
        QVERIFY(ToastAlertService::shared().activeTimerWindow());
        QVERIFY(FloatingAlertService::shared().alertPanel());
        // Top-level windows outlive the application object's children at exit: closed here, so the
        // leak check at the end of the process sees nothing of them.
        delete ToastAlertService::shared().activeTimerWindow();
        delete FloatingAlertService::shared().alertPanel();
    }

    // The log's debug switch follows the setting: as stored at start, then on every change.
    void debugLoggingFollowsTheSetting() {
        m_rig->settings.setDebugLoggingEnabled(true);
        const auto app = makeApp();
        QVERIFY(Log::isDebugEnabled());
        m_rig->settings.setDebugLoggingEnabled(false);
        QVERIFY(!Log::isDebugEnabled());
        m_rig->settings.setDebugLoggingEnabled(true);
        QVERIFY(Log::isDebugEnabled());
        m_rig->settings.setDebugLoggingEnabled(false);
    }

    // The no-timer notification opens the popover when clicked (the server's ActionInvoked "default"),
    // and the popover, which opens where the server shows its bubbles (the top-right corner), withdraws
    // it however it opens.
    void theNoTimerNotificationAndThePopover_data() {
        QTest::addColumn<bool>("byNotification");
        QTest::newRow("a click on the notification") << true;
        QTest::newRow("a click on the tray icon") << false;
    }

    void theNoTimerNotificationAndThePopover() {
        QFETCH(bool, byNotification);
        PrivateDBus bus;
        QVERIFY(bus.isRunning());
        FakeNotificationServer server(bus.connect(QStringLiteral("server")));
        QVERIFY(server.isRegistered());
        const QDBusConnection client = bus.connect(QStringLiteral("client"));
        NotificationService notifications(client, nullptr, QStringLiteral("pendlow"));
        auto app = m_rig->makeApp(notifications);
        QVERIFY(!awaitTask(notifications.sendNoTimerWarning()).failed());
        QCOMPARE(server.shown().size(), 1);
        const uint shown = server.shown().firstKey();
        QVERIFY(!app->popover().isVisible());

        if (byNotification) {
            server.invokeAction(server.notifyCalls().constLast().id, QStringLiteral("default"));
        } else {
            emit app->tray().activated(QRect(1800, 0, 24, 24));
        }
        QTRY_VERIFY(app->popover().isVisible());
        QVERIFY(app->appState().isPopoverVisible());
        QTRY_COMPARE(server.closeCalls(), QList<uint>{shown});
        QVERIFY(server.shown().isEmpty());
        QVERIFY(!notifications.noTimerWarningId());
        // The withdrawal's call ends before the bus goes.
        awaitRepliesSentSoFar(client);
        app->popover().hide();
        app.reset();
        bus.disconnect(QStringLiteral("client"));
        bus.disconnect(QStringLiteral("server"));
    }

    void clickUpAddressFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("variable"); // null: unset
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("unset") << QByteArray() << QUrl(QStringLiteral("https://api.clickup.com/api/v2"));
        QTest::newRow("empty") << QByteArray("") << QUrl(QStringLiteral("https://api.clickup.com/api/v2"));
        QTest::newRow("loopback") << QByteArray("http://127.0.0.1:8123/api/v2")
                                  << QUrl(QStringLiteral("http://127.0.0.1:8123/api/v2"));
    }

    void clickUpAddressFromTheEnvironment() {
        QFETCH(QByteArray, variable);
        QFETCH(QUrl, expected);
        if (variable.isNull()) {
            qunsetenv("PENDLOW_CLICKUP_API_URL");
        } else {
            qputenv("PENDLOW_CLICKUP_API_URL", variable);
        }
        QCOMPARE(PendlowApp::clickUpBaseUrl(), expected);
        qunsetenv("PENDLOW_CLICKUP_API_URL");
    }

    void openAIClientAndForwardingAreWired() {
        qputenv("PENDLOW_OPENAI_API_URL", "http://127.0.0.1:8124/v1");
        auto app = makeApp();
        qunsetenv("PENDLOW_OPENAI_API_URL");
        QCOMPARE(app->openAIService().completionsUrl(),
                 std::optional(QUrl(QStringLiteral("http://127.0.0.1:8124/v1/chat/completions"))));
        QCOMPARE(makeApp()->openAIService().completionsUrl(),
                 std::optional(QUrl(QStringLiteral("https://api.openai.com/v1/chat/completions"))));

        // The application's own forwarding reads the settings store it was given.
        ForwardingClient* forwarding = app->appState().emailForwarder().service();
        QVERIFY(forwarding);
        QVERIFY(!forwarding->isConfigured());
        m_rig->settings.setN8nEndpoint(QStringLiteral("https://n8n.example.com/webhook/mail"));
        QVERIFY(forwarding->isConfigured());
    }

    // A quit while questions wait for reads of the browsers' session files that have not run yet: the
    // reads run after the event loop has stopped, so their results come with nobody to take them, or
    // they never run at all (a read that cannot end). Either way the whole application goes and the
    // process ends, cleanly (under the sanitizers: without a leak of what the reads left).
    void quitWithReadsInFlightEndsTheProcess_data() {
        QTest::addColumn<QString>("reads");
        QTest::newRow("the reads run after the event loop stopped") << QStringLiteral("released");
        QTest::newRow("the reads never run") << QStringLiteral("held");
    }
    void quitWithReadsInFlightEndsTheProcess() {
        QFETCH(QString, reads);
        QProcess quitting;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        quitting.setProcessEnvironment(environment);
        quitting.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quitting.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pendlow-quit-with-reads"),
                       {QStringLiteral(PENDLOW_TEST_DATA "/firefox-recovery.jsonlz4"), reads});
        const bool ended = quitting.waitForFinished(60000);
        if (!ended) {
            quitting.kill();
            quitting.waitForFinished();
        }
        const QByteArray output = quitting.readAllStandardOutput();
        QVERIFY2(ended, "the process did not end after the application went");
        QCOMPARE(output, QByteArray("ended\n"));
        QCOMPARE(quitting.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.exitCode(), 0);
    }
};

PENDLOW_TEST_MAIN(PendlowAppTest)
#include "tst_PendlowApp.moc"
