#include "core/PrivateFile.h"

#include "core/PrivateFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes a rename in the folder durable (QSaveFile syncs the file, not the folder entry).
void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Where a write to the path lands: the path itself, or the target of a link at the path when that
// target lies in the path's own folder.
QString writeTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) {
        return path;
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QFileInfo target(info.symLinkTarget());
    const QString targetFolder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || targetFolder != folder || target.isSymLink()) {
        throw PrivateFileError(PrivateFileError::Kind::outsideFolder,
                               QStringLiteral("it is a link that leads out of its folder"));
    }
    return target.absoluteFilePath();
}

// An open descriptor that is closed when it goes.
struct OpenFile {
    int fd = -1;
    struct stat status {};

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Opens what is at the path for reading and keeps it only when it is a regular file. The open never
// blocks: a FIFO that no program writes opens at once (and is refused), and so do a device and a
// folder, which another program may have put in a file's place.
void openRegular(const QString& path, OpenFile& file) {
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        throw PrivateFileError(PrivateFileError::Kind::unreadable, systemReason(errno));
    }
    if (::fstat(file.fd, &file.status) != 0) {
        throw PrivateFileError(PrivateFileError::Kind::unreadable, systemReason(errno));
    }
    if (!S_ISREG(file.status.st_mode)) {
        throw PrivateFileError(PrivateFileError::Kind::notRegular,
                               QStringLiteral("it is not a regular file"));
    }
}

// Reads from the file's position into the buffer, growing it while the file goes on, up to one byte
// more than `maximumBytes` (which tells a file that grew past them). Returns how many bytes it holds.
qsizetype readOn(const OpenFile& file, QByteArray& bytes, qint64 maximumBytes) {
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maximumBytes) {
                return filled;
            }
            bytes.resize(qsizetype(std::min<qint64>(maximumBytes + 1, qint64(bytes.size()) * 2 + 4096)));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw PrivateFileError(PrivateFileError::Kind::unreadable, systemReason(errno));
        }
        if (got == 0) {
            return filled;
        }
        filled += got;
    }
}
} // namespace

QByteArray PrivateFile::read(const QString& path, qint64 maximumBytes) {
    OpenFile file;
    openRegular(path, file);
    if (file.status.st_size > maximumBytes) {
        throw PrivateFileError(PrivateFileError::Kind::tooLarge,
                               QStringLiteral("it holds %1 bytes, more than the %2 it may hold")
                                   .arg(qint64(file.status.st_size))
                                   .arg(maximumBytes));
    }
    // A buffer of the measured size (one more byte tells a file that grew since), read on up to the
    // limit when it did.
    QByteArray bytes;
    bytes.resize(qsizetype(file.status.st_size) + 1);
    const qsizetype filled = readOn(file, bytes, maximumBytes);
    if (filled > maximumBytes) {
        throw PrivateFileError(
            PrivateFileError::Kind::tooLarge,
            QStringLiteral("it holds more than the %1 bytes it may hold").arg(maximumBytes));
    }
    bytes.truncate(filled);
    return bytes;
}

QByteArray PrivateFile::readTail(const QString& path, qint64 maximumBytes) {
    OpenFile file;
    openRegular(path, file);
    const qint64 size = file.status.st_size;
    if (size > maximumBytes && ::lseek(file.fd, off_t(size - maximumBytes), SEEK_SET) < 0) {
        throw PrivateFileError(PrivateFileError::Kind::unreadable, systemReason(errno));
    }
    QByteArray bytes;
    bytes.resize(qsizetype(std::min(size, maximumBytes)) + 1);
    // A file that grew since it was measured gives more: the last maximumBytes of what was read stay.
    const qsizetype filled = readOn(file, bytes, maximumBytes);
    bytes.truncate(filled);
    if (filled > maximumBytes) {
        bytes.remove(0, filled - maximumBytes);
    }
    return bytes;
}

void PrivateFile::write(const QString& path, const QByteArray& bytes) {
    write(path, [&bytes](const Sink& sink) { sink(QByteArrayView(bytes)); });
}

void PrivateFile::write(const QString& path, const std::function<void(const Sink& write)>& produce) {
    const QString target = writeTarget(path);
    QSaveFile file(target);
    // Unbuffered: the pieces are written as they come, without a copy in a buffer of the file's own.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw PrivateFileError(PrivateFileError::Kind::unwritable, file.errorString());
    }
    // The temporary file, which becomes the file: the user's alone, whatever the umask.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        file.cancelWriting();
        throw PrivateFileError(PrivateFileError::Kind::unwritable, systemReason(error));
    }
    const auto fail = [&file](const QString& reason) {
        file.cancelWriting();
        throw PrivateFileError(PrivateFileError::Kind::unwritable, reason);
    };
    // QSaveFile::~QSaveFile removes the temporary file when `produce` throws.
    produce([&file, &fail](QByteArrayView piece) {
        if (!piece.isEmpty() && file.write(piece.data(), piece.size()) != piece.size()) {
            fail(file.errorString());
        }
    });
    if (!file.commit()) {
        fail(file.errorString());
    }
    syncFolder(QFileInfo(target).absolutePath());
}

void PrivateFile::requireWritableTarget(const QString& path) {
    writeTarget(path);
}

bool PrivateFile::ensureFolder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // The folders this call creates, outermost first, so that each is tightened as it comes.
    QStringList missing;
    QString walk = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(walk).exists()) {
        missing.prepend(walk);
        const QString parent = QFileInfo(walk).absolutePath();
        if (parent == walk) {
            break;
        }
        walk = parent;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
            return false;
        }
        ::chmod(name.constData(), S_IRWXU);
    }
    const QFileInfo leaf(path);
    if (!leaf.isDir()) {
        return false;
    }
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(name.constData(), S_IRWXU);
    }
    return true;
}
