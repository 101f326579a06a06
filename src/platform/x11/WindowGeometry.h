#pragma once

#include <QMargins>
#include <QRect>

// Where a top-level window stands on the screen, as the X server and the window manager tell it.
struct WindowGeometry {
    // The application's own (client) window, in root-window coordinates.
    QRect client;
    // What the window manager's frame adds around the client window (_NET_FRAME_EXTENTS); zero for a
    // window that draws its own frame.
    QMargins frame;
    // What the application draws around its visible window, such as shadows (_GTK_FRAME_EXTENTS).
    QMargins clientShadow;
    bool maximized = false; // both _NET_WM_STATE_MAXIMIZED_VERT and _HORZ
    bool fullscreen = false;

    bool operator==(const WindowGeometry& other) const = default;
};
