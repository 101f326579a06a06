// The tracker over the real X11 front-window source, on a display of the test's own run by Debian's
// openbox and by xfwm4: windows the test makes are activated through the window manager, one after the
// other, some held for less than the tracker's one-second minimum. Every switch must make a session
// boundary at the server's moment of the switch, in order, under the window's application: a window
// of this process is a session of Pendlow, and the glance of this process (a utility window, as the
// toasts are) leaves the application behind in front. What is expected follows from the server's own
// times of the switches, which the test reads from the events of the root window, so how fast the
// machine runs changes no verdict.
#include "support/ManagedDisplay.h"
#include "support/TestMain.h"

#include "platform/x11/X11FrontAppSource.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/FakeFrontAppSource.h"
#include "support/TestSettings.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
struct Switch {
    int window;    // index into the windows
    int holdMs;    // time in front before the next switch, from the moment the tracker had it
    bool sameTurn; // made right after the previous one, without the event loop running between
};

// What was in front from one switch to the next, by the server's clock.
struct Stretch {
    QString app;
    xcb_timestamp_t from = 0;
    std::optional<xcb_timestamp_t> to; // none: until tracking stopped
    bool mayBeKept = false;            // its length is not known (the window in front at the start)
};
} // namespace

class X11WindowSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySwitchIsASessionBoundaryInOrder_data() {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("openbox") << "openbox" << QStringList{QStringLiteral("--sm-disable")};
        QTest::newRow("xfwm4") << "xfwm4" << QStringList{QStringLiteral("--compositor=off")};
    }

    void everySwitchIsASessionBoundaryInOrder() {
        QFETCH(QString, windowManager);
        QFETCH(QStringList, arguments);
        ManagedDisplay display;
        const QString failure = display.start(windowManager, arguments);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Three applications, a window of this process (Pendlow) and a glance of this process.
        const QList<QByteArray> classes{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
        const QStringList apps{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Pendlow"_s, QString()};
        constexpr int glance = 4;
        const auto ownPid = quint32(QCoreApplication::applicationPid());
        QList<xcb_window_t> windows;
        for (int i = 0; i < 3; ++i) {
            windows << display.window(classes[i], quint32(40000 + i));
        }
        windows << display.window(classes[3], ownPid);
        windows << display.window(classes[4], ownPid, "_NET_WM_WINDOW_TYPE_UTILITY");
        for (const xcb_window_t window : windows) {
            QVERIFY2(display.waitUntilManaged(window), display.windowManagerOutput().constData());
        }
        // Every window once to the front before tracking starts: a window manager's first activations
        // can be slow (most in the sanitizer build), which is no part of what is measured. Charlie ends
        // in front.
        for (const int i : {0, 1, 3, 4, 2}) {
            display.requestActivation(windows[i]);
            QVERIFY2(display.waitUntilActive(windows[i]), classes[i].constData());
        }

        // The source reads the test's display: it opens its connection from $DISPLAY.
        const QByteArray previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.name());
        X11FrontAppSource source;
        qputenv("DISPLAY", previousDisplay);
        QVERIFY(source.canReadWindowTitles());

        QTemporaryDir folder;
        TestSettings settings;
        FakeIdleSource idle;
        PrivacyRedaction privacy{settings};
        AppUsageStorageService storage{folder.path() + QStringLiteral("/usage")};
        WindowTitleCaptureService titleCapture{source, settings, privacy};
        AppUsageTrackingService tracker{storage, source, idle, titleCapture, settings};
        tracker.startTracking();
        const auto inFrontNow = [&tracker] {
            return tracker.currentSession() ? tracker.currentSession()->appName : QString();
        };
        QCOMPARE(inFrontNow(), u"Charlie"_s);

        // Holds of 0.3 s stay below the tracker's one-second minimum unless the machine is slow; the
        // first of a same-turn pair is in front for no time at all.
        const QList<Switch> plan{
            {0, 1500, false}, {1, 300, false},  {2, 1600, false}, {3, 1600, false}, {1, 1600, false},
            {2, 300, false},  {0, 1500, true},  {4, 1500, false}, {1, 1600, false}, {3, 300, false},
            {2, 1600, false}, {0, 1500, false}, {3, 1600, false}, {4, 300, false},  {1, 1500, false},
            {2, 1600, true},  {0, 1600, false}, {2, 2000, false}, {1, 1600, false}, {0, 300, false},
            {4, 1600, false}, {2, 1600, false}, {1, 1500, false},
        };
        QList<Stretch> inFront{{apps[2], 0, std::nullopt, true}};
        for (int i = 0; i < plan.size(); ++i) {
            const Switch& step = plan[i];
            display.requestActivation(windows[step.window]);
            if (i + 1 < plan.size() && plan[i + 1].sameTurn) {
                continue; // the next switch follows in this event-loop turn
            }
            QVERIFY2(display.waitUntilActive(windows[step.window]),
                     qPrintable(QStringLiteral("switch %1 never happened").arg(i)));
            const std::optional<xcb_timestamp_t> at = display.firstChangeSinceRequest();
            QVERIFY2(at, qPrintable(QStringLiteral("switch %1 changed no active window").arg(i)));
            if (step.window != glance) { // a glance leaves the application behind in front
                inFront.last().to = *at;
                inFront.append({apps[step.window], *at, std::nullopt, false});
                // The tracker has the switch before the hold begins, however busy the machine is.
                QTRY_COMPARE(inFrontNow(), apps[step.window]);
            }
            QTest::qWait(step.holdMs);
        }
        tracker.stopTracking();

        // The stretches of one second or more are the sessions, and each lasts as long as its stretch
        // did on the server. The tracker's times are the server's turned into the Clock's, to within a
        // round trip: a stretch this close to the minimum may be kept or not.
        constexpr qint64 minimumMs = 1000;
        constexpr qint64 slackMs = 250;
        const QList<AppUsageSession> sessions = tracker.todaySessions();
        QStringList recorded;
        for (const AppUsageSession& session : sessions) {
            recorded << session.appName + QLatin1Char(' ') +
                            QString::number(qRound(session.duration() * 1000));
        }
        QStringList wanted;
        int next = 0;
        for (const Stretch& stretch : inFront) {
            const bool measured = stretch.to.has_value() && !stretch.mayBeKept;
            const qint64 lengthMs = measured ? qint64(*stretch.to - stretch.from) : 0;
            const bool present = next < sessions.size() && sessions[next].appName == stretch.app;
            const bool certain = stretch.to.has_value() ? lengthMs > minimumMs + slackMs : !stretch.mayBeKept;
            const bool possible = !measured || lengthMs > minimumMs - slackMs;
            if (!certain && !(possible && present)) {
                continue;
            }
            wanted << stretch.app + QLatin1Char(' ') + QString::number(lengthMs);
            const QString both = u"recorded "_s + recorded.join(u", "_s) + u"; wanted at least "_s +
                                 wanted.join(u", "_s) + u" (ms on the server)"_s;
            QVERIFY2(present, qPrintable(both));
            QCOMPARE(sessions[next].appId, stretch.app == u"Pendlow"_s ? u"pendlow"_s : stretch.app);
            if (measured) {
                // Both ends at the server's moments of the switches, not when the tracker got to them.
                const qint64 recordedMs = sessions[next].startTime.msecsTo(*sessions[next].endTime);
                QVERIFY2(std::abs(recordedMs - lengthMs) <= slackMs, qPrintable(both));
            }
            ++next;
        }
        QVERIFY2(next == sessions.size(),
                 qPrintable(u"recorded "_s + recorded.join(u", "_s) + u"; wanted "_s + wanted.join(u", "_s)));
    }
};

PENDLOW_TEST_MAIN(X11WindowSwitches)
#include "tst_X11WindowSwitches.moc"
