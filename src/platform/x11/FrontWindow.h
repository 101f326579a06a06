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
    // in front here.
    QDateTime frontSince;
    // When the window's title last changed while it was in front, on the Clock (the X server's time of
    // the change); invalid while it shows the title it came to the front with.
    QDateTime titleSince;

    bool operator==(const FrontWindow& other) const = default;
};
