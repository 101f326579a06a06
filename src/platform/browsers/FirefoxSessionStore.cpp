#include "platform/browsers/FirefoxSessionStore.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/browsers/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lz4.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr char magic[] = "mozLz40"; // followed by its terminating zero: 8 bytes
constexpr qsizetype magicBytes = 8;
constexpr qsizetype headerBytes = magicBytes + 4;

struct IniSection {
    QString name;
    QHash<QString, QString> values;
};

QList<IniSection> readIni(const QString& path) {
    QList<IniSection> sections;
    QByteArray bytes;
    try {
        bytes = PrivateFile::read(path, 1024 * 1024);
    } catch (const PrivateFileError&) {
        return sections; // missing, too large, or no regular file (a FIFO would block)
    }
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append(IniSection{line.mid(1, line.size() - 2), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !sections.isEmpty()) {
            sections.last().values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return sections;
}

QString resolve(const QString& folder, const QString& path, bool relative) {
    return relative ? QDir(folder).filePath(path) : path;
}

} // namespace

FirefoxSessionStore::FirefoxSessionStore(QStringList firefoxFolders)
    : m_reads([folders = std::move(firefoxFolders)](const Files* last) { return readFiles(folders, last); },
              [](const Files& files, const BrowserWindow& window) { return files.session.tabFor(window); }) {}

QString FirefoxSessionStore::browserName() const {
    return u"Firefox"_s;
}

QStringList FirefoxSessionStore::defaultFolders() {
    const QString home = QDir::homePath();
    // Firefox keeps a folder it used before in ~/.mozilla; a new one (Firefox 147 and later) goes to
    // the XDG configuration folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", home + u"/.config"_s);
    return {home + u"/.mozilla/firefox"_s, config + u"/mozilla/firefox"_s,
            home + u"/snap/firefox/common/.mozilla/firefox"_s,
            home + u"/.var/app/org.mozilla.firefox/.mozilla/firefox"_s};
}

std::optional<QString> FirefoxSessionStore::profileFolder(const QString& firefoxFolder) {
    const QList<IniSection> sections = readIni(QDir(firefoxFolder).filePath(u"profiles.ini"_s));
    std::optional<QString> marked;
    std::optional<QString> first;
    for (const IniSection& section : sections) {
        if (section.name.startsWith(u"Install"_s)) {
            const QString path = section.values.value(u"Default"_s);
            if (!path.isEmpty()) {
                // Install sections name the profile relative to the folder.
                return resolve(firefoxFolder, path, true);
            }
        } else if (section.name.startsWith(u"Profile"_s)) {
            const QString path = section.values.value(u"Path"_s);
            if (path.isEmpty()) {
                continue;
            }
            const QString folder =
                resolve(firefoxFolder, path, section.values.value(u"IsRelative"_s, u"1"_s) == u"1"_s);
            if (!first) {
                first = folder;
            }
            if (!marked && section.values.value(u"Default"_s) == u"1"_s) {
                marked = folder;
            }
        }
    }
    return marked ? marked : first;
}

std::optional<QByteArray> FirefoxSessionStore::decompress(QByteArrayView file) {
    if (file.size() < headerBytes || std::memcmp(file.data(), magic, magicBytes) != 0) {
        return std::nullopt;
    }
    const auto* size = reinterpret_cast<const unsigned char*>(file.data() + magicBytes);
    const quint32 decodedBytes =
        quint32(size[0]) | (quint32(size[1]) << 8) | (quint32(size[2]) << 16) | (quint32(size[3]) << 24);
    if (decodedBytes == 0 || decodedBytes > maxDecodedBytes) {
        return std::nullopt;
    }
    std::optional<QByteArray> decoded;
    try {
        decoded.emplace(qsizetype(decodedBytes), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const int written = LZ4_decompress_safe(file.data() + headerBytes, decoded->data(),
                                            int(file.size() - headerBytes), int(decodedBytes));
    // A file cut off while it was written decodes to less than it announced, or not at all.
    if (written != int(decodedBytes)) {
        return std::nullopt;
    }
    return decoded;
}

BrowserTab FirefoxSessionStore::tabFromSession(const QByteArray& json, const QString& windowTitle) {
    return FirefoxSession::fromJson(json).tabFor(windowTitle);
}

namespace {
// The session's JSON from the file, or none when the file cannot be read or decoded. Both are blocks
// large enough to be mapped for them alone (HeapTrim::keepLargeBlocksMapped), given back to the system
// as they go, and the compressed bytes go before the JSON is walked.
std::optional<QByteArray> sessionJson(const QString& path) {
    QByteArray file;
    try {
        file = PrivateFile::read(path, FirefoxSessionStore::maxFileBytes);
    } catch (const PrivateFileError&) {
        return std::nullopt;
    }
    return FirefoxSessionStore::decompress(file);
}

FirefoxSession failed(const QString& problem) {
    FirefoxSession session;
    session.problem = problem;
    return session;
}
} // namespace

FirefoxSession FirefoxSessionStore::readSession(const QStringList& firefoxFolders) {
    bool anyProfile = false;
    for (const QString& folder : firefoxFolders) {
        const std::optional<QString> profile = profileFolder(folder);
        if (!profile) {
            continue;
        }
        anyProfile = true;
        const QString path = QDir(*profile).filePath(u"sessionstore-backups/recovery.jsonlz4"_s);
        // Stamped before it is read: a file rewritten meanwhile is newer than its stamp.
        const FileStamp stamp = FileStamp::of(path);
        if (stamp.size < 0) {
            continue;
        }
        const std::optional<QByteArray> json = sessionJson(path);
        if (!json) {
            return failed(u"Firefox's session file could not be read"_s);
        }
        return FirefoxSession::fromJson(*json, stamp.modified);
    }
    return failed(anyProfile ? u"Firefox is not running (no session file)"_s : u"No Firefox profile found"_s);
}

BrowserTab FirefoxSessionStore::readActiveTab(const QStringList& firefoxFolders, const QString& windowTitle) {
    return readSession(firefoxFolders).tabFor(windowTitle);
}

std::optional<FirefoxSessionStore::Files> FirefoxSessionStore::readFiles(const QStringList& firefoxFolders,
                                                                         const Files* last) {
    Files files;
    for (const QString& folder : firefoxFolders) {
        files.stamps.append(FileStamp::of(QDir(folder).filePath(u"profiles.ini"_s)));
        if (const std::optional<QString> profile = profileFolder(folder)) {
            files.stamps.append(
                FileStamp::of(QDir(*profile).filePath(u"sessionstore-backups/recovery.jsonlz4"_s)));
        }
    }
    if (last && last->stamps == files.stamps) {
        return std::nullopt;
    }
    files.session = readSession(firefoxFolders);
    return files;
}

QCoro::Task<BrowserTab> FirefoxSessionStore::activeTab(BrowserWindow window) {
    return m_reads.tabFor(std::move(window));
}

FileStamps FirefoxSessionStore::sessionStamps() const {
    return m_reads.lastStamps();
}

int FirefoxSessionStore::readsStarted() const {
    return m_reads.reads();
}

int FirefoxSessionStore::choicesMade() const {
    return m_reads.choices();
}
