// The desktop's browser-address sources: Firefox's session file (profile lookup, the compressed file,
// the tab the window shows) and the DevTools endpoint of Chromium-family browsers, each with the
// damaged, cut-off, hanging and garbage answers a real desktop gives.
#include "support/TestMain.h"

#include "platform/browsers/ChromiumDevTools.h"
#include "platform/browsers/FirefoxSessionStore.h"
#include "support/FakeHttpServer.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <lz4.h>

using namespace Qt::StringLiterals;

namespace {
// A "mozLz40" file as Firefox writes it.
QByteArray mozLz4(const QByteArray& json) {
    // The literal's own terminating NUL is kept by giving a length of 8, so the magic takes eight
    // bytes and the size field starts at offset 8, which the damaged-file rows below rely on.
    QByteArray file("mozLz40", 8);
    const quint32 size = quint32(json.size());
    // The uncompressed size goes in as four bytes, lowest first; for a 300-byte JSON that is 0x2c,
    // 0x01, 0x00, 0x00.
    for (int shift = 0; shift < 32; shift += 8) {
        file.append(char((size >> shift) & 0xff));
    }
    // The block is sized to LZ4's worst-case bound so compression cannot run out of room, and only
    // the `written` bytes that come back are appended after the header.
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int written =
        LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    file.append(block.constData(), written);
    return file;
}

// Builds one saved tab whose history holds the back entry first, if given. Its index equals the
// entry count, so counted from one it names the last entry: with a back URL, index 2 points at
// `url`, not at "Before".
QJsonObject tab(const QString& url, const QString& title, const QString& backUrl = {}) {
    QJsonArray entries;
    if (!backUrl.isEmpty()) {
        entries.append(QJsonObject{{u"url"_s, backUrl}, {u"title"_s, u"Before"_s}});
    }
    entries.append(QJsonObject{{u"url"_s, url}, {u"title"_s, title}});
    return QJsonObject{{u"entries"_s, entries}, {u"index"_s, entries.size()}};
}

// Two windows: the first shows "Plan" (second tab), the second, the selected one, "Mail".
QByteArray twoWindowSession() {
    // "selected" 2 counts from one like a tab's index, naming the Plan tab, whose history also
    // carries a back entry that must not be returned.
    const QJsonObject first{{u"tabs"_s, QJsonArray{tab(u"https://a.example.org/"_s, u"A"_s),
                                                   tab(u"https://plan.example.org/q3"_s, u"Plan"_s,
                                                       u"https://plan.example.org/"_s)}},
                            {u"selected"_s, 2}};
    const QJsonObject second{{u"tabs"_s, QJsonArray{tab(u"https://mail.example.org/inbox"_s, u"Mail"_s)}},
                             {u"selected"_s, 1}};
    // selectedWindow 2 makes the Mail window the front one. That is the answer expected when no
    // window title is given.
    return QJsonDocument(QJsonObject{{u"windows"_s, QJsonArray{first, second}}, {u"selectedWindow"_s, 2}})
        .toJson(QJsonDocument::Compact);
}

void write(const QString& path, const QByteArray& bytes) {
    // The session file sits several folders deep, so its parent folders are made first. A failed
    // open records the failure and returns from this helper only.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A Firefox folder with profiles.ini naming one profile, and that profile's session file.
struct FirefoxFolder {
    // `root` is declared before `folder` because members are initialised in declaration order, and
    // `folder` reads `root.path()`.
    QTemporaryDir root;
    QString folder = root.path() + u"/.mozilla/firefox"_s;

    FirefoxFolder() {
        // Profile1 carries Default=1 and there is no install section, so xyz.work is the profile
        // whose session file `sessionFile()` names.
        write(folder + u"/profiles.ini"_s, "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n\n"
                                           "[Profile1]\nName=work\nIsRelative=1\nPath=xyz.work\nDefault=1\n\n"
                                           "[General]\nStartWithLastProfile=1\n");
    }
    QString sessionFile() const { return folder + u"/xyz.work/sessionstore-backups/recovery.jsonlz4"_s; }
    BrowserTab activeTab(const QString& title) {
        FirefoxSessionStore store({folder});
        // A task that never finishes leaves `value` empty. It then becomes a "time-out" failure
        // that the comparisons report, instead of a dereference of nothing.
        TaskOutcome<BrowserTab> outcome = awaitTask(store.activeTab(onHeap(title)));
        return outcome.value.value_or(BrowserTab::failure(u"time-out"_s));
    }
};

QByteArray pageList() {
    // The service worker titled "Docs" comes first, so title matching has to pass over non-page
    // targets. Board is the first page, which is the one expected when no title is given.
    const QJsonArray targets{
        QJsonObject{
            {u"type"_s, u"service_worker"_s}, {u"title"_s, u"Docs"_s}, {u"url"_s, u"https://sw.example/"_s}},
        QJsonObject{
            {u"type"_s, u"page"_s}, {u"title"_s, u"Board"_s}, {u"url"_s, u"https://board.example/b/1"_s}},
        QJsonObject{{u"type"_s, u"page"_s}, {u"title"_s, u"Docs"_s}, {u"url"_s, u"https://docs.example/d"_s}},
    };
    return QJsonDocument(targets).toJson(QJsonDocument::Compact);
}
} // namespace

// Registering the response type lets it serve as a data column read back with QFETCH.
Q_DECLARE_METATYPE(FakeHttpServer::Response)

class BrowserTabSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firefoxProfileChoice_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected"); // relative to the folder; empty: none
        // Here the install section's Default names b even though Profile0 is marked default, so
        // the install section outranks the profile flag.
        QTest::newRow("install section wins")
            << QByteArray("[Profile0]\nPath=a\nDefault=1\n[Install4F96D1932A9F858E]\nDefault=b\nLocked=1\n")
            << u"b"_s;
        QTest::newRow("profile marked default")
            << QByteArray("[Profile0]\nPath=a\n[Profile1]\nPath=b\nDefault=1\n") << u"b"_s;
        QTest::newRow("first profile") << QByteArray("[Profile0]\nPath=a\n[Profile1]\nPath=b\n") << u"a"_s;
        QTest::newRow("absolute path")
            << QByteArray("[Profile0]\nIsRelative=0\nPath=/srv/ff/p\n") << u"/srv/ff/p"_s;
        QTest::newRow("no profile") << QByteArray("[General]\nVersion=2\n") << QString();
        // The explicit length of 17 keeps the embedded NUL and the bytes after it, which a plain
        // C-string constructor would cut off.
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00[[[=\n=\n[Profile", 17) << QString();
    }

    void firefoxProfileChoice() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        write(folder.filePath(u"profiles.ini"_s), ini);
        const std::optional<QString> profile = FirefoxSessionStore::profileFolder(folder.path());
        if (expected.isEmpty()) {
            QCOMPARE(profile, std::nullopt);
        } else {
            // Relative paths are expected back joined to the folder, and absolute ones unchanged.
            QCOMPARE(profile, expected.startsWith(u'/') ? expected : folder.filePath(expected));
        }
        // A folder with no profiles.ini must give no profile rather than an error.
        QCOMPARE(FirefoxSessionStore::profileFolder(folder.filePath(u"missing"_s)), std::nullopt);
    }

    void firefoxTabOfTheWindowInFront_data() {
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("url"); // empty: not found
        QTest::newRow("no title: the selected window") << QString() << u"https://mail.example.org/inbox"_s;
        QTest::newRow("title picks the window")
            << u"Plan \u2014 Mozilla Firefox"_s << u"https://plan.example.org/q3"_s;
        QTest::newRow("plain dash") << u"Mail - Firefox"_s << u"https://mail.example.org/inbox"_s;
        // "Brand new tab" matches no saved tab title, and "Planning" only shares a prefix with
        // "Plan", so both rows expect the not-saved-yet problem rather than a nearby tab.
        QTest::newRow("tab not saved yet") << u"Brand new tab \u2014 Mozilla Firefox"_s << QString();
        QTest::newRow("title only begins alike") << u"Planning \u2014 Mozilla Firefox"_s << QString();
    }

    void firefoxTabOfTheWindowInFront() {
        QFETCH(QString, windowTitle);
        QFETCH(QString, url);
        FirefoxFolder firefox;
        write(firefox.sessionFile(), mozLz4(twoWindowSession()));
        const BrowserTab found = firefox.activeTab(windowTitle);
        if (url.isEmpty()) {
            QVERIFY(!found.found());
            QCOMPARE(found.problem, u"Firefox has not saved that tab yet"_s);
        } else {
            QCOMPARE(found.url, url);
        }
    }

    void firefoxDamagedSessionFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        const QByteArray whole = mozLz4(twoWindowSession());
        const QString unreadable = u"Firefox's session file could not be read"_s;
        // Half the file leaves a compressed stream that ends mid-block.
        QTest::newRow("cut off while written") << whole.left(whole.size() / 2) << unreadable;
        // Twelve bytes are the magic plus the size field, with no compressed block at all.
        QTest::newRow("header only") << whole.left(12) << unreadable;
        // The seven replacement characters plus `mid(7)` keep the length but change the last
        // character before the NUL, so only the magic is wrong.
        QTest::newRow("wrong magic") << QByteArray("mozLz4X").append(whole.mid(7)) << unreadable;
        QByteArray huge = whole;
        // The size field becomes 0x7fffffff, far more than the compressed block could expand to.
        huge[8] = char(0xff), huge[9] = char(0xff), huge[10] = char(0xff), huge[11] = char(0x7f);
        QTest::newRow("absurd size") << huge << unreadable;
        QByteArray shorter = whole;
        // Lowering the low size byte by one makes the declared size disagree with the real one. A
        // low byte of 0 wraps to 0xff, which still disagrees.
        shorter[8] = char(shorter[8] - 1);
        QTest::newRow("size does not match") << shorter << unreadable;
        // 4096 identical bytes that carry no valid header.
        QTest::newRow("garbage") << QByteArray(4096, '\x9c') << unreadable;
        QTest::newRow("empty") << QByteArray() << unreadable;
        QTest::newRow("not JSON inside") << mozLz4("{\"windows\": [tru") << unreadable;
        QTest::newRow("JSON of another shape") << mozLz4("[1,2,3]") << unreadable;
        QTest::newRow("no windows") << mozLz4("{\"windows\":[]}") << u"Firefox has no open window"_s;
        // The window exists, but its tab has no entries, index 9 points past them, "selected" is
        // negative and selectedWindow is not a number. The file reads, yet no page can be chosen.
        QTest::newRow("odd indexes") << mozLz4("{\"windows\":[{\"tabs\":[{\"entries\":[],\"index\":9}],"
                                               "\"selected\":-4}],\"selectedWindow\":\"x\"}")
                                     << u"Firefox's front window shows no page"_s;
    }

    void firefoxDamagedSessionFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        FirefoxFolder firefox;
        write(firefox.sessionFile(), file);
        const BrowserTab found = firefox.activeTab(QString());
        QVERIFY(!found.found());
        QCOMPARE(found.problem, problem);
    }

    // Firefox ESR 153 makes a new profile under the XDG configuration folder; one made before stays in
    // ~/.mozilla, looked at first.
    void firefoxFoldersOfThisDesktop() {
        const QStringList folders = FirefoxSessionStore::defaultFolders();
        // The ~/.mozilla folder must come first and the XDG one second; `value()` yields an empty
        // string rather than failing if either is absent.
        QCOMPARE(folders.value(0), QDir::homePath() + u"/.mozilla/firefox"_s);
        QCOMPARE(folders.value(1), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/mozilla/firefox"_s);
    }

    void firefoxWithoutProfileOrSession() {
        FirefoxFolder firefox;
        // profiles.ini names a profile, but no session file has been written into it.
        QCOMPARE(firefox.activeTab(QString()).problem, u"Firefox is not running (no session file)"_s);
        QTemporaryDir empty;
        // An empty folder has no profiles.ini, so the lookup fails before any session file is
        // sought.
        FirefoxSessionStore nothing({empty.path()});
        QCOMPARE(awaitTask(nothing.activeTab(onHeap(u""))).value->problem, u"No Firefox profile found"_s);
    }

    void chromiumPageOfTheWindowInFront_data() {
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("url");
        QTest::newRow("title picks the page") << u"Docs - Chromium"_s << u"https://docs.example/d"_s;
        QTest::newRow("no title: the page used last") << QString() << u"https://board.example/b/1"_s;
        QTest::newRow("no page shows it") << u"Settings - Chromium"_s << QString();
    }

    void chromiumPageOfTheWindowInFront() {
        QFETCH(QString, windowTitle);
        QFETCH(QString, url);
        FakeHttpServer server;
        server.route("GET", u"/json/list"_s, FakeHttpServer::Response::json(pageList()));
        ChromiumDevTools devTools({server.port()});
        // This dereferences the value, so the task is expected to finish within the wait.
        const BrowserTab found = *awaitTask(devTools.activeTab(onHeap(windowTitle))).value;
        if (url.isEmpty()) {
            QVERIFY(!found.found());
            QCOMPARE(found.problem, u"no open tab matches the browser window"_s);
        } else {
            QCOMPARE(found.url, url);
        }
    }

    // Whatever a port answers, the source gives up quickly and tries the next one.
    void chromiumBadEndpoints_data() {
        QTest::addColumn<FakeHttpServer::Response>("response");
        // Each row's response is a different way for the first port to fail: never answering,
        // answering too slowly, closing the connection, sending garbage or a non-list, returning
        // 404, or exceeding the size limit.
        FakeHttpServer::Response hang;
        hang.hang = true;
        FakeHttpServer::Response drip = FakeHttpServer::Response::json(pageList());
        drip.dripMs = 200;
        FakeHttpServer::Response dropped;
        dropped.drop = true;
        QTest::newRow("hangs") << hang;
        QTest::newRow("drips") << drip;
        QTest::newRow("closes") << dropped;
        QTest::newRow("garbage") << FakeHttpServer::Response::text(QByteArray(2000, '\x01'));
        QTest::newRow("not a list") << FakeHttpServer::Response::json("{\"Browser\":\"x\"}");
        QTest::newRow("404") << FakeHttpServer::Response::json("{}", 404);
        // Valid JSON that is ten bytes plus its brackets beyond the limit must be refused for its
        // size alone.
        QTest::newRow("too large") << FakeHttpServer::Response::json(
            QByteArray("[") + QByteArray(ChromiumDevTools::maxReplyBytes + 10, ' ') + "]");
    }

    void chromiumBadEndpoints() {
        QFETCH(FakeHttpServer::Response, response);
        FakeHttpServer bad;
        bad.route("GET", u"/json/list"_s, response);
        FakeHttpServer good;
        good.route("GET", u"/json/list"_s, FakeHttpServer::Response::json(pageList()));
        // The bad port is listed first, so the source has to abandon it before the good port can
        // answer.
        ChromiumDevTools devTools({bad.port(), good.port()});
        QElapsedTimer clock;
        clock.start();
        const TaskOutcome<BrowserTab> outcome = awaitTask(devTools.activeTab(onHeap(u"Docs - Chromium")));
        QVERIFY(outcome.finished && !outcome.failed());
        QCOMPARE(outcome.value->url, u"https://docs.example/d"_s);
        // The bound allows two timeouts plus a second of slack, so a source that waited on the bad
        // port for longer than its timeout fails here.
        QVERIFY2(clock.elapsed() < 2 * ChromiumDevTools::timeout.count() + 1000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void chromiumWithoutDebuggingPort() {
        // A port nobody listens on: a server opened and closed again.
        quint16 port = 0;
        {
            // Scoping the server makes it close at the brace, which leaves a port that was just
            // free and now has no listener.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        ChromiumDevTools devTools({port});
        const BrowserTab found = *awaitTask(devTools.activeTab(onHeap(u"Docs - Chromium"))).value;
        QVERIFY(!found.found());
        // The problem text must name the command-line flag that opens the debugging port.
        QVERIFY(found.problem.contains(u"--remote-debugging-port"_s));
    }
};

PENDLOW_TEST_MAIN(BrowserTabSources)
#include "tst_BrowserTabSources.moc"
