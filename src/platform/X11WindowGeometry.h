#pragma once

#include "platform/WindowGeometry.h"

#include <optional>

#include <xcb/xcb.h>

// Reads where a top-level client window stands: its rectangle in root coordinates, the window
// manager's frame extents, the extents of what the application draws around it, and whether it is
// maximized or full screen. Requests go out together and their replies are awaited after; the caller
// takes the events libxcb queued meanwhile.
class X11WindowGeometry {
public:
    // None when the window is gone.
    static std::optional<WindowGeometry> read(xcb_connection_t* connection, xcb_window_t root,
                                              xcb_window_t window);
};
