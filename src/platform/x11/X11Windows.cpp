/*
 * Runs a few requests on the application's own top-level windows over the X connection that Qt's
 * xcb platform opened: putting a window on every desktop, asking whether a compositing manager
 * holds its selection, and finding the top-level window under a point. Atoms come from the
 * application's X11Properties; each reply is taken by ownReply so it is freed on every return
 * path. Each function that needs Qt's connection returns early, with its default, when
 * connection() gives none.
 */
#include "platform/x11/X11Windows.h"

#include "platform/x11/X11Properties.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include <algorithm>
#include <cstring>

namespace {
// Sends a 32-bit client message about the window to the root with the substructure-redirect and
// -notify masks and no propagation, the form in which EWMH has a window manager take requests on a
// mapped window. The event is zeroed first so unused fields and padding go out as zeros.
void sendToRoot(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                const uint32_t (&data)[5]) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // sizeof on the array reference is 5 × 4 = 20 bytes, exactly the size of data32.
    std::memcpy(event.data.data32, data, sizeof(data));
    xcb_send_event(connection, 0, X11Windows::rootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}
} // namespace

xcb_connection_t* X11Windows::connection() {
    // qGuiApp is null before the QGuiApplication exists, and nativeInterface gives null on a
    // platform other than xcb.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t X11Windows::rootWindow(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_connection_t* X11Windows::openOwnConnection() {
    // A null display name makes xcb use $DISPLAY; a failed connect still returns an object that
    // must be disconnected, hence the disconnect before returning none.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

xcb_atom_t X11Windows::atom(const char* name) {
    X11Properties* properties = X11Properties::ofApplication();
    return properties ? properties->atom(name) : xcb_atom_t(XCB_ATOM_NONE);
}

void X11Windows::makeSticky(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window) {
        return;
    }
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");
    const uint32_t allDesktops = 0xFFFFFFFF;
    // An unmapped window gets the properties themselves, which the window manager reads when the
    // window is mapped.
    if (!window->isVisible()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        // Keep the states already asked for (Qt adds its own when it maps the window).
        const std::optional<X11Properties::Value> current =
            X11Properties::ofApplication()->read(id, state, XCB_ATOM_ATOM, 256);
        // An absent or unreadable _NET_WM_STATE counts as an empty list.
        const std::vector<quint32> states = current ? current->items() : std::vector<quint32>();
        // Appending only when absent keeps repeated calls from listing the sticky state twice.
        if (std::find(states.begin(), states.end(), sticky) == states.end()) {
            xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
        }
    } else {
        // 1 is the EWMH action that adds a state.
        const uint32_t add = 1;
        // Data: the desktop, then source indication 1 (a normal application); for the state
        // message: action, the first state, no second state, source 1.
        sendToRoot(c, id, desktop, {allDesktops, 1, 0, 0, 0});
        sendToRoot(c, id, state, {add, sticky, 0, 1, 0});
    }
    // None of these requests has a reply, so without the flush they could wait in the output
    // buffer.
    xcb_flush(c);
}

bool X11Windows::compositingActive() {
    xcb_connection_t* c = connection();
    if (!c) {
        return true;
    }
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        // Only a dot after the colon marks the screen: "host.lan:0" leaves screen 0, ":0.1" gives
        // screen 1, ":1" has no dot and gives 0.
        if (const char* dot = std::strrchr(display, '.'); dot && std::strchr(display, ':') < dot) {
            screen = std::atoi(dot + 1);
        }
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = atom(name.constData());
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    auto owner = ownReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<QRect> X11Windows::topLevelGeometryAt(const QPoint& point) {
    xcb_connection_t* c = connection();
    if (!c) {
        return std::nullopt;
    }
    const xcb_window_t root = rootWindow(c);
    if (root == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // X counts device pixels; Qt's screen coordinates are scaled by the device pixel ratio.
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Point (100, 50) at ratio 1.5 asks X about device pixel (150, 75).
    const auto x = int16_t(qRound(point.x() * ratio));
    const auto y = int16_t(qRound(point.y() * ratio));
    auto translated =
        ownReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, root, x, y), nullptr));
    if (!translated || translated->child == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const xcb_window_t child = translated->child;
    auto geometry = ownReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    // A top-level window's position is relative to the root, its parent.
    const QRect device(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                       geometry->height + 2 * geometry->border_width);
    if (qFuzzyCompare(ratio, 1.0)) {
        return device;
    }
    // Rounds outward so every device pixel touched is covered: x 151, width 101 (right 251) at
    // ratio 1.5 gives left floor(100.67) = 100 and right ceil(252 / 1.5) − 1 = 167.
    return QRect(QPoint(qFloor(device.x() / ratio), qFloor(device.y() / ratio)),
                 QPoint(qCeil((device.right() + 1) / ratio) - 1, qCeil((device.bottom() + 1) / ratio) - 1));
}
