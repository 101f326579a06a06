#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

#include <xcb/xcb.h>

// A display of the test's own (Xvfb) with a window manager (openbox, xfwm4...), both started by the
// test and stopped by their PIDs, and a connection of the test's that makes windows there, asks the
// window manager to activate them, and records the server's times of the changes of the active window
// (the root window's PropertyNotify events). A source under test reads the display through a
// connection of its own: point $DISPLAY at name() while it connects.
class ManagedDisplay {
public:
    ManagedDisplay() = default;
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    // Empty on success, else what went wrong.
    QString start(const QString& windowManagerName, const QStringList& arguments);

    QByteArray name() const { return m_name; }
    QByteArray windowManagerOutput();

    xcb_atom_t atom(const char* name);
    xcb_window_t propertyWindow(xcb_window_t window, const char* name);

    // A mapped top-level window of an application with that window class, process id and window type,
    // titled "Document - <class>".
    xcb_window_t window(const QByteArray& windowClass, quint32 pid,
                        const char* type = "_NET_WM_WINDOW_TYPE_NORMAL");
    // Replaces a property of the window (8-bit items) and answers the server's time of the change.
    xcb_timestamp_t changeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                   const QByteArray& bytes);

    // Asks the window manager to activate the window, as a pager or a task bar does.
    void requestActivation(xcb_window_t window);
    void askActivation(xcb_window_t window);
    xcb_window_t activeWindow();
    // Waits until the window asked for last is the active one, asking again while it is not.
    bool waitUntilActive(xcb_window_t window);
    // The server's time of the first change of the active window since the last request; none when the
    // window asked for was active already (a window manager may activate a window it maps).
    std::optional<xcb_timestamp_t> firstChangeSinceRequest() const { return m_firstChangeSinceRequest; }

    // Waits until the window manager manages the window. A window mapped while it was still starting
    // may be missed: such a window is asked to be mapped again.
    bool waitUntilManaged(xcb_window_t window);
    // Whether the window manager lists the window among the ones it manages.
    bool manages(xcb_window_t window);

private:
    void takeEvents();
    void sync();

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    std::optional<xcb_timestamp_t> m_firstChangeSinceRequest;
};
