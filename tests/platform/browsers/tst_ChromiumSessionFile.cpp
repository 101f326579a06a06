// The address of a Chromium-family browser's tab from its session file, without a debugging port:
// files written by Chromium 156 (no page titles), session files written byte by byte here (several
// tabs and windows, with and without titles, navigations back and forth and pruned, closed tabs,
// cut-off and garbage files, a 30 MB file), the profile folders of several browsers, and the live
// DevTools answer kept in front where a browser gives one.
#include "support/TestMain.h"

#include "platform/browsers/ChromiumDevTools.h"
#include "platform/browsers/ChromiumSessionFile.h"
#include "support/AgedFile.h"
#include "support/ChromiumSessionBytes.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/UnwrittenFifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <limits>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(BrowserWindow)

namespace {
using namespace chromiumsession;

// Two windows: window 1 holds "Board" (tab 10) and "Docs" (tab 11, back at its first page after
// visiting a second); window 2, the active one, holds "Mail" (tab 20, selected) and "Docs - Notes"
// (tab 21).
QByteArray twoWindows() {
    return header() + tabWindow(1, 10, 0) + tabWindow(1, 11, 1) + tabWindow(2, 20, 0) + tabWindow(2, 21, 1) +
           navigation(10, 0, "https://board.example/b/1", u"Board"_s) +
           navigation(11, 0, "https://docs.example/start", u"Docs"_s) +
           navigation(11, 1, "https://docs.example/page-2", u"Docs page 2"_s) + selectedNavigation(11, 1) +
           selectedNavigation(11, 0) + navigation(20, 0, "https://mail.example/inbox", u"Mail"_s) +
           navigation(21, 0, "https://docs.example/notes", u"Docs - Notes"_s) + selectedTab(1, 1) +
           selectedTab(2, 0) + activeWindow(2);
}

// The same without page titles, as Chromium 156 writes them: window 1 holds tabs 10 and 11 (selected);
// window 2, the active one, tabs 20 and 21 (selected), whose second page of three is selected. Tab 21
// was written first and after it tab 10, so neither order of writing nor order of ids tells the front.
QByteArray untitled() {
    return header() + tabWindow(2, 21, 1) + navigation(21, 0, "https://u.example/21/0", {}) +
           navigation(21, 1, "https://u.example/21/1", {}) + navigation(21, 2, "https://u.example/21/2", {}) +
           selectedNavigation(21, 1) + tabWindow(1, 10, 0) + tabWindow(1, 11, 1) + tabWindow(2, 20, 0) +
           navigation(11, 0, "https://u.example/11", {}) + navigation(20, 0, "https://u.example/20", {}) +
           navigation(10, 0, "https://u.example/10", {}) + selectedTab(1, 1) + selectedTab(2, 1) +
           activeWindow(1) + activeWindow(2);
}

// Two windows as Chromium 156 writes them: window 1 opens at (10, 37) with tabs 11 and 12 (selected),
// window 2 at secondPlace (by default beside it) with tab 21; then the user switched to window 1 and
// back to window 2, each switch an active-window command followed by the window's bounds.
QByteArray chromiumTwoWindows(const QRect& secondPlace = QRect(960, 37, 945, 1033), qint32 firstState = 1,
                              qint32 secondState = 1) {
    const auto bounds = [](qint32 window, const QRect& place, qint32 state) {
        return windowBounds(window, place.x(), place.y(), place.width(), place.height(), state);
    };
    const QRect firstPlace(10, 37, 945, 1033);
    return header() + bounds(1, firstPlace, firstState) + activeWindow(1) + tabWindow(1, 11, 0) +
           navigation(11, 0, "https://one.example/a", {}) + tabWindow(1, 12, 1) +
           navigation(12, 0, "https://one.example/b", {}) + selectedTab(1, 1) + activeWindow(2) +
           bounds(2, secondPlace, secondState) + tabWindow(2, 21, 0) +
           navigation(21, 0, "https://two.example/", {}) + selectedTab(2, 0) + activeWindow(1) +
           bounds(1, firstPlace, firstState) + activeWindow(2) + bounds(2, secondPlace, secondState);
}

// A window in front: its client rectangle, the window manager's frame and the shadows around it.
BrowserWindow placed(const QRect& client, const QMargins& frame = {}, const QMargins& shadow = {},
                     bool maximized = false) {
    BrowserWindow window;
    window.geometry = WindowGeometry{client, frame, shadow, maximized, false};
    return window;
}

// A source that answers as a DevTools endpoint does, or as one that is not open.
class FixedSource : public BrowserTabSource {
public:
    explicit FixedSource(BrowserTab tab)
        : m_tab(std::move(tab)) {}
    QString browserName() const override { return u"Chromium"_s; }
    QCoro::Task<BrowserTab> activeTab(BrowserWindow) override { co_return m_tab; }

private:
    BrowserTab m_tab;
};
} // namespace

class ChromiumSessionFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabOfTheWindowInFront_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("url"); // empty: none found

        const QByteArray session = twoWindows();
        QTest::newRow("second tab of a window")
            << session << u"Board - Chromium"_s << u"https://board.example/b/1"_s;
        QTest::newRow("the navigation selected, not the last written")
            << session << u"Docs - Google Chrome"_s << u"https://docs.example/start"_s;
        QTest::newRow("the longer title that the window shows")
            << session << u"Docs - Notes - Brave"_s << u"https://docs.example/notes"_s;
        QTest::newRow("no title: the active window's selected tab")
            << session << QString() << u"https://mail.example/inbox"_s;
        QTest::newRow("a page that is not in the file yet")
            << session << u"New page - Chromium"_s << QString();
        QTest::newRow("a rewritten navigation: its newest title and address")
            << session + navigation(10, 0, "https://board.example/b/2", u"Board 2"_s)
            << u"Board 2 - Chromium"_s << u"https://board.example/b/2"_s;
        QTest::newRow("a closed tab") << session + tabClosed(10) << u"Board - Chromium"_s << QString();
        QTest::newRow("a closed window") << session + windowClosed(2) << u"Mail - Chromium"_s << QString();
        QTest::newRow("forward history pruned")
            << session + command(5, ints({11, 1})) + selectedNavigation(11, 5) << u"Docs - Chromium"_s
            << u"https://docs.example/start"_s;
        QTest::newRow("version 1 file")
            << header(1) + session.mid(8) << u"Board - Chromium"_s << u"https://board.example/b/1"_s;
        QTest::newRow("the same title in two windows: the active window's")
            << header() + tabWindow(1, 10, 0) + tabWindow(2, 20, 0) +
                   navigation(20, 0, "https://mail.example/2", u"Inbox"_s) +
                   navigation(10, 0, "https://mail.example/1", u"Inbox"_s) + selectedTab(1, 0) +
                   selectedTab(2, 0) + activeWindow(2)
            << u"Inbox - Chromium"_s << u"https://mail.example/2"_s;

        // No page titles (Chromium 156): the tab the session marks, whatever the window's title.
        const QByteArray plain = untitled();
        QTest::newRow("untitled: the active window's selected tab at its selected navigation")
            << plain << u"Page - Chromium"_s << u"https://u.example/21/1"_s;
        QTest::newRow("untitled, no window title") << plain << QString() << u"https://u.example/21/1"_s;
        QTest::newRow("untitled: another window made active")
            << plain + activeWindow(1) << u"Page - Chromium"_s << u"https://u.example/11"_s;
        QTest::newRow("untitled: another tab selected")
            << plain + selectedTab(2, 0) << u"Page - Chromium"_s << u"https://u.example/20"_s;
        QTest::newRow("untitled: the selected place past the last tab")
            << plain + selectedTab(2, 7) << u"Page - Chromium"_s << u"https://u.example/21/1"_s;
        QTest::newRow("untitled: places with a gap, the selection counts the tabs")
            << plain + command(2, ints({21, 6})) << u"Page - Chromium"_s << u"https://u.example/21/1"_s;
        QTest::newRow("untitled: the active window closed, the other window's selected tab")
            << plain + windowClosed(2) << u"Page - Chromium"_s << u"https://u.example/11"_s;
        QTest::newRow("untitled: the selected tab closed")
            << plain + tabClosed(21) << u"Page - Chromium"_s << u"https://u.example/20"_s;
        QTest::newRow("untitled: the first page pruned, the selection moves down with it")
            << plain + command(24, ints({21, 0, 1})) << u"Page - Chromium"_s << u"https://u.example/21/1"_s;
        QTest::newRow("untitled: the selected page pruned from the front")
            << plain + command(11, ints({21, 2})) << u"Page - Chromium"_s << u"https://u.example/21/2"_s;
        QTest::newRow("untitled: a window titled with a page's address")
            << plain << u"u.example/20 - Chromium"_s << u"https://u.example/20"_s;
        QTest::newRow("untitled: a window titled with an escaped address, decoded")
            << plain + tabWindow(1, 12, 2) + navigation(12, 0, "https://u.example/a%20b", {})
            << u"u.example/a b - Chromium"_s << u"https://u.example/a%20b"_s;

        // Damaged files: what can be read before the damage is used, nothing is read past it.
        const QByteArray cut = session + navigation(30, 0, "https://cut.example/", u"Cut"_s);
        QTest::newRow("cut off in a command: the commands before it")
            << cut.left(cut.size() - 7) << u"Board - Chromium"_s << u"https://board.example/b/1"_s;
        QTest::newRow("cut off in a command: not that command")
            << cut.left(cut.size() - 7) << u"Cut - Chromium"_s << QString();
        QByteArray lying = navigation(40, 0, "https://lie.example/", u"Lie"_s);
        lying[3 + 4 + 8] = char(0x7f); // the address's length far past the command's end
        QTest::newRow("a string length past its command")
            << session + lying + navigation(41, 0, "https://after.example/", u"After"_s)
            << u"After - Chromium"_s << u"https://after.example/"_s;
        QByteArray negative = navigation(42, 0, "https://neg.example/", u"Neg"_s);
        negative[3 + 4 + 8 + 3] = char(0xff); // a negative length
        QTest::newRow("a negative string length") << session + negative << u"Neg - Chromium"_s << QString();
        QTest::newRow("a command size past the end")
            << header() + QByteArray("\xff\xff\x06", 3) + QByteArray(40, 'x') << u"Board - Chromium"_s
            << QString();
        QTest::newRow("commands too short for their fields")
            << header() + command(0, "ab") + command(7, {}) + command(6, ints({8})) << QString() << QString();
        QTest::newRow("garbage") << QByteArray("<html>not a session</html>") << u"Board - Chromium"_s
                                 << QString();
        QTest::newRow("header only") << header() << QString() << QString();
        QTest::newRow("an encrypted version")
            << header(2) + session.mid(8) << u"Board - Chromium"_s << QString();
        QTest::newRow("empty") << QByteArray() << QString() << QString();
    }

    void tabOfTheWindowInFront() {
        QFETCH(QByteArray, file);
        QFETCH(QString, windowTitle);
        QFETCH(QString, url);
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(file, windowTitle);
        QCOMPARE(tab.url.value_or(QString()), url);
        QCOMPARE(tab.problem.isEmpty(), tab.found());
    }

    // Files written by Chromium 156: no page titles, one window (at (10, 37), 945×1033) whose tab went
    // from one page to the next; the page in front is the tab's selected navigation, also where the
    // window's place is known, and none where another window (not in the file) is in front.
    void filesOfChromium156_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QRect>("place"); // null: not known
        QTest::addColumn<QString>("url"); // empty: none
        const QString alpha = u"http://127.0.0.1:8765/alpha.html?from=chromium-noport"_s;
        const QString delta = u"http://127.0.0.1:8765/delta.html?from=chromium"_s;
        const QRect window(10, 37, 945, 1033);
        QTest::newRow("front-alpha") << u"Session_front-alpha"_s << u"Alpha - Chromium"_s << QRect() << alpha;
        QTest::newRow("front-alpha, no window title")
            << u"Session_front-alpha"_s << QString() << QRect() << alpha;
        QTest::newRow("front-alpha, in its place")
            << u"Session_front-alpha"_s << u"Alpha - Chromium"_s << window << alpha;
        QTest::newRow("second") << u"Session_second"_s << u"Delta page - Chromium"_s << QRect() << delta;
        QTest::newRow("second, no window title") << u"Session_second"_s << QString() << QRect() << delta;
        QTest::newRow("second, in its place") << u"Session_second"_s << QString() << window << delta;
        QTest::newRow("second, a new window elsewhere")
            << u"Session_second"_s << u"New Tab - Chromium"_s << QRect(40, 67, 945, 1033) << QString();
    }

    void filesOfChromium156() {
        QFETCH(QString, name);
        QFETCH(QString, windowTitle);
        QFETCH(QRect, place);
        QFETCH(QString, url);
        BrowserWindow window = place.isNull() ? BrowserWindow() : placed(place);
        window.title = windowTitle;
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(fixture(name), window);
        QCOMPARE(tab.url.value_or(QString()), url);
        QCOMPARE(tab.problem.isEmpty(), tab.found());
    }

    // The real two-window file of Chromium 156 (window 1 at (10, 37) shows the delta page, window 2 at
    // (960, 37) the gamma page; the last active mark names window 1): the window in front is the one
    // whose bounds fit its place, whatever the mark says; a place no window of the file holds gives no
    // address.
    void twoWindowsOfChromium156_data() {
        QTest::addColumn<BrowserWindow>("window");
        QTest::addColumn<QString>("url"); // empty: none

        const QString delta = u"http://127.0.0.1:8765/delta.html?tab=delta"_s;
        const QString gamma = u"http://127.0.0.1:8765/gamma.html?win=2"_s;
        QTest::newRow("window 1 in front") << placed(QRect(10, 37, 945, 1033)) << delta;
        QTest::newRow("window 2 in front, though the file marks window 1")
            << placed(QRect(960, 37, 945, 1033)) << gamma;
        QTest::newRow("window 2 inside a decorated frame at its bounds")
            << placed(QRect(964, 60, 937, 1006), QMargins(4, 23, 4, 4)) << gamma;
        QTest::newRow("window 2 at its bounds, the frame around it")
            << placed(QRect(960, 37, 945, 1033), QMargins(4, 23, 4, 4)) << gamma;
        QTest::newRow("window 1 within the shadows it draws")
            << placed(QRect(0, 27, 965, 1053), {}, QMargins(10, 10, 10, 10)) << delta;
        QTest::newRow("window 1 on a screen of scale 2") << placed(QRect(20, 74, 1890, 2066)) << delta;
        QTest::newRow("a third window the file does not hold yet")
            << placed(QRect(300, 200, 800, 600)) << QString();
        QTest::newRow("window 2 moved since the file was written")
            << placed(QRect(975, 37, 945, 1033)) << QString();
        QTest::newRow("maximized: the file holds no maximized window")
            << placed(QRect(0, 0, 1920, 1080), {}, {}, true) << QString();
        QTest::newRow("place unknown: the window the file marks active") << BrowserWindow() << delta;
    }

    void twoWindowsOfChromium156() {
        QFETCH(BrowserWindow, window);
        QFETCH(QString, url);
        window.title = u"Gamma release checklist - Chromium"_s; // no titles in the file: not used
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(fixture(u"Session_two-windows"_s), window);
        QCOMPARE(tab.url.value_or(QString()), url);
        QCOMPARE(tab.problem.isEmpty(), tab.found());
    }

    // Two windows as Chromium writes them, its active-window command 2.5 s after a switch: where the
    // windows' places differ they tell; where they cannot tell (one place, both maximized), the mark
    // does once the file was written after the window came to the front, and nothing does before.
    void twoWindowsWrittenAsChromiumWritesThem_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<BrowserWindow>("window");
        QTest::addColumn<int>("frontSinceSeconds"); // relative to the file's modification; 0: unknown
        QTest::addColumn<QString>("url");

        const QString one = u"https://one.example/b"_s;
        const QString two = u"https://two.example/"_s;
        const QRect first(10, 37, 945, 1033);
        const QRect second(960, 37, 945, 1033);
        const QByteArray apart = chromiumTwoWindows();
        QTest::newRow("apart: window 1, the file still marking window 2")
            << apart << placed(first) << -5 << one;
        QTest::newRow("apart: window 1, switched after the file was written")
            << apart << placed(first) << 5 << one;
        QTest::newRow("apart: window 2") << apart << placed(second) << 5 << two;
        QTest::newRow("apart: window 1 after a late mark for it")
            << apart + activeWindow(1) + windowBounds(1, 10, 37, 945, 1033) << placed(first) << -1 << one;

        const QByteArray together = chromiumTwoWindows(first);
        QTest::newRow("one place, file written after the switch: the mark")
            << together << placed(first) << -1 << two;
        QTest::newRow("one place, file written before the switch: none")
            << together << placed(first) << 1 << QString();
        QTest::newRow("one place, the late mark written")
            << together + activeWindow(1) + windowBounds(1, 10, 37, 945, 1033) << placed(first) << -1 << one;
        QTest::newRow("one place, switch time unknown: the mark") << together << placed(first) << 0 << two;

        const QRect screen(0, 0, 1920, 1080);
        const QByteArray maximized = chromiumTwoWindows(second, 3, 3);
        QTest::newRow("both maximized, file written after the switch")
            << maximized << placed(screen, {}, {}, true) << -1 << two;
        QTest::newRow("both maximized, file written before the switch")
            << maximized << placed(screen, {}, {}, true) << 1 << QString();
        QTest::newRow("both maximized, a window not maximized in front")
            << maximized << placed(first) << -1 << QString();
        const QByteArray oneMaximized = chromiumTwoWindows(second, 3, 1);
        QTest::newRow("window 1 maximized and in front")
            << oneMaximized << placed(screen, {}, {}, true) << 1 << one;
        QTest::newRow("window 1 maximized, window 2 in front") << oneMaximized << placed(second) << 1 << two;

        QTest::newRow("window 2 closed: its place gives nothing")
            << apart + windowClosed(2) << placed(second) << -1 << QString();

        // Bounds no screen holds (a damaged file): the command is dropped, the window keeps its place.
        constexpr int most = std::numeric_limits<int>::max();
        constexpr int least = std::numeric_limits<int>::min();
        QTest::newRow("bounds alone, x at the largest int")
            << header() + windowBounds(1, most, 0, 2, 2) << placed(QRect(0, 0, 2, 2)) << -1 << QString();
        const QList<std::array<int, 4>> outOfRange = {{most, 37, 2, 1033},  {10, least, 945, 5},
                                                      {10, 37, most, 1033}, {10, 37, -945, 1033},
                                                      {10, 37, 945, least}, {10, 37, 945, (1 << 20) + 1}};
        for (const auto& [x, y, width, height] : outOfRange) {
            QTest::addRow("bounds %d, %d, %d×%d dropped", x, y, width, height)
                << apart + windowBounds(2, x, y, width, height) << placed(second) << -1 << two;
        }
    }

    void twoWindowsWrittenAsChromiumWritesThem() {
        QFETCH(QByteArray, file);
        QFETCH(BrowserWindow, window);
        QFETCH(int, frontSinceSeconds);
        QFETCH(QString, url);
        const QDateTime modified = QDateTime::currentDateTimeUtc();
        if (frontSinceSeconds != 0) {
            window.frontSince = modified.addSecs(frontSinceSeconds);
        }
        window.title = onHeap(u"Page - Chromium");
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(file, window, modified);
        QCOMPARE(tab.url.value_or(QString()), url);
        QCOMPARE(tab.problem.isEmpty(), tab.found());
    }

    // Navigation prunes: the reader keeps no index past the 50 a tab's history holds, and a prune moves
    // only what lies above it there. The file is 2.5 MB of navigations written past 50 (about 64,000),
    // then 2.5 MB of prunes of them (about 46,000): the former reader kept those navigations and moved
    // each of them on every prune, about 3e9 moves, some four minutes, so a reader that does so again
    // runs past the test's time-out. bench_chromium_session measures the reading (milliseconds).
    void pruneHeavyFile_data() {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<int>("page"); // above the number of cycles

        QTest::newRow("no selection: the page written last") << QByteArray() << 49;
        QTest::newRow("the first page") << selectedNavigation(7, 0) << 0;
        QTest::newRow("a page in between") << selectedNavigation(7, 30) << 30;
        QTest::newRow("past the history: the last page") << selectedNavigation(7, 400) << 49;
        QTest::newRow("pruned in the middle, the pages above move down")
            << pruned(7, 10, 5) + selectedNavigation(7, 20) << 25;
        QTest::newRow("a junk index written: ignored")
            << navigation(7, 70, "https://junk.example/late", {}) + selectedNavigation(7, 49) << 49;
    }

    void pruneHeavyFile() {
        QFETCH(QByteArray, selection);
        QFETCH(int, page);
        static qint32 cycles = 0;
        static const QByteArray file = pruneSession(5'000'000, &cycles);
        QVERIFY(cycles > 100);
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(file + selection, QString());
        QCOMPARE(tab.url, u"https://p.example/"_s + QString::number(cycles + page));
    }

    // A 30 MB file: half of it windows closed, half tabs of a background window. A reader that looks
    // each tab's window up among the closed windows takes a minute or more for each look-up here, so
    // the four run past the test's time-out; one pass takes well under a second
    // (bench_chromium_session measures it).
    void largeFile() {
        const QByteArray file = longSession(30'000'000, "https://front.example/page");
        QVERIFY(file.size() >= 30'000'000 && file.size() < ChromiumSessionFile::maxFileBytes);
        QCOMPARE(ChromiumSessionFile::tabFromSession(file, u"Front page - Chromium"_s).url,
                 u"https://front.example/page"_s);
        QCOMPARE(ChromiumSessionFile::tabFromSession(file, QString()).url, u"https://front.example/page"_s);
        QCOMPARE(ChromiumSessionFile::tabFromSession(file, u"Background - Chromium"_s).url,
                 u"https://background.example/"_s);
        QCOMPARE(ChromiumSessionFile::tabFromSession(file, u"tab.example/0004711 - Chromium"_s).url,
                 u"https://tab.example/0004711"_s);
    }

    // A newer file without titles beside an older one with them: a tab whose title the window shows
    // wins; with none, the tab the newest file marks in front.
    void untitledNewestFile() {
        QTemporaryDir root;
        const QString chromium = root.path() + u"/chromium"_s;
        AgedFile::write(chromium + u"/Default/Sessions/Session_13350000000000000"_s,
                        header() + navigation(1, 0, "https://work.example/", u"Work"_s), 200);
        AgedFile::write(chromium + u"/Profile 1/Sessions/Session_13350000000000001"_s,
                        fixture(u"Session_second"_s), 10);
        const auto ask = [&chromium](const QString& title) {
            ChromiumSessionFile source({chromium});
            TaskOutcome<BrowserTab> outcome = awaitTask(source.activeTab(onHeap(title)));
            return outcome.value.value_or(BrowserTab::failure(u"time-out"_s));
        };
        QCOMPARE(ask(u"Work - Chromium"_s).url, u"https://work.example/"_s);
        QCOMPARE(ask(u"Delta - Chromium"_s).url, u"http://127.0.0.1:8765/delta.html?from=chromium"_s);
        QCOMPARE(ask(QString()).url, u"http://127.0.0.1:8765/delta.html?from=chromium"_s);
    }

    // The real two-window file: each window asked about is chosen for once while the file is
    // unchanged (a question again takes its answer, with no look at the file's windows and tabs); a
    // rewritten file is read and chosen from again.
    void oneChoicePerWindowWhileUnchanged() {
        QTemporaryDir root;
        const QString chromium = root.path() + u"/chromium"_s;
        const QString file = chromium + u"/Default/Sessions/Session_13350000000000000"_s;
        AgedFile::write(file, fixture(u"Session_two-windows"_s), 10);
        ChromiumSessionFile source({chromium});
        const auto ask = [&source](const QRect& client) {
            BrowserWindow window = placed(client);
            window.title = onHeap(u"Gamma release checklist - Chromium");
            TaskOutcome<BrowserTab> outcome = awaitTask(source.activeTab(window));
            return outcome.value ? outcome.value->url.value_or(QString()) : u"time-out"_s;
        };
        const QRect first(10, 37, 945, 1033);
        const QRect second(960, 37, 945, 1033);
        const QString site = u"http://127.0.0.1:8765/"_s;
        QCOMPARE(ask(second), site + u"gamma.html?win=2"_s);
        QCOMPARE(ask(second), site + u"gamma.html?win=2"_s);
        QCOMPARE(source.choicesMade(), 1);
        QCOMPARE(ask(first), site + u"delta.html?tab=delta"_s);
        QCOMPARE(ask(second), site + u"gamma.html?win=2"_s);
        QCOMPARE(ask(first), site + u"delta.html?tab=delta"_s);
        QCOMPARE(source.choicesMade(), 2);
        QCOMPARE(source.readsStarted(), 1);

        AgedFile::write(file, fixture(u"Session_two-windows"_s) + activeWindow(999), 5);
        QCOMPARE(ask(second), site + u"gamma.html?win=2"_s);
        QCOMPARE(source.choicesMade(), 3);
        QCOMPARE(source.readsStarted(), 2);
    }

    // A window switched back to while the file is unchanged takes the answer it got: the choice
    // depends on whether the file was written after the window came to the front, not on when.
    void switchesBackChooseOnce() {
        QTemporaryDir root;
        const QString chromium = root.path() + u"/chromium"_s;
        const QString file = chromium + u"/Default/Sessions/Session_13350000000000000"_s;
        AgedFile::write(file, fixture(u"Session_two-windows"_s), 10);
        const QDateTime written = QFileInfo(file).lastModified();
        ChromiumSessionFile source({chromium});
        const auto ask = [&source](const QRect& client, const QDateTime& frontSince) {
            BrowserWindow window = placed(client);
            window.title = onHeap(u"Gamma release checklist - Chromium");
            window.frontSince = frontSince;
            TaskOutcome<BrowserTab> outcome = awaitTask(source.activeTab(window));
            return outcome.value ? outcome.value->url.value_or(QString()) : u"time-out"_s;
        };
        const QRect first(10, 37, 945, 1033);
        const QRect second(960, 37, 945, 1033);
        const QString gamma = u"http://127.0.0.1:8765/gamma.html?win=2"_s;
        const QString delta = u"http://127.0.0.1:8765/delta.html?tab=delta"_s;
        QCOMPARE(ask(second, written.addSecs(-30)), gamma);
        QCOMPARE(source.choicesMade(), 1);
        for (int turn = 1; turn <= 3; ++turn) {
            QCOMPARE(ask(second, written.addSecs(turn * 2)), gamma);
            QCOMPARE(ask(first, written.addSecs(turn * 2 + 1)), delta);
        }
        QCOMPARE(source.choicesMade(), 3);
        QCOMPARE(source.readsStarted(), 1);
    }

    // The real two-window file with window 1's gamma tab selected; then the user chose its delta tab,
    // and the window's title changed. Until the browser writes that choice (2.5 s later) the file's mark
    // is the tab before: a look-up then gets no address, never gamma's, and once the file is written
    // after the change, delta's.
    void tabChosenAfterTheFileWasWritten_data() {
        QTest::addColumn<int>("titleChanged"); // seconds after the file was written; 0: not in front
        QTest::addColumn<bool>("rewritten");
        QTest::addColumn<QString>("url"); // empty: none
        const QString gamma = u"http://127.0.0.1:8765/gamma.html?tab=gamma"_s;
        const QString delta = u"http://127.0.0.1:8765/delta.html?tab=delta"_s;
        QTest::newRow("the title it came to the front with") << 0 << false << gamma;
        QTest::newRow("the title changed before the file was written") << -5 << false << gamma;
        QTest::newRow("the title changed after the file was written") << 2 << false << QString();
        QTest::newRow("then the browser wrote the change") << 2 << true << delta;
    }
    void tabChosenAfterTheFileWasWritten() {
        QFETCH(int, titleChanged);
        QFETCH(bool, rewritten);
        QFETCH(QString, url);
        constexpr qint32 windowOne = 0x2a75ef63; // its tabs: beta, alpha, gamma, delta
        const QByteArray gammaSelected = fixture(u"Session_two-windows"_s) + selectedTab(windowOne, 2);
        QTemporaryDir root;
        const QString chromium = root.path() + u"/chromium"_s;
        const QString file = chromium + u"/Default/Sessions/Session_13350000000000000"_s;
        AgedFile::write(file, gammaSelected, 10);
        const QDateTime written = QFileInfo(file).lastModified();
        ChromiumSessionFile source({chromium});
        BrowserWindow window = placed(QRect(10, 37, 945, 1033));
        window.title = onHeap(u"Delta support ticket 4711 - Chromium");
        window.frontSince = written.addSecs(-60);
        if (titleChanged != 0) {
            window.titleSince = written.addSecs(titleChanged);
        }
        const auto ask = [&source, &window] {
            TaskOutcome<BrowserTab> outcome = awaitTask(source.activeTab(window));
            return outcome.value ? outcome.value->url.value_or(QString()) : u"time-out"_s;
        };
        if (rewritten) {
            QCOMPARE(ask(), QString());
            AgedFile::write(file, gammaSelected + selectedTab(windowOne, 3), 5);
        }
        QCOMPARE(ask(), url);
    }

    // Several browsers' folders: the newest session file of any profile that shows the page, the
    // older "Current Session" layout, Opera's profile-less folder; an oversized file and a FIFO are
    // not read (and do not block), read on the worker thread.
    void profilesOfSeveralBrowsers() {
        QTemporaryDir root;
        const QString chromium = root.path() + u"/chromium"_s;
        const QString brave = root.path() + u"/BraveSoftware/Brave-Browser"_s;
        const QString opera = root.path() + u"/opera"_s;
        const QString empty = root.path() + u"/vivaldi"_s;
        QDir().mkpath(empty);
        AgedFile::write(chromium + u"/Default/Sessions/Session_13350000000000000"_s,
                        header() + navigation(1, 0, "https://old.example/", u"Shared"_s), 300);
        AgedFile::write(chromium + u"/Profile 1/Sessions/Session_13350000000000001"_s,
                        header() + navigation(1, 0, "https://work.example/", u"Work"_s), 200);
        AgedFile::write(brave + u"/Default/Sessions/Session_13350000000000002"_s,
                        header() + navigation(1, 0, "https://new.example/", u"Shared"_s), 10);
        AgedFile::write(opera + u"/Current Session"_s,
                        header(1) + navigation(5, 0, "https://opera.example/", u"Opera page"_s), 100);
        const QStringList folders{chromium, brave, opera, empty};

        const auto ask = [&folders](const QString& title) {
            ChromiumSessionFile source(folders);
            TaskOutcome<BrowserTab> outcome = awaitTask(source.activeTab(onHeap(title)));
            return outcome.value.value_or(BrowserTab::failure(u"time-out"_s));
        };
        QCOMPARE(ask(u"Shared - Brave"_s).url, u"https://new.example/"_s);
        QCOMPARE(ask(u"Work - Chromium"_s).url, u"https://work.example/"_s);
        QCOMPARE(ask(u"Opera page - Opera"_s).url, u"https://opera.example/"_s);
        QCOMPARE(ask(QString()).url, u"https://new.example/"_s); // the browser used last
        QVERIFY(!ask(u"Elsewhere - Chromium"_s).found());

        // The newest file too large, a FIFO beside it: the older files still answer.
        QFile big(brave + u"/Default/Sessions/Session_13350000000000003"_s);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write(header()) == 8 && big.resize(ChromiumSessionFile::maxFileBytes + 1));
        big.close();
        QVERIFY(mkfifo(QFile::encodeName(chromium + u"/Default/Current Session"_s).constData(), 0600) == 0);
        QCOMPARE(ask(u"Work - Chromium"_s).url, u"https://work.example/"_s);
        const BrowserTab none = ask(QString());
        QVERIFY(!none.found());
        QVERIFY2(none.problem.contains(u"could not be read"_s), qPrintable(none.problem));

        QTemporaryDir nothing;
        const BrowserTab missing =
            *awaitTask(ChromiumSessionFile({nothing.path()}).activeTab(onHeap(u"Docs"))).value;
        QVERIFY(!missing.found());
        QVERIFY(!missing.problem.isEmpty());
    }

    // One list of browser folders for both sources: a session file in the snap package's folder is
    // read, and the DevTools ports announced in the folders under the configuration folder and in a
    // Flatpak package's are tried, in the list's order, before 9222. An announcement that is a FIFO
    // nobody writes is passed over at once.
    void oneListOfBrowserFolders() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + u"/.config"_s));
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        AgedFile::write(
            home.path() +
                u"/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/DevToolsActivePort"_s,
            "9444\n/devtools/browser/b\n", 0);
        AgedFile::write(home.path() + u"/.config/google-chrome/DevToolsActivePort"_s,
                        "9333\n/devtools/browser/a\n", 0);
        const UnwrittenFifo fifo(home.path() + u"/.config/chromium/DevToolsActivePort"_s);
        QList<quint16> ports;
        QVERIFY2(fifo.readEndsWithin([&ports] { ports = ChromiumDevTools::announcedPorts(); }),
                 "the read of the ports blocked on the FIFO");
        QCOMPARE(ports, (QList<quint16>{9333, 9444, ChromiumDevTools::defaultPort}));

        AgedFile::write(home.path() + u"/snap/chromium/common/chromium/Default/Sessions/Session_1"_s,
                        fixture(u"Session_second"_s), 0);
        ChromiumSessionFile source;
        QCOMPARE(awaitTask(source.activeTab(onHeap(u"Delta - Chromium"))).value->url,
                 u"http://127.0.0.1:8765/delta.html?from=chromium"_s);
    }

    // A live answer (a DevTools port is open) comes first; without one, the session file answers.
    void liveAnswerFirst() {
        QTemporaryDir root;
        AgedFile::write(root.path() + u"/chromium/Default/Sessions/Session_1"_s,
                        header() + navigation(1, 0, "https://saved.example/", u"Page"_s), 5);
        ChromiumSessionFile open(
            {root.path() + u"/chromium"_s},
            std::make_unique<FixedSource>(BrowserTab{u"https://live.example/"_s, u"Page"_s, {}}));
        QCOMPARE(awaitTask(open.activeTab(onHeap(u"Page - Chromium"))).value->url,
                 u"https://live.example/"_s);
        ChromiumSessionFile closed({root.path() + u"/chromium"_s},
                                   std::make_unique<FixedSource>(BrowserTab::failure(u"no port"_s)));
        QCOMPARE(awaitTask(closed.activeTab(onHeap(u"Page - Chromium"))).value->url,
                 u"https://saved.example/"_s);
    }
};

PENDLOW_TEST_MAIN(ChromiumSessionFileTest)
#include "tst_ChromiumSessionFile.moc"
