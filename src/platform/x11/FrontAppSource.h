#pragma once

#include "platform/x11/FrontWindow.h"

#include <QObject>
#include <QString>

#include <optional>

// Tells which window is in front, reports each change of the application in front, and reads window
// titles. The X11 implementation follows the root window's _NET_ACTIVE_WINDOW; tests use a fake.
// The application's own windows that the user works in (the report, settings, day-planning and log
// windows, the in-app browser's) are an application in front like any other, named ownDesktopFileId
// and ownName; the glances laid over the work (the popover, the toasts, the floating panel) are not
// reported, so the application behind stays in front.
class FrontAppSource : public QObject {
    Q_OBJECT

public:
    static inline const QString ownDesktopFileId = QStringLiteral("pendlow");
    static inline const QString ownName = QStringLiteral("Pendlow");

    using QObject::QObject;
    ~FrontAppSource() override = default;

    // Begins and ends reporting activated() and frontWindowChanged(), and following the title changes
    // of the window in front (FrontWindow::titleSince); both may be called repeatedly. Starting emits
    // nothing: the window in front then is frontmostWindow()'s.
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
    // The window in front now, read afresh (round trips to the X server); none when there is none, it
    // is gone, or it is one of the glances.
    virtual std::optional<FrontWindow> frontmostWindow() = 0;
    // The window's title; none when it has none, it is empty or the window is gone.
    virtual std::optional<QString> windowTitle(quint32 windowId) = 0;
    // Whether window titles can be read at all on this desktop.
    virtual bool canReadWindowTitles() const = 0;

Q_SIGNALS:
    // Another application came to the front. The glances are not reported.
    void activated(const FrontWindow& window);
    // While observing: another window came to the front, of this application or another (a switch
    // between two windows of one browser too, which is no activated()). windowId is the window now in
    // front, as FrontWindow::windowId names it; 0 when none is (no active window, or the one named is
    // gone). Some window managers, openbox among them, pass through none on a switch, also on the way
    // to a glance and back: then 0 may come before the next window (or before the same one again),
    // unless the next change had arrived when the source read none. The glances are no change: the
    // window behind them stays in front, and coming back from a glance to it is none either. Never the
    // same windowId twice in a row; a switch there and back faster than the source reads it may not
    // be seen at all. Where one change also brings
    // another application, activated() comes first. Costs no X round trip beyond reading the switch:
    // a consumer waiting for a window to leave the front waits on this, not on a timer.
    void frontWindowChanged(quint32 windowId);
};
