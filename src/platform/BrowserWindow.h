#pragma once

#include "platform/WindowGeometry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

// The browser window in front, as a browser source is asked about it: its title, where it stands and
// since when it is in front. What is not known is left empty.
struct BrowserWindow {
    BrowserWindow() = default;
    // A window known by its title alone (the settings window's test, callers off X11).
    BrowserWindow(QString windowTitle) // NOLINT(google-explicit-constructor): a title is such a window
        : title(std::move(windowTitle)) {}

    QString title;
    std::optional<WindowGeometry> geometry;
    // When the window came to the front; invalid when not known.
    QDateTime frontSince;
};
