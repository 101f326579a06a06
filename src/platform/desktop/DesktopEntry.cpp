/*
 * Reads freedesktop desktop files to give an application's name, icon and window class. The
 * applications folders are listed once into an id-to-path table that find and findByWindowClass
 * share. Each lookup then parses the chosen file with read, which keeps only the [Desktop Entry]
 * group and prefers a name localized for the current locale.
 */
#include "platform/desktop/DesktopEntry.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStandardPaths>

namespace {
QStringList applicationFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// Every desktop file of the applications folders by id, the user's own first; built once.
const QHash<QString, QString>& desktopFilesById() {
    // The mutex makes the one-time build safe across threads. After it, the table never changes,
    // so the returned reference stays valid, but desktop files added later are not seen.
    static QMutex mutex;
    static QHash<QString, QString> files;
    static bool built = false;
    QMutexLocker lock(&mutex);
    if (!built) {
        built = true;
        for (const QString& folder : applicationFolders()) {
            QDir dir(folder);
            const QStringList names = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files);
            for (const QString& name : names) {
                // chopped(8) drops ".desktop", so "firefox.desktop" gives "firefox". entryList
                // looks in one folder only, so files in subfolders are not listed.
                const QString id = name.chopped(8);
                // Folders come in QStandardPaths order, the user's first, so the first id seen
                // wins and a user's copy hides a system file with the same id.
                if (!files.contains(id)) {
                    files.insert(id, dir.filePath(name));
                }
            }
        }
    }
    return files;
}
} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id) {
    QByteArray text;
    try {
        // A file that cannot be read, or is larger than 1 MiB, counts as no entry.
        text = PrivateFile::read(path, 1024 * 1024);
    } catch (const PrivateFileError&) {
        return std::nullopt;
    }
    const QString language = QLocale().name();                  // de_DE
    const QString shortLanguage = language.section(u'_', 0, 0); // de
    DesktopEntry entry;
    entry.id = id;
    QString localizedName;
    QString shortLocalizedName;
    bool inEntry = false;
    bool sawEntry = false;
    bool isApplication = true;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Every group header switches reading on or off, so keys in later groups such as
            // [Desktop Action ...] cannot overwrite the main group's keys.
            inEntry = line == QLatin1String("[Desktop Entry]");
            sawEntry = sawEntry || inEntry;
            continue;
        }
        if (!inEntry || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no '=', or with nothing before it, is skipped.
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name")) {
            entry.name = value;
        } else if (key == QStringLiteral("Name[%1]").arg(language)) {
            localizedName = value;
        } else if (key == QStringLiteral("Name[%1]").arg(shortLanguage)) {
            shortLocalizedName = value;
        } else if (key == QLatin1String("Icon")) {
            entry.icon = value;
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1String("Type")) {
            // A file with no Type key still counts as an application.
            isApplication = value == QLatin1String("Application");
        }
    }
    if (!sawEntry || !isApplication) {
        return std::nullopt;
    }
    if (!localizedName.isEmpty()) {
        entry.name = localizedName;
    } else if (!shortLocalizedName.isEmpty()) {
        entry.name = shortLocalizedName;
    }
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::find(const QString& id) {
    // Ids are file names and never hold a slash, so such an id cannot match.
    if (id.isEmpty() || id.contains(u'/')) {
        return std::nullopt;
    }
    const QHash<QString, QString>& files = desktopFilesById();
    if (const auto exact = files.constFind(id); exact != files.cend()) {
        return read(exact.value(), id);
    }
    // The case-insensitive fallback takes the first match in hash order, which is not fixed when
    // several ids differ only by case.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().compare(id, Qt::CaseInsensitive) == 0) {
            return read(it.value(), it.key());
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntry::findByWindowClass(const QString& windowClass) {
    if (windowClass.isEmpty()) {
        return std::nullopt;
    }
    const QHash<QString, QString>& files = desktopFilesById();
    std::optional<DesktopEntry> byFileName;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // A window class "firefox" matches the id "firefox", and also "org.mozilla.firefox"
        // through its last dot-separated part.
        const bool nameMatches = it.key().compare(windowClass, Qt::CaseInsensitive) == 0 ||
                                 it.key().section(u'.', -1).compare(windowClass, Qt::CaseInsensitive) == 0;
        // Every file is read, not just the name matches, because StartupWMClass lives inside the
        // file; the lookup therefore costs one read per desktop file.
        std::optional<DesktopEntry> entry = read(it.value(), it.key());
        if (!entry) {
            continue;
        }
        // A StartupWMClass match wins at once over any file-name match seen earlier. Otherwise the
        // first name match in hash order is returned.
        if (entry->startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0) {
            return entry;
        }
        if (nameMatches && !byFileName) {
            byFileName = std::move(entry);
        }
    }
    return byFileName;
}
