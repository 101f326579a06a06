#pragma once

#include "platform/x11/WindowGeometry.h"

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

    // All of it as one text: two windows of the same key get the same answer from unchanged files.
    QString key() const {
        QString text =
            title + u'\n' + QString::number(frontSince.isValid() ? frontSince.toMSecsSinceEpoch() : -1);
        if (geometry) {
            const QRect& c = geometry->client;
            const QMargins& f = geometry->frame;
            const QMargins& s = geometry->clientShadow;
            for (const int value :
                 {c.x(), c.y(), c.width(), c.height(), f.left(), f.top(), f.right(), f.bottom(), s.left(),
                  s.top(), s.right(), s.bottom(), int(geometry->maximized), int(geometry->fullscreen)}) {
                text += u' ' + QString::number(value);
            }
        }
        return text;
    }
};
