// The tracker over the real X11 front-window source, on a display of the test's own run by Debian's
// openbox and by xfwm4: windows the test makes are activated through the window manager, quickly one after
// the other, and every switch must open a session at once, in order, under the window's application.
#include "support/TestMain.h"

#include "platform/X11FrontAppSource.h"
#include "platform/XcbReply.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/FakeFrontAppSource.h"
#include "support/TestSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// A display with a window manager, both started by the test and stopped by their PIDs.
class ManagedDisplay {
public:
    ~ManagedDisplay() {
        if (m_connection) {
            xcb_disconnect(m_connection);
        }
        for (QProcess* process : {&m_windowManager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(3000);
            }
        }
    }

    // Empty on success, else what went wrong.
    QString start(const QString& windowManagerName, const QStringList& arguments) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString windowManager = QStandardPaths::findExecutable(windowManagerName);
        if (xvfb.isEmpty() || windowManager.isEmpty()) {
            return QStringLiteral("Xvfb and %1 are test packages (scripts/install-deps.sh)")
                .arg(windowManagerName);
        }
        // -noreset: a server that resets when its last client leaves drops one connecting at that moment.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000)) {
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            return QStringLiteral("Xvfb gave no display");
        }
        m_name = ':' + number.trimmed();
        m_connection = xcb_connect(m_name.constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            return QStringLiteral("cannot connect to ") + QString::fromLatin1(m_name);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(windowManager, arguments);
        // A loaded machine (the suite runs in parallel) can take many seconds to start xfwm4.
        for (int i = 0; i < 1200 && m_windowManager.state() != QProcess::NotRunning &&
                        propertyWindow(m_root, "_NET_SUPPORTING_WM_CHECK") == XCB_WINDOW_NONE;
             ++i) {
            QTest::qWait(25);
        }
        if (propertyWindow(m_root, "_NET_SUPPORTING_WM_CHECK") == XCB_WINDOW_NONE) {
            return windowManagerName + QStringLiteral(" did not start: ") +
                   QString::fromLocal8Bit(windowManagerOutput());
        }
        return {};
    }

    QByteArray name() const { return m_name; }
    QByteArray windowManagerOutput() {
        return m_windowManager.readAllStandardError() + m_windowManager.readAllStandardOutput();
    }

    xcb_atom_t atom(const char* name) {
        const auto reply = ownReply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    xcb_window_t propertyWindow(xcb_window_t window, const char* name) {
        const auto reply = ownReply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
            return XCB_WINDOW_NONE;
        }
        xcb_window_t value = XCB_WINDOW_NONE;
        std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
        return value;
    }

    // A mapped top-level window of an application with that window class and process id.
    xcb_window_t window(const QByteArray& windowClass, quint32 pid) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t id = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, 10, 10, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const QByteArray wmClass = windowClass.toLower() + '\0' + windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.constData());
        const QByteArray title = "Document - " + windowClass;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0}; // InputHint: takes the focus
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
        xcb_map_window(m_connection, id);
        sync();
        return id;
    }

    // Asks the window manager to activate the window, as a pager or a task bar does.
    void requestActivation(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from a pager
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    xcb_window_t activeWindow() { return propertyWindow(m_root, "_NET_ACTIVE_WINDOW"); }

    // Waits until the window manager manages the window. A window mapped while it was still starting
    // may be missed: such a window is asked to be mapped again.
    bool waitUntilManaged(xcb_window_t window) {
        for (int i = 0; i < 50; ++i) {
            if (manages(window)) {
                return true;
            }
            if (i % 10 == 9) {
                xcb_map_window(m_connection, window);
                sync();
            }
            QTest::qWait(50);
        }
        return manages(window);
    }

    // Whether the window manager lists the window among the ones it manages.
    bool manages(xcb_window_t window) {
        const auto reply = ownReply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
            nullptr));
        if (!reply) {
            return false;
        }
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(ids, ids + count, window) != ids + count;
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

struct Switch {
    int window;    // index into the windows
    int holdMs;    // time in front before the next switch
    bool sameTurn; // made right after the previous one, without the event loop running between
};
} // namespace

class X11WindowSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySwitchIsASessionBoundaryInOrder_data() {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("openbox") << "openbox" << QStringList{QStringLiteral("--sm-disable")};
        QTest::newRow("xfwm4") << "xfwm4" << QStringList{QStringLiteral("--compositor=off")};
    }

    void everySwitchIsASessionBoundaryInOrder() {
        QFETCH(QString, windowManager);
        QFETCH(QStringList, arguments);
        ManagedDisplay display;
        const QString failure = display.start(windowManager, arguments);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QList<QByteArray> classes{"Alpha", "Bravo", "Charlie"};
        QList<xcb_window_t> windows;
        for (int i = 0; i < classes.size(); ++i) {
            windows << display.window(classes[i], quint32(40000 + i));
        }
        for (const xcb_window_t window : windows) {
            QVERIFY2(display.waitUntilManaged(window), display.windowManagerOutput().constData());
        }
        // Every window once to the front before tracking starts: a window manager's first activations
        // can be slow (most in the sanitizer build), which is no part of what is measured.
        // A warm-up only: one that a busy window manager leaves undone is made up for by the switches.
        for (const int i : {0, 1, 2}) {
            display.requestActivation(windows[i]);
            (void)QTest::qWaitFor([&] { return display.activeWindow() == windows[i]; }, 5000);
        }

        // The source reads the test's display: it opens its connection from $DISPLAY.
        const QByteArray previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.name());
        X11FrontAppSource source;
        qputenv("DISPLAY", previousDisplay);
        QVERIFY(source.canReadWindowTitles());

        QTemporaryDir folder;
        TestSettings settings;
        FakeIdleSource idle;
        PrivacyRedaction privacy{settings};
        AppUsageStorageService storage{folder.path() + QStringLiteral("/usage")};
        WindowTitleCaptureService titleCapture{source, settings, privacy};
        AppUsageTrackingService tracker{storage, source, idle, titleCapture, settings};
        QElapsedTimer clock;
        clock.start();
        const QDateTime clockStart = QDateTime::currentDateTime();
        const qint64 trackingStartedMs = clock.elapsed();
        tracker.startTracking();

        // 20 switches 0.3-3 s apart. A window held for 0.3 s makes a session below the tracker's
        // one-second minimum, which is not kept, and the first of a same-turn pair is in front for no
        // time at all. The other holds stay well clear of that minimum. Which sessions are kept follows
        // from the holds as measured: on a slow or loaded machine a 0.3-s hold can run past a second,
        // and a hold that ends too close to the minimum may land on either side of it.
        const QList<Switch> plan{
            {0, 1500, false}, {1, 300, false},  {2, 1600, false}, {0, 2000, false}, {1, 1600, false},
            {2, 300, false},  {0, 1500, true},  {1, 3000, false}, {0, 1600, false}, {2, 1600, false},
            {1, 300, false},  {0, 1600, false}, {1, 1500, false}, {2, 1600, true},  {0, 1600, false},
            {2, 2000, false}, {1, 1600, false}, {0, 300, false},  {2, 1600, false}, {1, 1500, false},
        };
        struct Expected {
            QString app;
            qint64 switchedAtMs = 0; // on the test's clock
            qint64 heldMs = 0;       // until the next switch, as measured
            bool mayBeKept = false;  // whatever its measured hold
        };
        // The window in front when tracking starts stays there until the first switch is seen: no
        // time at all, or past the minimum where the window manager is slow to switch.
        QList<Expected> inFront{{QString::fromLatin1(classes[2]), trackingStartedMs, 0, true}};
        for (int i = 0; i < plan.size(); ++i) {
            const Switch& step = plan[i];
            display.requestActivation(windows[step.window]);
            if (!inFront.isEmpty()) {
                inFront.last().heldMs = clock.elapsed() - inFront.last().switchedAtMs;
            }
            inFront.append({QString::fromLatin1(classes[step.window]), clock.elapsed()});
            if (i + 1 < plan.size() && plan[i + 1].sameTurn) {
                continue; // the next switch follows in this event-loop turn
            }
            QTest::qWait(step.holdMs);
        }
        tracker.stopTracking();
        inFront.last().heldMs = clock.elapsed() - inFront.last().switchedAtMs;

        // The tracker sees each switch a little after the test makes it (most in the sanitizer build on a
        // loaded machine); a hold this close to the minimum may be kept or not. A switch left waiting
        // in the connection's queue is seen only at the next wake-up, the next switch: at least 1.5 s
        // after a kept session's start, past the lateness allowed.
        constexpr qint64 minimumMs = 1000;
        constexpr qint64 uncertainMs = 400;
        constexpr qint64 lateLimitMs = 1000;
        const QList<AppUsageSession> sessions = tracker.todaySessions();
        QStringList recorded;
        for (const AppUsageSession& session : sessions) {
            recorded << session.appName;
        }
        QStringList wanted;
        int next = 0;
        for (const Expected& entry : inFront) {
            if (entry.heldMs < minimumMs - uncertainMs && !entry.mayBeKept) {
                continue;
            }
            const bool certain = entry.heldMs > minimumMs + uncertainMs && !entry.mayBeKept;
            const bool matches =
                next < sessions.size() && sessions[next].appName == entry.app &&
                std::abs(clockStart.addMSecs(entry.switchedAtMs).msecsTo(sessions[next].startTime)) <
                    lateLimitMs;
            if (!certain && !matches) {
                continue;
            }
            wanted << entry.app;
            QVERIFY2(next < sessions.size(),
                     qPrintable(QStringLiteral("recorded %1, wanted at least %2")
                                    .arg(recorded.join(QLatin1Char(' ')), wanted.join(QLatin1Char(' ')))));
            QCOMPARE(sessions[next].appName, entry.app);
            QCOMPARE(sessions[next].appId, entry.app);
            // Opened when the window came to the front, not at some later wake-up.
            const qint64 lateMs = clockStart.addMSecs(entry.switchedAtMs).msecsTo(sessions[next].startTime);
            QVERIFY2(
                lateMs > -100 && lateMs < lateLimitMs,
                qPrintable(QStringLiteral("session %1 opened %2 ms after its switch").arg(next).arg(lateMs)));
            ++next;
        }
        QCOMPARE(recorded, wanted);
    }
};

PENDLOW_TEST_MAIN(X11WindowSwitches)
#include "tst_X11WindowSwitches.moc"
