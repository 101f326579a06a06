#include "services/usage/AppUsageStorageService.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DecodingError.h"
#include "core/DetachedTask.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/PoolAwaiter.h"
#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "platform/process/HeapTrim.h"
#include "services/usage/UsageDay.h"
#include "services/usage/UsageDayFile.h"
#include "services/usage/UsageStorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
bool isDayFileName(const QString& name, QDate& day) {
    if (name.size() != 15 || !name.endsWith(QLatin1String(".json"))) {
        return false;
    }
    const std::optional<QDate> parsed = usageday::fromKey(QStringView(name).left(10));
    if (!parsed) {
        return false;
    }
    day = *parsed;
    return true;
}

// Something stands at the path: a file, or a link (a dangling one too).
bool standsAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes a rename in the folder durable.
void syncDirectory(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Replaces the file with the bytes the encoder writes (0600, written aside as they come, flushed,
// renamed into place, the folder flushed); never through a link that leads out of the folder. How many
// bytes were written.
qint64 writeDayFile(const QString& path, const AppUsageStorageService::Encoder& encode) {
    qint64 written = 0;
    try {
        PrivateFile::write(path, [&encode, &written](const PrivateFile::Sink& sink) {
            encode([&sink, &written](QByteArrayView piece) {
                sink(piece);
                written += piece.size();
            });
        });
        return written;
    } catch (const PrivateFileError& error) {
        throw UsageStorageError(UsageStorageError::Kind::unwritable, path, error.detail());
    }
}
} // namespace

AppUsageStorageService::AppUsageStorageService(QString usageDirectory)
    : m_directory(usageDirectory.isEmpty() ? AppPaths::dataRoot() + QStringLiteral("/usage")
                                           : std::move(usageDirectory))
    , m_writer(std::make_unique<QThreadPool>()) {
    // One thread: the writes keep the order they were asked in.
    m_writer->setMaxThreadCount(1);
}

AppUsageStorageService::~AppUsageStorageService() {
    waitForWrites();
}

void AppUsageStorageService::waitForWrites() const {
    m_writer->waitForDone();
}

void AppUsageStorageService::ensureDirectoryExists() const {
    // The folder holds window titles and addresses: the user's alone (0700).
    if (!PrivateFile::ensureFolder(m_directory)) {
        throw UsageStorageError(UsageStorageError::Kind::folderUnavailable, m_directory,
                                QStringLiteral("the folder cannot be created"));
    }
}

QString AppUsageStorageService::filePath(QDate day) const {
    return m_directory + QLatin1Char('/') + usageday::key(day) + QStringLiteral(".json");
}

QList<AppUsageSession> AppUsageStorageService::read(const QString& path) const {
    // Opened without blocking and only when a regular file: a FIFO or a device in a day's place must
    // not stall the GUI thread.
    QByteArray bytes;
    try {
        // A link leading out of the folder is never written through, so it is no day to go on with:
        // read, it would leave every later save of the day refused.
        PrivateFile::requireWritableTarget(path);
        bytes = PrivateFile::read(path, maximumFileSize);
    } catch (const PrivateFileError& error) {
        const auto kind = error.kind() == PrivateFileError::Kind::tooLarge
                              ? UsageStorageError::Kind::tooLarge
                              : UsageStorageError::Kind::unreadable;
        throw UsageStorageError(kind, path, error.detail());
    }
    try {
        return UsageDayFile::fromJson(bytes).sessions;
    } catch (const DecodingError& error) {
        throw UsageStorageError(UsageStorageError::Kind::undecodable, path, error.description());
    }
}

QList<AppUsageSession> AppUsageStorageService::load(QDate day) {
    waitForWrites();
    const QString path = filePath(day);
    if (!standsAt(path)) {
        m_unreadable.remove(day);
        return {};
    }
    try {
        QList<AppUsageSession> sessions = read(path);
        m_readable.insert(day);
        m_unreadable.remove(day);
        return sessions;
    } catch (const UsageStorageError& error) {
        m_readable.remove(day);
        m_unreadable.insert(day, error.detail());
        throw;
    }
}

void AppUsageStorageService::moveAside(const QString& path, const QString& reason) {
    const QString aside = path + QStringLiteral(".corrupt-") + QString::number(Clock::nowMSecs() / 1000);
    // The entry itself is renamed: a link stays a link, its target untouched.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        throw UsageStorageError(UsageStorageError::Kind::unwritable, path,
                                QStringLiteral("the unreadable file cannot be moved aside to %1").arg(aside));
    }
    syncDirectory(m_directory);
    Log::warning(QStringLiteral("The usage file %1 could not be read (%2); it was kept as %3 and the day is "
                                "recorded anew")
                     .arg(path, reason, aside),
                 Log::Category::storage);
}

void AppUsageStorageService::prepareWrite(QDate day) {
    ensureDirectoryExists();
    const QString path = filePath(day);

    // Never write over a day that could not be read: keep its bytes beside it.
    if (!m_readable.contains(day) && standsAt(path)) {
        QString reason = m_unreadable.value(day);
        if (reason.isEmpty()) {
            try {
                read(path);
            } catch (const UsageStorageError& error) {
                reason = error.detail();
            }
        }
        if (!reason.isEmpty()) {
            moveAside(path, reason);
        }
    }
}

void AppUsageStorageService::save(const QList<AppUsageSession>& sessions, QDate day) {
    const UsageDayFile data{usageday::key(day), sessions};
    saveEncoded([&data](const PrivateFile::Sink& write) { data.write(write); }, day);
}

void AppUsageStorageService::saveEncoded(const Encoder& encode, QDate day) {
    waitForWrites();
    prepareWrite(day);
    writeDayFile(filePath(day), encode);
    m_readable.insert(day);
    m_unreadable.remove(day);
}

void AppUsageStorageService::saveInBackground(const QList<AppUsageSession>& sessions, QDate day,
                                              QObject* context, WriteDone done) {
    // The list is shared, not copied: the caller's copy detaches when it changes.
    Encoder encode = [data = UsageDayFile{usageday::key(day), sessions}](const PrivateFile::Sink& write) {
        data.write(write);
    };
    saveEncodedInBackground(std::move(encode), day, context, std::move(done));
}

void AppUsageStorageService::saveEncodedInBackground(Encoder encode, QDate day, QObject* context,
                                                     WriteDone done) {
    prepareWrite(day);
    // Whatever the write leaves, the day's file is readable: this one, or the one before it (ours, or
    // none after an unreadable one was moved aside).
    m_readable.insert(day);
    m_unreadable.remove(day);
    // Run on the writer thread, where the encoding's copy is let go at once: the list it shared is
    // the caller's again.
    std::function<std::optional<UsageStorageError>()> write = [path = filePath(day),
                                                               encode = std::move(encode)]() mutable {
        std::optional<UsageStorageError> failure;
        qint64 size = 0;
        try {
            size = writeDayFile(path, encode);
        } catch (const UsageStorageError& error) {
            failure = error;
        } catch (const std::exception& error) {
            failure = UsageStorageError(UsageStorageError::Kind::unwritable, path, Error::describe(error));
        }
        encode = nullptr;
        if (size >= trimAfterBytes) {
            // A large file leaves free heap behind in this thread's arena (its piece buffer and the
            // texts made while encoding), which glibc keeps until the next save.
            HeapTrim::releaseFreeMemory();
        }
        return failure;
    };
    QCoro::Task<std::optional<UsageStorageError>> written = onPool(std::move(write), m_writer.get());
    if (context && done) {
        // Back on this thread, in the order asked; dropped once the context is gone.
        whenDone(std::move(written), context, std::move(done),
                 loggedAs(QStringLiteral("Writing a usage day failed"), Log::Category::storage));
    }
}

QList<QDate> AppUsageStorageService::datedFiles() const {
    const QDir directory(m_directory);
    if (!directory.exists()) {
        throw UsageStorageError(UsageStorageError::Kind::folderUnavailable, m_directory,
                                QStringLiteral("the folder does not exist"));
    }
    QList<QDate> days;
    const QStringList names = directory.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QDate day;
        if (isDayFileName(name, day)) {
            days.append(day);
        }
    }
    return days;
}

QList<QDate> AppUsageStorageService::availableDates() const {
    waitForWrites();
    ensureDirectoryExists();
    QList<QDate> days = datedFiles();
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

void AppUsageStorageService::cleanup(int olderThanDays) {
    waitForWrites();
    ensureDirectoryExists();
    const int days = olderThanDays < 0 ? 30 : olderThanDays;
    const QDateTime now = Clock::now();
    const QDateTime cutoff = now.addDays(-days);
    const QDate today = usageday::of(now);
    for (const QDate day : datedFiles()) {
        if (day == today || !(usageday::start(day) < cutoff)) {
            continue;
        }
        const QString path = filePath(day);
        QFile file(path);
        if (!file.remove()) {
            throw UsageStorageError(UsageStorageError::Kind::unremovable, path, file.errorString());
        }
        m_readable.remove(day);
        m_unreadable.remove(day);
    }
}

void AppUsageStorageService::deleteAllData() {
    waitForWrites();
    QDir directory(m_directory);
    if (!directory.exists()) {
        return;
    }
    if (!directory.removeRecursively()) {
        throw UsageStorageError(UsageStorageError::Kind::unremovable, m_directory,
                                QStringLiteral("the folder or some of its files cannot be removed"));
    }
    m_readable.clear();
    m_unreadable.clear();
}

void AppUsageStorageService::deleteData(QDate day) {
    waitForWrites();
    const QString path = filePath(day);
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    QFile file(path);
    if (!file.remove()) {
        throw UsageStorageError(UsageStorageError::Kind::unremovable, path, file.errorString());
    }
    m_readable.remove(day);
    m_unreadable.remove(day);
}
