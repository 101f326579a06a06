// The window in front under a window manager (Debian's openbox, on a display of the test's own): every
// change of it is told, a switch between two windows of one application too; and titleSince tells when
// its title last changed while it was in front, at the X server's moment of the change, not when the
// source got to read it. What is expected follows from the server's own times, which the test reads
// from the events of its own connection, so how fast the machine runs changes no verdict.
#include "support/ManagedDisplay.h"
#include "support/TestMain.h"

#include "platform/x11/X11FrontAppSource.h"

#include <QSignalSpy>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// How far the source's times may lie from the server's: its measure of the server's clock is exact to
// within half a round trip.
constexpr qint64 slackMs = 250;
} // namespace

class X11FrontWindowChanges : public QObject {
    Q_OBJECT

    ManagedDisplay m_display;

    // A source that reads the test's display: it opens its connection from $DISPLAY.
    std::unique_ptr<X11FrontAppSource> sourceOnDisplay() {
        const QByteArray previousDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display.name());
        auto source = std::make_unique<X11FrontAppSource>();
        qputenv("DISPLAY", previousDisplay);
        return source;
    }

    // The windows told in front, without the moments of none that openbox passes through when the
    // focus leaves a window before the next one has it (so without a window told again after none:
    // openbox may do that on the way to a glance and back). The glances alone are another test's.
    static QList<quint32> windowsTold(const QSignalSpy& changed) {
        QList<quint32> windows;
        for (const QList<QVariant>& arguments : changed) {
            const auto window = arguments.at(0).value<quint32>();
            if (window != 0 && (windows.isEmpty() || windows.last() != window)) {
                windows << window;
            }
        }
        return windows;
    }

    bool activate(xcb_window_t window) {
        m_display.requestActivation(window);
        return m_display.waitUntilActive(window);
    }

    xcb_window_t managedWindow(const QByteArray& windowClass, quint32 pid,
                               const char* type = "_NET_WM_WINDOW_TYPE_NORMAL") {
        const xcb_window_t window = m_display.window(windowClass, pid, type);
        return m_display.waitUntilManaged(window) ? window : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The title, replaced through _NET_WM_NAME or WM_NAME; the server's time of the change.
    xcb_timestamp_t retitle(xcb_window_t window, const QByteArray& title, bool legacy = false) {
        return legacy ? m_display.changeProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title)
                      : m_display.changeProperty(window, m_display.atom("_NET_WM_NAME"),
                                                 m_display.atom("UTF8_STRING"), title);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString failure = m_display.start(u"openbox"_s, {u"--sm-disable"_s});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A switch between two windows of one application is a change of the window in front, not of the
    // application: two windows told, one activated.
    void twoWindowsOfOneApplication() {
        const xcb_window_t other = managedWindow("Bravo", 40001);
        const xcb_window_t first = managedWindow("Alpha", 40000);
        const xcb_window_t second = managedWindow("Alpha", 40000);
        QVERIFY2(other && first && second, m_display.windowManagerOutput().constData());
        QVERIFY(activate(other));
        const std::unique_ptr<X11FrontAppSource> source = sourceOnDisplay();
        QSignalSpy activated(source.get(), &FrontAppSource::activated);
        QSignalSpy changed(source.get(), &FrontAppSource::frontWindowChanged);
        source->startObserving();

        QVERIFY(activate(first));
        QTRY_COMPARE(windowsTold(changed), QList<quint32>{first});
        QVERIFY(activate(second));
        QTRY_COMPARE(windowsTold(changed), (QList<quint32>{first, second}));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).value<FrontWindow>().windowId, first);
    }

    // titleSince: invalid for a window that came to the front with its title (the window manager's own
    // writes to its properties and a change of another property are no title change); the server's
    // time of each change of _NET_WM_NAME or WM_NAME while it is in front, also under a glance; invalid
    // again once it left and came back, whatever its title did meanwhile.
    void titleSinceTellsTheLastChangeInFront() {
        const xcb_window_t behind = managedWindow("Charlie", 40002);
        const xcb_window_t browser = managedWindow("Delta", 40003);
        const xcb_window_t glance =
            managedWindow("Echo", quint32(QCoreApplication::applicationPid()), "_NET_WM_WINDOW_TYPE_UTILITY");
        QVERIFY2(behind && browser && glance, m_display.windowManagerOutput().constData());
        QVERIFY(activate(behind));
        const std::unique_ptr<X11FrontAppSource> source = sourceOnDisplay();
        QSignalSpy changed(source.get(), &FrontAppSource::frontWindowChanged);
        source->startObserving();

        QVERIFY(activate(browser));
        const xcb_timestamp_t cameAt = m_display.firstChangeSinceRequest().value_or(XCB_CURRENT_TIME);
        QVERIFY(cameAt != XCB_CURRENT_TIME);
        QTRY_COMPARE(windowsTold(changed), QList<quint32>{browser});
        m_display.changeProperty(browser, m_display.atom("_NET_WM_ICON_NAME"), m_display.atom("UTF8_STRING"),
                                 "icon name");
        std::optional<FrontWindow> front = source->frontmostWindow(); // takes the events before its reply
        QVERIFY(front);
        QVERIFY(!front->titleSince.isValid());
        const QDateTime frontSince = front->frontSince;

        // Each change read late (the application busy): still the server's moment of it, as far from
        // the switch as the server tells.
        const auto toldAt = [&](xcb_timestamp_t at) {
            QThread::msleep(1500);
            const std::optional<FrontWindow> now = source->frontmostWindow();
            const QDateTime titleSince = now ? now->titleSince : QDateTime();
            const qint64 wanted = qint32(at - cameAt);
            const qint64 told = titleSince.isValid() ? frontSince.msecsTo(titleSince) : -1;
            return std::abs(told - wanted) <= slackMs
                       ? QString()
                       : u"title changed %1 ms after the switch, told %2"_s.arg(wanted).arg(told);
        };
        QString failure = toldAt(retitle(browser, "Tab two - Delta"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = toldAt(retitle(browser, "Tab three - Delta", true));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // A glance over it is no change of the window in front: a title change meanwhile counts, and
        // coming back from the glance keeps it.
        QVERIFY(activate(glance));
        QVERIFY(!source->frontmostWindow());
        const xcb_timestamp_t underTheGlance = retitle(browser, "Tab four - Delta");
        QVERIFY(activate(browser));
        failure = toldAt(underTheGlance);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // Away and back: it came to the front with the title it got while away.
        QVERIFY(activate(behind));
        QTRY_COMPARE(windowsTold(changed), (QList<quint32>{browser, behind}));
        retitle(browser, "Tab six - Delta");
        QVERIFY(activate(browser));
        QTRY_COMPARE(windowsTold(changed), (QList<quint32>{browser, behind, browser}));
        front = source->frontmostWindow();
        QVERIFY(front);
        QVERIFY(!front->titleSince.isValid());
        QVERIFY(front->frontSince > frontSince);
    }
};

PENDLOW_TEST_MAIN(X11FrontWindowChanges)
#include "tst_X11FrontWindowChanges.moc"
