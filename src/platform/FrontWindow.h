#pragma once

#include <QDateTime>
#include <QString>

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
    // When the window came to the front, on the Clock: the X server's time of the change, not the
    // moment it was read. Invalid where the source does not know it (the window found in front).
    QDateTime frontSince;

    bool operator==(const FrontWindow& other) const = default;
};
