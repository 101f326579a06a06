#pragma once

// Small X11 look-ups shared by the benchmark's X-event tools (pendlow_tray_watch, pendlow_click_paint).

#include <xcb/xcb.h>

#include <sys/select.h>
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

// The next event, waiting up to `waitMs` for one; null when none came (or the connection failed:
// xcb_connection_has_error tells).
inline xcb_generic_event_t* waitForEvent(xcb_connection_t* connection, int waitMs) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        return event;
    }
    if (xcb_connection_has_error(connection)) {
        return nullptr;
    }
    const int fd = xcb_get_file_descriptor(connection);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
    return xcb_poll_for_event(connection);
}

} // namespace xcblookups
