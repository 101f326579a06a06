#pragma once

#include "platform/x11/WindowGeometry.h"

#include <QMargins>

#include <optional>
#include <vector>

#include <xcb/xcb.h>

class X11Properties;

// Reads where a top-level client window stands: its rectangle in root coordinates, the window
// manager's frame extents, the extents of what the application draws around it, and whether it is
// maximized or full screen. Requests go out together and their replies are awaited after; the caller
// takes the events libxcb queued meanwhile.
class X11WindowGeometry {
public:
    // The largest extent a screen can hold: X places and sizes windows in 16-bit numbers.
    static constexpr quint32 maxExtent = 32767;

    // None when the window is gone.
    static std::optional<WindowGeometry> read(X11Properties& properties, xcb_window_t root,
                                              xcb_window_t window);
    // Left, right, top and bottom as _NET_FRAME_EXTENTS and _GTK_FRAME_EXTENTS give them (any other
    // program may write them); none when there are fewer than four, or one is beyond maxExtent.
    static std::optional<QMargins> extents(const std::vector<quint32>& values);
};
