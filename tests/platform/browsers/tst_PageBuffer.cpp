// Buffers of pages of their own: a file is read into one only when it is a regular file within the
// limit, never blocking on a FIFO; a moved buffer hands its pages over.
#include "support/TestMain.h"

#include "platform/browsers/PageBuffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>

class PageBuffers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsRegularFilesWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("read");
        QTest::newRow("file") << QStringLiteral("file") << qint64(70000) << true;
        QTest::newRow("file at the limit") << QStringLiteral("file") << qint64(65537) << true;
        QTest::newRow("file over the limit") << QStringLiteral("file") << qint64(65536) << false;
        QTest::newRow("empty file") << QStringLiteral("empty") << qint64(10) << true;
        QTest::newRow("missing") << QStringLiteral("missing") << qint64(10) << false;
        QTest::newRow("folder") << QStringLiteral("folder") << qint64(1 << 20) << false;
        QTest::newRow("fifo") << QStringLiteral("fifo") << qint64(1 << 20) << false;
    }
    void readsRegularFilesWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recovery.jsonlz4"));
        QByteArray bytes;
        if (kind == u"file" || kind == u"empty") {
            // More than a page, and not a whole number of them.
            for (int i = 0; kind == u"file" && i < 65537; ++i) {
                bytes.append(char('a' + i % 26));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        QElapsedTimer timer;
        timer.start();
        const std::optional<PageBuffer> buffer = PageBuffer::readFile(path, limit);
        QVERIFY(timer.elapsed() < 5000); // never blocks on the FIFO
        QCOMPARE(buffer.has_value(), read);
        if (buffer) {
            QCOMPARE(buffer->view(), bytes);
        }
    }

    // A moved buffer hands its pages over whole; the one moved from is empty.
    void movesItsPages() {
        PageBuffer first(10000);
        std::memset(first.data(), 'x', 10000);
        PageBuffer second(std::move(first));
        QCOMPARE(first.size(), 0);
        QCOMPARE(second.view(), QByteArray(10000, 'x'));
        PageBuffer third(5);
        third = std::move(second);
        QCOMPARE(third.view(), QByteArray(10000, 'x'));
        QCOMPARE(PageBuffer().view(), QByteArray());
    }
};

PENDLOW_TEST_MAIN(PageBuffers)
#include "tst_PageBuffer.moc"
