#pragma once

#include "platform/browsers/BrowserTabSource.h"
#include "platform/browsers/FirefoxSession.h"
#include "platform/browsers/SessionReads.h"
#include "platform/browsers/WindowAnswers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The active tab of a running Firefox, read from the session file it keeps in its profile
// ("sessionstore-backups/recovery.jsonlz4": "mozLz40\0", the decompressed size, then one LZ4 block of
// JSON). Firefox rewrites that file about every 15 s, so a tab opened just now may not be in it yet.
// The profile is the one profiles.ini names as the default. The file is read and decoded on a
// worker thread, one read at a time: a look-up while a read runs, or while the file is unchanged (size
// and modification time), takes what that read found, and a window already asked about takes its
// answer. FirefoxSession says which window's tab is the one in front. Private windows are never in it.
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
    // Reads the session file of the folders' first default profile that has one (blocking; the worker
    // thread's part); a session with its problem when there is none or it cannot be read.
    static FirefoxSession readSession(const QStringList& firefoxFolders);
    static BrowserTab readActiveTab(const QStringList& firefoxFolders, const QString& windowTitle);

    // How many reads of the file this source started, and how many times it chose a window's tab
    // (tests).
    int readsStarted() const;
    int choicesMade() const;

private:
    using Reads = SessionReads<std::shared_ptr<const FirefoxSession>>;
    using Answers = WindowAnswers<FirefoxSession>;

    QStringList m_folders;
    Reads m_reads;
    // Shared with the look-ups under way, which may end after this source.
    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
};
