// Firefox's session JSON read in place: the tab it answers is the one a reader of the whole document
// (QJsonDocument, as the store read it before) takes, whatever the order of the keys, the kinds of the
// values, their escapes or the damage in the text.
#include "support/TestMain.h"

#include "platform/BrowserWindowTitle.h"
#include "platform/FirefoxSessionStore.h"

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
    for (const QJsonValue& window : windows) {
        const std::optional<BrowserTab> tab = selectedTab(window.toObject());
        if (tab && browserwindowtitle::shows(windowTitle, tab->title, *tab->url)) {
            return *tab;
        }
    }
    return BrowserTab::failure(u"Firefox has not saved that tab yet"_s);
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
};

PENDLOW_TEST_MAIN(FirefoxSessionReading)
#include "tst_FirefoxSessionStore.moc"
