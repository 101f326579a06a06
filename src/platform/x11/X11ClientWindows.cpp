#include "platform/x11/X11ClientWindows.h"

#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowTitle.h"
#include "platform/x11/X11Windows.h"

namespace {
// Longest list read: enough for thousands of windows.
constexpr quint32 maxBytes = 65536;

QList<xcb_window_t> windowList(const X11Properties& properties, xcb_window_t root, xcb_atom_t name) {
    QList<xcb_window_t> windows;
    const std::optional<X11Properties::Value> list = properties.read(root, name, XCB_ATOM_WINDOW, maxBytes);
    for (const quint32 id : list ? list->items() : std::vector<quint32>()) {
        windows.append(id);
    }
    return windows;
}
} // namespace

QList<ClientWindow> X11ClientWindows::clientWindowsByStacking() const {
    X11Properties* properties = X11Properties::ofApplication();
    return properties ? read(*properties) : QList<ClientWindow>();
}

QList<ClientWindow> X11ClientWindows::read(X11Properties& properties) {
    QList<ClientWindow> result;
    const xcb_window_t root = X11Windows::rootWindow(properties.connection());
    if (root == XCB_WINDOW_NONE) {
        return result;
    }
    QList<xcb_window_t> ids = windowList(properties, root, properties.atom("_NET_CLIENT_LIST_STACKING"));
    if (ids.isEmpty()) {
        ids = windowList(properties, root, properties.atom("_NET_CLIENT_LIST"));
    }
    for (const xcb_window_t id : ids) {
        const std::optional<X11Properties::Value> wmClass =
            properties.read(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, maxBytes);
        if (!wmClass) {
            // Gone, or a window without a class: nothing to recognise it by.
            continue;
        }
        ClientWindow window;
        window.id = id;
        const QList<QByteArray> parts = wmClass->bytes.split('\0');
        window.instanceName = QString::fromLocal8Bit(parts.value(0));
        window.className = QString::fromLocal8Bit(parts.value(1));
        window.title = X11WindowTitle::read(properties, id).value_or(QString());
        result.append(window);
    }
    return result;
}
