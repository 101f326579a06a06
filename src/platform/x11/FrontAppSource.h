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

    // Begins and ends reporting activated(); both may be called repeatedly.
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
    // The window in front now; none when there is none, it is gone, or it is one of the glances.
    virtual std::optional<FrontWindow> frontmostWindow() = 0;
    // The window's title; none when it has none, it is empty or the window is gone.
    virtual std::optional<QString> windowTitle(quint32 windowId) = 0;
    // Whether window titles can be read at all on this desktop.
    virtual bool canReadWindowTitles() const = 0;

Q_SIGNALS:
    // Another application came to the front. The glances are not reported.
    void activated(const FrontWindow& window);
    // While observing: another window came to the front, of this application or another (windowId 0:
    // none is in front now). The glances are no such change: the window behind them stays in front.
    void frontWindowChanged(quint32 windowId);
};
