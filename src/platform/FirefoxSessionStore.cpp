#include "platform/FirefoxSessionStore.h"

#include "core/DecodingError.h"
#include "core/JsonByteReader.h"
#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/BrowserWindowTitle.h"
#include "platform/WorkerRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lz4.h>

#include <climits>
#include <cmath>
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
    QFile file(path);
    QList<IniSection> sections;
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        return sections;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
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

// A value of the session as QJsonValue::toInt(1) takes it: a whole number within int's range, else 1.
int wholeOrOne(const std::optional<double>& number) {
    if (!number || !(*number >= double(INT_MIN) && *number <= double(INT_MAX)) ||
        *number != std::trunc(*number)) {
        return 1;
    }
    return int(*number);
}

int oneBasedIndex(const std::optional<double>& number, qsizetype count) {
    // Firefox counts from 1; a missing or odd index means the first.
    const int index = wholeOrOne(number);
    return index >= 1 && index <= count ? index - 1 : 0;
}

// The next value when it is a number; anything else is skipped and gives none.
std::optional<double> numberOrNone(JsonByteReader& reader, const JsonPlace& place) {
    if (reader.peekKind() != JsonByteReader::Kind::number) {
        reader.skipValue();
        return std::nullopt;
    }
    return reader.requiredNumber(place);
}

// The next value when it is a string; anything else is skipped and gives an empty text.
QString stringOrEmpty(JsonByteReader& reader, const JsonPlace& place) {
    if (reader.peekKind() != JsonByteReader::Kind::string) {
        reader.skipValue();
        return QString();
    }
    return reader.requiredString(place);
}

// Where the elements of an array begin (none when the value is not an array), the array skipped.
std::vector<qsizetype> elementOffsets(JsonByteReader& reader, const JsonPlace& place) {
    std::vector<qsizetype> offsets;
    if (reader.peekKind() != JsonByteReader::Kind::array) {
        reader.skipValue();
        return offsets;
    }
    reader.readArray(place, [&](qsizetype) {
        offsets.push_back(reader.offset());
        reader.skipValue();
    });
    return offsets;
}

// Reads the object at the reader's place with handler(key), or skips a value of another kind (which
// the session's reader took as an empty object). A key given twice counts with its last value.
template <typename Handler>
void readObjectOrSkip(JsonByteReader& reader, const JsonPlace& place, Handler&& handler) {
    if (reader.peekKind() != JsonByteReader::Kind::object) {
        reader.skipValue();
        return;
    }
    reader.readObject(place, handler);
}

// What the session says of a window: where its tabs begin and which one is selected.
struct WindowPlaces {
    std::vector<qsizetype> tabs;
    std::optional<double> selected;
};

// The session's windows, from one pass over the whole text that checks it is JSON and keeps only the
// places of the tabs: a session of a thousand tabs is a few kilobytes of them. Throws DecodingError
// for text that is not JSON or not an object.
struct SessionPlaces {
    std::vector<WindowPlaces> windows;
    std::optional<double> selectedWindow;

    static SessionPlaces read(JsonByteReader& reader) {
        const JsonPlace root;
        SessionPlaces session;
        reader.readObject(root, [&](const QByteArray& key) {
            if (key == "windows") {
                session.windows.clear();
                if (reader.peekKind() != JsonByteReader::Kind::array) {
                    reader.skipValue();
                    return;
                }
                reader.readArray(root, [&](qsizetype) {
                    WindowPlaces& window = session.windows.emplace_back();
                    readObjectOrSkip(reader, root, [&](const QByteArray& member) {
                        if (member == "tabs") {
                            window.tabs = elementOffsets(reader, root);
                        } else if (member == "selected") {
                            window.selected = numberOrNone(reader, root);
                        } else {
                            reader.skipValue();
                        }
                    });
                });
            } else if (key == "selectedWindow") {
                session.selectedWindow = numberOrNone(reader, root);
            } else {
                reader.skipValue();
            }
        });
        reader.finish();
        return session;
    }
};

// The current entry of the window's selected tab, read where the pass above found that tab.
std::optional<BrowserTab> selectedTab(JsonByteReader& reader, const WindowPlaces& window) {
    if (window.tabs.empty()) {
        return std::nullopt;
    }
    const JsonPlace place;
    reader.seek(window.tabs[size_t(oneBasedIndex(window.selected, qsizetype(window.tabs.size())))]);
    std::vector<qsizetype> entries;
    std::optional<double> index;
    readObjectOrSkip(reader, place, [&](const QByteArray& key) {
        if (key == "entries") {
            entries = elementOffsets(reader, place);
        } else if (key == "index") {
            index = numberOrNone(reader, place);
        } else {
            reader.skipValue();
        }
    });
    if (entries.empty()) {
        return std::nullopt;
    }
    reader.seek(entries[size_t(oneBasedIndex(index, qsizetype(entries.size())))]);
    QString url;
    QString title;
    readObjectOrSkip(reader, place, [&](const QByteArray& key) {
        if (key == "url") {
            url = stringOrEmpty(reader, place);
        } else if (key == "title") {
            title = stringOrEmpty(reader, place);
        } else {
            reader.skipValue();
        }
    });
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return BrowserTab{url, title, QString()};
}

// The tab of the window in front (no title), or of the first window whose title shows it, from the
// places the pass over the session found.
BrowserTab tabOfSession(JsonByteReader& reader, const SessionPlaces& session, const QString& windowTitle) {
    if (session.windows.empty()) {
        return BrowserTab::failure(u"Firefox has no open window"_s);
    }
    if (windowTitle.isEmpty()) {
        const WindowPlaces& front =
            session.windows[size_t(oneBasedIndex(session.selectedWindow, qsizetype(session.windows.size())))];
        if (std::optional<BrowserTab> tab = selectedTab(reader, front)) {
            return *tab;
        }
        return BrowserTab::failure(u"Firefox's front window shows no page"_s);
    }
    for (const WindowPlaces& window : session.windows) {
        const std::optional<BrowserTab> tab = selectedTab(reader, window);
        if (tab && browserwindowtitle::shows(windowTitle, tab->title, *tab->url)) {
            return *tab;
        }
    }
    return BrowserTab::failure(u"Firefox has not saved that tab yet"_s);
}
} // namespace

FirefoxSessionStore::FirefoxSessionStore(QStringList firefoxFolders)
    : m_folders(std::move(firefoxFolders)) {}

QString FirefoxSessionStore::browserName() const {
    return u"Firefox"_s;
}

QStringList FirefoxSessionStore::defaultFolders() {
    const QString home = QDir::homePath();
    return {home + u"/.mozilla/firefox"_s, home + u"/snap/firefox/common/.mozilla/firefox"_s,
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
    // Walked in place, without a document of the whole session (which costs three times its text).
    try {
        JsonByteReader reader(json);
        if (reader.peekKind() != JsonByteReader::Kind::object) {
            return BrowserTab::failure(u"Firefox's session file could not be read"_s);
        }
        return tabOfSession(reader, SessionPlaces::read(reader), windowTitle);
    } catch (const DecodingError&) {
        // Text that is not JSON, or an index read on the way back that no double holds.
        return BrowserTab::failure(u"Firefox's session file could not be read"_s);
    }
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
} // namespace

BrowserTab FirefoxSessionStore::readActiveTab(const QStringList& firefoxFolders, const QString& windowTitle) {
    bool anyProfile = false;
    for (const QString& folder : firefoxFolders) {
        const std::optional<QString> profile = profileFolder(folder);
        if (!profile) {
            continue;
        }
        anyProfile = true;
        const QString path = QDir(*profile).filePath(u"sessionstore-backups/recovery.jsonlz4"_s);
        if (!QFile::exists(path)) {
            continue;
        }
        const std::optional<QByteArray> json = sessionJson(path);
        if (!json) {
            return BrowserTab::failure(u"Firefox's session file could not be read"_s);
        }
        return tabFromSession(*json, windowTitle);
    }
    return BrowserTab::failure(anyProfile ? u"Firefox is not running (no session file)"_s
                                          : u"No Firefox profile found"_s);
}

QCoro::Task<BrowserTab> FirefoxSessionStore::activeTab(BrowserWindow window) {
    // One read at a time, and none for a title already answered while the files are unchanged: the
    // profiles.ini files and the session file of the profile they name.
    const QString windowTitle = window.title;
    Reads::Unchanged unchanged = [](const FileStamps& last) { return FileStamp::again(last) == last; };
    std::function<Reads::Read()> read = [folders = m_folders, windowTitle] {
        Reads::Read done;
        for (const QString& folder : folders) {
            done.stamps.append(FileStamp::of(QDir(folder).filePath(u"profiles.ini"_s)));
            if (const std::optional<QString> profile = profileFolder(folder)) {
                done.stamps.append(
                    FileStamp::of(QDir(*profile).filePath(u"sessionstore-backups/recovery.jsonlz4"_s)));
            }
        }
        done.answer = readActiveTab(folders, windowTitle);
        return done;
    };
    const BrowserTab tab = co_await m_reads.answer(windowTitle, std::move(unchanged), std::move(read));
    co_return tab;
}

int FirefoxSessionStore::readsStarted() const {
    return m_reads.reads();
}
