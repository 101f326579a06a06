// The X11 front-window and idle sources against windows this test makes on the display (no window
// manager: the test sets the root window's _NET_ACTIVE_WINDOW itself).
#include "support/TestMain.h"

#include "core/Clock.h"
#include "platform/x11/X11FrontAppSource.h"
#include "platform/x11/X11IdleSource.h"
#include "platform/x11/XcbReply.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {
// A connection of the test's own that makes windows and moves the active window.
class TestDisplay {
public:
    TestDisplay() {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_visual = screen->root_visual;
    }
    ~TestDisplay() { xcb_disconnect(m_connection); }

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name) {
        const auto reply = ownReply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    xcb_window_t window() {
        const xcb_window_t id = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, 0, nullptr);
        sync();
        return id;
    }
    void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QByteArray& bytes) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            uint32_t(bytes.size()), bytes.constData());
        sync();
    }
    void setPid(xcb_window_t window, quint32 pid) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        sync();
    }
    void setType(xcb_window_t window, const char* type) {
        const xcb_atom_t value = atom(type);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &value);
        sync();
    }
    void activate(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }
    void destroy(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    // Whether any client (this test selects none) gets the window's PropertyNotify events.
    bool propertyChangesSelected(xcb_window_t window) {
        const auto reply = ownReply(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        return reply && (reply->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE) != 0;
    }

private:
    // Waits until the server has carried out every request sent so far: the source under test reads
    // through a connection of its own, whose requests are not ordered with ours.
    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_visualid_t m_visual;
};

QByteArray wmClass(const char* instance, const char* windowClass) {
    QByteArray bytes(instance);
    bytes.append('\0');
    bytes.append(windowClass);
    bytes.append('\0');
    return bytes;
}
} // namespace

class X11FrontAppSourceTest : public QObject {
    Q_OBJECT

    TestDisplay m_display;

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !m_display.ok()) {
            QSKIP("needs an X display");
        }
    }

    void reportsApplicationChangesFromTheActiveWindow() {
        X11FrontAppSource source;
        QVERIFY(source.canReadWindowTitles());
        QSignalSpy activated(&source, &FrontAppSource::activated);
        source.startObserving();

        const xcb_window_t editor = m_display.window();
        m_display.set(editor, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("gedit", "Gedit"));
        m_display.setPid(editor, 1);
        m_display.set(editor, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING"),
                      QStringLiteral("notes.txt \u2014 Gedit").toUtf8());
        m_display.activate(editor);
        QVERIFY(activated.wait(testsupport::hangMs));
        const FrontWindow front = activated.takeFirst().at(0).value<FrontWindow>();
        QCOMPARE(front.windowId, editor);
        QCOMPARE(front.processId, 1);
        QCOMPARE(front.wmClassInstance, QStringLiteral("gedit"));
        QCOMPARE(front.wmClassClass, QStringLiteral("Gedit"));
        QCOMPARE(front.name, QStringLiteral("Gedit")); // no desktop file: the window class
        QCOMPARE(source.windowTitle(editor), QStringLiteral("notes.txt \u2014 Gedit"));

        // A second window of the same application is no change of application.
        const xcb_window_t second = m_display.window();
        m_display.set(second, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("gedit", "Gedit"));
        m_display.setPid(second, 1);
        m_display.activate(second);
        QVERIFY(!activated.wait(300));

        // One of this process's glances (the popover) is no change either.
        const xcb_window_t own = m_display.window();
        m_display.setPid(own, quint32(::getpid()));
        m_display.set(own, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("pendlow", "Pendlow"));
        m_display.setType(own, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        m_display.activate(own);
        QVERIFY(!activated.wait(300));
        QVERIFY(!source.frontmostWindow().has_value());

        // A window that is gone when it is read, and one that names nothing: nothing reported.
        const xcb_window_t gone = m_display.window();
        m_display.destroy(gone);
        m_display.activate(gone);
        QVERIFY(!activated.wait(300));
        QVERIFY(!source.windowTitle(gone).has_value());

        // Another application: reported, with WM_NAME as its title.
        const xcb_window_t terminal = m_display.window();
        m_display.set(terminal, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("xterm", "XTerm"));
        m_display.set(terminal, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "user@host: ~");
        m_display.activate(terminal);
        QVERIFY(activated.wait(testsupport::hangMs));
        QCOMPARE(activated.takeFirst().at(0).value<FrontWindow>().wmClassClass, QStringLiteral("XTerm"));
        QCOMPARE(source.windowTitle(terminal), QStringLiteral("user@host: ~"));

        source.stopObserving();
        m_display.activate(editor);
        QVERIFY(!activated.wait(300));
    }

    // Right after observing starts, a switch is never lost: the events are selected before the window
    // in front is read. Made many times, as a lost switch depended on which connection the server
    // served first.
    void aSwitchRightAfterObservingStartsIsReported() {
        const xcb_window_t first = m_display.window();
        m_display.set(first, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("first", "First"));
        const xcb_window_t second = m_display.window();
        m_display.set(second, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("second", "Second"));
        X11FrontAppSource source;
        QSignalSpy activated(&source, &FrontAppSource::activated);
        for (int round = 0; round < 20; ++round) {
            m_display.activate(round % 2 == 0 ? first : second); // not observed
            source.startObserving();
            m_display.activate(round % 2 == 0 ? second : first);
            QVERIFY2(activated.wait(testsupport::hangMs), qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(activated.takeFirst().at(0).value<FrontWindow>().windowId,
                     round % 2 == 0 ? second : first);
            source.stopObserving();
        }
    }

    // This application's windows: the ones the user works in (a report or settings window, a dialog,
    // the in-app browser's in the pendlow-web helper) are an application in front, named Pendlow;
    // the glances are not reported, so the application behind stays in front. Ours are Qt's own
    // windows with the flags the application gives them (made, not shown: no grab on the shared
    // display); the others are bare windows of the given process.
    void windowsOfThisApplication_data() {
        QTest::addColumn<int>("flags");       // Qt::WindowFlags of a window of ours; -1: a bare window
        QTest::addColumn<QString>("process"); // "self", or a child process's program name
        QTest::addColumn<bool>("pendlow");    // reported as Pendlow; else, for ours, not at all
        QTest::newRow("report or settings window") << int(Qt::Window) << "self" << true;
        QTest::newRow("dialog") << int(Qt::Dialog) << "self" << true;
        QTest::newRow("popover") << int(Qt::Popup | Qt::FramelessWindowHint) << "self" << false;
        QTest::newRow("toast or panel") << int(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                               Qt::WindowDoesNotAcceptFocus)
                                        << "self" << false;
        QTest::newRow("no window type") << -1 << "self" << true;
        QTest::newRow("in-app browser") << -1 << "pendlow-web" << true;
        QTest::newRow("another child") << -1 << "sleep" << false;
    }

    void windowsOfThisApplication() {
        QFETCH(int, flags);
        QFETCH(QString, process);
        QFETCH(bool, pendlow);
        // A child process of the given program name: sleep, under that name where it is another.
        QTemporaryDir folder;
        QProcess child;
        quint32 pid = quint32(::getpid());
        if (process != QLatin1String("self")) {
            const QString program = folder.filePath(process);
            QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
            child.start(program, {QStringLiteral("60")});
            QVERIFY(child.waitForStarted());
            pid = quint32(child.processId());
        }
        const xcb_window_t behind = m_display.window();
        m_display.set(behind, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("xterm", "XTerm"));
        m_display.activate(behind);
        X11FrontAppSource source;
        QSignalSpy activated(&source, &FrontAppSource::activated);
        source.startObserving();

        QWidget widget(nullptr, Qt::WindowFlags(flags));
        xcb_window_t window = XCB_WINDOW_NONE;
        if (flags >= 0) {
            window = xcb_window_t(widget.winId());
        } else {
            window = m_display.window();
            m_display.set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("probeapp", "ProbeApp"));
            m_display.setPid(window, pid);
            if (process != QLatin1String("self")) {
                m_display.setType(window, "_NET_WM_WINDOW_TYPE_NORMAL");
            }
        }
        m_display.activate(window);
        const bool glance = !pendlow && process == QLatin1String("self");
        QCOMPARE(source.frontmostWindow().has_value(), !glance);
        if (glance) {
            // Back to the window behind, then another: the first switch reported is to the other.
            m_display.activate(behind);
            const xcb_window_t next = m_display.window();
            m_display.set(next, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("next", "Next"));
            m_display.activate(next);
            QVERIFY(activated.wait(testsupport::hangMs));
            QCOMPARE(activated.at(0).at(0).value<FrontWindow>().windowId, next);
        } else {
            QVERIFY(activated.wait(testsupport::hangMs));
            const FrontWindow front = activated.at(0).at(0).value<FrontWindow>();
            QCOMPARE(front.windowId, window);
            QCOMPARE(front.desktopFileId, pendlow ? QStringLiteral("pendlow") : QString());
            QCOMPARE(front.name, pendlow ? QStringLiteral("Pendlow") : QStringLiteral("ProbeApp"));
        }
        child.kill();
        child.waitForFinished();
    }

    // Every change of the window in front while observing, and only those: a second window of the same
    // application (no activated()), none in front (0), a window that is gone (0); a glance and the way
    // back from it are none. Each step waits for the signal that follows it, so no two are read as one.
    void everyChangeOfTheWindowInFront() {
        const auto make = [&](const char* instance, const char* windowClass, quint32 pid) {
            const xcb_window_t window = m_display.window();
            m_display.set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass(instance, windowClass));
            m_display.setPid(window, pid);
            return window;
        };
        const xcb_window_t terminal = make("xterm", "XTerm", 7);
        const xcb_window_t first = make("gedit", "Gedit", 8);
        const xcb_window_t second = make("gedit", "Gedit", 8);
        const xcb_window_t glance = make("pendlow", "Pendlow", quint32(::getpid()));
        m_display.setType(glance, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        const xcb_window_t gone = m_display.window();
        m_display.destroy(gone);
        m_display.activate(terminal);
        X11FrontAppSource source;
        QSignalSpy activated(&source, &FrontAppSource::activated);
        QSignalSpy changed(&source, &FrontAppSource::frontWindowChanged);
        source.startObserving();

        QList<quint32> told;
        const auto step = [&](xcb_window_t activate, std::optional<quint32> tells) {
            m_display.activate(activate);
            if (tells) {
                told << *tells;
                QTRY_COMPARE(changed.size(), told.size());
            }
        };
        step(first, first);
        step(second, second);
        step(glance, std::nullopt);
        step(second, std::nullopt);
        step(XCB_WINDOW_NONE, 0);
        step(second, second);
        step(gone, 0);
        step(terminal, terminal);
        QList<quint32> seen;
        for (const QList<QVariant>& arguments : changed) {
            seen << arguments.at(0).value<quint32>();
        }
        QCOMPARE(seen, told);
        // Applications: Gedit once (its second window and its return after none are no change), XTerm.
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.at(0).at(0).value<FrontWindow>().windowId, first);
        QCOMPARE(activated.at(1).at(0).value<FrontWindow>().windowId, terminal);

        // Not observing: nothing.
        source.stopObserving();
        m_display.activate(first);
        QVERIFY(!changed.wait(300));
    }

    // The source selects the PropertyNotify events of the window in front and of no other: the window
    // that leaves loses the selection, and stopping drops it.
    void onlyTheWindowInFrontIsWatched() {
        const xcb_window_t first = m_display.window();
        m_display.set(first, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("first", "First"));
        const xcb_window_t second = m_display.window();
        m_display.set(second, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("second", "Second"));
        m_display.activate(first);
        X11FrontAppSource source;
        QSignalSpy changed(&source, &FrontAppSource::frontWindowChanged);
        QVERIFY(!m_display.propertyChangesSelected(first));
        source.startObserving();
        // Each check follows a reply to the source: the server has carried out what it asked before.
        QVERIFY(source.frontmostWindow().has_value());
        QVERIFY(m_display.propertyChangesSelected(first));
        QVERIFY(!m_display.propertyChangesSelected(second));
        m_display.activate(second);
        QVERIFY(changed.wait(testsupport::hangMs));
        QVERIFY(source.frontmostWindow().has_value());
        QVERIFY(!m_display.propertyChangesSelected(first));
        QVERIFY(m_display.propertyChangesSelected(second));
        source.stopObserving();
        source.frontmostWindow(); // a reply
        QVERIFY(!m_display.propertyChangesSelected(second));
    }

    // An activation carries the moment of the switch on the server, not the moment a busy application
    // read it.
    void activationsCarryTheTimeOfTheSwitch() {
        X11FrontAppSource source;
        QSignalSpy activated(&source, &FrontAppSource::activated);
        source.startObserving();
        const xcb_window_t window = m_display.window();
        m_display.set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass("stamp", "Stamp"));
        const qint64 before = Clock::nowMSecs();
        m_display.activate(window); // carried out by the server when it returns
        const qint64 after = Clock::nowMSecs();
        QThread::msleep(1500); // busy: the event waits
        QVERIFY(activated.wait(testsupport::hangMs));
        const QDateTime frontSince = activated.takeFirst().at(0).value<FrontWindow>().frontSince;
        QVERIFY(frontSince.isValid());
        // The offset is measured to within half a round trip: a little slack either side.
        QVERIFY2(frontSince.toMSecsSinceEpoch() >= before - 250 &&
                     frontSince.toMSecsSinceEpoch() <= after + 250,
                 qPrintable(QStringLiteral("switched between %1 and %2, stamped %3")
                                .arg(before)
                                .arg(after)
                                .arg(frontSince.toMSecsSinceEpoch())));
    }

    void oddTitles() {
        X11FrontAppSource source;
        const xcb_window_t window = m_display.window();
        m_display.set(window, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING"),
                      QByteArray(100 * 1024, 'a'));
        const std::optional<QString> huge = source.windowTitle(window);
        QVERIFY(huge.has_value());
        QCOMPARE(huge->size(), qsizetype(X11FrontAppSource::maximumTitleBytes));
        m_display.set(window, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING"),
                      "bad \xff\xfe utf8");
        const std::optional<QString> title = source.windowTitle(window);
        QVERIFY(title.has_value());
        QVERIFY(title->startsWith(QStringLiteral("bad ")));
        m_display.set(window, m_display.atom("_NET_WM_NAME"), m_display.atom("UTF8_STRING"), "");
        QVERIFY(!source.windowTitle(window).has_value());
    }

    void idleTimeIsReadable() {
        X11IdleSource idle;
        const double seconds = idle.idleSeconds();
        QVERIFY(std::isfinite(seconds));
        QVERIFY(seconds >= 0);
    }
};

PENDLOW_TEST_MAIN(X11FrontAppSourceTest)
#include "tst_X11FrontAppSource.moc"
