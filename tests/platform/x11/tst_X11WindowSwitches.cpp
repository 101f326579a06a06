// The tracker over the real X11 front-window source, on a display of the test's own run by Debian's
// openbox and by xfwm4: windows the test makes are activated through the window manager, one after the
// other, some held for less than the tracker's one-second minimum. Every switch must make a session
// boundary at the server's moment of the switch, in order, under the window's application: a window
// of this process is a session of Pendlow, and the glance of this process (a utility window, as the
// toasts are) leaves the application behind in front. What is expected follows from the server's own
// times of the switches, which the test reads from the events of the root window, so how fast the
// machine runs changes no verdict.
#include "support/AskAgain.h"
#include "support/TestMain.h"

#include "platform/x11/X11FrontAppSource.h"
#include "platform/x11/XcbReply.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/FakeFrontAppSource.h"
#include "support/TestSettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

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
        // The test's own record of the switches: the root window's property changes, with their times.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_activeAtom = atom("_NET_ACTIVE_WINDOW");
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

    // A mapped top-level window of an application with that window class, process id and window type.
    xcb_window_t window(const QByteArray& windowClass, quint32 pid,
                        const char* type = "_NET_WM_WINDOW_TYPE_NORMAL") {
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
        const xcb_atom_t typeAtom = atom(type);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &typeAtom);
        const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0}; // InputHint: takes the focus
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
        xcb_map_window(m_connection, id);
        sync();
        return id;
    }

    // Asks the window manager to activate the window, as a pager or a task bar does.
    void requestActivation(xcb_window_t window) {
        takeEvents();
        m_firstChangeSinceRequest.reset();
        askActivation(window);
    }

    void askActivation(xcb_window_t window) {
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

    // Waits until the window asked for last is the active one, asking again while it is not.
    bool waitUntilActive(xcb_window_t window) {
        return testsupport::waitAskingAgain(
            [&] {
                const bool isActive = activeWindow() == window;
                // The change that made it active came before the answer: it is in the queue now.
                takeEvents();
                return isActive;
            },
            [&] { askActivation(window); });
    }

    // The server's time of the first change of the active window since the last request; none when the
    // window asked for was active already (a window manager may activate a window it maps).
    std::optional<xcb_timestamp_t> firstChangeSinceRequest() const { return m_firstChangeSinceRequest; }

    // Waits until the window manager manages the window. A window mapped while it was still starting
    // may be missed: such a window is asked to be mapped again.
    bool waitUntilManaged(xcb_window_t window) {
        return testsupport::waitAskingAgain([&] { return manages(window); },
                                            [&] {
                                                xcb_map_window(m_connection, window);
                                                sync();
                                            },
                                            500);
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
    void takeEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->atom == m_activeAtom &&
                !m_firstChangeSinceRequest) {
                m_firstChangeSinceRequest = notify->time;
            }
            std::free(event);
        }
    }

    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    std::optional<xcb_timestamp_t> m_firstChangeSinceRequest;
};

struct Switch {
    int window;    // index into the windows
    int holdMs;    // time in front before the next switch, from the moment the tracker had it
    bool sameTurn; // made right after the previous one, without the event loop running between
};

// What was in front from one switch to the next, by the server's clock.
struct Stretch {
    QString app;
    xcb_timestamp_t from = 0;
    std::optional<xcb_timestamp_t> to; // none: until tracking stopped
    bool mayBeKept = false;            // its length is not known (the window in front at the start)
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

        // Three applications, a window of this process (Pendlow) and a glance of this process.
        const QList<QByteArray> classes{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
        const QStringList apps{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Pendlow"_s, QString()};
        constexpr int glance = 4;
        const auto ownPid = quint32(QCoreApplication::applicationPid());
        QList<xcb_window_t> windows;
        for (int i = 0; i < 3; ++i) {
            windows << display.window(classes[i], quint32(40000 + i));
        }
        windows << display.window(classes[3], ownPid);
        windows << display.window(classes[4], ownPid, "_NET_WM_WINDOW_TYPE_UTILITY");
        for (const xcb_window_t window : windows) {
            QVERIFY2(display.waitUntilManaged(window), display.windowManagerOutput().constData());
        }
        // Every window once to the front before tracking starts: a window manager's first activations
        // can be slow (most in the sanitizer build), which is no part of what is measured. Charlie ends
        // in front.
        for (const int i : {0, 1, 3, 4, 2}) {
            display.requestActivation(windows[i]);
            QVERIFY2(display.waitUntilActive(windows[i]), classes[i].constData());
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
        tracker.startTracking();
        const auto inFrontNow = [&tracker] {
            return tracker.currentSession() ? tracker.currentSession()->appName : QString();
        };
        QCOMPARE(inFrontNow(), u"Charlie"_s);

        // Holds of 0.3 s stay below the tracker's one-second minimum unless the machine is slow; the
        // first of a same-turn pair is in front for no time at all.
        const QList<Switch> plan{
            {0, 1500, false}, {1, 300, false},  {2, 1600, false}, {3, 1600, false}, {1, 1600, false},
            {2, 300, false},  {0, 1500, true},  {4, 1500, false}, {1, 1600, false}, {3, 300, false},
            {2, 1600, false}, {0, 1500, false}, {3, 1600, false}, {4, 300, false},  {1, 1500, false},
            {2, 1600, true},  {0, 1600, false}, {2, 2000, false}, {1, 1600, false}, {0, 300, false},
            {4, 1600, false}, {2, 1600, false}, {1, 1500, false},
        };
        QList<Stretch> inFront{{apps[2], 0, std::nullopt, true}};
        for (int i = 0; i < plan.size(); ++i) {
            const Switch& step = plan[i];
            display.requestActivation(windows[step.window]);
            if (i + 1 < plan.size() && plan[i + 1].sameTurn) {
                continue; // the next switch follows in this event-loop turn
            }
            QVERIFY2(display.waitUntilActive(windows[step.window]),
                     qPrintable(QStringLiteral("switch %1 never happened").arg(i)));
            const std::optional<xcb_timestamp_t> at = display.firstChangeSinceRequest();
            QVERIFY2(at, qPrintable(QStringLiteral("switch %1 changed no active window").arg(i)));
            if (step.window != glance) { // a glance leaves the application behind in front
                inFront.last().to = *at;
                inFront.append({apps[step.window], *at, std::nullopt, false});
                // The tracker has the switch before the hold begins, however busy the machine is.
                QTRY_COMPARE(inFrontNow(), apps[step.window]);
            }
            QTest::qWait(step.holdMs);
        }
        tracker.stopTracking();

        // The stretches of one second or more are the sessions, and each lasts as long as its stretch
        // did on the server. The tracker's times are the server's turned into the Clock's, to within a
        // round trip: a stretch this close to the minimum may be kept or not.
        constexpr qint64 minimumMs = 1000;
        constexpr qint64 slackMs = 250;
        const QList<AppUsageSession> sessions = tracker.todaySessions();
        QStringList recorded;
        for (const AppUsageSession& session : sessions) {
            recorded << session.appName + QLatin1Char(' ') +
                            QString::number(qRound(session.duration() * 1000));
        }
        QStringList wanted;
        int next = 0;
        for (const Stretch& stretch : inFront) {
            const bool measured = stretch.to.has_value() && !stretch.mayBeKept;
            const qint64 lengthMs = measured ? qint64(*stretch.to - stretch.from) : 0;
            const bool present = next < sessions.size() && sessions[next].appName == stretch.app;
            const bool certain = stretch.to.has_value() ? lengthMs > minimumMs + slackMs : !stretch.mayBeKept;
            const bool possible = !measured || lengthMs > minimumMs - slackMs;
            if (!certain && !(possible && present)) {
                continue;
            }
            wanted << stretch.app + QLatin1Char(' ') + QString::number(lengthMs);
            const QString both = u"recorded "_s + recorded.join(u", "_s) + u"; wanted at least "_s +
                                 wanted.join(u", "_s) + u" (ms on the server)"_s;
            QVERIFY2(present, qPrintable(both));
            QCOMPARE(sessions[next].appId, stretch.app == u"Pendlow"_s ? u"pendlow"_s : stretch.app);
            if (measured) {
                // Both ends at the server's moments of the switches, not when the tracker got to them.
                const qint64 recordedMs = sessions[next].startTime.msecsTo(*sessions[next].endTime);
                QVERIFY2(std::abs(recordedMs - lengthMs) <= slackMs, qPrintable(both));
            }
            ++next;
        }
        QVERIFY2(next == sessions.size(),
                 qPrintable(u"recorded "_s + recorded.join(u", "_s) + u"; wanted "_s + wanted.join(u", "_s)));
    }
};

PENDLOW_TEST_MAIN(X11WindowSwitches)
#include "tst_X11WindowSwitches.moc"
