/*
 * Runs a private Xvfb server with a real window manager for tests and talks to both over one xcb
 * connection. start() must come first: it launches the server, connects, selects property changes
 * on the root window and waits for the window manager to announce itself; every other method uses
 * that connection. window() creates and maps test clients, requestActivation() and askActivation()
 * send _NET_ACTIVE_WINDOW requests, and changeProperty() and takeEvents() drain the event queue
 * while keeping the server time of the first active-window change since the last request. The
 * destructor closes the connection and stops both processes.
 */
#include "ManagedDisplay.h"

#include "platform/x11/XcbReply.h"
#include "support/AskAgain.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>

ManagedDisplay::~ManagedDisplay() {
    // Non-null also when start() failed after connecting, so that connection is closed here too.
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
    // The window manager is stopped before the server it runs on.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }
}

QString ManagedDisplay::start(const QString& windowManagerName, const QStringList& arguments) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString windowManager = QStandardPaths::findExecutable(windowManagerName);
    // A missing program is reported as the returned message; an empty result means success.
    if (xvfb.isEmpty() || windowManager.isEmpty()) {
        return QStringLiteral("Xvfb and %1 are test packages (scripts/install-deps.sh)")
            .arg(windowManagerName);
    }
    // -noreset: a server that resets when its last client leaves drops one connecting at that moment.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // -displayfd 1 makes Xvfb write the display number it chose to its standard output, ending
    // with a newline; reading stops at that newline or after 10 seconds without output.
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(10000)) {
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        return QStringLiteral("Xvfb gave no display");
    }
    // Output "99\n" gives the name ":99".
    m_name = ':' + number.trimmed();
    // xcb_connect gives a connection object even on failure; the error shows in
    // xcb_connection_has_error.
    m_connection = xcb_connect(m_name.constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        return QStringLiteral("cannot connect to ") + QString::fromLatin1(m_name);
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The test's own record of the switches: the root window's property changes, with their times.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Interned once, since changeProperty and takeEvents compare each event's atom against it.
    m_activeAtom = atom("_NET_ACTIVE_WINDOW");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(windowManager, arguments);
    // A loaded machine (the suite runs in parallel) can take many seconds to start xfwm4.
    for (int i = 0; i < 1200 && m_windowManager.state() != QProcess::NotRunning &&
                    propertyWindow(m_root, "_NET_SUPPORTING_WM_CHECK") == XCB_WINDOW_NONE;
         ++i) {
        // At most 1200 waits of 25 ms, about 30 seconds; the wait ends early when the window
        // manager exits or sets _NET_SUPPORTING_WM_CHECK on the root.
        QTest::qWait(25);
    }
    // Checked once more, so a window manager that announced itself during the last wait still
    // counts as started.
    if (propertyWindow(m_root, "_NET_SUPPORTING_WM_CHECK") == XCB_WINDOW_NONE) {
        return windowManagerName + QStringLiteral(" did not start: ") +
               QString::fromLocal8Bit(windowManagerOutput());
    }
    return {};
}

QByteArray ManagedDisplay::windowManagerOutput() {
    return m_windowManager.readAllStandardError() + m_windowManager.readAllStandardOutput();
}

xcb_atom_t ManagedDisplay::atom(const char* name) {
    // only_if_exists is 0, so the server creates the atom when it does not know it yet; no reply
    // gives XCB_ATOM_NONE.
    const auto reply = ownReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

xcb_window_t ManagedDisplay::propertyWindow(xcb_window_t window, const char* name) {
    const auto reply = ownReply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Fewer than 4 bytes means the property is missing or empty, which reads as no window.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t value = XCB_WINDOW_NONE;
    // memcpy copies the 32-bit id whatever the alignment of the reply's data.
    std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
    return value;
}

xcb_window_t ManagedDisplay::window(const QByteArray& windowClass, quint32 pid, const char* type) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t id = xcb_generate_id(m_connection);
    // A 300×200 window at 10,10 with no attributes, so this connection selects no events on it
    // until changeProperty does.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // WM_CLASS holds instance and class, each ending in a zero byte: "Xterm" gives
    // "xterm\0Xterm\0".
    const QByteArray wmClass = windowClass.toLower() + '\0' + windowClass + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.constData());
    const QByteArray title = "Document - " + windowClass;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        uint32_t(title.size()), title.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    const xcb_atom_t typeAtom = atom(type);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &typeAtom);
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0}; // InputHint: takes the focus
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    xcb_map_window(m_connection, id);
    // Waits until the server has handled every request above, so the window exists and is mapped
    // when its id is returned.
    sync();
    return id;
}

xcb_timestamp_t ManagedDisplay::changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                               const QByteArray& bytes) {
    // The test's own selection on the window: its events come to this connection alone.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        uint32_t(bytes.size()), bytes.constData());
    // Flushed so the server has the change before the blocking wait below.
    xcb_flush(m_connection);
    // Events before the window's own notify are consumed and freed, but an active-window change
    // among them still sets m_firstChangeSinceRequest.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // The top bit marks events sent by another client, so it is masked off before comparing
        // the type.
        const bool isPropertyNotify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (isPropertyNotify && notify->atom == m_activeAtom && !m_firstChangeSinceRequest) {
            m_firstChangeSinceRequest = notify->time;
        }
        const bool ours = isPropertyNotify && notify->window == window && notify->atom == property;
        // Read before the event is freed.
        const xcb_timestamp_t time = notify->time;
        std::free(event);
        if (ours) {
            return time;
        }
    }
    // xcb_wait_for_event gives null only when the connection fails, which ends the loop.
    return XCB_CURRENT_TIME; // the connection broke
}

void ManagedDisplay::requestActivation(xcb_window_t window) {
    // Old events are drained before the reset, so the time recorded next comes from a change after
    // this point.
    takeEvents();
    m_firstChangeSinceRequest.reset();
    askActivation(window);
}

void ManagedDisplay::askActivation(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with both substructure masks, as EWMH requires of client messages meant for
    // the window manager.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

xcb_window_t ManagedDisplay::activeWindow() {
    return propertyWindow(m_root, "_NET_ACTIVE_WINDOW");
}

bool ManagedDisplay::waitUntilActive(xcb_window_t window) {
    // While the window is not active, the second function sends the request again.
    return testsupport::waitAskingAgain(
        [&] {
            const bool isActive = activeWindow() == window;
            // The change that made it active came before the answer: it is in the queue now.
            takeEvents();
            return isActive;
        },
        [&] { askActivation(window); });
}

bool ManagedDisplay::waitUntilManaged(xcb_window_t window) {
    return testsupport::waitAskingAgain([&] { return manages(window); },
                                        [&] {
                                            xcb_map_window(m_connection, window);
                                            sync();
                                        },
                                        500);
}

bool ManagedDisplay::manages(xcb_window_t window) {
    // Reads up to 1024 window ids of _NET_CLIENT_LIST, the windows the window manager lists as
    // managed.
    const auto reply = ownReply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!reply) {
        return false;
    }
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so dividing by 4 gives the number of 32-bit ids.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(ids, ids + count, window) != ids + count;
}

void ManagedDisplay::takeEvents() {
    // xcb_poll_for_event does not block: only events already arrived are taken.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->atom == m_activeAtom &&
            !m_firstChangeSinceRequest) {
            m_firstChangeSinceRequest = notify->time;
        }
        std::free(event);
    }
}

void ManagedDisplay::sync() {
    // A GetInputFocus round trip: once its reply arrives, the server has handled every earlier
    // request; the reply itself is freed unused.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
