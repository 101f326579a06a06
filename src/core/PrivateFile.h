#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The application's own data files (usage days, day plans) hold window titles, addresses and plans:
// they are written for the user alone (0600, in 0700 folders), and whatever stands at their path is
// read only when it is a regular file within a size limit, opened without blocking (a FIFO or a
// device in a file's place must not stall the GUI thread). The reads are also the way to read a file
// that another program keeps (a browser's, a desktop file, a log), where a FIFO, a device or a folder
// may stand as well. Failures throw PrivateFileError.
class PrivateFile {
public:
    // The file's bytes. Throws notRegular, tooLarge (more than maximumBytes) or unreadable (a missing
    // file included: callers that expect it may be missing check first).
    static QByteArray read(const QString& path, qint64 maximumBytes);
    // The last maximumBytes of the file (all of it when it holds fewer), whatever its size; opened and
    // refused as read() does. Throws notRegular or unreadable.
    static QByteArray readTail(const QString& path, qint64 maximumBytes);

    // Replaces the file with the bytes: written aside (0600), flushed, renamed into place, the folder
    // flushed. A link at the path is written through only when its target lies in the same folder;
    // otherwise outsideFolder. Throws unwritable with the system's reason.
    static void write(const QString& path, const QByteArray& bytes);
    // Receives the next piece of a file being written.
    using Sink = std::function<void(QByteArrayView piece)>;
    // The same, with the bytes made by `produce`, which hands them to its sink piece by piece as it
    // makes them: a large file is written without being whole in memory. The file is replaced only
    // once `produce` has returned; when it throws, the old file stays and the exception goes on.
    static void write(const QString& path, const std::function<void(const Sink& write)>& produce);
    // Throws outsideFolder when the path is a link that write() would refuse to write through, so
    // that a reader may treat such a file as unusable before it counts on saving it again.
    static void requireWritableTarget(const QString& path);

    // Creates the folder (and missing parents) for the user alone (0700) and tightens an existing
    // one of the user's to 0700. False when it cannot be created.
    static bool ensureFolder(const QString& path);
};
