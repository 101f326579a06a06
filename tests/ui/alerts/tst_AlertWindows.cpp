// The reminder windows as the X server sees them: where they stand, that they never take the focus,
// and that the toasts are on every workspace. With PENDLOW_ALERT_SCREENSHOTS set to a folder, the
// "screenshots" case saves a PNG of each window there (scripts/screenshot-alerts.sh).
#include "support/LinkedAlertServices.h"
#include "support/TestMain.h"

#include "platform/x11/X11Windows.h"
#include "platform/x11/XcbReply.h"
#include "ui/alerts/AlertPlacement.h"
#include "ui/alerts/AlertWindow.h"
#include "ui/alerts/FloatingAlertService.h"
#include "ui/alerts/NoTimerAlertView.h"
#include "ui/alerts/ToastAlertService.h"
#include "ui/kit/AlertIcons.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <memory>

namespace {
struct Mapped {
    bool viewable = false;
    QRect geometry;
};

// The window's map state and its rectangle in root coordinates, from the X server.
Mapped mapped(QWidget* window) {
    // Each reply passes through ownReply, and every field is read only after checking the result
    // for null, so a failed request leaves that part of the result at its default: not viewable,
    // or a null rectangle.
    xcb_connection_t* c = X11Windows::connection();
    const auto id = xcb_window_t(window->winId());
    Mapped result;
    const auto attributes =
        ownReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    // A null reply counts as not viewable. VIEWABLE means the window and all of its ancestors are
    // mapped, so a window that is mapped under an unmapped parent still fails the QTRY polls that
    // wait on this flag.
    result.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // The geometry reply supplies only the size. Its x and y are relative to the parent window,
    // which may be a frame added by the window manager, so they are not used for the position.
    if (const auto geometry = ownReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr))) {
        // The window's own origin (0, 0) is translated into the root window's coordinates. That is
        // the position the placement tests expect, whatever frame the window manager puts around
        // the window.
        const auto root = ownReply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr));
        if (root) {
            result.geometry = QRect(root->dst_x, root->dst_y, geometry->width, geometry->height);
        }
    }
    return result;
}

// Reads at most 64 32-bit units of the property, starting at offset 0, without deleting it. The
// list is empty when the property is missing or its format is not 32. A type that differs from the
// one requested brings back no value bytes, so the list is empty then too.
QList<quint32> cardinals(QWidget* window, const char* property, xcb_atom_t type) {
    xcb_connection_t* c = X11Windows::connection();
    QList<quint32> values;
    const auto reply = ownReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), X11Windows::atom(property), type, 0, 64),
        nullptr));
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        // The value length is counted in bytes, so it is divided by 4. A 36-byte WM_HINTS value,
        // for example, gives 9 values.
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
            values << data[i];
        }
    }
    return values;
}

// WM_HINTS: flags, input, ...; the input field counts when flag bit 0 is set.
bool asksForInputFocus(QWidget* window) {
    const QList<quint32> hints = cardinals(window, "WM_HINTS", X11Windows::atom("WM_HINTS"));
    // Only hints of at least two fields, with flag bit 0 set and an input field of 0, count as not
    // asking for focus. For example, {1, 0} gives false, while {0, 0}, {1, 1} and an empty list
    // all give true.
    return hints.size() < 2 || !(hints.at(0) & 1) || hints.at(1) != 0;
}

xcb_window_t inputFocus() {
    xcb_connection_t* c = X11Windows::connection();
    const auto reply = ownReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // If the request fails, the result is XCB_WINDOW_NONE, which never equals an alert's window
    // id.
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

// The click is a real pointer event at a point in root coordinates, made by the external xdotool
// program. The result is false when xdotool is not on the PATH, or when QProcess::execute does not
// return exit code 0, including when the program fails to start or crashes.
bool clickAt(QPoint point) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return !xdotool.isEmpty() && QProcess::execute(xdotool, {"mousemove", QString::number(point.x()),
                                                             QString::number(point.y()), "click", "1"}) == 0;
}
} // namespace

// init creates a fresh LinkedAlertServices for each test function and cleanup destroys it, so
// windows shown by one case do not remain for the next.
class AlertWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkedAlertServices> m_alerts;

    // Returns the window that the service holds after showing it. "toast" shows the no-timer toast
    // with 0 seconds, which the toast tests show keeps it open until dismissed. "active" shows the
    // active-timer toast with a long title.
    AlertWindow* show(const QString& kind) {
        if (kind == "toast") {
            m_alerts->toasts.showToast(0);
            return m_alerts->toasts.toastWindow();
        }
        if (kind == "active") {
            m_alerts->toasts.showActiveTimerToast(
                QStringLiteral("Review pull request #42 for the billing service"), QStringLiteral("01:23"),
                0);
            return m_alerts->toasts.activeTimerWindow();
        }
        // Any kind other than "toast" or "active" shows the floating panel.
        m_alerts->panels.showAlert(0, {}, {});
        return m_alerts->panels.alertPanel();
    }

private Q_SLOTS:
    void initTestCase() {
        // Every helper above queries the X server, so the whole class is skipped on other Qt
        // platforms.
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QSKIP("needs an X server (run inside scripts/test-env.sh)");
        }
    }

    void init() { m_alerts = std::make_unique<LinkedAlertServices>(); }

    void cleanup() { m_alerts.reset(); }

    // The rows follow from three sizes. The toast, 360x80, and the active toast, 320x70, sit 20 px
    // from the right edge and 20 px below the top. The panel, 380x200, is centred and ends 100 px
    // above the bottom. For the top bar row: 64+1856-20-360 = 1540, 32+20 = 52, 64+(1856-380)/2 =
    // 802, and 32+1048-100-200 = 780.
    void placementFollowsTheAvailableArea_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("toast");
        QTest::addColumn<QRect>("activeToast");
        QTest::addColumn<QRect>("panel");
        QTest::newRow("1920x1080 without panels") << QRect(0, 0, 1920, 1080) << QRect(1540, 20, 360, 80)
                                                  << QRect(1580, 20, 320, 70) << QRect(770, 780, 380, 200);
        QTest::newRow("1440 wide") << QRect(0, 0, 1440, 900) << QRect(1060, 20, 360, 80)
                                   << QRect(1100, 20, 320, 70) << QRect(530, 600, 380, 200);
        QTest::newRow("top bar and left dock") << QRect(64, 32, 1856, 1048) << QRect(1540, 52, 360, 80)
                                               << QRect(1580, 52, 320, 70) << QRect(802, 780, 380, 200);
        QTest::newRow("second screen on the right") << QRect(1920, 0, 1280, 1024) << QRect(2820, 20, 360, 80)
                                                    << QRect(2860, 20, 320, 70) << QRect(2370, 724, 380, 200);
    }

    // Checks only the placement arithmetic against the rows, without showing any window.
    void placementFollowsTheAvailableArea() {
        QFETCH(QRect, available);
        QFETCH(QRect, toast);
        QFETCH(QRect, activeToast);
        QFETCH(QRect, panel);
        QCOMPARE(QRect(AlertPlacement::toastTopLeft(available), AlertPlacement::toastSize), toast);
        QCOMPARE(
            QRect(AlertPlacement::activeTimerToastTopLeft(available), AlertPlacement::activeTimerToastSize),
            activeToast);
        QCOMPARE(QRect(AlertPlacement::panelTopLeft(available), AlertPlacement::panelSize), panel);
    }

    void windowsAppearAtTheirPlaces_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("no-timer toast") << "toast" << QRect(1540, 20, 360, 80);
        QTest::newRow("active-timer toast") << "active" << QRect(1580, 20, 320, 70);
        QTest::newRow("floating panel") << "panel" << QRect(770, 780, 380, 200);
    }

    // The expected rectangles are those of the 1920x1080 row above, so the test is skipped on any
    // other available area.
    void windowsAppearAtTheirPlaces() {
        QFETCH(QString, kind);
        QFETCH(QRect, expected);
        if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 1920, 1080)) {
            QSKIP("needs the 1920x1080 screen of scripts/test-env.sh");
        }
        AlertWindow* window = show(kind);
        // Mapping is asynchronous, so the test polls until the server reports the window viewable
        // before reading its geometry once.
        QTRY_VERIFY(mapped(window).viewable);
        QCOMPARE(mapped(window).geometry, expected);
    }

    void windowsNeverTakeTheFocus_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no-timer toast") << "toast";
        QTest::newRow("active-timer toast") << "active";
        QTest::newRow("floating panel") << "panel";
    }

    // Another window is made active first, so that any focus taken by the alert would be visible.
    // The 100 ms wait gives the window manager time to move the focus before both Qt's active
    // window and the server's input focus are checked.
    void windowsNeverTakeTheFocus() {
        QFETCH(QString, kind);
        QWidget other;
        other.setWindowTitle(QStringLiteral("the application in use"));
        other.setGeometry(100, 100, 300, 200);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        AlertWindow* window = show(kind);
        QTRY_VERIFY(mapped(window).viewable);
        QVERIFY(!asksForInputFocus(window));
        QTest::qWait(100);
        QVERIFY(QApplication::activeWindow() != window);
        QVERIFY(inputFocus() != xcb_window_t(window->winId()));
    }

    void clickingThePanelDoesNotActivateIt() {
        QWidget other;
        other.setGeometry(100, 100, 300, 200);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        bool started = false;
        // The first callback passed to showAlert is the one the "Open Timer" click must run.
        // started records that the click reached it.
        m_alerts->panels.showAlert(0, [&started] { started = true; }, {});
        AlertWindow* panel = m_alerts->panels.alertPanel();
        // Away from the usual spot, where other tests running beside this one show their panels.
        panel->move(300, 420);
        const xcb_window_t panelId = xcb_window_t(panel->winId());
        // The move goes through the window manager, so the test polls until the server reports the
        // new position.
        QTRY_COMPARE(mapped(panel).geometry.topLeft(), QPoint(300, 420));
        QTRY_VERIFY(mapped(panel).viewable);
        const QRect frame = mapped(panel).geometry;
        QPushButton* button = panel->findChild<QPushButton*>(QStringLiteral("openTimerButton"));

        // A click on the background, then one on "Open Timer", as real X events.
        if (!clickAt(frame.topLeft() + QPoint(12, 100))) {
            // A false result from the first click, whether xdotool is missing or failed, skips the
            // test before anything is asserted.
            QSKIP("needs xdotool");
        }
        // The button's centre in panel coordinates, added to the panel's top-left in root
        // coordinates, gives the root point to click.
        QVERIFY(clickAt(frame.topLeft() + button->mapTo(panel, button->rect().center())));
        QTRY_VERIFY(started);
        QVERIFY(QApplication::activeWindow() != panel);
        QVERIFY(inputFocus() != panelId);
    }

    void toastsAreOnEveryWorkspaceAndAboveOthers() {
        const quint32 sticky = X11Windows::atom("_NET_WM_STATE_STICKY");
        const quint32 above = X11Windows::atom("_NET_WM_STATE_ABOVE");
        // Both toasts are shown one after the other on the same services and stay open, so each is
        // checked while the other may still be on screen.
        for (const QString kind : {"toast", "active"}) {
            AlertWindow* window = show(kind);
            QTRY_VERIFY(mapped(window).viewable);
            // 0xFFFFFFFF as _NET_WM_DESKTOP puts the window on every desktop.
            QCOMPARE(cardinals(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFF});
            const QList<quint32> states = cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
            QVERIFY2(states.contains(sticky) && states.contains(above), qPrintable(kind));
        }
        // The panel is kept above other windows but, unlike the toasts, is not sticky, so it stays
        // on one workspace.
        AlertWindow* panel = show("panel");
        QTRY_VERIFY(mapped(panel).viewable);
        QVERIFY(cardinals(panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(above));
        QVERIFY(!cardinals(panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(sticky));
    }

    void everyIconHasADrawing() {
        for (const char* name : {"dialog-warning", "media-record", "media-playback-start", "window-close"}) {
            // Each name must give a non-null 24 px pixmap at device pixel ratio 1.0.
            QVERIFY2(!AlertIcons::pixmap(QString::fromLatin1(name), 24, 1.0).isNull(), name);
        }
    }

    void screenshots() {
        const QString folder = qEnvironmentVariable("PENDLOW_ALERT_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("set PENDLOW_ALERT_SCREENSHOTS to a folder to save screenshots");
        }
        QVERIFY(QDir().mkpath(folder));
        QScreen* screen = QGuiApplication::primaryScreen();
        // The grab is of the whole root window, cropped to the window's rectangle with a 24 px
        // margin on each side. The pulse shots only process events, so that the frame the QTRY has
        // just waited for is not replaced by a later one before the grab.
        const auto shoot = [&](AlertWindow* window, const QString& name) {
            QTRY_VERIFY(mapped(window).viewable);
            if (name.startsWith(QStringLiteral("floating-panel-pulse"))) {
                QCoreApplication::processEvents(); // paint and flush the frame just chosen
            } else {
                QTest::qWait(400); // let the window paint
            }
            const QRect around = mapped(window).geometry.adjusted(-24, -24, 24, 24);
            const QPixmap root = screen->grabWindow(0);
            QVERIFY(root.copy(around).save(QDir(folder).filePath(name + ".png")));
        };
        shoot(show("toast"), "no-timer-toast");
        // The two toasts overlap at the top right (x from 1540 and from 1580), so the no-timer
        // toast is dismissed before the active toast's shot. It is shown again for the final
        // "both-toasts" shot.
        m_alerts->toasts.dismissToast();
        shoot(show("active"), "active-timer-toast");
        AlertWindow* panel = show("panel");
        shoot(panel, "floating-panel");
        // The pulse at rest and at its widest.
        auto* view = static_cast<NoTimerAlertView*>(panel->content());
        QTRY_VERIFY(view->pulse() < 0.01);
        shoot(panel, "floating-panel-pulse-rest");
        QTRY_VERIFY(view->pulse() > 0.99);
        shoot(panel, "floating-panel-pulse-widest");
        shoot(show("toast"), "both-toasts");
        QVERIFY(screen->grabWindow(0).save(QDir(folder).filePath("screen.png")));
    }
};

PENDLOW_TEST_MAIN(AlertWindowsTest)
#include "tst_AlertWindows.moc"
