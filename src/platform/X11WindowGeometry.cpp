#include "platform/X11WindowGeometry.h"

#include "platform/XcbReply.h"

#include <array>
#include <cstring>
#include <vector>

namespace {
// The atoms asked for; interned only if they exist (a window manager that never set them).
constexpr std::array<const char*, 6> names = {
    "_NET_FRAME_EXTENTS",           "_GTK_FRAME_EXTENTS",           "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"};
enum Atom { frameExtents, gtkFrameExtents, wmState, maximizedVert, maximizedHorz, fullscreen };

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) {
        return {}; // sequence 0: nothing asked
    }
    return xcb_get_property(connection, 0, window, property, type, 0, 64);
}

// The CARDINAL[] or ATOM[] value of a property reply; empty when it is missing.
std::vector<quint32> values(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    if (cookie.sequence == 0) {
        return {};
    }
    const auto reply = ownReply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    std::vector<quint32> out(size_t(xcb_get_property_value_length(reply.get()) / 4));
    if (!out.empty()) { // an empty property has no bytes to copy (and no buffer to copy into)
        std::memcpy(out.data(), xcb_get_property_value(reply.get()), out.size() * 4);
    }
    return out;
}

// left, right, top, bottom as the extents properties give them.
QMargins margins(const std::vector<quint32>& extents) {
    if (extents.size() < 4) {
        return {};
    }
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}
} // namespace

std::optional<WindowGeometry> X11WindowGeometry::read(xcb_connection_t* connection, xcb_window_t root,
                                                      xcb_window_t window) {
    if (!connection || window == XCB_WINDOW_NONE || root == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie =
        xcb_translate_coordinates(connection, window, root, 0, 0);
    std::array<xcb_intern_atom_cookie_t, names.size()> atomCookies{};
    for (size_t i = 0; i < names.size(); ++i) {
        atomCookies[i] = xcb_intern_atom(connection, 1, uint16_t(std::strlen(names[i])), names[i]);
    }
    const auto size = ownReply(xcb_get_geometry_reply(connection, sizeCookie, nullptr));
    const auto place = ownReply(xcb_translate_coordinates_reply(connection, placeCookie, nullptr));
    std::array<xcb_atom_t, names.size()> atoms{};
    for (size_t i = 0; i < names.size(); ++i) {
        const auto reply = ownReply(xcb_intern_atom_reply(connection, atomCookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    if (!size || !place) {
        return std::nullopt;
    }
    const auto frameCookie = askProperty(connection, window, atoms[frameExtents], XCB_ATOM_CARDINAL);
    const auto gtkCookie = askProperty(connection, window, atoms[gtkFrameExtents], XCB_ATOM_CARDINAL);
    const auto stateCookie = askProperty(connection, window, atoms[wmState], XCB_ATOM_ATOM);

    WindowGeometry geometry;
    geometry.client = QRect(place->dst_x, place->dst_y, size->width, size->height);
    geometry.frame = margins(values(connection, frameCookie));
    geometry.clientShadow = margins(values(connection, gtkCookie));
    bool vertical = false;
    bool horizontal = false;
    for (const quint32 state : values(connection, stateCookie)) {
        vertical = vertical || (state == atoms[maximizedVert] && state != XCB_ATOM_NONE);
        horizontal = horizontal || (state == atoms[maximizedHorz] && state != XCB_ATOM_NONE);
        geometry.fullscreen = geometry.fullscreen || (state == atoms[fullscreen] && state != XCB_ATOM_NONE);
    }
    geometry.maximized = vertical && horizontal;
    return geometry;
}
