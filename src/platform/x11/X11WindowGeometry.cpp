#include "platform/x11/X11WindowGeometry.h"

#include "platform/x11/X11Properties.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>

namespace {
// Longest property read: the four extents, or the states a window may be in.
constexpr quint32 maxBytes = 256;

std::vector<quint32> items(const X11Properties& properties, xcb_get_property_cookie_t cookie) {
    const std::optional<X11Properties::Value> value = properties.take(cookie);
    return value ? value->items() : std::vector<quint32>();
}
} // namespace

std::optional<QMargins> X11WindowGeometry::extents(const std::vector<quint32>& values) {
    if (values.size() < 4 ||
        std::any_of(values.begin(), values.begin() + 4, [](quint32 value) { return value > maxExtent; })) {
        return std::nullopt;
    }
    return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
}

std::optional<WindowGeometry> X11WindowGeometry::read(X11Properties& properties, xcb_window_t root,
                                                      xcb_window_t window) {
    xcb_connection_t* connection = properties.connection();
    if (!connection || window == XCB_WINDOW_NONE || root == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // The atoms first: interned once per connection, so only the first read waits for them.
    const xcb_atom_t frameExtents = properties.atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t gtkFrameExtents = properties.atom("_GTK_FRAME_EXTENTS");
    const xcb_atom_t wmState = properties.atom("_NET_WM_STATE");
    const xcb_atom_t maximizedVert = properties.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t maximizedHorz = properties.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    const xcb_atom_t fullscreen = properties.atom("_NET_WM_STATE_FULLSCREEN");

    const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie =
        xcb_translate_coordinates(connection, window, root, 0, 0);
    const auto frameCookie = properties.ask(window, frameExtents, XCB_ATOM_CARDINAL, maxBytes);
    const auto gtkCookie = properties.ask(window, gtkFrameExtents, XCB_ATOM_CARDINAL, maxBytes);
    const auto stateCookie = properties.ask(window, wmState, XCB_ATOM_ATOM, maxBytes);
    const auto size = ownReply(xcb_get_geometry_reply(connection, sizeCookie, nullptr));
    const auto place = ownReply(xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    const std::vector<quint32> frame = items(properties, frameCookie);
    const std::vector<quint32> shadow = items(properties, gtkCookie);
    const std::vector<quint32> states = items(properties, stateCookie);
    if (!size || !place) {
        return std::nullopt;
    }

    WindowGeometry geometry;
    geometry.client = QRect(place->dst_x, place->dst_y, size->width, size->height);
    geometry.frame = extents(frame).value_or(QMargins());
    geometry.clientShadow = extents(shadow).value_or(QMargins());
    bool vertical = false;
    bool horizontal = false;
    for (const quint32 state : states) {
        vertical = vertical || (state == maximizedVert && state != XCB_ATOM_NONE);
        horizontal = horizontal || (state == maximizedHorz && state != XCB_ATOM_NONE);
        geometry.fullscreen = geometry.fullscreen || (state == fullscreen && state != XCB_ATOM_NONE);
    }
    geometry.maximized = vertical && horizontal;
    return geometry;
}
