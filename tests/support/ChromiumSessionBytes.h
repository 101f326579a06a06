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
QByteArray windowClosed(qint32 window);
QByteArray tabClosed(qint32 tab);

// A long-running browser's file of about the given size: half of it windows closed one after the
// other, half a background window's tabs, each on one untitled page ("https://tab.example/<n>", n of
// seven digits), then the active window, whose selected second tab shows frontUrl, titled "Front
// page". A reader that looks each tab's window up in a list of the closed windows takes the product
// of the two halves. The same bytes every time.
QByteArray longSession(qsizetype bytes, const QByteArray& frontUrl);

} // namespace chromiumsession
