// Reading Pendlow's log back: only its own lines of a shared session log, the newest kept when there
// are more than asked for, the last part of a large log, an unreadable file (a FIFO that nobody writes
// among them, read without blocking), an empty journal folder, and the system journal when one runs.
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/UnwrittenFifo.h"

#include "core/Log.h"
#include "core/SystemJournal.h"
#include "platform/process/RecentLogReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <optional>

// Each slot builds its input in its own temporary folder, so no case sees another's files; only
// the journal round trip reads shared state, the running system journal.
class RecentLogReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardErrorFileKeepsOwnLines();
    void largeFileGivesItsLastWholeLines();
    void unreadableFile_data();
    void unreadableFile();
    void emptyJournalFolder();
    void systemJournalRoundTrip();
};

void RecentLogReaderTest::standardErrorFileKeepsOwnLines() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral(".xsession-errors"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The foreign lines are a Gtk warning and one whose level word is information rather than
    // info, so the level must match a whole word. The last line has no line break and must still
    // come back.
    file.write("(gnome-shell:12): Gtk-WARNING **: something\n"
               "info [General] one\n"
               "debug [API] two\n"
               "information [General] not ours\n"
               "notice [Storage] three\n"
               "📊 [AppUsageTracking] Started session: Firefox\n"
               "error [UI] four");
    file.close();

    // A limit of 100 is above the five own lines, so all of them come back in file order.
    const LogExcerpt all = RecentLogReader::readStandardErrorFile(path, 100);
    QCOMPARE(all.source, QStringLiteral("standard error: ") + path);
    QVERIFY(all.problem.isEmpty());
    QCOMPARE(all.lines, (QStringList{QStringLiteral("info [General] one"), QStringLiteral("debug [API] two"),
                                     QStringLiteral("notice [Storage] three"),
                                     QStringLiteral("📊 [AppUsageTracking] Started session: Firefox"),
                                     QStringLiteral("error [UI] four")}));

    // With a limit of 2, the oldest three of the five own lines are dropped and the order of the
    // rest is kept.
    const LogExcerpt newest = RecentLogReader::readStandardErrorFile(path, 2);
    QCOMPARE(newest.lines, (QStringList{QStringLiteral("📊 [AppUsageTracking] Started session: Firefox"),
                                        QStringLiteral("error [UI] four")}));
}

// A log of more than the 4 MB read: its last part, from the first whole line on.
void RecentLogReaderTest::largeFileGivesItsLastWholeLines() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pendlow.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines of about 200 bytes: some 5 MB.
    constexpr int written = 25'000;
    // Each line is the 20 bytes of "info [General] line ", 1 to 5 digits, a space, 180 dots and a
    // newline: 203 to 207 bytes. At 207 bytes, 25,000 lines make about 5.2 MB.
    const QByteArray padding(180, '.');
    for (int i = 1; i <= written; ++i) {
        file.write("info [General] line " + QByteArray::number(i) + ' ' + padding + '\n');
    }
    file.close();

    // The limit equals the number of lines written, so only the size of the read window can cut
    // the excerpt.
    const LogExcerpt excerpt = RecentLogReader::readStandardErrorFile(path, written);
    QVERIFY(excerpt.problem.isEmpty());
    // About 4,194,304 / 207 ≈ 20,000 lines fit in 4 MB, so the count must fall between 15,000 and
    // all 25,000.
    QVERIFY(excerpt.lines.size() > 15'000 && excerpt.lines.size() < written);
    // The pattern must match a whole line. A line cut at the start of the window would not match,
    // captured(1) would be empty, toInt gives 0, and the check on first fails.
    static const QRegularExpression whole(QStringLiteral("^info \\[General\\] line (\\d+) \\.{180}$"));
    const int first = whole.match(excerpt.lines.first()).captured(1).toInt();
    QVERIFY2(first > 1, qPrintable(excerpt.lines.first()));
    const QString tail = u' ' + QString::fromLatin1(padding);
    // Each later line must be numbered one higher, so no line is skipped, merged or split.
    for (qsizetype i = 0; i < excerpt.lines.size(); ++i) {
        QCOMPARE(excerpt.lines[i], QStringLiteral("info [General] line %1").arg(first + i) + tail);
    }
    QCOMPARE(excerpt.lines.size(), written - first + 1);
}

void RecentLogReaderTest::unreadableFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a FIFO nobody writes") << QStringLiteral("fifo");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void RecentLogReaderTest::unreadableFile() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pendlow.log"));
    // The FIFO exists only for its own row; the other rows leave the path missing or make it a
    // folder.
    std::optional<UnwrittenFifo> fifo;
    if (kind == u"fifo") {
        fifo.emplace(path);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    }
    LogExcerpt excerpt;
    const auto read = [&] { excerpt = RecentLogReader::readStandardErrorFile(path, 10); };
    if (fifo) {
        // Opening a FIFO with no writer can block, so the read runs under readEndsWithin. If the
        // read does not end, the row fails with a message instead of hanging the run.
        QVERIFY2(fifo->readEndsWithin(read), "the read of the log blocked on the FIFO");
    } else {
        read();
    }
    QVERIFY(excerpt.lines.isEmpty());
    // All three kinds give no lines and a problem that starts with the path.
    QVERIFY2(excerpt.problem.startsWith(path + QStringLiteral(" cannot be read")),
             qPrintable(excerpt.problem));
}

void RecentLogReaderTest::emptyJournalFolder() {
    QTemporaryDir folder;
    // An empty journal folder is not a problem: no lines, an empty problem, and a source that
    // names the identifier filter.
    const LogExcerpt excerpt = RecentLogReader::readJournal(10, folder.path());
    QVERIFY2(excerpt.problem.isEmpty(), qPrintable(excerpt.problem));
    QVERIFY(excerpt.lines.isEmpty());
    QCOMPARE(excerpt.source, QStringLiteral("systemd journal (SYSLOG_IDENTIFIER=pendlow)"));
}

void RecentLogReaderTest::systemJournalRoundTrip() {
    if (!SystemJournal::isAvailable()) {
        QSKIP("No systemd journal runs here.");
    }
    const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A fresh UUID makes the line unique, so entries from earlier runs cannot satisfy the check.
    Log::error(QStringLiteral("Journal marker ") + marker, Log::Category::general);
    // The journal writes asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(RecentLogReader::read(50).lines.join(u'\n').contains(marker),
                             testsupport::hangMs);
    // Lines run oldest to newest. Only the end of the last line is compared, because the text
    // before the level is not fixed.
    const QString last = RecentLogReader::read(50).lines.last();
    QVERIFY2(last.endsWith(QStringLiteral(" error [General] Journal marker ") + marker), qPrintable(last));
}

PENDLOW_TEST_MAIN(RecentLogReaderTest)
#include "tst_RecentLogReader.moc"
