/*
 * Finds the application's icon for other programs. It first searches the XDG data folders for an
 * installed themed icon; failing that, it copies a PNG bundled in the resources into the cache
 * folder. notificationIcon ties these together: the theme name when installedFile finds any file,
 * else the cached file's URL, else an empty string. cachedFile writes the copy only when it is
 * missing, so later calls return the existing file.
 */
#include "platform/desktop/ApplicationIcon.h"

#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString rendering = QStringLiteral(":/icons/pendlow@128.png");
const QStringList extensions{QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("xpm")};
} // namespace

// The user's data folder comes first, so an icon the user installed wins over system ones in
// installedFile's search. An unset or empty variable falls back to its XDG default, and empty
// pieces of a list such as "a::b" are skipped.
QStringList ApplicationIcon::dataFolders() {
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) {
        home = QDir::homePath() + QStringLiteral("/.local/share");
    }
    folders << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) {
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << dir;
    }
    return folders;
}

QString ApplicationIcon::installedFile() {
    for (const QString& folder : dataFolders()) {
        const QDir hicolor(folder + QStringLiteral("/icons/hicolor"));
        // Size folders are visited in name order, so "128x128" comes before "48x48" as text. Each
        // size tries svg, then png, then xpm, and the first existing file ends the whole search.
        const QStringList sizes = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& size : sizes) {
            for (const QString& extension : extensions) {
                const QString file = hicolor.filePath(size + QStringLiteral("/apps/") + themeName +
                                                      QLatin1Char('.') + extension);
                if (QFileInfo(file).isFile()) {
                    return file;
                }
            }
        }
        // A folder's pixmaps/ is checked only after all of its hicolor sizes, and before the next
        // data folder.
        for (const QString& extension : extensions) {
            const QString file =
                folder + QStringLiteral("/pixmaps/") + themeName + QLatin1Char('.') + extension;
            if (QFileInfo(file).isFile()) {
                return file;
            }
        }
    }
    return {};
}

QString ApplicationIcon::cachedFile() {
    const QString folder = AppPaths::cacheFolder(QStringLiteral("icons"));
    if (folder.isEmpty()) {
        return {};
    }
    const QString path = QDir(folder).filePath(themeName + QStringLiteral(".png"));
    // An existing file is returned as is; its content is not checked.
    if (QFileInfo(path).isFile()) {
        return path;
    }
    // Our drawing rendered at fileSize, shipped beside it: writing it draws no SVG (which would load
    // Qt SVG into the tray process).
    QFile pixels(rendering);
    if (!pixels.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray png = pixels.readAll();
    QSaveFile file(path);
    // QSaveFile replaces path only on commit, so a failed or short write leaves no partial PNG for
    // the isFile check above to return later.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        return {};
    }
    return path;
}

QString ApplicationIcon::notificationIcon() {
    // Only whether some file exists is checked; the notification server resolves the theme name
    // itself.
    if (!installedFile().isEmpty()) {
        return themeName;
    }
    const QString file = cachedFile();
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
}
