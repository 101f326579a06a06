// Firefox's session JSON read in place: the tab it answers is the one a reader of the whole document
// (QJsonDocument) takes, whatever the order of the keys, the kinds of the values, their escapes or the
// damage in the text. The window in front among several of one title, told by where they stand: files
// written by Firefox ESR 153 and sessions where places cannot tell.
#include "support/TestMain.h"

#include "platform/browsers/BrowserWindowTitle.h"
#include "platform/browsers/FirefoxSessionStore.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
// The reading of the whole document, as the store did it before.
int oneBasedIndex(const QJsonObject& object, const QString& key, qsizetype count) {
    const int index = object.value(key).toInt(1);
    return index >= 1 && index <= count ? index - 1 : 0;
}

std::optional<BrowserTab> selectedTab(const QJsonObject& window) {
    const QJsonArray tabs = window.value(u"tabs"_s).toArray();
    if (tabs.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject tab = tabs.at(oneBasedIndex(window, u"selected"_s, tabs.size())).toObject();
    const QJsonArray entries = tab.value(u"entries"_s).toArray();
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject entry = entries.at(oneBasedIndex(tab, u"index"_s, entries.size())).toObject();
    const QString url = entry.value(u"url"_s).toString();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    return BrowserTab{url, entry.value(u"title"_s).toString(), QString()};
}

BrowserTab documentReading(const QByteArray& json, const QString& windowTitle) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return BrowserTab::failure(u"Firefox's session file could not be read"_s);
    }
    const QJsonArray windows = document.object().value(u"windows"_s).toArray();
    if (windows.isEmpty()) {
        return BrowserTab::failure(u"Firefox has no open window"_s);
    }
    if (windowTitle.isEmpty()) {
        const QJsonObject front =
            windows.at(oneBasedIndex(document.object(), u"selectedWindow"_s, windows.size())).toObject();
        if (std::optional<BrowserTab> tab = selectedTab(front)) {
            return *tab;
        }
        return BrowserTab::failure(u"Firefox's front window shows no page"_s);
    }
    // The window whose tab the title names exactly; the selected one where several are.
    std::optional<BrowserTab> named;
    const int selected = document.object().value(u"selectedWindow"_s).toInt(0);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const std::optional<BrowserTab> tab = selectedTab(windows.at(i).toObject());
        if (tab && browserwindowtitle::names(windowTitle, tab->title, *tab->url) &&
            (!named || i + 1 == selected)) {
            named = tab;
        }
    }
    return named ? *named : BrowserTab::failure(u"Firefox has not saved that tab yet"_s);
}

QString describe(const BrowserTab& tab) {
    return tab.url ? u"url %1, title %2"_s.arg(*tab.url, tab.title) : u"problem: "_s + tab.problem;
}

// JSON written with single quotes: every ' becomes ".
QByteArray json(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// A window of Firefox's shape: members before and after the tabs, tabs with a history of entries, a
// frame inside an entry, and the selected index after the tabs as Firefox writes it.
QByteArray window(const char* pages, int selected, const char* extra = "") {
    return json("{'tabs':[") + pages +
           json("],'_closedTabs':[{'state':{'entries':[{'url':'https://closed/'}]}}],"
                "'busy':false,'selected':") +
           QByteArray::number(selected) + extra + "}";
}

QByteArray page(const char* url, const char* title, const QByteArray& index = "1") {
    return json("{'entries':[{'url':'https://back.example/','title':'Back','children':[{'url':'https://frame/"
                "'}]},"
                "{'url':'") +
           url + json("','title':'") + title +
           json("','triggeringPrincipal_base64':'{\\'3\\':{}}',"
                "'ID':7}],'lastAccessed':1,'hidden':false,'index':") +
           index + json(",'image':'data:image/png;base64,iVBORw0K'}");
}
} // namespace

class FirefoxSessionReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each session is asked for the front window's tab and for the tabs of a few window titles.
    void answersAsTheWholeDocumentReadingDid_data() {
        QTest::addColumn<QByteArray>("session");
        const QByteArray two =
            json("{'version':['sessionrestore',1],'windows':[") +
            window(page("https://a.example/", "Alpha", "2") + "," + page("https://plan.example/q3", "Plan"),
                   2) +
            "," + window(page("https://mail.example/in", "Mail \\u2014 Inbox"), 1) +
            json("],'selectedWindow':2,'_closedWindows':[],'session':{'state':'running'}}");
        QTest::newRow("Firefox's shape") << two;
        QTest::newRow("pretty-printed") << QJsonDocument::fromJson(two).toJson(QJsonDocument::Indented);
        QTest::newRow("keys sorted (selected before tabs)")
            << QJsonDocument::fromJson(two).toJson(QJsonDocument::Compact);
        QTest::newRow("selected window first")
            << json("{'selectedWindow':1,'windows':[{'selected':2,'tabs':[{'index':1,'entries':[{'url':'"
                    "https://x/'}]},"
                    "{'index':2,'entries':[{'url':'https://y/1','title':'Y1'},{'title':'Y2','url':'https://y/"
                    "2'}]}]}]}");
        for (const char* number : {"0", "3", "-1", "2.0", "2.5", "2e0", "1e400", "\"2\"", "null", "true",
                                   "[2]", "{}", "2147483649", "-0"}) {
            QTest::addRow("selectedWindow %s", number)
                << json("{'windows':[") + window(page("https://one/", "One"), 1) + "," +
                       window(page("https://two/", "Two"), 1) + json("],'selectedWindow':") + number + "}";
            // Given twice: the last one counts.
            QTest::addRow("selected tab and entry %s", number)
                << json("{'windows':[") +
                       window(page("https://one/", "One", number) + "," + page("https://two/", "Two", number),
                              1, QByteArray(",\"selected\":") + number) +
                       "]}";
        }
        QTest::newRow("entry index odd")
            << json("{'windows':[{'tabs':[{'entries':[{'url':'https://first/'},{'url':'https://second/'}],"
                    "'index':7}]}]}");
        QTest::newRow("keys given twice") << json(
            "{'windows':[{'tabs':[{'entries':[{'url':'https://a/','url':'https://b/'}]}],'tabs':[]}],"
            "'windows':[{'tabs':[{'entries':[{'url':'https://c/'}],'entries':[{'url':'https://d/'}]}]}]}");
        QTest::newRow("escaped keys and values") << json(
            "{'wind\\u006fws':[{'tabs':[{'entries':[{'ur\\u006c':'https://e.example/\\u00e9?q=\\'x\\'',"
            "'title':'Caf\\u00e9 \\ud83d\\ude00 \\\\ \\/'}]}]}]}");
        QTest::newRow("values of other kinds") << json(
            "{'windows':[{'tabs':{'0':1}},{'tabs':[1,'x',null]},{'tabs':[{'entries':{}}]},"
            "{'tabs':[{'entries':[[],{'url':5,'title':'t'}]}]},{'tabs':[{'entries':[{'url':'https://n/',"
            "'title':7}]}]},7,'w',null],'selectedWindow':5}");
        QTest::newRow("windows not an array") << json("{'windows':{'0':{}}}");
        QTest::newRow("windows empty") << json("{'windows':[]}");
        QTest::newRow("no windows") << json("{'version':1}");
        QTest::newRow("a tab without a page") << json("{'windows':[{'tabs':[{'entries':[]}]}]}");
        QTest::newRow("empty address")
            << json("{'windows':[{'tabs':[{'entries':[{'url':'','title':'x'}]}]}]}");
        QTest::newRow("root array") << json("[{'windows':[]}]");
        QTest::newRow("root string") << json("'windows'");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("space only") << QByteArray(" \n\t ");
        QTest::newRow("space around") << "  " + two + "\n\n";
        QTest::newRow("garbage after") << two + "x";
        QTest::newRow("two documents") << two + two;
        QTest::newRow("cut off") << two.left(two.size() - 3);
        QTest::newRow("cut off in the tabs") << two.left(two.indexOf("Plan"));
        QTest::newRow("damage in a member nobody reads") << QByteArray(two).replace("false", "fals");
        QTest::newRow("trailing comma") << QByteArray(two).replace("\"ID\":7}", "\"ID\":7,}");
        QTest::newRow("bad number") << QByteArray(two).replace("\"ID\":7", "\"ID\":07");
        QTest::newRow("deep frames")
            << json("{'windows':[{'tabs':[{'entries':[{'url':'https://deep/','children':") +
                   QByteArray(200, '[') + QByteArray(200, ']') + "}]}]}]}";
    }
    void answersAsTheWholeDocumentReadingDid() {
        QFETCH(QByteArray, session);
        for (const QString& windowTitle :
             {QString(), u"Plan \u2014 Mozilla Firefox"_s, u"Mail \u2014 Inbox \u2014 Mozilla Firefox"_s,
              u"Two - Firefox"_s, u"Caf\u00e9 \U0001F600 \\ / \u2014 Mozilla Firefox"_s,
              u"Nothing like it \u2014 Mozilla Firefox"_s}) {
            const BrowserTab expected = documentReading(session, windowTitle);
            const BrowserTab found = FirefoxSessionStore::tabFromSession(session, windowTitle);
            QCOMPARE(describe(found), describe(expected));
        }
    }

    // Where the text is not JSON, the whole-document reader guessed (an escape JSON has not, a raw
    // control character in a string) or gave up (bytes that are not UTF-8, a number beyond a double's
    // range, in a member nobody reads): Firefox writes none of them. Such a session is refused as
    // damaged; stray bytes are read as replacement characters, and a number only where it is needed.
    void judgesTextThatIsNotJsonByItself() {
        const QByteArray session = json("{'windows':[{'tabs':[{'entries':[{'url':'https://a/','title':'A'}],"
                                        "'image':'Back'}]}]}");
        const QString unreadable = u"problem: Firefox's session file could not be read"_s;
        for (const QByteArray& damaged :
             {QByteArray(session).replace("Back", "B\\qk"), QByteArray(session).replace("Back", "B\tk")}) {
            QCOMPARE(describe(documentReading(damaged, {})), u"url https://a/, title A"_s);
            QCOMPARE(describe(FirefoxSessionStore::tabFromSession(damaged, {})), unreadable);
        }
        // Stray bytes in a text, a number no double holds: refused by the whole-document reader even
        // where nobody reads them, and here only where they are read.
        for (const QByteArray& odd : {QByteArray(session).replace("Back", "B\xff\xfek"),
                                      QByteArray(session).replace("\"Back\"", "1e400")}) {
            QCOMPARE(describe(documentReading(odd, {})), unreadable);
            QCOMPARE(describe(FirefoxSessionStore::tabFromSession(odd, {})), u"url https://a/, title A"_s);
        }
        const QByteArray oddIndex = QByteArray(session).replace("\"image\"", "\"index\":1e400,\"image\"");
        QCOMPARE(describe(documentReading(oddIndex, {})), unreadable);
        QCOMPARE(describe(FirefoxSessionStore::tabFromSession(oddIndex, {})), unreadable);
    }

    // Files written by Firefox ESR 153: windows "Docs" (0, 60), "Docs - Draft" (640, 60) and "Docs -
    // Draft" again (1280, 60), 620×900 each, the first selected; then the third maximized and selected.
    // The title names the tab exactly; the place tells the two of one title apart.
    void windowsOfFirefox153_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QRect>("client"); // null: the place is not known
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("url"); // empty: none
        const QString three = u"recovery-three-windows.jsonlz4"_s;
        const QString maximized = u"recovery-third-maximized.jsonlz4"_s;
        const QString docs = u"Docs \u2014 Mozilla Firefox"_s;
        const QString draft = u"Docs - Draft \u2014 Mozilla Firefox"_s;
        const QString site = u"http://127.0.0.1:18391/"_s;
        QTest::newRow("second window")
            << three << draft << QRect(640, 60, 620, 900) << false << site + u"draft.html"_s;
        QTest::newRow("third window")
            << three << draft << QRect(1280, 60, 620, 900) << false << site + u"draft2.html"_s;
        QTest::newRow("first window: not the longer title's")
            << three << docs << QRect(0, 60, 620, 900) << false << site + u"docs.html"_s;
        QTest::newRow("a title no window in that place shows")
            << three << draft << QRect(0, 60, 620, 900) << false << QString();
        QTest::newRow("a place no window of the file has")
            << three << draft << QRect(300, 300, 800, 600) << false << QString();
        QTest::newRow("the maximized third window")
            << maximized << draft << QRect(0, 27, 1920, 1053) << true << site + u"draft2.html"_s;
        QTest::newRow("beside it, the second")
            << maximized << draft << QRect(640, 60, 620, 900) << false << site + u"draft.html"_s;
        QTest::newRow("the third's old bounds, not maximized")
            << maximized << draft << QRect(1280, 60, 610, 890) << false << QString();
        QTest::newRow("no place: the first window of the title")
            << three << draft << QRect() << false << site + u"draft.html"_s;
        QTest::newRow("no place: the selected window of the title")
            << maximized << draft << QRect() << false << site + u"draft2.html"_s;
    }
    void windowsOfFirefox153() {
        QFETCH(QString, file);
        QFETCH(QString, windowTitle);
        QFETCH(QRect, client);
        QFETCH(bool, maximized);
        QFETCH(QString, url);
        QFile fixture(QStringLiteral(PENDLOW_TEST_DATA) + u'/' + file);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const std::optional<QByteArray> json = FirefoxSessionStore::decompress(fixture.readAll());
        QVERIFY(json);
        BrowserWindow window(windowTitle);
        if (!client.isNull()) {
            window.geometry = WindowGeometry{client, {}, {}, maximized, false};
        }
        const BrowserTab tab = FirefoxSession::fromJson(*json).tabFor(window);
        QCOMPARE(tab.url.value_or(QString()), url);
        QCOMPARE(tab.problem.isEmpty(), tab.found());
    }

    // Two windows of one title that their places cannot tell apart (both maximized, or both in one
    // place): the selected window's tab once the file was written after the window came to the front,
    // else none; never the other window's.
    void placesThatCannotTell_data() {
        QTest::addColumn<QByteArray>("places"); // of the second window; the first is maximized
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("writtenAfterFront"); // seconds; negative: before
        QTest::addColumn<QString>("url");
        const QByteArray maximized =
            "'sizemode':'maximized','screenX':4,'screenY':4,'width':600,'height':400";
        const QByteArray normal = "'sizemode':'normal','screenX':0,'screenY':27,'width':1920,'height':1053";
        QTest::newRow("both maximized, written after") << maximized << true << 3 << u"https://two/"_s;
        QTest::newRow("both maximized, written before") << maximized << true << -3 << QString();
        QTest::newRow("one maximized: the other by its place") << normal << false << -3 << u"https://two/"_s;
        QTest::newRow("X window maximized: the maximized one, not the selected")
            << normal << true << 3 << u"https://one/"_s;
    }
    void placesThatCannotTell() {
        QFETCH(QByteArray, places);
        QFETCH(bool, maximized);
        QFETCH(int, writtenAfterFront);
        QFETCH(QString, url);
        const QByteArray session =
            json("{'windows':[") +
            window(page("https://one/", "Same", "2"), 1,
                   json(",'sizemode':'maximized','screenX':"
                        "0,'screenY':27,'width':1920,"
                        "'height':1053")) +
            "," + window(page("https://two/", "Same", "2"), 1, "," + json(places.constData())) +
            json("],'selectedWindow':2}");
        const QDateTime frontSince = QDateTime::currentDateTimeUtc();
        BrowserWindow front(u"Same \u2014 Mozilla Firefox"_s);
        front.geometry = WindowGeometry{QRect(0, 27, 1920, 1053), {}, {}, maximized, false};
        front.frontSince = frontSince;
        const FirefoxSession read = FirefoxSession::fromJson(session, frontSince.addSecs(writtenAfterFront));
        QCOMPARE(read.tabFor(front).url.value_or(QString()), url);
    }
};

PENDLOW_TEST_MAIN(FirefoxSessionReading)
#include "tst_FirefoxSessionStore.moc"
