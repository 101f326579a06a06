#pragma once

#include "platform/x11/FrontWindow.h"

#include <QString>

// The application in front as the usage records name it: the id of AppIdentity, its display name,
// and its front window.
struct FrontApplication {
    QString appId;
    QString name;
    qint64 processId = 0;
    quint32 windowId = 0;
    // Where the front window stands and since when it is in front, for the browser sources.
    std::optional<WindowGeometry> geometry;
    QDateTime frontSince;
    QDateTime titleSince;

    bool operator==(const FrontApplication& other) const = default;

    static FrontApplication from(const FrontWindow& window);
};
