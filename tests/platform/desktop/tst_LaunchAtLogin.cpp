// Starting at login through the autostart entry: where it lives, the Exec= value for paths that need
// quoting, when an entry counts as on (never blocking on a FIFO in its place), and switching on and
// off on disk.
#include "support/TestMain.h"
#include "support/UnwrittenFifo.h"

#include "platform/desktop/LaunchAtLogin.h"
#include "platform/desktop/LaunchAtLoginError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

class LaunchAtLoginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryInTheUsersAutostartFolder();
    void execValue_data();
    void execValue();
    void writtenEntryReadsBackAndValidates_data();
    void writtenEntryReadsBackAndValidates();
    void isEnabled_data();
    void isEnabled();
    void fifoInTheEntrysPlace();
    void switchingOnAndOff();
    void failureToWrite();
};

void LaunchAtLoginTest::entryInTheUsersAutostartFolder() {
    const LaunchAtLogin launch;
    QCOMPARE(launch.entryPath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/pendlow.desktop"));
    QCOMPARE(launch.executable(), QCoreApplication::applicationFilePath());
    QVERIFY(QFileInfo(launch.executable()).isAbsolute());
}

void LaunchAtLoginTest::execValue_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/pendlow"
                           << "/usr/bin/pendlow";
    QTest::newRow("a space") << "/opt/My Apps/pendlow"
                             << "\"/opt/My Apps/pendlow\"";
    QTest::newRow("a dollar") << "/opt/a$b/pendlow"
                              << "\"/opt/a\\\\$b/pendlow\"";
    QTest::newRow("a quote") << "/opt/say \"hi\"/pendlow"
                             << "\"/opt/say \\\\\"hi\\\\\"/pendlow\"";
    QTest::newRow("a percent") << "/opt/100%/pendlow"
                               << "/opt/100%%/pendlow";
    // A tab is reserved (quoted) and never written raw: the key file's string escape \t.
    QTest::newRow("a tab") << "/opt/a\tb/pendlow"
                           << "\"/opt/a\\tb/pendlow\"";
    QTest::newRow("a backslash") << "/opt/a\\b/pendlow"
                                 << "\"/opt/a\\\\\\\\b/pendlow\"";
}

namespace {
// The Exec= value read back as a desktop reads it: the key file's string escapes first, then the
// Exec quoting rule, then %% as one %. Empty when the value is malformed.
QString programOfExec(const QString& exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != u'\\') {
            unescaped += exec[i];
            continue;
        }
        if (++i == exec.size()) {
            return QString();
        }
        const QChar next = exec[i];
        if (next == u's') {
            unescaped += u' ';
        } else if (next == u'n') {
            unescaped += u'\n';
        } else if (next == u't') {
            unescaped += u'\t';
        } else if (next == u'r') {
            unescaped += u'\r';
        } else if (next == u'\\') {
            unescaped += u'\\';
        } else {
            return QString();
        }
    }
    QString program;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted && c == u'\\') {
            if (++i == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i])) {
                return QString();
            }
            program += unescaped[i];
        } else if (!quoted && QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c)) {
            return QString(); // a reserved character outside quotes
        } else {
            program += c;
        }
    }
    return quoted ? QString() : program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}
} // namespace

void LaunchAtLoginTest::execValue() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(LaunchAtLogin::execValue(path), exec);
}

void LaunchAtLoginTest::writtenEntryReadsBackAndValidates_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/usr/bin/pendlow";
    QTest::newRow("a tab") << "/opt/a\tb/pendlow";
    QTest::newRow("every reserved character") << "/opt/ \t\"'\\><~|&;$*?#()`x/pendlow";
    QTest::newRow("backslashes before a quote") << "/opt/a\\\\\"b/pendlow";
    QTest::newRow("a percent and a space") << "/opt/100% sure/pendlow";
    QTest::newRow("an escape look-alike") << "/opt/a\\tb\\s/pendlow";
}

// Whatever the program's path, the entry's Exec= reads back as that path, and the desktop's own
// checker (desktop-file-validate, where installed) accepts the entry.
void LaunchAtLoginTest::writtenEntryReadsBackAndValidates() {
    QFETCH(QString, path);
    QTemporaryDir folder;
    const QString entry = folder.filePath(QStringLiteral("autostart/pendlow.desktop"));
    LaunchAtLogin launch(entry, path);
    launch.setEnabled(true);
    const QStringList lines = read(entry).split(u'\n');
    const auto exec = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Exec="));
    });
    QVERIFY(exec != lines.cend());
    QCOMPARE(programOfExec(exec->mid(5)), path);

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        QSKIP("desktop-file-validate is not installed");
    }
    QProcess check;
    check.start(validator, {entry});
    QVERIFY(check.waitForFinished(30'000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, said.constData());
    QVERIFY2(!said.contains("error"), said.constData());
}

void LaunchAtLoginTest::isEnabled_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no entry") << QByteArray() << false;
    QTest::newRow("an entry") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/pendlow\n")
                              << true;
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=/usr/bin/pendlow\nHidden=true\n") << false;
    QTest::newRow("turned off by GNOME")
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/pendlow\nX-GNOME-Autostart-enabled=false\n") << false;
    QTest::newRow("hidden in another group")
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/pendlow\n[Desktop Action quit]\nHidden=true\n") << true;
    QTest::newRow("not a desktop entry") << QByteArray("Exec=/usr/bin/pendlow\n") << false;
}

void LaunchAtLoginTest::isEnabled() {
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("autostart/pendlow.desktop"));
    if (!content.isEmpty()) {
        write(path, content);
    }
    QCOMPARE(LaunchAtLogin(path, QStringLiteral("/usr/bin/pendlow")).isEnabled(), enabled);
}

// An entry that another program replaced by a FIFO nobody writes counts as off, at once.
void LaunchAtLoginTest::fifoInTheEntrysPlace() {
    QTemporaryDir folder;
    const UnwrittenFifo fifo(folder.filePath(QStringLiteral("autostart/pendlow.desktop")));
    bool enabled = true;
    const auto read = [&] {
        enabled = LaunchAtLogin(fifo.path(), QStringLiteral("/usr/bin/pendlow")).isEnabled();
    };
    QVERIFY2(fifo.readEndsWithin(read), "the read of the entry blocked on the FIFO");
    QVERIFY(!enabled);
}

void LaunchAtLoginTest::switchingOnAndOff() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config/autostart/pendlow.desktop"));
    LaunchAtLogin launch(path, QStringLiteral("/opt/Pendlow Test/pendlow"));
    write(path, "[Desktop Entry]\nExec=/old/pendlow\nHidden=true\n");
    QVERIFY(!launch.isEnabled());

    launch.setEnabled(true);
    QVERIFY(launch.isEnabled());
    const QString text = read(path);
    QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/Pendlow Test/pendlow\"\n")));
    QVERIFY(!text.contains(QStringLiteral("Hidden")));
    QVERIFY(!text.contains(QStringLiteral("/old/pendlow")));

    launch.setEnabled(false);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!launch.isEnabled());
    // Off again: nothing to remove, no failure.
    launch.setEnabled(false);
}

void LaunchAtLoginTest::failureToWrite() {
    LaunchAtLogin launch(QStringLiteral("/proc/self/fdinfo/autostart/pendlow.desktop"),
                         QStringLiteral("/usr/bin/pendlow"));
    QVERIFY_THROWS_EXCEPTION(LaunchAtLoginError, launch.setEnabled(true));
    QVERIFY(!launch.isEnabled());
    LaunchAtLogin lineBreak(QDir::tempPath() + QStringLiteral("/pendlow-never/pendlow.desktop"),
                            QStringLiteral("/usr/bin/pend\nlow"));
    QVERIFY_THROWS_EXCEPTION(LaunchAtLoginError, lineBreak.setEnabled(true));
}

PENDLOW_TEST_MAIN(LaunchAtLoginTest)
#include "tst_LaunchAtLogin.moc"
