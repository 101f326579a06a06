#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Session files of a Chromium-family browser written byte by byte, as the browser writes them: "SNSS",
// a version, then commands of a 16-bit size, a one-byte id and a payload of little-endian integers or
// a pickle (its size, then fields padded to four bytes).
namespace chromiumsession {

QByteArray header(qint32 version = 3);
QByteArray command(quint8 id, const QByteArray& payload);
QByteArray ints(std::initializer_list<qint32> values);

// An "update tab navigation" command: a pickle of the tab, the navigation's index, its address and
// its title (UTF-16), then the page state and fields a reader skips.
QByteArray navigation(qint32 tab, qint32 index, const QByteArray& url, const QString& title);
// The tab joins the window at that position.
QByteArray tabWindow(qint32 window, qint32 tab, qint32 position);
QByteArray selectedNavigation(qint32 tab, qint32 index);
QByteArray selectedTab(qint32 window, qint32 position);
QByteArray activeWindow(qint32 window);
// A window's bounds and show state (1 normal, 3 maximized, 5 full screen), as the browser writes them
// when a window opens, moves, or becomes the active one.
QByteArray windowBounds(qint32 window, int x, int y, int width, int height, qint32 showState = 1);
// Navigations pruned: from the front of a tab's history (count removed), and count from an index on.
QByteArray prunedFromFront(qint32 tab, qint32 count);
QByteArray pruned(qint32 tab, qint32 index, qint32 count);
QByteArray windowClosed(qint32 window);
QByteArray tabClosed(qint32 tab);

// A long-running browser's file of about the given size: half of it windows closed one after the
// other, half a background window's tabs, each on one untitled page ("https://tab.example/<n>", n of
// seven digits), then the active window, whose selected second tab shows frontUrl, titled "Front
// page". A reader that looks each tab's window up in a list of the closed windows takes the product
// of the two halves. The same bytes every time.
QByteArray longSession(qsizetype bytes, const QByteArray& frontUrl);

// A file of navigation prunes, about `bytes` long: one window whose tab holds the 50 pages
// "https://p.example/<n>" (n from 0), then, for half the bytes, navigations past the 50 a tab's
// history can hold, then prunes of those (id 24), each followed by the last of them written again, and
// every 64 prunes the first page pruned (id 11) and page n + 1 added at the end: `cycles` of those.
// Index i then shows page cycles + i. A reader that keeps the navigations past 50 and moves every one
// of them on each prune takes the product of the two halves.
QByteArray pruneSession(qsizetype bytes, qint32* cycles);

} // namespace chromiumsession
