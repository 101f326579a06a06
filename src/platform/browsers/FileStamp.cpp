#include "platform/browsers/FileStamp.h"

#include <QFileInfo>

FileStamp FileStamp::of(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return FileStamp{path, -1, QDateTime()};
    }
    return FileStamp{path, info.size(), info.lastModified()};
}

QList<FileStamp> FileStamp::ofEach(const QStringList& paths) {
    QList<FileStamp> stamps;
    stamps.reserve(paths.size());
    for (const QString& path : paths) {
        stamps.append(of(path));
    }
    return stamps;
}

QList<FileStamp> FileStamp::again(const QList<FileStamp>& stamps) {
    QList<FileStamp> now;
    now.reserve(stamps.size());
    for (const FileStamp& stamp : stamps) {
        now.append(of(stamp.path));
    }
    return now;
}
