#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

#include <xcb/xcb.h>

// The atoms and window properties of one X connection: the one way the X11 readers intern atoms and
// read properties. Each atom is interned once, on first use, and kept (the server never forgets one).
// Calls that wait for a reply let libxcb queue the events that arrived meanwhile: a reader whose
// events a socket notifier waits for takes them after each (see X11FrontAppSource).
class X11Properties {
public:
    // A property as the server holds it.
    struct Value {
        xcb_atom_t type = XCB_ATOM_NONE;
        quint8 format = 0; // 8, 16 or 32 bits per item
        QByteArray bytes;

        // The 32-bit items (CARDINAL, ATOM, WINDOW); none unless the format is 32.
        std::vector<quint32> items() const;
    };

    explicit X11Properties(xcb_connection_t* connection);

    xcb_connection_t* connection() const { return m_connection; }

    // The atom of that name (made on the server when it has none yet); XCB_ATOM_NONE when the server
    // does not answer.
    xcb_atom_t atom(const char* name);
    // Asks for up to maxBytes of a property of that type (XCB_ATOM_ANY: any) without waiting, so that
    // several requests go out before the first answer is awaited. Nothing is asked for XCB_ATOM_NONE.
    xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                  quint32 maxBytes) const;
    // The answer to ask(): none when nothing was asked, the window is gone or the property is not set.
    // A property of another type than the one asked for comes with its own type and no bytes.
    std::optional<Value> take(xcb_get_property_cookie_t cookie) const;
    // ask() and take().
    std::optional<Value> read(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              quint32 maxBytes) const;

    // Those of the application's own connection (Qt's), or none off X11. GUI thread only.
    static X11Properties* ofApplication();

private:
    xcb_connection_t* m_connection;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};
