#pragma once

#include "platform/browsers/BrowserTab.h"
#include "platform/browsers/BrowserWindow.h"
#include "platform/browsers/SessionWindowPlace.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a look-up needs of Firefox's session (the JSON of "recovery.jsonlz4"), kept while the file is
// unchanged: each window's selected tab at its current entry, where the window stands ("screenX",
// "screenY", "width", "height" and "sizemode"; a maximized window keeps the bounds it goes back to),
// and the window the session marks as selected.
//
// The tab of the window in front is the selected tab of a window whose title the X window's title,
// less the browser's name, is exactly ("Docs - Draft — Mozilla Firefox" is not "Docs"). Where the X
// window's place is known, only windows in that place count: one gives its tab; where several fit, the
// session's selected window, once the file was written after the window came to the front; else none,
// never another window's. Without the place, the selected window among those of that title, else the
// first. Without a title either, the selected window's tab.
class FirefoxSession {
public:
    struct Window {
        std::optional<BrowserTab> tab; // the selected tab's current entry, when it has an address
        SessionWindowPlace place;
    };

    QList<Window> windows;
    // The session's "selectedWindow" (counted from 1) when it names one of the windows.
    std::optional<qint32> selectedWindow;
    QDateTime modified; // when the file was written; invalid when not known
    QString problem;    // why it gives no tab (the text is not a session); empty when it may

    // Walked in place, without a document of the whole session (which costs three times its text).
    static FirefoxSession fromJson(const QByteArray& json, const QDateTime& modified = QDateTime());

    BrowserTab tabFor(const BrowserWindow& window) const;
};
