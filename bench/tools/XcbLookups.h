#pragma once

// Small X11 look-ups shared by the benchmark's X-event tools (pendlow_tray_watch, pendlow_click_paint).

#include <xcb/xcb.h>

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace xcblookups {

// A reply of libxcb, freed with free().
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Monotonic time in milliseconds.
inline double nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The window's WM_CLASS instance name (the first of its two strings).
inline std::string instanceName(xcb_connection_t* connection, xcb_window_t window) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return {};
    }
    const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {value, strnlen(value, size_t(xcb_get_property_value_length(reply.get())))};
}

} // namespace xcblookups
