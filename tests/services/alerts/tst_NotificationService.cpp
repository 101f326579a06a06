// The desktop notifications against a fake freedesktop notification server on a private bus:
// texts and hints as the server receives them, the single no-timer warning, and failures.
#include "support/FakeNotificationServer.h"
#include "support/OutputCapture.h"
#include "support/PrivateDBus.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/desktop/ApplicationIcon.h"
#include "services/alerts/NotificationService.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTimeZone>

#include <ctime>
#include <memory>

namespace {
QString repeated(const QString& piece, int times) {
    QString result;
    for (int i = 0; i < times; ++i) {
        result += piece;
    }
    return result;
}
} // namespace

class NotificationServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateDBus> m_bus;
    // Replaced through startServer in every init, and some tests drop it to take the server off
    // the bus, so lastCall and the other server checks read this round's server.
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<NotificationService> m_service;
    // Counts the test functions run so far; every connection name carries it, so one test's client
    // and server never reuse the names of the last, and cleanup can close just the two that init
    // opened.
    int m_round = 0;
    // Given to every service made in init, and expected back as appIcon on each Notify; how the
    // icon is found without one given is tested separately in
    // iconIsTheThemeNameOnceInstalledElseAFile.
    const QString m_icon = QStringLiteral("file:///tmp/pendlow-test-icon.png");

    // A fresh server and service, each on its own connection.
    void startServer() {
        // The server has a connection of its own, named "server-<round>", so a test can take it
        // off the bus by disconnecting just that name and later call startServer again in the same
        // round.
        m_server = std::make_unique<FakeNotificationServer>(
            m_bus->connect(QStringLiteral("server-%1").arg(m_round)));
        // A failed QVERIFY here is recorded as a test failure, but it only returns from this
        // helper, so the calling test goes on.
        QVERIFY(m_server->isRegistered());
    }

    // constLast needs a non-empty list, so call this only after at least one Notify has reached
    // the server.
    FakeNotificationServer::Notification lastCall() const { return m_server->notifyCalls().constLast(); }

private Q_SLOTS:
    void initTestCase() {
        // A fixed zone makes the local times in the bodies predictable: on the January day the
        // data uses, this zone is one hour ahead of UTC, so 20:05 UTC must be shown as 21:05.
        // tzset makes the C library read TZ again now.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        m_bus = std::make_unique<PrivateDBus>();
        // One daemon serves the whole run; tests only open and close connections on it.
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
    }

    void init() {
        // Counting up before connecting gives this test names no earlier test has used.
        ++m_round;
        startServer();
        // The client connection is separate from the server's, so Notify goes over the bus as it
        // would between two programs.
        m_service = std::make_unique<NotificationService>(
            m_bus->connect(QStringLiteral("client-%1").arg(m_round)), nullptr, m_icon);
    }

    void cleanup() {
        // The service and the server are destroyed before their connections are closed.
        m_service.reset();
        m_server.reset();
        m_bus->disconnect(QStringLiteral("client-%1").arg(m_round));
        m_bus->disconnect(QStringLiteral("server-%1").arg(m_round));
    }

    // Each row names the branch to run, the exact summary and two-line body the server must
    // receive, and whether the row is the warning: only the warning may carry urgency, category
    // and actions.
    void eachNotificationReachesTheServerWithItsTexts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("warning");

        QTest::newRow("no-timer warning")
            << "warning" << QString::fromUtf8("\u23F1\uFE0F Time to Start Tracking!")
            << "No active timer detected\nClick here to open Pendlow and start logging your work." << true;
        QTest::newRow("timer started")
            << "started" << QString::fromUtf8("\u25B6\uFE0F Timer Started")
            << "Fix login bug\nYou're now tracking time. Keep up the great work!" << false;
        QTest::newRow("timer stopped") << "stopped" << QString::fromUtf8("\u23F9\uFE0F Timer Stopped")
                                       << "Duration: 01:05\nGreat job! Your time has been logged." << false;
        // The duration text is passed through as given: "00:00" shows up unchanged after
        // "Duration: ".
        QTest::newRow("stopped with no timer known")
            << "stopped-unknown" << QString::fromUtf8("\u23F9\uFE0F Timer Stopped")
            << "Duration: 00:00\nGreat job! Your time has been logged." << false;
        QTest::newRow("silent mode until evening")
            << "silent-21:05" << QString::fromUtf8("\U0001F515 Silent Mode Activated")
            << "Until 21:05\nTimer warnings paused. Focus on your work!" << false;
        // A morning end time on the same day still shows as the time alone, with no date.
        QTest::newRow("silent mode until morning")
            << "silent-07:00" << QString::fromUtf8("\U0001F515 Silent Mode Activated")
            << "Until 07:00\nTimer warnings paused. Focus on your work!" << false;
        // The end time is given in UTC as 20:05 and must be converted to the local 21:05.
        QTest::newRow("silent mode end given in UTC is shown in local time")
            << "silent-utc" << QString::fromUtf8("\U0001F515 Silent Mode Activated")
            << "Until 21:05\nTimer warnings paused. Focus on your work!" << false;
    }

    void eachNotificationReachesTheServerWithItsTexts() {
        QFETCH(QString, operation);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(bool, warning);

        // A winter day, so the one-hour offset the UTC row depends on holds.
        const QDate day(2025, 1, 15);
        // The branch is chosen by the operation text; a name that matches no branch sends nothing
        // and fails at the count check below.
        if (operation == "warning") {
            QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        } else if (operation == "started") {
            QVERIFY(!awaitTask(m_service->sendTimerStarted(onHeap(u"Fix login bug"))).failed());
        } else if (operation == "stopped") {
            QVERIFY(!awaitTask(m_service->sendTimerStopped(onHeap(u"01:05"))).failed());
        } else if (operation == "stopped-unknown") {
            QVERIFY(!awaitTask(m_service->sendTimerStopped(onHeap(u"00:00"))).failed());
        } else if (operation == "silent-21:05") {
            QVERIFY(!awaitTask(m_service->sendSilentModeActivated(QDateTime(day, QTime(21, 5)))).failed());
        } else if (operation == "silent-07:00") {
            QVERIFY(!awaitTask(m_service->sendSilentModeActivated(QDateTime(day, QTime(7, 0)))).failed());
        } else if (operation == "silent-utc") {
            const QDateTime utc(day, QTime(20, 5), QTimeZone::utc());
            QVERIFY(!awaitTask(m_service->sendSilentModeActivated(utc)).failed());
        }

        // Exactly one Notify per operation: nothing is sent twice, and nothing is split over two
        // notifications.
        QCOMPARE(m_server->notifyCalls().size(), 1);
        const auto call = lastCall();
        QCOMPARE(call.appName, QStringLiteral("Pendlow"));
        QCOMPARE(call.summary, summary);
        QCOMPARE(call.body, body);
        // The service is new in each test and holds no earlier warning, so nothing is replaced. An
        // expire timeout of -1 leaves it to the server how long the notice stays.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.expireTimeout, -1);
        // The application's icon and desktop file, on every notification.
        QCOMPARE(call.appIcon, m_icon);
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("pendlow"));
        if (warning) {
            const QVariant urgency = call.hints.value(QStringLiteral("urgency"));
            // Urgency must travel as a byte, not as an int; 1 is the normal level in the
            // notification spec.
            QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>());
            QCOMPARE(urgency.value<uchar>(), uchar(1));
            QCOMPARE(call.hints.value(QStringLiteral("category")).toString(),
                     QStringLiteral("x-pendlow.reminder"));
            // "Click here to open Pendlow": the default action, with a label for servers that show
            // actions as buttons.
            QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open Pendlow")}));
        } else {
            // Plain notices carry no actions, urgency or category at all.
            QVERIFY(call.actions.isEmpty());
            QVERIFY(!call.hints.contains(QStringLiteral("urgency")));
            QVERIFY(!call.hints.contains(QStringLiteral("category")));
        }
    }

    // A click on the warning (the server's ActionInvoked with "default") opens the popover, also for
    // a warning that replaced the first; clicks on other notifications, other actions and other
    // programs' notifications do nothing.
    void clickingTheWarningOpensThePopover() {
        // The spy counts every openPopoverRequested signal from the service under test.
        QSignalSpy opens(m_service.get(), &NotificationService::openPopoverRequested);
        QVERIFY(!awaitTask(m_service->sendTimerStarted(QStringLiteral("Fix login bug"))).failed());
        // The id the server gave the started notice; it must not open the popover later.
        const uint started = lastCall().id;
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        const uint warning = lastCall().id;

        // Three clicks that must be ignored come first: one on the started notice, a different
        // action on the warning, and an id the server never issued. Only the fourth, the default
        // action on the warning, counts, so the count stops at one.
        m_server->invokeAction(started, QStringLiteral("default"));
        m_server->invokeAction(warning, QStringLiteral("other"));
        m_server->invokeAction(warning + 100, QStringLiteral("default"));
        m_server->invokeAction(warning, QStringLiteral("default"));
        QTRY_COMPARE(opens.count(), 1);

        // The second warning replaces the first, so the service must also accept a click on the id
        // the server returns for the replacement.
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        QCOMPARE(lastCall().replacesId, warning);
        m_server->invokeAction(lastCall().id, QStringLiteral("default"));
        QTRY_COMPARE(opens.count(), 2);
        // The short wait gives a late or duplicate signal time to arrive before the count is
        // checked again.
        QTest::qWait(50);
        QCOMPARE(opens.count(), 2);
    }

    // Where the icon is not installed (a build run from its folder) notifications name a PNG drawn
    // from our own icon; once `make install` has put it into the icon theme, its theme name.
    void iconIsTheThemeNameOnceInstalledElseAFile() {
        // Both variables are saved; the data home must already be set, because the installed icon
        // is written below it.
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(!dataHome.isEmpty());
        QTemporaryDir emptyDirs;
        // An empty temporary folder as the only system data folder hides any icon installed on the
        // machine, so only the data home can make the icon count as installed. The scope guard
        // puts the old value back on every exit, including a failed check.
        qputenv("XDG_DATA_DIRS", emptyDirs.path().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_DIRS", dataDirs); });

        // Nothing is installed yet, so the icon must come back as a file URL.
        const QString file = ApplicationIcon::notificationIcon();
        QVERIFY2(file.startsWith(QStringLiteral("file:///")), qPrintable(file));
        const QImage image(QUrl(file).toLocalFile());
        // The image must be square at fileSize and have an opaque centre pixel, so the file really
        // holds a drawn icon and not an empty canvas.
        QCOMPARE(image.size(), QSize(ApplicationIcon::fileSize, ApplicationIcon::fileSize));
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);

        const QString installed = dataHome + QStringLiteral("/icons/hicolor/scalable/apps/pendlow.svg");
        QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
        // The resource copy becomes the installed scalable icon in the hicolor theme under the
        // data home.
        QVERIFY(QFile::copy(QStringLiteral(":/icons/pendlow.svg"), installed));
        // This guard is declared after the restore guard, so it runs first and the icon is removed
        // before the data folders are put back.
        const auto removeInstalled = qScopeGuard([&] { QFile::remove(installed); });
        QCOMPARE(ApplicationIcon::notificationIcon(), QStringLiteral("pendlow"));
        // This service gets only a connection and no icon, so it has to look the icon up itself.
        // Its Notify still reaches m_server, which is why lastCall sees it.
        NotificationService service(m_bus->connect(QStringLiteral("installed")));
        QVERIFY(!awaitTask(service.sendTimerStopped(QStringLiteral("00:10"))).failed());
        QCOMPARE(lastCall().appIcon, QStringLiteral("pendlow"));
        m_bus->disconnect(QStringLiteral("installed"));
    }

    void startedNoticeCutsTheTaskNameByGraphemeClusters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");

        // Several code points joined by zero-width joiners, which together form one grapheme
        // cluster.
        const QString family =
            QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        const QString accented = QString::fromUtf8("e\u0301");
        const QString flag = QString::fromUtf8("\U0001F1F3\U0001F1F1");
        // The limit is 50 clusters. A longer name keeps 47 clusters and gets "...", which makes 50
        // again: 51 becomes 47 + 3. The rows then show that emoji, a letter with its accent, and
        // flags each count as one cluster.
        QTest::newRow("50 characters stay whole") << repeated("a", 50) << repeated("a", 50);
        QTest::newRow("51 characters are cut to 47 and ...")
            << repeated("a", 51) << repeated("a", 47) + "...";
        QTest::newRow("50 family emoji stay whole") << repeated(family, 50) << repeated(family, 50);
        QTest::newRow("51 family emoji are cut between emoji")
            << repeated(family, 51) << repeated(family, 47) + "...";
        QTest::newRow("combining accents stay with their letter")
            << repeated(accented, 60) << repeated(accented, 47) + "...";
        // "x" plus 55 flags is 56 clusters; "x" plus 46 flags is the 47 kept, and each flag's two
        // code points stay together.
        QTest::newRow("flags are not split") << "x" + repeated(flag, 55) << "x" + repeated(flag, 46) + "...";
    }

    void startedNoticeCutsTheTaskNameByGraphemeClusters() {
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        QVERIFY(!awaitTask(m_service->sendTimerStarted(name)).failed());
        // The task name is only the first line of the body; the encouragement follows on the
        // second.
        QCOMPARE(lastCall().body.section(QLatin1Char('\n'), 0, 0), subtitle);
    }

    void taskNameIsEscapedForServersThatReadMarkup_data() {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("server reads markup") << true << "&lt;b&gt;Fix &amp; ship&lt;/b&gt;";
        QTest::newRow("plain-text server") << false << "<b>Fix & ship</b>";
    }

    void taskNameIsEscapedForServersThatReadMarkup() {
        QFETCH(bool, markup);
        QFETCH(QString, subtitle);
        // Only a server that lists "body-markup" among its capabilities gets the name
        // HTML-escaped; a plain-text server gets it exactly as typed.
        m_server->setCapabilities(markup ? QStringList{"body", "body-markup"} : QStringList{"body"});
        QVERIFY(!awaitTask(m_service->sendTimerStarted(onHeap(u"<b>Fix & ship</b>"))).failed());
        QCOMPARE(lastCall().body.section(QLatin1Char('\n'), 0, 0), subtitle);
    }

    void otherNoticesStackAsNotificationsOfTheirOwn() {
        QVERIFY(!awaitTask(m_service->sendTimerStopped(onHeap(u"00:10"))).failed());
        QVERIFY(!awaitTask(m_service->sendTimerStopped(onHeap(u"00:20"))).failed());
        // Two stopped notices both stay shown: only the warning replaces an earlier notification.
        QCOMPARE(m_server->shown().size(), 2);
    }

    void aNewerWarningReplacesTheShownOne() {
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        const uint first = lastCall().id;
        // The service remembers the id the server returned, and a later warning is sent to replace
        // that id.
        QCOMPARE(m_service->noTimerWarningId(), std::optional<uint>(first));
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        QCOMPARE(lastCall().replacesId, first);
        QCOMPARE(m_server->shown().size(), 1);
    }

    void warningsSentTogetherDoNotStack() {
        // The server keeps the first Notify unanswered, so the second warning is requested while
        // the first id is still unknown. Only one reply is held, so the second waits for the first
        // id instead of sending its own Notify at once. Once released, it replaces the first, and
        // one notification is shown.
        m_server->setHoldReplies(true);
        auto first = m_service->sendNoTimerWarning();
        auto second = m_service->sendNoTimerWarning();
        QTRY_COMPARE(m_server->heldReplies(), 1);
        m_server->setHoldReplies(false);
        m_server->releaseHeldReplies();
        QVERIFY(!awaitTask(std::move(first)).failed());
        QVERIFY(!awaitTask(std::move(second)).failed());
        QCOMPARE(m_server->notifyCalls().size(), 2);
        QCOMPARE(m_server->notifyCalls().at(1).replacesId, m_server->notifyCalls().at(0).id);
        QCOMPARE(m_server->shown().size(), 1);
    }

    void removingTheWarningClosesIt() {
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        const uint id = lastCall().id;
        // Removing the warning closes the remembered id on the server and then forgets it.
        QVERIFY(!awaitTask(m_service->removeNoTimerWarning()).failed());
        QCOMPARE(m_server->closeCalls(), QList<uint>{id});
        QVERIFY(m_server->shown().isEmpty());
        QVERIFY(!m_service->noTimerWarningId());

        // Nothing left to withdraw: no call, no failure. The next warning is a new one.
        QVERIFY(!awaitTask(m_service->removeNoTimerWarning()).failed());
        QCOMPARE(m_server->closeCalls().size(), 1);
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        QCOMPARE(lastCall().replacesId, 0u);
    }

    // Here the withdrawal comes before the server has replied with an id. The removal must not
    // wait for that reply; when the id arrives, the service closes it then, which is why the
    // emptiness check retries.
    void aWarningWithdrawnWhileOnItsWayIsClosedWhenItArrives() {
        m_server->setHoldReplies(true);
        auto sending = m_service->sendNoTimerWarning();
        QTRY_COMPARE(m_server->heldReplies(), 1);
        QVERIFY(!awaitTask(m_service->removeNoTimerWarning()).failed());
        m_server->releaseHeldReplies();
        QVERIFY(!awaitTask(std::move(sending)).failed());
        QTRY_VERIFY(m_server->shown().isEmpty());
        QVERIFY(!m_service->noTimerWarningId());
    }

    void aWarningTheUserClosedIsNotReused() {
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        // The server reports the user's close; once the service has seen that and dropped the id,
        // the next warning starts fresh instead of replacing a notification that is gone.
        m_server->closeByUser(lastCall().id);
        QTRY_VERIFY(!m_service->noTimerWarningId());
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        QCOMPARE(lastCall().replacesId, 0u);
    }

    void aNewServerStartsWithoutTheOldWarning() {
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        // The server leaves the bus. The service must notice and drop the old id, because a new
        // server's ids have nothing to do with the old one's.
        m_server.reset();
        m_bus->disconnect(QStringLiteral("server-%1").arg(m_round));
        QTRY_VERIFY(!m_service->noTimerWarningId());
        startServer();
        QVERIFY(!awaitTask(m_service->sendNoTimerWarning()).failed());
        QCOMPARE(lastCall().replacesId, 0u);
    }

    void failedSendsPrintOneLineAndGoNoFurther_data() {
        QTest::addColumn<bool>("serverRuns");
        QTest::newRow("server refuses") << true;
        QTest::newRow("no server on the bus") << false;
    }

    // Both rows are checked the same way: the calls return normally, and each failed send prints
    // one line.
    void failedSendsPrintOneLineAndGoNoFurther() {
        QFETCH(bool, serverRuns);
        if (serverRuns) {
            m_server->setRefusal(QStringLiteral("org.freedesktop.Notifications.Error.Denied"),
                                 QStringLiteral("Notifications are turned off"));
        } else {
            m_server.reset();
            m_bus->disconnect(QStringLiteral("server-%1").arg(m_round));
        }

        OutputCapture capture;
        // && stops at the first task that failed, so allReturned is true only if all five calls
        // finished without failing although no notification went through.
        const bool allReturned =
            !awaitTask(m_service->sendNoTimerWarning()).failed() &&
            !awaitTask(m_service->sendTimerStarted(onHeap(u"Task"))).failed() &&
            !awaitTask(m_service->sendTimerStopped(onHeap(u"00:01"))).failed() &&
            !awaitTask(m_service->sendSilentModeActivated(QDateTime::currentDateTime())).failed() &&
            !awaitTask(m_service->removeNoTimerWarning()).failed();
        const QStringList lines = capture.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(allReturned);

        // Four lines for the four sends. The failed warning stored no id, so the removal has
        // nothing to close and prints nothing.
        QCOMPARE(lines.size(), 4);
        for (const QString& line : lines) {
            if (serverRuns) {
                QCOMPARE(line, QStringLiteral("Failed to send notification: Notifications are turned off"));
            } else {
                // Without a server, the text comes from the bus itself and may vary, so only the
                // prefix and the service name in it are checked.
                QVERIFY2(line.startsWith(QStringLiteral("Failed to send notification: ")) &&
                             line.contains(QStringLiteral("org.freedesktop.Notifications")),
                         qPrintable(line));
            }
        }
        QVERIFY(!m_service->noTimerWarningId());
    }

    void permissionMeansTheServerAnswers() {
        OutputCapture quiet;
        // Permission means that the server answers one GetServerInformation call; with a server
        // present, nothing is printed.
        const auto granted = awaitTask(m_service->requestPermission());
        QCOMPARE(quiet.text(), QString());
        QCOMPARE(granted.value, std::optional<bool>(true));
        QCOMPARE(m_server->serverInformationCalls(), 1);

        // Once the server is gone, the same request gives false and prints exactly one line.
        m_server.reset();
        m_bus->disconnect(QStringLiteral("server-%1").arg(m_round));
        OutputCapture capture;
        const auto refused = awaitTask(m_service->requestPermission());
        const QString printed = capture.text();
        QCOMPARE(refused.value, std::optional<bool>(false));
        QVERIFY2(printed.startsWith(QStringLiteral("Notification permission error: ")) &&
                     printed.endsWith(QLatin1Char('\n')) && printed.count(QLatin1Char('\n')) == 1,
                 qPrintable(printed));
    }
};

PENDLOW_TEST_MAIN(NotificationServiceTest)
#include "tst_NotificationService.moc"
