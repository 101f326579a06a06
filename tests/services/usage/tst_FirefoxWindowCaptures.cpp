// Captures of Firefox windows through the real session-store reader, the deep context and the tracker,
// over files Firefox ESR 153 wrote: two windows side by side under one title each carry their own
// address; a window maximized after the last save carries none until Firefox saves again, and then,
// taken as soon as the file is rewritten, its own.
#include "support/TestMain.h"

#include "platform/browsers/FirefoxSessionStore.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/DeepContextService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/AgedFile.h"
#include "support/CapturedAddresses.h"
#include "support/FakeFrontAppSource.h"
#include "support/TestData.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
QByteArray platformFixture(const QString& name) {
    return fixtureOf("platform/browsers", name);
}

const QString site = u"http://127.0.0.1:18391/"_s;

// The desktop's capture chain over a Firefox folder of its own.
struct Rig {
    QTemporaryDir folder;
    QString firefoxFolder = folder.path() + u"/.mozilla/firefox"_s;
    QString sessionFile = firefoxFolder + u"/p.default/sessionstore-backups/recovery.jsonlz4"_s;
    TestSettings settings;
    FakeFrontAppSource front;
    FakeIdleSource idle;
    PrivacyRedaction privacy{settings};
    FirefoxSessionStore firefox{{firefoxFolder}};
    DeepContextService deepContext{settings, privacy, {&firefox, nullptr, nullptr}};
    AppUsageStorageService storage{folder.path() + u"/usage"_s};
    WindowTitleCaptureService titleCapture{front, settings, privacy, &deepContext};
    AppUsageTrackingService tracker{storage, front, idle, titleCapture, settings};

    Rig() {
        AgedFile::write(firefoxFolder + u"/profiles.ini"_s,
                        "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n", 100);
    }
    // A window titled "Docs - Draft — Mozilla Firefox" (X client 620×900 unless maximized), in front
    // since a minute from now: later than any file written before it.
    FrontWindow draftWindow(const QRect& client, bool maximized) {
        FrontWindow window =
            front.window(u"firefox-esr"_s, u"Firefox ESR"_s, onHeap(u"Docs - Draft \u2014 Mozilla Firefox"));
        window.geometry = WindowGeometry{client, {}, {}, maximized, false};
        window.frontSince = QDateTime::currentDateTimeUtc().addSecs(60);
        return window;
    }
    QStringList addresses() const { return capturedAddresses(tracker); }
};
} // namespace

class FirefoxWindowCaptures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsSideBySideUnderOneTitle() {
        Rig rig;
        AgedFile::write(rig.sessionFile, platformFixture(u"recovery-three-windows.jsonlz4"_s), 30);
        const FrontWindow xterm = rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s);
        rig.front.activate(xterm);
        rig.tracker.startTracking();
        rig.front.activate(rig.draftWindow(QRect(1280, 60, 620, 900), false));
        QTRY_COMPARE(rig.addresses(), QStringList{site + u"draft2.html"_s});
        rig.front.activate(rig.draftWindow(QRect(640, 60, 620, 900), false));
        QTRY_COMPARE(rig.addresses(), QStringList{site + u"draft.html"_s});
        QCOMPARE(rig.firefox.readsStarted(), 1);
        rig.tracker.stopTracking();
    }

    // Window 3 maximized since the last save: no address (never window 2's, of the same title), until
    // Firefox saves it; then a capture of its own, before the next timed one.
    void maximizedWindowTakenAtTheNextSave() {
        Rig rig;
        rig.settings.setWindowTitleCaptureInterval(3600);
        AgedFile::write(rig.sessionFile, platformFixture(u"recovery-three-windows.jsonlz4"_s), 30);
        const FrontWindow xterm = rig.front.window(u"xterm"_s, u"XTerm"_s, u"shell"_s);
        rig.front.activate(xterm);
        rig.tracker.startTracking();
        rig.front.activate(rig.draftWindow(QRect(0, 27, 1920, 1053), true));
        QTRY_COMPARE(rig.addresses(), QStringList{u"-"_s});

        AgedFile::write(rig.sessionFile, platformFixture(u"recovery-third-maximized.jsonlz4"_s), -65);
        QTRY_VERIFY_WITH_TIMEOUT(rig.addresses().size() == 2, 10000);
        QCOMPARE(rig.addresses(), QStringList({u"-"_s, site + u"draft2.html"_s}));
        QVERIFY(!rig.titleCapture.isWatchingSessionFiles());
        rig.tracker.stopTracking();
    }
};

PENDLOW_TEST_MAIN(FirefoxWindowCaptures)
#include "tst_FirefoxWindowCaptures.moc"
