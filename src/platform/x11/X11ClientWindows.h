#pragma once

#include "platform/x11/ClientWindowList.h"

class X11Properties;

// The client windows the window manager lists on the root window: _NET_CLIENT_LIST_STACKING
// (bottom to top), else _NET_CLIENT_LIST, with each window's WM_CLASS and title (X11WindowTitle's
// rule). Windows that have gone meanwhile are left out. Off X11 the list is empty.
class X11ClientWindows : public ClientWindowList {
public:
    QList<ClientWindow> clientWindowsByStacking() const override;

    // The same through the given connection's properties.
    static QList<ClientWindow> read(X11Properties& properties);
};
