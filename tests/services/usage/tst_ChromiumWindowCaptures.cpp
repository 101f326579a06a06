// Captures of two Chromium windows through the real session-file reader, the deep context and the
// tracker: each window's captures carry its own address; where the file cannot tell yet which window
// is in front (both in one place, the active-window mark written 2.5 s after a switch) a capture
// carries none, and a later capture of the same title takes the address once the file agrees; a window
// visited again is asked about again, at the next timed capture or as soon as the file is rewritten.
#include "support/TestMain.h"

#include "platform/browsers/ChromiumSessionFile.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/DeepContextService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/AgedFile.h"
#include "support/CapturedAddresses.h"
#include "support/ChromiumSessionBytes.h"
#include "support/FakeFrontAppSource.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
using namespace chromiumsession;

// Window 1 (tab 11, "https://one.example/") at first, window 2 (tab 21, "https://two.example/") at
// second, written as Chromium writes them; the last active mark names window 1.
QByteArray twoWindows(const QRect& first, const QRect& second) {
    const auto bounds = [](qint32 window, const QRect& place) {
        return windowBounds(window, place.x(), place.y(), place.width(), place.height());
    };
    return header() + bounds(1, first) + activeWindow(1) + tabWindow(1, 11, 0) +
           navigation(11, 0, "https://one.example/", {}) + activeWindow(2) + bounds(2, second) +
           tabWindow(2, 21, 0) + navigation(21, 0, "https://two.example/", {}) + activeWindow(1) +
           bounds(1, first);
}

// The desktop's capture chain over a Chromium profile folder of its own.
struct Rig {
    QTemporaryDir folder;
    QString sessionFile = folder.path() + u"/chromium/Default/Sessions/Session_1"_s;
    TestSettings settings;
    FakeFrontAppSource front;
    FakeIdleSource idle;
    PrivacyRedaction privacy{settings};
    ChromiumSessionFile chromium{{folder.path() + u"/chromium"_s}};
    DeepContextService deepContext{settings, privacy, {nullptr, &chromium, nullptr}};
    AppUsageStorageService storage{folder.path() + u"/usage"_s};
    WindowTitleCaptureService titleCapture{front, settings, privacy, &deepContext};
    AppUsageTrackingService tracker{storage, front, idle, titleCapture, settings};

    FrontWindow chromiumWindow(const QString& title, const QRect& place, int frontSinceSeconds = 0) {
        FrontWindow window = front.window(u"chromium"_s, u"Chromium"_s, title);
        window.geometry = WindowGeometry{place, {}, {}, false, false};
        window.frontSince = QDateTime::currentDateTimeUtc().addSecs(frontSinceSeconds);
        return window;
    }
    // The same window brought to the front again, at now + frontSinceSeconds.
    void activateAgain(FrontWindow window, int frontSinceSeconds) {
        window.frontSince = QDateTime::currentDateTimeUtc().addSecs(frontSinceSeconds);
        front.activate(window);
    }
    QStringList addresses() const { return capturedAddresses(tracker); }
};
} // namespace

class ChromiumWindowCaptures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both windows in one place: window 2 comes to the front while the file still marks window 1. The
    // activation's capture carries no address; once the browser wrote the switch, the next timed
    // capture, under the same title, carries window 2's.
    void lateActiveMark() {
        Rig rig;
        rig.settings.setWindowTitleCaptureInterval(1);
        const QRect place(10, 37, 945, 1033);
        AgedFile::write(rig.sessionFile, twoWindows(place, place), 10);
        rig.front.activate(rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s));
        rig.tracker.startTracking();

        rig.front.activate(rig.chromiumWindow(onHeap(u"Two - Chromium"), place));
        QTRY_VERIFY(!rig.addresses().isEmpty());
        QCOMPARE(rig.addresses().first(), u"-"_s);

        // Written after the switch: the mark now names window 2.
        AgedFile::write(rig.sessionFile,
                        twoWindows(place, place) + activeWindow(2) + windowBounds(2, 10, 37, 945, 1033), -2);
        QTRY_VERIFY_WITH_TIMEOUT(rig.addresses().contains(u"https://two.example/"_s), 20000);
        const QStringList urls = rig.addresses();
        QVERIFY2(!urls.contains(u"https://one.example/"_s), qPrintable(urls.join(u' ')));
        QCOMPARE(urls.first(), u"-"_s);
        for (const WindowTitleCapture& capture : rig.tracker.currentSession()->windowCaptures) {
            QCOMPARE(capture.title, u"Two - Chromium"_s);
        }
        rig.tracker.stopTracking();
    }

    // Both windows in one place. Window 2 was answered on a first visit; brought back while the file
    // still predates its return, its activation's capture carries no address, and that answer stands
    // in the way of nothing: once the browser wrote the file, window 2's address comes with the next
    // capture, by the timer (the file watch off) or by the file watch (the timer off).
    void revisitAskedAgain_data() {
        QTest::addColumn<bool>("byWatch");
        QTest::newRow("next timed capture") << false;
        QTest::newRow("file rewritten") << true;
    }
    void revisitAskedAgain() {
        QFETCH(bool, byWatch);
        Rig rig;
        rig.settings.setWindowTitleCaptureInterval(byWatch ? 3600 : 1);
        rig.titleCapture.setFileWatchEnabled(byWatch);
        const QRect place(10, 37, 945, 1033);
        const QByteArray marksTwo =
            twoWindows(place, place) + activeWindow(2) + windowBounds(2, 10, 37, 945, 1033);
        AgedFile::write(rig.sessionFile, marksTwo, 10);
        const FrontWindow xterm = rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s);
        rig.front.activate(xterm);
        rig.tracker.startTracking();

        const FrontWindow two = rig.chromiumWindow(onHeap(u"Two - Chromium"), place, -60);
        rig.front.activate(two);
        QTRY_COMPARE(rig.addresses(), QStringList{u"https://two.example/"_s});
        rig.front.activate(xterm);
        QTRY_VERIFY(!rig.addresses().isEmpty());
        rig.activateAgain(two, 60); // the file, 10 s old, cannot say it is in front again
        QTRY_VERIFY(!rig.addresses().isEmpty());
        QCOMPARE(rig.addresses().first(), u"-"_s);

        AgedFile::write(rig.sessionFile, marksTwo + activeWindow(2), -65);
        QTRY_VERIFY_WITH_TIMEOUT(rig.addresses().contains(u"https://two.example/"_s), 20000);
        QVERIFY2(!rig.addresses().contains(u"https://one.example/"_s),
                 qPrintable(rig.addresses().join(u' ')));
        QVERIFY(!rig.titleCapture.isWatchingSessionFiles());
        rig.tracker.stopTracking();
    }

    // The watch ends with the window's turn in front.
    void watchEndsWhenTheWindowLeaves() {
        Rig rig;
        rig.settings.setWindowTitleCaptureInterval(3600);
        const QRect place(10, 37, 945, 1033);
        AgedFile::write(rig.sessionFile, twoWindows(place, place), 10);
        const FrontWindow xterm = rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s);
        rig.front.activate(xterm);
        rig.tracker.startTracking();
        rig.front.activate(rig.chromiumWindow(onHeap(u"Two - Chromium"), place, 60));
        QTRY_VERIFY(rig.titleCapture.isWatchingSessionFiles());
        rig.front.activate(xterm);
        QTRY_VERIFY(!rig.titleCapture.isWatchingSessionFiles());
        rig.tracker.stopTracking();
    }

    // The real two-window file of Chromium 156 with window 1's gamma tab selected. The user chooses its
    // delta tab: the captures after the title changed carry no address while the file still marks
    // gamma, and once the browser wrote the file, delta's; gamma's address never comes with the new
    // title.
    void tabChosenInFrontWaitsForTheFile() {
        Rig rig;
        rig.settings.setWindowTitleCaptureInterval(1);
        constexpr qint32 windowOne = 0x2a75ef63; // its tabs: beta, alpha, gamma, delta
        const QByteArray gammaSelected =
            fixtureOf("platform/browsers", u"Session_two-windows"_s) + selectedTab(windowOne, 2);
        AgedFile::write(rig.sessionFile, gammaSelected, 10);
        rig.front.activate(rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s));
        rig.tracker.startTracking();
        const FrontWindow one =
            rig.chromiumWindow(onHeap(u"Gamma checklist - Chromium"), QRect(10, 37, 945, 1033), -60);
        rig.front.activate(one);
        const QString gamma = u"http://127.0.0.1:8765/gamma.html?tab=gamma"_s;
        const QString delta = u"http://127.0.0.1:8765/delta.html?tab=delta"_s;
        QTRY_VERIFY(rig.addresses().contains(gamma));

        const QString deltaTitle = onHeap(u"Delta support ticket 4711 - Chromium");
        rig.front.changeTitle(one.windowId, deltaTitle, QDateTime::currentDateTimeUtc().addSecs(-1));
        const auto deltaCaptures = [&rig, &deltaTitle] {
            QStringList urls;
            for (const WindowTitleCapture& capture : rig.tracker.currentSession()->windowCaptures) {
                if (capture.title == deltaTitle) {
                    urls.append(capture.url.value_or(u"-"_s));
                }
            }
            return urls;
        };
        QTRY_VERIFY_WITH_TIMEOUT(deltaCaptures().contains(u"-"_s), 20000);
        QVERIFY(rig.titleCapture.isWatchingSessionFiles());

        AgedFile::write(rig.sessionFile, gammaSelected + selectedTab(windowOne, 3), 0);
        QTRY_VERIFY_WITH_TIMEOUT(deltaCaptures().contains(delta), 20000);
        QVERIFY2(!deltaCaptures().contains(gamma), qPrintable(deltaCaptures().join(u' ')));
        rig.tracker.stopTracking();
    }

    // Two windows apart under one title: each is asked about in turn, and each capture carries its
    // own window's address; an unchanged title of the same window is not asked about again during its
    // turn in front.
    void eachWindowItsOwnAddress() {
        Rig rig;
        const QRect first(10, 37, 945, 1033);
        const QRect second(960, 37, 945, 1033);
        AgedFile::write(rig.sessionFile, twoWindows(first, second), 10);
        const FrontWindow one = rig.chromiumWindow(onHeap(u"Same - Chromium"), first);
        const FrontWindow two = rig.chromiumWindow(onHeap(u"Same - Chromium"), second);
        const auto capture = [&rig] {
            const auto result = awaitTask(rig.titleCapture.captureWindowTitle());
            return result.value && *result.value ? (*result.value)->first.url.value_or(u"-"_s) : u"none"_s;
        };
        rig.front.activate(two); // not observed: no tracker here
        QCOMPARE(capture(), u"https://two.example/"_s);
        QCOMPARE(capture(), u"-"_s);
        rig.front.activate(one);
        QCOMPARE(capture(), u"https://one.example/"_s);
        rig.front.activate(two);
        QCOMPARE(capture(), u"-"_s);
        // Its next turn in front (a switch between windows of one application, which opens no new
        // session) is asked about again.
        rig.activateAgain(two, 5);
        QCOMPARE(capture(), u"https://two.example/"_s);
        QCOMPARE(rig.chromium.readsStarted(), 1);
    }
};

PENDLOW_TEST_MAIN(ChromiumWindowCaptures)
#include "tst_ChromiumWindowCaptures.moc"
