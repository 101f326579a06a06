// The frame a window manager reports around one of our windows (_NET_FRAME_EXTENTS on the window),
// and word of each report. Any X client may write that property: four values a screen can hold are the
// frame, anything else is no frame. The property is set here as a window manager would set it.
#include "support/TestMain.h"

#include "platform/x11/X11FrameExtents.h"
#include "platform/x11/X11Windows.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

class X11FrameExtentsTest : public QObject {
    Q_OBJECT

    // Sets the window's _NET_FRAME_EXTENTS (type CARDINAL unless given) and waits until the server
    // has it.
    static void setExtents(const QWindow& window, const QList<quint32>& values,
                           xcb_atom_t type = XCB_ATOM_CARDINAL) {
        xcb_connection_t* c = X11Windows::connection();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                            X11Windows::atom("_NET_FRAME_EXTENTS"), type, 32, uint32_t(values.size()),
                            values.constData());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X display");
        }
    }

    void frameOnlyWhenAScreenCanHoldIt_data() {
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<std::optional<QMargins>>("frame");
        const std::optional<QMargins> none;
        QTest::newRow("a window manager's") << QList<quint32>{4, 6, 24, 8} << quint32(XCB_ATOM_CARDINAL)
                                            << std::optional(QMargins(4, 24, 6, 8));
        QTest::newRow("largest") << QList<quint32>{0, 32767, 32767, 0} << quint32(XCB_ATOM_CARDINAL)
                                 << std::optional(QMargins(0, 32767, 32767, 0));
        QTest::newRow("beyond 16 bits")
            << QList<quint32>{0, 32768, 0, 0} << quint32(XCB_ATOM_CARDINAL) << none;
        QTest::newRow("2^31") << QList<quint32>{2147483648U, 0, 0, 0} << quint32(XCB_ATOM_CARDINAL) << none;
        QTest::newRow("2^32 - 1") << QList<quint32>{4, 6, 4294967295U, 8} << quint32(XCB_ATOM_CARDINAL)
                                  << none;
        QTest::newRow("three values") << QList<quint32>{4, 6, 24} << quint32(XCB_ATOM_CARDINAL) << none;
        QTest::newRow("not CARDINAL") << QList<quint32>{4, 6, 24, 8} << quint32(XCB_ATOM_INTEGER) << none;
    }

    void frameOnlyWhenAScreenCanHoldIt() {
        QFETCH(QList<quint32>, values);
        QFETCH(quint32, type);
        QFETCH(std::optional<QMargins>, frame);
        QWindow window;
        window.create();
        QVERIFY(!X11FrameExtents::of(&window)); // no window manager reported it yet
        X11FrameExtents reports;
        QSignalSpy reported(&reports, &X11FrameExtents::reported);
        setExtents(window, values, type);
        QCOMPARE(X11FrameExtents::of(&window), frame);
        // Any new value is word of a report; whether it holds a frame is of()'s to say.
        QTRY_VERIFY(reported.contains(QVariantList{QVariant::fromValue(window.winId())}));
    }
};

PENDLOW_TEST_MAIN(X11FrameExtentsTest)
#include "tst_X11FrameExtents.moc"
