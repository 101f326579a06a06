// The tray item over its two kinds of tray: a StatusNotifierItem registered with a fake
// StatusNotifierWatcher on a bus of the test's own (what it publishes, the change signals, clicks,
// the watcher coming and going), and an XEmbed icon in the session's tray host.
#include "support/PrivateDBus.h"
#include "support/TestMain.h"

#include "platform/tray/StatusNotifierIconPixmap.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/StatusNotifierToolTip.h"
#include "platform/tray/TrayIcon.h"
#include "platform/tray/XEmbedTrayIcon.h"

#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include <memory>

namespace {
// The item interface used for Properties Get and GetAll and for subscribing to the item's change
// signals.
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// Identical calls give identical pixels in distinct QImage objects, which the tests use to tell a
// change of content from a change of object.
QImage solidImage(int size, QRgb argb) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(argb);
    return image;
}
} // namespace

// The desktop side: records which items register.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // Read by any client through ExportAllProperties; the fake always reports a host as present.
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

    // Service names in the order RegisterStatusNotifierItem received them; tests compare with a
    // list of one, so a repeated registration would fail them.
    QStringList registrations;

public Q_SLOTS:
    // Q_SCRIPTABLE together with ExportScriptableSlots is what makes this slot callable over the
    // bus.
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) { registrations.append(service); }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}
};

// Counts the item's change signals as a tray receives them.
class SignalRelay : public QObject {
    Q_OBJECT

public:
    QList<QStringList> labels;
    int icons = 0;
    int toolTips = 0;

public Q_SLOTS:
    // The slot takes two strings to match XAyatanaNewLabel's arguments; QDBusConnection::connect
    // refuses a slot whose signature does not fit.
    void onLabel(const QString& label, const QString& guide) { labels.append({label, guide}); }
    void onIcon() { ++icons; }
    void onToolTip() { ++toolTips; }
};

class TrayIconTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateDBus> m_bus;
    // Numbers every connection, so each one gets a unique name on the bus, starting from
    // tray-test-1.
    int m_connections = 0;
    // A disconnected placeholder until init replaces it with the desktop's connection.
    QDBusConnection m_desktop{QString()};
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;

    QDBusConnection newConnection() {
        return m_bus->connect(QStringLiteral("tray-test-%1").arg(++m_connections));
    }

    // The object is exported before the name is taken, so an item that reacts to the watcher name
    // appearing finds the path already answering.
    void startWatcher() {
        m_watcher = std::make_unique<FakeStatusNotifierWatcher>();
        const auto exported = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties;
        QVERIFY(m_desktop.registerObject(StatusNotifierItem::watcherPath, m_watcher.get(), exported));
        QVERIFY(m_desktop.registerService(StatusNotifierItem::watcherService));
    }

    // The name is released first, so the item sees the watcher vanish; only then are the object
    // and the fake removed.
    void stopWatcher() {
        QVERIFY(m_desktop.unregisterService(StatusNotifierItem::watcherService));
        m_desktop.unregisterObject(StatusNotifierItem::watcherPath);
        m_watcher.reset();
    }

    // A call from the desktop's side, answered while the event loop runs (the item lives here too).
    QDBusMessage call(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, StatusNotifierItem::itemPath, interface, method);
        message.setArguments(arguments);
        // The call is asynchronous with a 5 s timeout, and reply() afterwards returns either the
        // answer or an error message, whose type callers check.
        QDBusPendingCall pending = m_desktop.asyncCall(message, 5000);
        QDBusPendingCallWatcher watcher(pending);
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        finished.wait(testsupport::hangMs);
        return pending.reply();
    }

    QVariant property(const QString& service, const QString& name) {
        const QDBusMessage reply = call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {itemInterface, name});
        // A failed Get gives an invalid QVariant, so the caller's comparison fails instead of
        // reading a bogus value.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        // Get has a single variant out argument; unwrapping it gives the value itself, which for
        // struct and array types is still a QDBusArgument, hence demarshalled.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    template <typename T>
    T demarshalled(const QVariant& value) {
        // Value-initialised, so an extraction that reads nothing leaves zero or empty fields; T
        // must have a D-Bus streaming operator.
        T result{};
        value.value<QDBusArgument>() >> result;
        return result;
    }

    // The cast assumes the tray runs its StatusNotifierItem backend; use it only once kind() says
    // so.
    StatusNotifierItem& itemOf(TrayIcon& tray) { return static_cast<StatusNotifierItem&>(tray.backend()); }

private Q_SLOTS:
    void init() {
        // Each test gets its own bus, so the watcher name and item services start unowned.
        m_bus = std::make_unique<PrivateDBus>();
        QVERIFY(m_bus->isRunning());
        m_desktop = newConnection();
        QVERIFY(m_desktop.isConnected());
    }

    void cleanup() {
        // The fake watcher goes before the bus; m_desktop keeps its stale handle until the next
        // init replaces it.
        m_watcher.reset();
        m_bus.reset();
    }

    void iconPixelsTravelAsARGBInNetworkOrder() {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x80));
        image.setPixel(1, 0, qRgba(0xff, 0x95, 0x00, 0xff));
        const StatusNotifierIconPixmap pixmap = StatusNotifierIconPixmap::fromImage(image);
        QCOMPARE(pixmap.width, 2);
        QCOMPARE(pixmap.height, 1);
        // Each pixel travels as alpha, red, green, blue, high byte first:
        // qRgba(0x11,0x22,0x33,0x80) becomes 80 11 22 33, and opaque orange becomes ff ff 95 00.
        QCOMPARE(pixmap.bytes.toHex(), QByteArray("80112233ffff9500"));
        QCOMPARE(pixmap.toImage(), image);
        // Premultiplied images are sent as plain ARGB.
        QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Half-transparent red is stored premultiplied as about 80 80 00 00; the expected bytes 80
        // ff 00 00 show that fromImage undoes the premultiplication.
        premultiplied.setPixel(0, 0, qPremultiply(qRgba(0xff, 0, 0, 0x80)));
        QCOMPARE(StatusNotifierIconPixmap::fromImage(premultiplied).bytes.toHex(), QByteArray("80ff0000"));
        // A 3×3 pixmap needs 36 bytes but holds only 5, so toImage gives a null image.
        const StatusNotifierIconPixmap truncated{3, 3, QByteArray(5, 0)};
        QVERIFY(truncated.toImage().isNull());
    }

    void itemRegistersAndPublishesIconLabelAndToolTip() {
        startWatcher();
        TrayIcon tray(newConnection());
        QCOMPARE(tray.kind(), TrayBackend::Kind::statusNotifierItem);
        const QString service = itemOf(tray).serviceName();
        // The name ends in a per-process part, e.g. org.kde.StatusNotifierItem-4242-… for pid
        // 4242.
        QVERIFY(service.startsWith(
            QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())));

        tray.setIcon({solidImage(16, 0xffff0000), solidImage(22, 0xff00ff00)});
        tray.setLabel(QStringLiteral("⏺ 01:05 │ Implement the logi"),
                      QStringLiteral("⏺ 00:00 │ guide"));
        tray.setToolTip(QStringLiteral("⏺ 01:05 │ Implement the logi"));
        // The setters alone register nothing; registration waits for show().
        QVERIFY(m_watcher->registrations.isEmpty()); // not before show()
        QSignalSpy shown(&tray, &TrayIcon::shownChanged);
        tray.show();
        QTRY_VERIFY(tray.isShown());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(m_watcher->registrations, QStringList{service});

        QCOMPARE(property(service, QStringLiteral("XAyatanaLabel")).toString(),
                 QStringLiteral("⏺ 01:05 │ Implement the logi"));
        QCOMPARE(property(service, QStringLiteral("XAyatanaLabelGuide")).toString(),
                 QStringLiteral("⏺ 00:00 │ guide"));
        const auto pixmaps =
            demarshalled<StatusNotifierIconPixmapList>(property(service, QStringLiteral("IconPixmap")));
        QCOMPARE(pixmaps.size(), 2);
        // Pixmaps keep the order given to setIcon, so index 1 is the 22-pixel image.
        QCOMPARE(pixmaps.at(1).width, 22);
        QCOMPARE(pixmaps.at(1).toImage().pixel(3, 3), 0xff00ff00u);
        const auto toolTip =
            demarshalled<StatusNotifierToolTip>(property(service, QStringLiteral("ToolTip")));
        QCOMPARE(toolTip.title, QStringLiteral("⏺ 01:05 │ Implement the logi"));
        QCOMPARE(property(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        QCOMPARE(property(service, QStringLiteral("Category")).toString(),
                 QStringLiteral("ApplicationStatus"));
        // ItemIsMenu false tells hosts that a primary click calls Activate instead of opening the
        // menu.
        QCOMPARE(property(service, QStringLiteral("ItemIsMenu")).toBool(), false);

        // Trays read everything at once.
        const QDBusMessage all = call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("GetAll"), {itemInterface});
        QCOMPARE(all.type(), QDBusMessage::ReplyMessage);
        // GetAll answers a{sv}, which arrives as a QDBusArgument and is demarshalled into a map.
        const QVariantMap map = demarshalled<QVariantMap>(all.arguments().value(0));
        for (const char* name :
             {"Id", "Title", "IconName", "IconPixmap", "ToolTip", "Menu", "XAyatanaLabel"}) {
            QVERIFY2(map.contains(QLatin1String(name)), name);
        }
    }

    void changesAreSignalledOnce() {
        startWatcher();
        TrayIcon tray(newConnection());
        tray.show();
        QTRY_VERIFY(tray.isShown());
        const QString service = itemOf(tray).serviceName();

        SignalRelay relay;
        // The subscriptions are made from the desktop's connection, so the relay sees the signals
        // as a tray on the bus would.
        QVERIFY(m_desktop.connect(service, StatusNotifierItem::itemPath, itemInterface,
                                  QStringLiteral("XAyatanaNewLabel"), &relay,
                                  SLOT(onLabel(QString, QString))));
        QVERIFY(m_desktop.connect(service, StatusNotifierItem::itemPath, itemInterface,
                                  QStringLiteral("NewIcon"), &relay, SLOT(onIcon())));
        QVERIFY(m_desktop.connect(service, StatusNotifierItem::itemPath, itemInterface,
                                  QStringLiteral("NewToolTip"), &relay, SLOT(onToolTip())));

        tray.setLabel(QStringLiteral("01:30"), QStringLiteral("01:30"));
        tray.setIcon({solidImage(16, 0xffff9500)});
        tray.setToolTip(QStringLiteral("01:30"));
        // The signals arrive over the bus, so the counts are awaited rather than read at once.
        QTRY_COMPARE(relay.labels.size(), 1);
        QTRY_COMPARE(relay.icons, 1);
        QTRY_COMPARE(relay.toolTips, 1);
        QCOMPARE(relay.labels.constFirst(), QStringList({QStringLiteral("01:30"), QStringLiteral("01:30")}));

        // The same values again: nothing to tell.
        tray.setLabel(QStringLiteral("01:30"), QStringLiteral("01:30"));
        // New image objects with the same pixels count as no change, so comparison is by content.
        tray.setIcon({solidImage(16, 0xffff9500)});
        tray.setToolTip(QStringLiteral("01:30"));
        // Silence cannot be awaited, so a fixed wait gives any stray signal the time to arrive.
        QTest::qWait(100);
        QCOMPARE(relay.labels.size(), 1);
        QCOMPARE(relay.icons, 1);
        QCOMPARE(relay.toolTips, 1);
    }

    void pulseFramesReachTheTrayOnlyWhenNew() {
        startWatcher();
        TrayIcon tray(newConnection());
        tray.show();
        QTRY_VERIFY(tray.isShown());
        StatusNotifierItem& item = itemOf(tray);
        SignalRelay relay;
        QVERIFY(m_desktop.connect(item.serviceName(), StatusNotifierItem::itemPath, itemInterface,
                                  QStringLiteral("NewIcon"), &relay, SLOT(onIcon())));

        // Three periods of a three-frame pulse, each frame set twice in a row (a redraw between
        // frames): one signal per change of frame.
        QList<QList<QImage>> frames;
        // One orange at alpha ff, b3 and 66: three frames, each offered at 16 and 22 pixels.
        for (QRgb argb : {0xffff9500u, 0xb3ff9500u, 0x66ff9500u}) {
            frames.append({solidImage(16, argb), solidImage(22, argb)});
        }
        // 3 periods × 3 frames × 2 calls make 18 setIcon calls; each second call repeats its
        // frame, while each first call differs from the frame before, the wrap from the last frame
        // back to the first included, so 9 signals.
        for (int period = 0; period < 3; ++period) {
            for (const QList<QImage>& frame : frames) {
                tray.setIcon(frame);
                tray.setIcon(frame);
            }
        }
        QTRY_COMPARE(relay.icons, 9);
        // The last frame drawn anew (other image objects, the same pixels): nothing to tell.
        tray.setIcon({solidImage(16, 0x66ff9500u), solidImage(22, 0x66ff9500u)});
        QTest::qWait(100);
        QCOMPARE(relay.icons, 9);
        // The item still holds the last frame; index 1 is its 22-pixel image.
        QCOMPARE(item.iconPixmap().at(1).toImage().pixel(0, 0), 0x66ff9500u);

        // However many icons come, the converted ones kept stay few.
        for (uint i = 1; i <= 60; ++i) {
            // Sixty distinct single-image icons, 0xff000001 up to 0xff00003c; after every one the
            // cache must stay within capacity.
            tray.setIcon({solidImage(16, 0xff000000u | i)});
            QVERIFY(item.cachedIconCount() <= StatusNotifierItem::iconCacheCapacity);
        }
        // Each of the 60 differs from the one before: 9 + 60 = 69.
        QTRY_COMPARE(relay.icons, 69);
        // The last icon, i = 60 = 0x3c, is the one published.
        QCOMPARE(item.iconPixmap().constFirst().toImage().pixel(0, 0), 0xff00003cu);
    }

    void xembedKeepsOneIconPerFrame() {
        XEmbedTrayIcon item;
        QList<QList<QImage>> frames;
        for (QRgb argb : {0xffff9500u, 0xb3ff9500u, 0x66ff9500u}) {
            frames.append({solidImage(16, argb), solidImage(22, argb)});
        }
        QList<qint64> icons;
        for (const QList<QImage>& frame : frames) {
            item.setIcon(frame);
            // cacheKey identifies the QIcon object, so equal keys mean the very same icon is
            // reused.
            icons.append(item.systemTrayIcon().icon().cacheKey());
        }
        // Three distinct frames give three distinct icons.
        QCOMPARE(QSet<qint64>(icons.begin(), icons.end()).size(), 3);
        // Every later period shows the very icon objects of the first.
        for (int period = 0; period < 20; ++period) {
            for (qsizetype i = 0; i < frames.size(); ++i) {
                item.setIcon(frames.at(i));
                // Across 20 more periods each frame maps back to the icon made for it the first
                // time.
                QCOMPARE(item.systemTrayIcon().icon().cacheKey(), icons.at(i));
            }
        }
        QCOMPARE(item.cachedIconCount(), 3);
        for (uint i = 1; i <= 40; ++i) {
            item.setIcon({solidImage(16, 0xff000000u | i)});
        }
        // Forty new icons on top of the three fill the cache exactly to capacity and no further.
        QCOMPARE(item.cachedIconCount(), XEmbedTrayIcon::iconCacheCapacity);
    }

    void clicksComeOutWithTheirPoint_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("atCursor");
        QTest::newRow("activate") << QStringLiteral("Activate") << QPoint(1700, 12) << false;
        QTest::newRow("context menu") << QStringLiteral("ContextMenu") << QPoint(1650, 20) << false;
        // A point of (0, 0) counts as none given, so the cursor's position stands in for it.
        QTest::newRow("no point given") << QStringLiteral("Activate") << QPoint(0, 0) << true;
    }

    void clicksComeOutWithTheirPoint() {
        QFETCH(QString, method);
        QFETCH(QPoint, point);
        QFETCH(bool, atCursor);
        startWatcher();
        TrayIcon tray(newConnection());
        tray.show();
        QTRY_VERIFY(tray.isShown());
        QSignalSpy activated(&tray, &TrayIcon::activated);
        const QDBusMessage reply =
            call(itemOf(tray).serviceName(), itemInterface, method, {point.x(), point.y()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.count(), 1);
        // The first argument of activated is the anchor rectangle, 1×1 at the click point.
        const QRect anchor = activated.constFirst().constFirst().toRect();
        QCOMPARE(anchor.size(), QSize(1, 1));
        QCOMPARE(anchor.topLeft(), atCursor ? QCursor::pos() : point);
    }

    void itemFollowsTheWatcher() {
        TrayIcon tray(newConnection());
        // With no watcher on the bus the tray starts on XEmbed; label, tooltip and icon are set
        // before any switch.
        QCOMPARE(tray.kind(), TrayBackend::Kind::xembed);
        tray.setLabel(QStringLiteral("00:45"), QStringLiteral("00:45"));
        tray.setToolTip(QStringLiteral("00:45"));
        tray.setIcon({solidImage(22, 0xff000000)});
        tray.show();

        QSignalSpy kinds(&tray, &TrayIcon::kindChanged);
        startWatcher();
        QTRY_COMPARE(tray.kind(), TrayBackend::Kind::statusNotifierItem);
        QTRY_VERIFY(tray.isShown());
        const QString first = itemOf(tray).serviceName();
        QCOMPARE(m_watcher->registrations, QStringList{first});
        // Values set while on XEmbed are carried over to the new item.
        QCOMPARE(property(first, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("00:45"));

        // The desktop shell restarts: the item falls back, then moves to the new watcher.
        stopWatcher();
        QTRY_COMPARE(tray.kind(), TrayBackend::Kind::xembed);
        startWatcher();
        QTRY_COMPARE(tray.kind(), TrayBackend::Kind::statusNotifierItem);
        QTRY_VERIFY(tray.isShown());
        const QString second = itemOf(tray).serviceName();
        // The new fake watcher has seen only the second item's registration.
        QCOMPARE(m_watcher->registrations, QStringList{second});
        QCOMPARE(property(second, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("00:45"));
        QCOMPARE(
            demarshalled<StatusNotifierIconPixmapList>(property(second, QStringLiteral("IconPixmap"))).size(),
            1);
        // Three switches: XEmbed to item, item back to XEmbed, then XEmbed to item again.
        QCOMPARE(kinds.count(), 3);
        // The first item has left the bus.
        QVERIFY(!m_desktop.interface()->isServiceRegistered(first).value());
    }

    void aWatcherTakingOverTheNameGetsTheItem() {
        m_watcher = std::make_unique<FakeStatusNotifierWatcher>();
        const auto exported = QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties;
        QVERIFY(m_desktop.registerObject(StatusNotifierItem::watcherPath, m_watcher.get(), exported));
        // Queued with replacement allowed, so a later ReplaceExistingService takes the name at
        // once and the name never goes unowned.
        QCOMPARE(m_desktop.interface()
                     ->registerService(StatusNotifierItem::watcherService,
                                       QDBusConnectionInterface::QueueService,
                                       QDBusConnectionInterface::AllowReplacement)
                     .value(),
                 QDBusConnectionInterface::ServiceRegistered);
        TrayIcon tray(newConnection());
        tray.show();
        QTRY_VERIFY(tray.isShown());

        // Another watcher replaces the first one without a moment's gap.
        FakeStatusNotifierWatcher successor;
        // A separate connection makes the successor a different owner of the watcher name.
        QDBusConnection next = newConnection();
        QVERIFY(next.registerObject(StatusNotifierItem::watcherPath, &successor, exported));
        QCOMPARE(next.interface()
                     ->registerService(StatusNotifierItem::watcherService,
                                       QDBusConnectionInterface::ReplaceExistingService)
                     .value(),
                 QDBusConnectionInterface::ServiceRegistered);
        // The item registers itself again with the successor, under the name it currently holds.
        QTRY_COMPARE(successor.registrations, QStringList{itemOf(tray).serviceName()});
        QTRY_VERIFY(tray.isShown());
        // The tray ends on the item backend, not on XEmbed.
        QCOMPARE(tray.kind(), TrayBackend::Kind::statusNotifierItem);
    }

    // A task name shows as written in both trays: the item's tooltip title is plain text, which hosts
    // show as it is (an escaped "fix &" read "fix &amp;" in xfce4-panel); Qt reads a rich-looking
    // XEmbed tooltip as HTML.
    void toolTipIsPlainText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << QStringLiteral("⏺ 01:05 │ <b>Fix</b> the <img src=x> row");
        QTest::newRow("ampersand") << QStringLiteral("\u23FA\uFE0E 00:10 \u2502 fix &");
        QTest::newRow("ampersand and entity") << QStringLiteral("R&D: &amp; < 3 items");
        QTest::newRow("markup of a whole line") << QStringLiteral("<b>Bold</b>");
        QTest::newRow("plain") << QStringLiteral("⏺ 01:05 │ Implement the login");
    }
    void toolTipIsPlainText() {
        QFETCH(QString, text);
        startWatcher();
        TrayIcon tray(newConnection());
        // Set before show(), so the published ToolTip already carries the text.
        tray.setToolTip(text);
        tray.show();
        QTRY_VERIFY(tray.isShown());
        const auto toolTip = demarshalled<StatusNotifierToolTip>(
            property(itemOf(tray).serviceName(), QStringLiteral("ToolTip")));
        // The title must equal the input character for character: no escaping and no stripping.
        QCOMPARE(toolTip.title, text);
        // The description, which hosts may read as markup, carries nothing.
        QCOMPARE(toolTip.description, QString());

        // Whatever Qt may take for HTML must render back to the original text; anything else must
        // pass through unchanged.
        const QString xembed = XEmbedTrayIcon::plainToolTip(text);
        if (Qt::mightBeRichText(xembed)) {
            QTextDocument shown;
            shown.setHtml(xembed);
            QCOMPARE(shown.toPlainText(), text);
        } else {
            QCOMPARE(xembed, text);
        }
    }

    void xembedIconIsEmbeddedAndClickable() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X display with a tray host");
        }
        // The tray host may show up late, so its presence is awaited.
        QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        TrayIcon tray(newConnection()); // no watcher on this bus
        QCOMPARE(tray.kind(), TrayBackend::Kind::xembed);
        tray.setIcon({solidImage(22, 0xffff3b30)});
        tray.setLabel(QStringLiteral("⏺ 00:01 │ Task"));
        tray.setToolTip(QStringLiteral("⏺ 00:01 │ Task"));
        tray.show();
        QVERIFY(tray.isShown());
        auto& backend = static_cast<XEmbedTrayIcon&>(tray.backend());
        QCOMPARE(backend.systemTrayIcon().toolTip(), QStringLiteral("⏺ 00:01 │ Task"));
        QTRY_VERIFY(tray.backend().geometry().isValid());
        // On XEmbed the anchor is the icon's embedded geometry.
        QCOMPARE(tray.anchor(), tray.backend().geometry());

        QWidget* iconWidget = nullptr;
        // Looks for the visible top-level widget the size of the icon whose class name contains
        // SystemTray; if several match, the last one wins.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->geometry().size() == tray.backend().geometry().size() &&
                QByteArray(widget->metaObject()->className()).contains("SystemTray")) {
                iconWidget = widget;
            }
        }
        QVERIFY(iconWidget);
        QSignalSpy activated(&tray, &TrayIcon::activated);
        QTest::mouseClick(iconWidget, Qt::LeftButton, {}, iconWidget->rect().center());
        QTRY_COMPARE(activated.count(), 1);
        // A click on the embedded icon is anchored to the icon's whole geometry, not to a 1×1
        // point.
        QCOMPARE(activated.constFirst().constFirst().toRect(), tray.backend().geometry());
    }
};

PENDLOW_TEST_MAIN(TrayIconTest)
#include "tst_TrayIcon.moc"
