// The X11 client-window list on the test display (Xvfb, no window manager): the test publishes the
// stacking list on the root window itself, as a window manager would. And the one rule for window
// titles that the list and the front-window source share (X11WindowTitle), on windows the test names.
#include "support/TestMain.h"

#include "platform/x11/X11ClientWindows.h"
#include "platform/x11/X11FrontAppSource.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowTitle.h"
#include "platform/x11/X11Windows.h"

#include <QGuiApplication>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {
xcb_window_t makeWindow(xcb_connection_t* c, const QByteArray& wmClass, const QByteArray& netName,
                        const QByteArray& legacyName) {
    const xcb_window_t id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, X11Windows::rootWindow(c), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!wmClass.isEmpty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.constData());
    }
    if (!netName.isEmpty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, X11Windows::atom("_NET_WM_NAME"),
                            X11Windows::atom("UTF8_STRING"), 8, uint32_t(netName.size()),
                            netName.constData());
    }
    if (!legacyName.isEmpty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(legacyName.size()), legacyName.constData());
    }
    return id;
}

void publish(xcb_connection_t* c, const char* property, const QList<xcb_window_t>& ids) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, X11Windows::rootWindow(c), X11Windows::atom(property),
                        XCB_ATOM_WINDOW, 32, uint32_t(ids.size()), ids.constData());
    xcb_flush(c);
}
} // namespace

class X11ClientWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsStackingListWithClassesAndTitles();
    void oneTitleRule_data();
    void oneTitleRule();
    void compoundText_data();
    void compoundText();
};

void X11ClientWindowsTest::readsStackingListWithClassesAndTitles() {
    xcb_connection_t* c = X11Windows::connection();
    if (!c) {
        QSKIP("needs the xcb platform");
    }
    const xcb_window_t mail = makeWindow(c, QByteArray("Mail\0thunderbird\0", 17),
                                         "Réunion – budget - Mozilla Thunderbird", "ignored");
    const xcb_window_t legacy = makeWindow(c, QByteArray("xterm\0XTerm\0", 12), QByteArray(), "bash");
    const xcb_window_t noClass = makeWindow(c, QByteArray(), "no class", QByteArray());
    const xcb_window_t gone = makeWindow(c, QByteArray("x\0X\0", 4), "gone", QByteArray());
    xcb_destroy_window(c, gone);
    publish(c, "_NET_CLIENT_LIST", {legacy});
    publish(c, "_NET_CLIENT_LIST_STACKING", {mail, gone, noClass, legacy});

    const QList<ClientWindow> windows = X11ClientWindows().clientWindowsByStacking();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[0], (ClientWindow{mail, QStringLiteral("Mail"), QStringLiteral("thunderbird"),
                                       QStringLiteral("Réunion – budget - Mozilla Thunderbird")}));
    QCOMPARE(windows[1], (ClientWindow{legacy, QStringLiteral("xterm"), QStringLiteral("XTerm"),
                                       QStringLiteral("bash")}));

    // Without a stacking list the plain client list serves.
    xcb_delete_property(c, X11Windows::rootWindow(c), X11Windows::atom("_NET_CLIENT_LIST_STACKING"));
    xcb_flush(c);
    QCOMPARE(X11ClientWindows().clientWindowsByStacking().size(), 1);

    xcb_delete_property(c, X11Windows::rootWindow(c), X11Windows::atom("_NET_CLIENT_LIST"));
    for (const xcb_window_t id : {mail, legacy, noClass}) {
        xcb_destroy_window(c, id);
    }
    xcb_flush(c);
}

void X11ClientWindowsTest::oneTitleRule_data() {
    QTest::addColumn<QByteArray>("netType"); // the type of _NET_WM_NAME; empty: not set
    QTest::addColumn<QByteArray>("netName");
    QTest::addColumn<QByteArray>("legacyType"); // the type of WM_NAME; empty: not set
    QTest::addColumn<QByteArray>("legacyName");
    QTest::addColumn<QString>("title"); // empty: none
    const QByteArray utf8 = "UTF8_STRING";
    const QByteArray string = "STRING";
    QTest::newRow("UTF-8 name") << utf8 << QByteArray("Réunion – budget - Mozilla Thunderbird") << string
                                << QByteArray("ignored") << u"Réunion – budget - Mozilla Thunderbird"_s;
    QTest::newRow("_NET_WM_NAME of type STRING")
        << string << QByteArray("wrong type") << string << QByteArray("Inbox - Mail") << u"Inbox - Mail"_s;
    QTest::newRow("_NET_WM_NAME of type STRING alone")
        << string << QByteArray("wrong type") << QByteArray() << QByteArray() << QString();
    QTest::newRow("empty _NET_WM_NAME, WM_NAME set")
        << utf8 << QByteArray() << string << QByteArray("Inbox - Mail") << u"Inbox - Mail"_s;
    QTest::newRow("blank _NET_WM_NAME, WM_NAME set")
        << utf8 << QByteArray(" \t ") << string << QByteArray("Inbox - Mail") << u"Inbox - Mail"_s;
    QTest::newRow("only WM_NAME, Latin-1")
        << QByteArray() << QByteArray() << string << QByteArray(" Caf\xe9 ") << u"Café"_s;
    QTest::newRow("only WM_NAME, UTF8_STRING")
        << QByteArray() << QByteArray() << utf8 << QByteArray("Caf\xc3\xa9") << u"Café"_s;
    QTest::newRow("only WM_NAME, COMPOUND_TEXT")
        << QByteArray() << QByteArray() << QByteArray("COMPOUND_TEXT")
        << QByteArray("Caf\xe9 \x1b%G\xe2\x80\x94 \xe6\x97\xa5\x1b%@!") << u"Café — 日!"_s;
    QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QString();
    QTest::newRow("both blank") << utf8 << QByteArray("  ") << string << QByteArray(" ") << QString();
}

// The same title, by the same rule, from the client list, the front-window source and the rule itself.
void X11ClientWindowsTest::oneTitleRule() {
    QFETCH(QByteArray, netType);
    QFETCH(QByteArray, netName);
    QFETCH(QByteArray, legacyType);
    QFETCH(QByteArray, legacyName);
    QFETCH(QString, title);
    xcb_connection_t* c = X11Windows::connection();
    if (!c) {
        QSKIP("needs the xcb platform");
    }
    const xcb_window_t window = makeWindow(c, QByteArray("mail\0Mail\0", 10), QByteArray(), QByteArray());
    if (!netType.isEmpty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Windows::atom("_NET_WM_NAME"),
                            X11Windows::atom(netType.constData()), 8, uint32_t(netName.size()),
                            netName.constData());
    }
    if (!legacyType.isEmpty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            X11Windows::atom(legacyType.constData()), 8, uint32_t(legacyName.size()),
                            legacyName.constData());
    }
    publish(c, "_NET_CLIENT_LIST_STACKING", {window});

    const std::optional<QString> wanted = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    QCOMPARE(X11WindowTitle::read(*X11Properties::ofApplication(), window), wanted);
    const QList<ClientWindow> windows = X11ClientWindows().clientWindowsByStacking();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows[0].title, title);
    // A connection of its own: the answers above came after the server had made the window.
    X11FrontAppSource source;
    QCOMPARE(source.windowTitle(window), wanted);

    xcb_delete_property(c, X11Windows::rootWindow(c), X11Windows::atom("_NET_CLIENT_LIST_STACKING"));
    xcb_destroy_window(c, window);
    xcb_flush(c);
}

void X11ClientWindowsTest::compoundText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin-1 at the start") << QByteArray("Gr\xfc\xdf Gott\tx") << u"Grüß Gott\tx"_s;
    QTest::newRow("UTF-8 segment to its end") << QByteArray("a\x1b%G\xc5\x82\x1b%@\xe9") << u"ałé"_s;
    QTest::newRow("UTF-8 segment to the end of the text") << QByteArray("\x1b%G\xe2\x82\xac") << u"€"_s;
    QTest::newRow("another right half (Latin-2): marked")
        << QByteArray("x\x1b-B\xb1\xb3y\x1b-A\xe9") << u"x\ufffdyé"_s;
    QTest::newRow("a double-byte set (JIS X 0208) in the left half")
        << QByteArray("(\x1b$(B\x46\x7c\x4b\x5c\x1b(B)") << u"(\ufffd)"_s;
    QTest::newRow("extended segment, UTF-8")
        << QByteArray("\x1b%/1\x80\x8autf-8\x02\xc3\xa5\xc3\xa4!") << u"åä!"_s;
    QTest::newRow("extended segment, unknown set")
        << QByteArray("\x1b%/1\x80\x88koi8-r\x02\xc1ok") << u"\ufffdok"_s;
    QTest::newRow("direction marks skipped") << QByteArray("\x9b"
                                                           "2]abc\x9b]")
                                             << u"abc"_s;
    QTest::newRow("cut escape sequence") << QByteArray("abc\x1b%") << u"abc"_s;
    QTest::newRow("cut extended segment") << QByteArray("abc\x1b%/1\x80") << u"abc"_s;
}

void X11ClientWindowsTest::compoundText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(X11WindowTitle::fromCompoundText(bytes), text);
}

PENDLOW_TEST_MAIN(X11ClientWindowsTest)
#include "tst_X11ClientWindows.moc"
