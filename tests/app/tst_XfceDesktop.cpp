// The application on a real Xfce desktop: xfwm4 and xfce4-panel, whose tray hosts our
// StatusNotifierItem (run by test_xfce_desktop.sh through scripts/test-env.sh with
// PENDLOW_TEST_DESKTOP=xfce; skipped elsewhere). A reminder opens the popover under the tray icon
// before the icon was ever clicked, and no tooltip of the panel stays over an open popover. The
// application's own settings window in front is a session of Pendlow, the popover is none.
#include "support/AppRig.h"
#include "support/AskAgain.h"
#include "support/TestMain.h"

#include "app/PendlowApp.h"
#include "platform/tray/TrayIcon.h"
#include "platform/x11/X11DesktopPanels.h"
#include "platform/x11/X11FrontAppSource.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/FakeFrontAppSource.h"
#include "ui/alerts/AlertHub.h"
#include "ui/menubar/PopoverWindow.h"
#include "ui/settings/SettingsWindow.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {
const QRgb markColour = qRgb(0xff, 0x00, 0xd4);

QImage solidIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(markColour);
    return image;
}

// The centre of our icon in the panel, found by its colour.
std::optional<QPoint> iconCentre(const QRect& panel) {
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QRect found;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if ((shot.pixel(x, y) & 0xffffff) == (markColour & 0xffffff)) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return panel.topLeft() + found.center();
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Brings the window to the front through the window manager and waits until it is there, without
// running the event loop meanwhile. xdotool asks once and then waits; a loaded window manager may drop
// that request, so each wait is cut after a few seconds and the request made again.
bool activate(quint32 window) {
    const QDeadlineTimer deadline(testsupport::windowManagerWaitMs);
    while (!deadline.hasExpired()) {
        const QStringList command{QStringLiteral("5"), QStringLiteral("xdotool"),
                                  QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                  QString::number(window)};
        if (QProcess::execute(QStringLiteral("timeout"), command) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

class XfceDesktopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<PendlowApp> m_app;
    QRect m_panel;
    QPoint m_icon;

private Q_SLOTS:
    void initTestCase() {
        if (qgetenv("PENDLOW_TEST_DESKTOP") != "xfce") {
            QSKIP("needs the Xfce test desktop (PENDLOW_TEST_DESKTOP=xfce scripts/test-env.sh)");
        }
        m_rig = std::make_unique<AppRig>();
        // A still icon: the pulsing no-timer icon would replace the marked one below.
        m_rig->settings.setValue(QStringLiteral("useMenuBarPulsing"), false);
        m_app = m_rig->makeApp();
        TrayIcon& tray = m_app->tray();
        tray.show();
        QTRY_VERIFY_WITH_TIMEOUT(tray.isShown(), 10000);
        QCOMPARE(tray.kind(), TrayBackend::Kind::statusNotifierItem);
        QTRY_VERIFY_WITH_TIMEOUT(!X11DesktopPanels::panels().isEmpty(), 10000);
        m_panel = X11DesktopPanels::panels().constFirst();
        QVERIFY2(m_panel.width() > m_panel.height(), "a horizontal panel");
        // Our icon in one colour, so that the test finds it on screen.
        const QList<QImage> marked{solidIcon(16), solidIcon(22), solidIcon(32)};
        std::optional<QPoint> centre;
        QTRY_VERIFY_WITH_TIMEOUT((tray.setIcon(marked), centre = iconCentre(m_panel)).has_value(), 20000);
        m_icon = *centre;
    }

    void cleanupTestCase() {
        m_app.reset();
        m_rig.reset();
    }

    // The toast's click (or the floating panel's) before any click on the icon: the popover hangs
    // under the panel, over the icon's column, not where the pointer is.
    void reminderOpensThePopoverUnderTheTray() {
        // The pointer far from the tray, as when clicking a toast mid-screen.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("600")}));
        PopoverWindow& popover = m_app->popover();
        AlertHub::instance().requestOpenPopover();
        QTRY_VERIFY(popover.isVisible());
        const QRect shown = popover.frameGeometry();
        QVERIFY2(
            shown.top() >= m_panel.bottom() && shown.top() <= m_panel.bottom() + 8,
            qPrintable(
                QStringLiteral("popover top %1, panel bottom %2").arg(shown.top()).arg(m_panel.bottom())));
        QVERIFY2(shown.left() <= m_icon.x() && m_icon.x() <= shown.right(),
                 qPrintable(QStringLiteral("popover %1..%2, icon at %3")
                                .arg(shown.left())
                                .arg(shown.right())
                                .arg(m_icon.x())));
        popover.hide();
        QTRY_VERIFY(!popover.isVisible());
    }

    // Hovering the icon brings up the panel's tooltip; the click opens the popover, and the tooltip
    // is gone and stays gone while the popover is open.
    void noPanelTooltipOverTheOpenPopover() {
        PopoverWindow& popover = m_app->popover();
        QTest::qWait(PopoverWindow::reopenGuardMs);
        const QString x = QString::number(m_icon.x());
        const QString y = QString::number(m_icon.y());
        QVERIFY(xdotool({QStringLiteral("mousemove"), x, y}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(m_icon.x() + 1), y}));
        QTRY_VERIFY_WITH_TIMEOUT(X11DesktopPanels::foreignToolTips() > 0, 10000);

        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(popover.isVisible());
        // Opened by the click, it hangs from the icon too.
        const QRect shown = popover.frameGeometry();
        QVERIFY(shown.left() <= m_icon.x() && m_icon.x() <= shown.right());
        QTRY_COMPARE(X11DesktopPanels::foreignToolTips(), 0);
        QTest::qWait(2000);
        QVERIFY(popover.isVisible());
        QCOMPARE(X11DesktopPanels::foreignToolTips(), 0);
        popover.hide();
    }

    // The settings window in front makes a session of Pendlow, and the application behind gets none of
    // that time; excluded, Pendlow leaves the application behind in front. The popover is a glance:
    // the session behind it goes on.
    void ownWindowsAreAnApplicationInFront() {
        QProcess probe;
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pendlow-test-window"),
                    {QStringLiteral("probe"), QStringLiteral("Probe"), QStringLiteral("notes.txt - Probe")});
        QVERIFY(probe.waitForReadyRead(testsupport::hangMs));
        const quint32 probeWindow = probe.readLine().trimmed().toUInt();
        QVERIFY(probeWindow != 0);
        QVERIFY(activate(probeWindow));

        QTemporaryDir folder;
        FakeIdleSource idle;
        PrivacyRedaction privacy{m_rig->settings};
        AppUsageStorageService storage{folder.path()};
        X11FrontAppSource source;
        WindowTitleCaptureService titleCapture{source, m_rig->settings, privacy};
        AppUsageTrackingService tracker{storage, source, idle, titleCapture, m_rig->settings};
        const auto inFront = [&tracker] {
            return tracker.currentSession() ? tracker.currentSession()->appId : QString();
        };
        tracker.startTracking();
        QCOMPARE(inFront(), QStringLiteral("Probe"));
        QTest::qWait(1200); // past the one-second minimum

        SettingsWindow& settings = m_app->settingsWindow();
        m_app->openSettings();
        QVERIFY(activate(quint32(settings.winId())));
        QTRY_COMPARE(inFront(), QStringLiteral("pendlow"));
        QCOMPARE(tracker.currentSession()->appName, QStringLiteral("Pendlow"));
        QTest::qWait(1200);
        QVERIFY(activate(probeWindow));
        QTRY_COMPARE(inFront(), QStringLiteral("Probe"));
        QList<AppUsageSession> sessions = tracker.todaySessions();
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].appId, QStringLiteral("Probe"));
        QCOMPARE(sessions[1].appId, QStringLiteral("pendlow"));
        QCOMPARE(*sessions[0].endTime, sessions[1].startTime);
        QCOMPARE(*sessions[1].endTime, tracker.currentSession()->startTime);

        // The popover over the work: the session behind goes on.
        const QUuid behind = tracker.currentSession()->id;
        PopoverWindow& popover = m_app->popover();
        AlertHub::instance().requestOpenPopover();
        QTRY_VERIFY(popover.isVisible());
        QTest::qWait(300);
        popover.hide();
        QTRY_VERIFY(!popover.isVisible());
        QVERIFY(activate(probeWindow));
        QCOMPARE(tracker.currentSession()->id, behind);
        QCOMPARE(tracker.todaySessions().size(), 2);

        // Excluded like any other application: Probe's session runs on through the settings window.
        m_rig->settings.setExcludedAppsFromTracking({QStringLiteral("pendlow")});
        QVERIFY(activate(quint32(settings.winId())));
        QTest::qWait(1200);
        QVERIFY(activate(probeWindow));
        QTRY_COMPARE(tracker.todaySessions().size(), 3);
        sessions = tracker.todaySessions();
        QCOMPARE(sessions[2].id, behind);
        QVERIFY2(sessions[2].duration() > 1.2, qPrintable(QString::number(sessions[2].duration())));
        QCOMPARE(inFront(), QStringLiteral("Probe"));

        tracker.stopTracking();
        settings.close();
        m_rig->settings.setExcludedAppsFromTracking({});
        probe.kill();
        probe.waitForFinished();
    }
};

PENDLOW_TEST_MAIN(XfceDesktopTest)
#include "tst_XfceDesktop.moc"
