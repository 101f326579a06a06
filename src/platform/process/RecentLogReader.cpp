/*
 * Collects recent Pendlow log lines for display, from the systemd journal or from the file that
 * standard error points to. read() tries the journal when SystemJournal reports one, and falls
 * back to the standard-error file when the journal gives neither lines nor a problem; when neither
 * source can be used, the excerpt's problem says where the log went. Journal entries are gathered
 * newest first and then reversed, while file lines come from a bounded tail and are filtered by
 * isPendlowLine.
 */
#include "platform/process/RecentLogReader.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"
#include "core/SystemJournal.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <memory>

#include <syslog.h>
#include <unistd.h>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace {

// A file larger than this is read from its last part only.
constexpr qint64 maximumTail = 4 * 1024 * 1024;

const QString journalSource = QStringLiteral("systemd journal (SYSLOG_IDENTIFIER=pendlow)");

// Journal data comes back as NAME=value bytes, and the part after the first '=' is the value; a
// missing field, or one without '=', gives an empty string.
QString field(sd_journal* journal, const char* name) {
    const void* data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(journal, name, &data, &length) < 0 || data == nullptr) {
        return {};
    }
    const QByteArray raw(static_cast<const char*>(data), qsizetype(length));
    const qsizetype equals = raw.indexOf('=');
    return equals < 0 ? QString() : QString::fromUtf8(raw.mid(equals + 1));
}

// Maps a syslog priority onto Log's level words: 3 (LOG_ERR) and below become error, 4 and 5
// become notice, 7 becomes debug, and 6, larger numbers or unparsable text become info.
QString levelName(const QString& priority) {
    bool ok = false;
    const int value = priority.toInt(&ok);
    if (!ok) {
        return QStringLiteral("info");
    }
    if (value <= LOG_ERR) {
        return QStringLiteral("error");
    }
    if (value == LOG_WARNING || value == LOG_NOTICE) {
        return QStringLiteral("notice");
    }
    return value == LOG_DEBUG ? QStringLiteral("debug") : QStringLiteral("info");
}

struct JournalCloser {
    void operator()(sd_journal* journal) const { sd_journal_close(journal); }
};

} // namespace

LogExcerpt RecentLogReader::read(int maximumLines) {
    const QString file = standardErrorFile();
    if (SystemJournal::isAvailable()) {
        LogExcerpt journal = readJournal(maximumLines);
        if (!journal.lines.isEmpty() || !journal.problem.isEmpty()) {
            return journal;
        }
        // Nothing of ours that this user may read: the system journal is often closed to users
        // outside the systemd-journal group. Standard error may still hold the lines.
        if (!file.isEmpty()) {
            return readStandardErrorFile(file, maximumLines);
        }
        journal.problem =
            QStringLiteral("The journal holds no Pendlow entries that this user may read. Members "
                           "of the group systemd-journal can read them with: journalctl -t pendlow");
        return journal;
    }
    if (file.isEmpty()) {
        return LogExcerpt{
            QStringLiteral("standard error"),
            {},
            QStringLiteral("No systemd journal runs here, and Pendlow's standard error is not a "
                           "file (it goes to a terminal or a pipe), so its log cannot be shown. "
                           "Start Pendlow with its standard error sent to a file to keep it.")};
    }
    return readStandardErrorFile(file, maximumLines);
}

LogExcerpt RecentLogReader::readJournal(int maximumLines, const QString& directory) {
    LogExcerpt excerpt{journalSource, {}, {}};
    sd_journal* opened = nullptr;
    const int status = directory.isEmpty()
                           ? sd_journal_open(&opened, SD_JOURNAL_LOCAL_ONLY)
                           : sd_journal_open_directory(&opened, QFile::encodeName(directory).constData(), 0);
    if (status < 0 || opened == nullptr) {
        excerpt.problem =
            QStringLiteral("The journal cannot be opened: %1").arg(QString::fromLocal8Bit(strerror(-status)));
        return excerpt;
    }
    const std::unique_ptr<sd_journal, JournalCloser> journal(opened);
    const QByteArray identifier = QByteArrayLiteral("SYSLOG_IDENTIFIER=pendlow");
    const QByteArray user = "_UID=" + QByteArray::number(quint64(getuid()));
    // sd-journal combines matches on different fields with AND, so only entries that are both
    // Pendlow's and this user's remain.
    sd_journal_add_match(journal.get(), identifier.constData(), 0);
    sd_journal_add_match(journal.get(), user.constData(), 0);
    if (sd_journal_seek_tail(journal.get()) < 0) {
        excerpt.problem = QStringLiteral("The journal cannot be read.");
        return excerpt;
    }
    QStringList newestFirst;
    // Walks backwards from the tail, so the first entry taken is the newest; the loop stops at
    // maximumLines or when no earlier entry exists.
    while (newestFirst.size() < maximumLines && sd_journal_previous(journal.get()) > 0) {
        uint64_t usec = 0;
        QString time;
        if (sd_journal_get_realtime_usec(journal.get(), &usec) >= 0) {
            // Realtime stamps are microseconds since the epoch, divided by 1000 into milliseconds
            // and shown in local time; an entry without one starts its line with a space.
            time = QDateTime::fromMSecsSinceEpoch(qint64(usec / 1000))
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        const QString message = field(journal.get(), "MESSAGE");
        const QString level = levelName(field(journal.get(), "PRIORITY"));
        newestFirst.append(time + u' ' + level + u' ' + message);
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    excerpt.lines = newestFirst;
    return excerpt;
}

LogExcerpt RecentLogReader::readStandardErrorFile(const QString& path, int maximumLines) {
    LogExcerpt excerpt{QStringLiteral("standard error: ") + path, {}, {}};
    QByteArray tail;
    try {
        // One byte more than the tail tells a file that holds more: its first line read may be cut.
        tail = PrivateFile::readTail(path, maximumTail + 1);
    } catch (const PrivateFileError& error) {
        excerpt.problem = QStringLiteral("%1 cannot be read: %2").arg(path, error.detail());
        return excerpt;
    }
    if (tail.size() > maximumTail) {
        // When maximumTail+1 bytes came back, the first line may start mid-line, so everything
        // through the first newline goes; with no newline, indexOf gives -1 and remove(0, 0) drops
        // nothing.
        tail.remove(0, tail.indexOf('\n') + 1);
    }
    const QStringList all = QString::fromUtf8(tail).split(u'\n');
    QStringList ours;
    for (const QString& line : all) {
        if (isPendlowLine(line)) {
            ours.append(line);
        }
    }
    // Keeps the last maximumLines matches: with 800 matches and 500 allowed, mid(300) leaves the
    // newest 500.
    if (ours.size() > maximumLines) {
        ours = ours.mid(ours.size() - maximumLines);
    }
    excerpt.lines = ours;
    return excerpt;
}

QString RecentLogReader::standardErrorFile() {
    // Descriptor 2 appears here as a link; a pipe or socket target names no existing regular file,
    // so isFile() rejects it, as it does a terminal.
    const QFileInfo info(QStringLiteral("/proc/self/fd/2"));
    const QString target = info.symLinkTarget();
    if (target.isEmpty()) {
        return {};
    }
    const QFileInfo targetInfo(target);
    return targetInfo.isFile() ? target : QString();
}

bool RecentLogReader::isPendlowLine(const QString& line) {
    // Compiled once; a line counts when it starts with a level word, a space and a bracketed
    // category of letters, such as "error [Keychain] ...", or with the usage tracker's prefix.
    static const QRegularExpression logLine(QStringLiteral("^(debug|info|notice|error) \\[[A-Za-z]+\\] "));
    return logLine.match(line).hasMatch() || line.startsWith(QStringLiteral("📊 [AppUsageTracking] "));
}
