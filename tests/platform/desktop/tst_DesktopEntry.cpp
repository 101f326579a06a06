// Reading an application's desktop file: the keys Pendlow uses from the [Desktop Entry] group alone,
// no entry for what is no application, and nothing, at once, where a FIFO nobody writes or a folder
// stands in a desktop file's place.
#include "support/TestMain.h"
#include "support/UnwrittenFifo.h"

#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

class DesktopEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("an application")
            << QByteArray("[Desktop Entry]\r\nType=Application\r\nName=Editor\r\nIcon=editor\r\n"
                          "StartupWMClass=EditorMain\r\nExec=editor %F\r\n")
            << true << "Editor"
            << "editor"
            << "EditorMain";
        QTest::newRow("keys of another group")
            << QByteArray(
                   "# a comment\n[Desktop Entry]\nName=Editor\n[Desktop Action new]\nName=New\nIcon=new\n")
            << true << "Editor" << QString() << QString();
        QTest::newRow("a link") << QByteArray(
                                       "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n")
                                << false << QString() << QString() << QString();
        QTest::newRow("no entry group")
            << QByteArray("Name=Editor\n") << false << QString() << QString() << QString();
    }
    void read() {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("editor.desktop"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path, QStringLiteral("editor"));
        QCOMPARE(entry.has_value(), found);
        if (found) {
            QCOMPARE(entry->id, QStringLiteral("editor"));
            QTEST(entry->name, "name");
            QTEST(entry->icon, "icon");
            QTEST(entry->startupWMClass, "windowClass");
        }
    }

    void nothingInAFilesPlace_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a FIFO nobody writes") << true;
        QTest::newRow("a folder") << false;
    }
    void nothingInAFilesPlace() {
        QFETCH(bool, fifo);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("applications/editor.desktop"));
        std::optional<UnwrittenFifo> unwritten;
        if (fifo) {
            unwritten.emplace(path);
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        std::optional<DesktopEntry> entry = DesktopEntry{};
        const auto read = [&] { entry = DesktopEntry::read(path, QStringLiteral("editor")); };
        if (unwritten) {
            QVERIFY2(unwritten->readEndsWithin(read), "the read of the desktop file blocked on the FIFO");
        } else {
            read();
        }
        QVERIFY(!entry);
    }
};

PENDLOW_TEST_MAIN(DesktopEntryTest)
#include "tst_DesktopEntry.moc"
