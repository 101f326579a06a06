#pragma once

#include "platform/x11/FrontAppSource.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11ServerTime.h"
#include "platform/x11/X11WindowTitle.h"

#include <QDateTime>
#include <QHash>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

// The front application on X11: a connection of its own to the display, PropertyNotify events of the
// root window's _NET_ACTIVE_WINDOW (no polling), and the active window's _NET_WM_PID, WM_CLASS and
// _GTK_APPLICATION_ID, matched to a desktop file for the name. Every reply is followed by taking the
// events libxcb queued meanwhile, so no switch waits for an unrelated wake-up; observing selects the
// events before it reads the window in front, so no switch falls between the two. Each change of the
// window in front is read once: it gives frontWindowChanged, and activated where the application
// changed, with the server's time of its event turned into the Clock's time (X11ServerTime). While
// observing, the PropertyNotify events of the window in front (and of no other) are selected too, for
// the time of its title changes (titleSince; the events of its other properties are taken and
// dropped); it loses the selection when another window comes to the front. Titles follow
// X11WindowTitle's rule. Windows of this process and of the pendlow-web helper it started are this
// application's, except the glances (any window type other than normal or dialog: the popover, the
// toasts, the floating panel), which are not reported; nor are windows that are gone and windows
// without any name. Without a display it reports nothing and reads no titles.
class X11FrontAppSource : public FrontAppSource {
    Q_OBJECT

public:
    // Titles longer than this many bytes are cut.
    static constexpr quint32 maximumTitleBytes = X11WindowTitle::maximumBytes;

    explicit X11FrontAppSource(QObject* parent = nullptr);
    ~X11FrontAppSource() override;

    void startObserving() override;
    void stopObserving() override;
    std::optional<FrontWindow> frontmostWindow() override;
    std::optional<QString> windowTitle(quint32 windowId) override;
    bool canReadWindowTitles() const override;

private:
    struct Names {
        QString desktopFileId;
        QString name;
    };

    // The root window's active window, as read once.
    struct Seen {
        std::optional<FrontWindow> window; // a window the user works in
        bool glance = false;               // one of our glances: the window behind stays in front
    };

    void readEvents();
    void reportFront(xcb_timestamp_t changedAt);
    // Whether the window just read is of the application last reported.
    bool sameApplication(const FrontWindow& front) const;
    // Sets the window's frontSince to the server's time of the change that brought it to the front.
    void stampFrontSince(FrontWindow& front, xcb_timestamp_t changedAt);
    void noteEvent(xcb_generic_event_t* event);
    void takeQueuedEvents();
    // One round trip that gives the server's time now (X11ServerTime).
    void measureServerTime();
    // Reads the window in front and follows it, with its frontSince and titleSince.
    Seen lookAtFront();
    // The window the root window names as active; no window for none, one that is gone, or a glance.
    Seen readFront();
    std::optional<FrontWindow> describe(xcb_window_t window, bool* glance);
    // Follows the window now in front (XCB_WINDOW_NONE: none is; the one followed stays): another one
    // starts its frontSince and forgets the title change noted for the one before.
    void follow(xcb_window_t window);
    // Selects the PropertyNotify events of this window alone (XCB_WINDOW_NONE: of none).
    void watchTitleOf(xcb_window_t window);
    // Turns the noted title change of the window in front into the Clock's time.
    void settleTitleChange();
    // Whether a window of this application is one the user works in, not a glance.
    bool isWorkWindow(xcb_window_t window);
    Names namesFor(const QString& gtkApplicationId, const QString& instance, const QString& windowClass);
    // The property's bytes and the atom, each followed by taking the events queued meanwhile.
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 maxBytes);
    xcb_atom_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    bool m_observing = false;
    bool m_activeChanged = false;
    // The server's time of the first change of the active window since it was last read.
    xcb_timestamp_t m_activeChangedAt = XCB_CURRENT_TIME;
    // An unmapped window of our own whose property changes the server stamps for measureServerTime.
    xcb_window_t m_timeWindow = XCB_WINDOW_NONE;
    X11ServerTime m_serverTime;
    bool m_reading = false;
    bool m_readScheduled = false;
    std::optional<FrontWindow> m_lastReported;
    // The window frontWindowChanged last told (none before observing starts).
    xcb_window_t m_toldWindowId = XCB_WINDOW_NONE;
    // The window last found in front and since when (as first seen here, or from its event); none in
    // front and the glances leave it as it is.
    xcb_window_t m_frontWindowId = XCB_WINDOW_NONE;
    QDateTime m_frontSince;
    // Whether m_frontSince is final: stamped from the event that brought the window, or the window was
    // in front when observing started; else the next report stamps it.
    bool m_frontSinceKept = false;
    // The window whose PropertyNotify events are selected: the one in front while observing.
    xcb_window_t m_titleWindow = XCB_WINDOW_NONE;
    xcb_atom_t m_netWmNameAtom = XCB_ATOM_NONE;
    // The server's time of the last title change of the window in front, until settleTitleChange()
    // turns it into titleSince.
    std::optional<xcb_timestamp_t> m_titleChangedAt;
    QDateTime m_titleSince;
    QHash<QString, Names> m_namesCache;
    X11Properties m_properties{nullptr};
};
