#pragma once

#include "platform/browsers/SessionWindowPlace.h"
#include "platform/x11/WindowGeometry.h"

#include <QDateTime>
#include <QList>
#include <QRect>

#include <optional>
#include <utility>

// Which of the windows a browser's session file knows is the X window in front, by where they stand:
// those whose place fits the X window, and the one chosen among them. A window fits by its bounds when
// all four values (x, y, width, height) lie within two pixels of one place the X window stands in (the
// client window, the client with the window manager's frame, the client less the shadows the browser
// draws) at one of the usual screen scales, a maximized or full-screen window by that state
// (its bounds are where it goes back to). Where several fit, the window the file marks as the front
// one, but only when the file was written after the window came to the front (browsers write a
// switch late); otherwise none: never another window's.
class FrontWindowChoice {
public:
    using Window = std::pair<qint32, SessionWindowPlace>; // the file's window id and its place

    QList<qint32> fitting; // sorted
    std::optional<qint32> chosen;

    // windows: every window of the file; marked: the one it marks as the front one; modified: when the
    // file was written and frontSince when the window came to the front (either invalid: not known).
    static FrontWindowChoice among(const QList<Window>& windows, const WindowGeometry& geometry,
                                   std::optional<qint32> marked, const QDateTime& modified,
                                   const QDateTime& frontSince);

    // Whether a window so placed may be the X window.
    static bool fits(const SessionWindowPlace& place, const WindowGeometry& geometry);
    // Whether bounds the browser wrote describe the X window: the client, the framed or the unshadowed
    // place, all four values against that one place (any values: computed in 64 bits).
    static bool boundsFit(const QRect& bounds, const WindowGeometry& geometry);
    // Whether the file, written then, already says which window came to the front at frontSince.
    static bool markWritten(const QDateTime& modified, const QDateTime& frontSince);
};
