#pragma once

#include "platform/browsers/BrowserTabSource.h"
#include "platform/browsers/FileStamp.h"
#include "platform/browsers/FirefoxSession.h"
#include "platform/browsers/SessionReads.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The active tab of a running Firefox, read from the session file it keeps in its profile
// ("sessionstore-backups/recovery.jsonlz4": "mozLz40\0", the decompressed size, then one LZ4 block of
// JSON). Firefox rewrites that file about every 15 s, so a tab opened just now may not be in it yet.
// The profile is the one profiles.ini names as the default. The files are read and decoded on a
// pool thread, one read at a time (SessionReads): a look-up while a read runs, or while the files are
// unchanged (size and modification time), takes what that read found, and a window already asked
// about takes its answer. FirefoxSession says which window's tab is the one in front. Private windows
// are never in it. Only regular files are opened, and never so that the open blocks: a FIFO or a
// device in place of profiles.ini or the session file is none.
class FirefoxSessionStore : public BrowserTabSource {
public:
    // Files above this size are not read.
    static constexpr qint64 maxFileBytes = 32LL * 1024 * 1024;
    static constexpr qint64 maxDecodedBytes = 128LL * 1024 * 1024;

    // The folders that may hold profiles.ini (~/.mozilla/firefox, the XDG configuration folder's
    // mozilla/firefox, the snap's and the Flatpak's), or the given folders (tests).
    explicit FirefoxSessionStore(QStringList firefoxFolders = defaultFolders());

    QString browserName() const override;
    QCoro::Task<BrowserTab> activeTab(BrowserWindow window) override;
    FileStamps sessionStamps() const override;

    static QStringList defaultFolders();
    // The profile folder profiles.ini in that folder names: the default of an install section, else
    // the profile marked Default=1, else the first profile. None without a usable profiles.ini.
    static std::optional<QString> profileFolder(const QString& firefoxFolder);
    // The JSON inside a "mozLz40" file; none for anything that is not one whole such file.
    static std::optional<QByteArray> decompress(QByteArrayView file);
    // The selected tab of the window that title names (see FirefoxSession), from the session JSON.
    static BrowserTab tabFromSession(const QByteArray& json, const QString& windowTitle);
    // Reads the session file of the folders' first default profile that has one (blocking; the pool
    // thread's part); a session with its problem when there is none or it cannot be read.
    static FirefoxSession readSession(const QStringList& firefoxFolders);
    static BrowserTab readActiveTab(const QStringList& firefoxFolders, const QString& windowTitle);

    // How many reads of the file this source started, and how many times it chose a window's tab
    // (tests).
    int readsStarted() const;
    int choicesMade() const;

private:
    // What one read found: the session, and the stamps of the files it depends on (each folder's
    // profiles.ini and the session file of the profile it names), taken before the read.
    struct Files {
        FileStamps stamps;
        FirefoxSession session;
    };
    static std::optional<Files> readFiles(const QStringList& firefoxFolders, const Files* last);

    SessionReads<Files> m_reads;
};
