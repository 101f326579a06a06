#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

// A heavy Firefox session as Firefox keeps it, for benchmarks and the tests of the real binary: tabCount
// tabs in three windows (two thirds, a fifth and the rest of them; the second window selected), each
// tab of four history entries at its last, with a typed comment and a favicon: for 1,500 tabs about
// 11 MB of JSON and about 8 MB once compressed ("mozLz40", LZ4: the favicons' and page states' base64
// hardly compress). Each window's selected tab is its middle one; each window stands at a place of its
// own, 600×700 pixels. The same seed every time, so every run reads the same session.
namespace firefoxsessionsample {

// The session's JSON. With longTitleBytes, the second window's selected tab has a title of that many
// bytes in place of its own (a page that set an endless title).
QByteArray json(int tabCount, qsizetype longTitleBytes = 0);

// The first and third windows as X shows them: the page title of the selected tab (the window is titled
// "<page title> — Mozilla Firefox") and where the window stands on the screen.
struct FrontWindow {
    QString pageTitle;
    QRect place;
};
QList<FrontWindow> frontWindows(int tabCount);

// The JSON as Firefox writes it to recovery.jsonlz4.
QByteArray mozLz4(const QByteArray& json);

// Writes the Firefox folder: profiles.ini naming the profile p.default, and the session file as that
// profile's sessionstore-backups/recovery.jsonlz4. False when a file cannot be written.
bool writeFirefoxFolder(const QString& folder, const QByteArray& sessionFile);

} // namespace firefoxsessionsample
