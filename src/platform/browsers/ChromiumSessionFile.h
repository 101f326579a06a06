#pragma once

#include "platform/browsers/BrowserTabSource.h"
#include "platform/browsers/ChromiumBrowserFolders.h"
#include "platform/browsers/SessionReads.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The tab of a running Chromium-family browser (Chromium, Chrome, Brave, Edge, Vivaldi, Opera), read
// from the session file of its profile ("Sessions/Session_*", in older versions "Current Session").
// That file is a log of commands: "SNSS", a version, then commands of a 16-bit size, a one-byte id
// and a payload; a tab's navigations are pickled (tab id, index, address, title). The browser appends
// to it a few seconds after a change, so a page opened just now may not be in it yet. The files are
// read on a worker thread, within a size limit, newest first, each in one pass (time linear in its
// size).
//
// The window is the one whose bounds, as the session last wrote them, fit where the X window in front
// stands (client window or window-manager frame; a maximized or full-screen window by that state).
// Where several fit, the window the session marks active, once the file was written after the window
// came to the front (the browser writes a switch 2.5 s late); where none fits or the mark may be old,
// no tab: never another window's. Without the window's place (off X11), the window the session marks
// active. The tab is that window's selected tab, at its selected navigation; where the window's title
// changed while it was in front (another tab chosen), only once the file was written after that
// change: until the browser saves the tab now in front, none (never the one before). Where the session stores
// page titles, the front window's title chooses among the window's tabs (over a selection not written
// yet), and a title that shows none of them means the page in front is not saved yet. Chromium 156 and
// later store no titles: then the selection decides. A browser started with a DevTools port answers
// through it first (live).
//
// One read at a time, on a pool thread (SessionReads): a look-up while the files are read, or while
// they are unchanged since (sizes and modification times), takes what that read found; each window
// asked about is chosen once from it, and asked again while the files are unchanged, takes that answer.
class ChromiumSessionFile : public BrowserTabSource {
public:
    // Files above this size are not read; at most this many of the newest files are looked at.
    static constexpr qint64 maxFileBytes = 32LL * 1024 * 1024;
    static constexpr int maxFiles = 12;

    // The browsers' configuration folders (each holds profiles, or is one, as Opera's is), or the
    // given folders (tests). live, when given, is asked first.
    explicit ChromiumSessionFile(QStringList browserFolders = chromiumbrowserfolders::all(),
                                 std::unique_ptr<BrowserTabSource> live = nullptr);
    ~ChromiumSessionFile() override;

    QString browserName() const override;
    QCoro::Task<BrowserTab> activeTab(BrowserWindow window) override;
    FileStamps sessionStamps() const override;

    // The session files of the folders' profiles, newest first, at most maxFiles.
    static QStringList sessionFiles(const QStringList& browserFolders);
    // The tab in front, from one session file's bytes (last modified then, when known), for the
    // window in front (its title and place as far as known).
    static BrowserTab tabFromSession(const QByteArray& file, const BrowserWindow& window,
                                     const QDateTime& modified = QDateTime());
    // Reads the folders' session files and chooses (blocking).
    static BrowserTab readActiveTab(const QStringList& browserFolders, const BrowserWindow& window);

    // How many reads of the files this source started, and how many times it chose a tab among the
    // files' windows and tabs (tests).
    int readsStarted() const;
    int choicesMade() const;

private:
    struct Sessions;

    // The pool thread's part: every session file read once; none when they are as last found them.
    static Sessions readSessions(const QStringList& browserFolders);
    static std::optional<Sessions> readChanged(const QStringList& browserFolders, const Sessions* last);
    static BrowserTab choose(const Sessions& sessions, const BrowserWindow& window);

    std::unique_ptr<BrowserTabSource> m_live;
    std::unique_ptr<SessionReads<Sessions>> m_reads;
};
