#pragma once

#include "platform/x11/WindowGeometry.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The window in front and the names its application carries on X11.
struct FrontWindow {
    quint32 windowId = 0;
    qint64 processId = 0;
    // The desktop file of the application ("firefox" for firefox.desktop); empty when none was found.
    QString desktopFileId;
    QString gtkApplicationId;
    QString wmClassInstance;
    QString wmClassClass;
    // The desktop file's Name=, else the window class.
    QString name;
    // Where the window stands; none when the server could not tell.
    std::optional<WindowGeometry> geometry;
    // When this window (not only its application) came to the front, on the Clock: the X server's time
    // of the change where an event carried it, not the moment it was read; else when it was first seen
    // in front here. It starts again only when the window comes back after another window was in
    // front: none in front between (some window managers pass through none on a switch) and a glance
    // over it do not count.
    QDateTime frontSince;
    // When the window's title (_NET_WM_NAME or WM_NAME) last changed while it was in front, on the
    // Clock: the X server's time of the change, not the moment it was read (a browser's title changes
    // with the tab in front and with its page). Invalid while it shows the title it came to the front
    // with (at frontSince). Only changes seen while the source observes count: invalid whenever it
    // does not, and from the start of observing until the next change. Like frontSince it starts
    // again (invalid) when the window comes back after another window; with none in front, or a
    // glance over it, it stays, and changes meanwhile count. Every write of either property counts,
    // also one that writes the same text again; a change made in the moment between a switch and the
    // source's reading of it is not seen.
    QDateTime titleSince;

    bool operator==(const FrontWindow& other) const = default;
};
