#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A file as it stood when it was looked at: its size and modification time (size -1 when it did not
// exist). Two equal stamps of a path say the file was not rewritten in between, as far as the file
// system tells.
struct FileStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const FileStamp& other) const = default;

    static FileStamp of(const QString& path);
    static QList<FileStamp> ofEach(const QStringList& paths);
    // The same paths looked at again.
    static QList<FileStamp> again(const QList<FileStamp>& stamps);
};

using FileStamps = QList<FileStamp>;
