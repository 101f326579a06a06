// Where a top-level window stands, read from the X server: a client window inside a frame window (as a
// reparenting window manager puts it), the frame extents and shadow extents it announces, and its
// maximized and full-screen states; a window that is gone gives nothing; extents no screen can hold
// count as none. Under a real window manager:
// the frame it puts around a window.
#include "support/TestMain.h"

#include "platform/x11/X11FrontAppSource.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowGeometry.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {
class TestDisplay {
public:
    TestDisplay()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_properties(m_connection) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
    }
    ~TestDisplay() { xcb_disconnect(m_connection); }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* connection() const { return m_connection; }
    X11Properties& properties() { return m_properties; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) {
        const auto reply = ownReply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_ATOM_NONE;
    }
    xcb_window_t window(xcb_window_t parent, int x, int y, int width, int height) {
        const xcb_window_t id = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, parent, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return id;
    }
    void set(xcb_window_t window, const char* property, xcb_atom_t type,
             std::initializer_list<quint32> values) {
        const std::vector<quint32> data(values);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
                            uint32_t(data.size()), data.data());
    }
    void destroy(xcb_window_t window) { xcb_destroy_window(m_connection, window); }
    void setText(xcb_window_t window, xcb_atom_t property, const QByteArray& bytes) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                            uint32_t(bytes.size()), bytes.constData());
    }
    // Puts the window in front as a window manager would, and waits until the server carried it out.
    void activate(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    void map(xcb_window_t window) {
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
    }
    bool hasProperty(xcb_window_t window, const char* property) {
        const auto reply = ownReply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_ANY, 0, 16),
            nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }
    // The window's parent and that parent's rectangle (a frame window is a child of the root).
    std::optional<QRect> parentRect(xcb_window_t window) {
        const auto tree =
            ownReply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree || tree->parent == m_root) {
            return std::nullopt;
        }
        const auto place = ownReply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, tree->parent), nullptr));
        if (!place) {
            return std::nullopt;
        }
        return QRect(place->x, place->y, place->width + 2 * place->border_width,
                     place->height + 2 * place->border_width);
    }

private:
    xcb_connection_t* m_connection;
    X11Properties m_properties;
    xcb_window_t m_root;
};
} // namespace

class X11WindowGeometryTest : public QObject {
    Q_OBJECT

    TestDisplay m_display;

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !m_display.ok()) {
            QSKIP("needs an X display");
        }
    }

    void clientInsideItsFrame() {
        TestDisplay& d = m_display;
        const xcb_window_t frame = d.window(d.root(), 100, 50, 300, 200);
        const xcb_window_t client = d.window(frame, 5, 20, 290, 175);
        d.set(client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {5, 5, 20, 5});
        d.set(client, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 2, 3, 4});
        d.set(client, "_NET_WM_STATE", XCB_ATOM_ATOM,
              {d.atom("_NET_WM_STATE_MAXIMIZED_VERT"), d.atom("_NET_WM_STATE_MAXIMIZED_HORZ")});

        std::optional<WindowGeometry> geometry = X11WindowGeometry::read(d.properties(), d.root(), client);
        QVERIFY(geometry);
        QCOMPARE(geometry->client, QRect(105, 70, 290, 175));
        QCOMPARE(geometry->frame, QMargins(5, 20, 5, 5));
        QCOMPARE(geometry->clientShadow, QMargins(1, 3, 2, 4));
        QVERIFY(geometry->maximized);
        QVERIFY(!geometry->fullscreen);

        // Maximized one way only is not maximized; full screen is its own state.
        d.set(client, "_NET_WM_STATE", XCB_ATOM_ATOM,
              {d.atom("_NET_WM_STATE_MAXIMIZED_VERT"), d.atom("_NET_WM_STATE_FULLSCREEN")});
        geometry = X11WindowGeometry::read(d.properties(), d.root(), client);
        QVERIFY(geometry && !geometry->maximized && geometry->fullscreen);

        // A top-level window without any of the properties, or with them set empty (as a window
        // manager clears its state): its place alone.
        const xcb_window_t plain = d.window(d.root(), 7, 9, 50, 60);
        geometry = X11WindowGeometry::read(d.properties(), d.root(), plain);
        QVERIFY(geometry);
        QCOMPARE(*geometry, (WindowGeometry{QRect(7, 9, 50, 60), {}, {}, false, false}));
        d.set(plain, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {});
        d.set(plain, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {});
        d.set(plain, "_NET_WM_STATE", XCB_ATOM_ATOM, {});
        geometry = X11WindowGeometry::read(d.properties(), d.root(), plain);
        QVERIFY(geometry);
        QCOMPARE(*geometry, (WindowGeometry{QRect(7, 9, 50, 60), {}, {}, false, false}));

        d.destroy(frame);
        d.destroy(plain);
        QCOMPARE(X11WindowGeometry::read(d.properties(), d.root(), client), std::nullopt);
        QCOMPARE(X11WindowGeometry::read(d.properties(), d.root(), XCB_WINDOW_NONE), std::nullopt);
    }

    // Any X client may write the extents of a browser's window: values no screen can hold (beyond the
    // 16 bits X places windows in, and so also those an int cannot hold) drop the whole property, as
    // do fewer than four values; more than four are read as the first four.
    void extentsOnlyWhenAScreenCanHoldThem_data() {
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("a window manager's") << QList<quint32>{5, 6, 20, 7} << QMargins(5, 20, 6, 7);
        QTest::newRow("largest") << QList<quint32>{32767, 0, 0, 32767} << QMargins(32767, 0, 0, 32767);
        QTest::newRow("beyond 16 bits") << QList<quint32>{32768, 0, 0, 0} << QMargins();
        QTest::newRow("2^31") << QList<quint32>{5, 5, 2147483648U, 5} << QMargins();
        QTest::newRow("2^32 - 1") << QList<quint32>{5, 5, 5, 4294967295U} << QMargins();
        QTest::newRow("three values") << QList<quint32>{5, 5, 20} << QMargins();
        QTest::newRow("five values") << QList<quint32>{1, 2, 3, 4, 2147483648U} << QMargins(1, 3, 2, 4);
    }

    void extentsOnlyWhenAScreenCanHoldThem() {
        QFETCH(QList<quint32>, values);
        QFETCH(QMargins, margins);
        TestDisplay& d = m_display;
        const xcb_window_t client = d.window(d.root(), 10, 20, 300, 200);
        for (const char* property : {"_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS"}) {
            xcb_change_property(d.connection(), XCB_PROP_MODE_REPLACE, client, d.atom(property),
                                XCB_ATOM_CARDINAL, 32, uint32_t(values.size()), values.data());
        }
        const std::optional<WindowGeometry> geometry =
            X11WindowGeometry::read(d.properties(), d.root(), client);
        QVERIFY(geometry);
        QCOMPARE(geometry->client, QRect(10, 20, 300, 200));
        QCOMPARE(geometry->frame, margins);
        QCOMPARE(geometry->clientShadow, margins);
        d.destroy(client);
    }

    // The front-window source hands the window's place on with the window, and the moment it first saw
    // that window in front: the same while the window stays in front, later once another was.
    void theFrontWindowCarriesItsPlace() {
        TestDisplay& d = m_display;
        if (d.hasProperty(d.root(), "_NET_SUPPORTING_WM_CHECK")) {
            QSKIP("sets the active window itself: only without a window manager");
        }
        const xcb_window_t first = d.window(d.root(), 10, 37, 945, 1033);
        const xcb_window_t second = d.window(d.root(), 960, 37, 945, 1033);
        for (const xcb_window_t window : {first, second}) {
            d.setText(window, XCB_ATOM_WM_CLASS, QByteArray("chromium\0Chromium\0", 18));
        }
        X11FrontAppSource source;
        d.activate(first);
        const std::optional<FrontWindow> front = source.frontmostWindow();
        QVERIFY(front && front->geometry && front->frontSince.isValid());
        QCOMPARE(front->geometry->client, QRect(10, 37, 945, 1033));
        QCOMPARE(source.frontmostWindow()->frontSince, front->frontSince);

        QTest::qWait(20); // the clock moves on
        d.activate(second);
        const std::optional<FrontWindow> next = source.frontmostWindow();
        QVERIFY(next && next->geometry);
        QCOMPARE(next->geometry->client, QRect(960, 37, 945, 1033));
        QVERIFY(next->frontSince > front->frontSince);
        d.destroy(first);
        d.destroy(second);
    }

    // Under the window manager of the test desktop (PENDLOW_TEST_DESKTOP=xfce: xfwm4), a decorated
    // window and one that asks for no decorations (as Chromium, which draws its own frame): the frame
    // window the manager puts around the client is where the client's rectangle and frame extents say,
    // and an undecorated client is its own frame.
    void framedByTheWindowManager_data() {
        QTest::addColumn<bool>("decorated");
        QTest::newRow("decorated") << true;
        QTest::newRow("drawing its own frame") << false;
    }

    void framedByTheWindowManager() {
        QFETCH(bool, decorated);
        TestDisplay& d = m_display;
        if (!d.hasProperty(d.root(), "_NET_SUPPORTING_WM_CHECK")) {
            QSKIP("needs a window manager (PENDLOW_TEST_DESKTOP=xfce)");
        }
        const xcb_window_t client = d.window(d.root(), 200, 150, 400, 300);
        if (!decorated) {
            d.set(client, "_MOTIF_WM_HINTS", d.atom("_MOTIF_WM_HINTS"), {2, 0, 0, 0, 0});
        }
        d.map(client);
        QTRY_VERIFY_WITH_TIMEOUT(d.hasProperty(client, "_NET_FRAME_EXTENTS") && d.parentRect(client), 20000);
        const std::optional<WindowGeometry> geometry =
            X11WindowGeometry::read(d.properties(), d.root(), client);
        QVERIFY(geometry);
        QCOMPARE(geometry->client.size(), QSize(400, 300));
        QCOMPARE(geometry->client.marginsAdded(geometry->frame), *d.parentRect(client));
        QCOMPARE(geometry->frame.isNull(), !decorated);
        d.destroy(client);
    }
};

PENDLOW_TEST_MAIN(X11WindowGeometryTest)
#include "tst_X11WindowGeometry.moc"
