// Private data files: only regular files within the limit are read (or the last part of one of any
// size), never blocking on a FIFO or a device; writes land 0600 in 0700 folders, whole or not at all, and
// never through a link that leaves the folder.
#include "support/TestMain.h"
#include "support/UnwrittenFifo.h"

#include "core/PrivateFile.h"
#include "core/PrivateFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/types.h>

namespace {
mode_t modeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return 0;
    }
    return status.st_mode & 07777;
}

PrivateFileError::Kind failureOf(QByteArray (*read)(const QString&, qint64), const QString& path,
                                 qint64 limit) {
    try {
        read(path, limit);
    } catch (const PrivateFileError& error) {
        return error.kind();
    }
    return PrivateFileError::Kind(-1);
}

PrivateFileError::Kind readFailure(const QString& path, qint64 limit) {
    return failureOf(&PrivateFile::read, path, limit);
}
} // namespace

class TestPrivateFile : public QObject {
    Q_OBJECT

private slots:
    void readsRegularFilesWithinTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("day.json"));
        PrivateFile::write(path, QByteArray(100, 'x'));
        QCOMPARE(PrivateFile::read(path, 100), QByteArray(100, 'x'));
        QCOMPARE(readFailure(path, 99), PrivateFileError::Kind::tooLarge);
        QCOMPARE(readFailure(dir.filePath(QStringLiteral("missing.json")), 100),
                 PrivateFileError::Kind::unreadable);
    }

    void refusesWhatIsNotARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void refusesWhatIsNotARegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("day.json"));
        std::optional<UnwrittenFifo> fifo;
        if (kind == u"fifo") {
            fifo.emplace(path);
        } else if (kind == u"device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        PrivateFileError::Kind whole{};
        PrivateFileError::Kind tail{};
        const auto readBoth = [&] {
            whole = readFailure(path, 1 << 20);
            tail = failureOf(&PrivateFile::readTail, path, 1 << 20);
        };
        if (fifo) {
            QVERIFY2(fifo->readEndsWithin(readBoth), "a read blocked on the FIFO");
        } else {
            readBoth();
        }
        QCOMPARE(whole, PrivateFileError::Kind::notRegular);
        QCOMPARE(tail, PrivateFileError::Kind::notRegular);
    }

    // The last part of a file, whatever its size: the whole file when it holds no more.
    void readsTheTailOfAFileOfAnySize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("empty") << 0 << 10;
        QTest::newRow("smaller than the limit") << 7 << 10;
        QTest::newRow("the limit") << 10 << 10;
        QTest::newRow("one more") << 11 << 10;
        QTest::newRow("megabytes more") << (3 << 20) + 5 << 4096;
    }
    void readsTheTailOfAFileOfAnySize() {
        QFETCH(int, size);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.log"));
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i) {
            bytes[i] = char('a' + i % 26);
        }
        PrivateFile::write(path, bytes);
        QCOMPARE(PrivateFile::readTail(path, limit), bytes.right(limit));
        QCOMPARE(failureOf(&PrivateFile::readTail, dir.filePath(QStringLiteral("missing.log")), limit),
                 PrivateFileError::Kind::unreadable);
    }

    void writesForTheUserAlone() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Pendlow/usage"));
        QVERIFY(PrivateFile::ensureFolder(folder));
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("Pendlow"))), mode_t(0700));
        const QString path = folder + QStringLiteral("/day.json");
        PrivateFile::write(path, "{}");
        QCOMPARE(modeOf(path), mode_t(0600));

        // An existing file that others could read is tightened when written again.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        PrivateFile::write(path, "{\"a\":1}");
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(PrivateFile::read(path, 100), QByteArray("{\"a\":1}"));
    }

    // A file made piece by piece goes to the disk as the pieces come (the temporary file grows with
    // them), and replaces the old one only once it is whole: when its making fails, the old file stays
    // as it was and nothing is left beside it.
    void writesPiecesAsTheyComeAndOnlyAWholeFileReplacesTheOld() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("day.json"));
        PrivateFile::write(path, "old");
        // The size of the file being written in the folder, through its descriptor (the temporary
        // file may have no name until it is put in place); -1 when none is open.
        const auto aside = [&dir] {
            const QFileInfoList descriptors =
                QDir(QStringLiteral("/proc/self/fd"))
                    .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden);
            for (const QFileInfo& descriptor : descriptors) {
                const QString target = descriptor.symLinkTarget();
                if (target.startsWith(dir.path() + u'/') && !target.endsWith(QStringLiteral("/day.json"))) {
                    return QFileInfo(descriptor.absoluteFilePath()).size();
                }
            }
            return qint64(-1);
        };
        const QByteArray piece(256 * 1024, 'p');
        const auto produce = [&](const PrivateFile::Sink& write, bool fail) {
            for (int i = 1; i <= 4; ++i) {
                write(piece);
                QCOMPARE(aside(), i * piece.size());
                QCOMPARE(PrivateFile::read(path, 100), QByteArray("old"));
            }
            if (fail) {
                throw std::runtime_error("the making failed");
            }
            write(QByteArrayView("end"));
        };
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            PrivateFile::write(path, [&](const PrivateFile::Sink& write) { produce(write, true); }));
        QCOMPARE(PrivateFile::read(path, 100), QByteArray("old"));
        QCOMPARE(aside(), -1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("day.json")});

        PrivateFile::write(path, [&](const PrivateFile::Sink& write) { produce(write, false); });
        QCOMPARE(PrivateFile::read(path, 2 << 20), piece.repeated(4) + "end");
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(aside(), -1);
    }

    void neverWritesThroughALinkOutOfTheFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("data"))));
        const QString outside = dir.filePath(QStringLiteral("outside.txt"));
        QFile target(outside);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("keep");
        target.close();
        const QString path = dir.filePath(QStringLiteral("data/day.json"));
        QVERIFY(QFile::link(outside, path));
        try {
            PrivateFile::write(path, "{}");
            QFAIL("the write went through the link");
        } catch (const PrivateFileError& error) {
            QCOMPARE(error.kind(), PrivateFileError::Kind::outsideFolder);
        }
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("keep"));

        // A link to a file beside it is written through.
        const QString inside = dir.filePath(QStringLiteral("data/real.json"));
        PrivateFile::write(inside, "old");
        const QString linked = dir.filePath(QStringLiteral("data/linked.json"));
        QVERIFY(QFile::link(inside, linked));
        PrivateFile::write(linked, "new");
        QCOMPARE(PrivateFile::read(inside, 100), QByteArray("new"));
        QVERIFY(QFileInfo(linked).isSymLink());
    }
};

PENDLOW_TEST_MAIN(TestPrivateFile)
#include "tst_PrivateFile.moc"
