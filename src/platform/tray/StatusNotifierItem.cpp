/*
 * Runs the item side of the StatusNotifierItem protocol. The constructor exports the object with
 * its adaptor, claims a per-process bus name and watches the watcher's name; show() records the
 * wish and registers when a watcher is present. Setters keep the state that the adaptor's property
 * getters read, and emit the adaptor's change signals only when a value really changes.
 * Registration is asynchronous: m_registered, and with it shownChanged, becomes true after the
 * watcher accepts the call and drops to false on any change of the watcher's owner.
 */
#include "platform/tray/StatusNotifierItem.h"

#include "core/Log.h"
#include "platform/tray/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <atomic>

const QString StatusNotifierItem::watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString StatusNotifierItem::itemPath = QStringLiteral("/StatusNotifierItem");

namespace {
constexpr auto category = Log::Category::ui;

// Registers the marshalling of the three custom types with Qt D-Bus once per process: the
// function-local static runs the lambda on the first call only, and thread-safely, so every item
// may call this.
void registerDBusTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierIconPixmap>();
        qDBusRegisterMetaType<StatusNotifierIconPixmapList>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Each call gives a new name, so several items in one process never ask for the same one: in a
// process with pid 4321 the first call gives "org.kde.StatusNotifierItem-4321-1" and the next
// "org.kde.StatusNotifierItem-4321-2".
QString nextServiceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}
} // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QObject* parent)
    : TrayBackend(parent)
    , m_bus(std::move(bus))
    , m_serviceName(nextServiceName())
    , m_adaptor(nullptr)
    , m_watcherWatcher(watcherService, m_bus,
                       QDBusServiceWatcher::WatchForRegistration |
                           QDBusServiceWatcher::WatchForUnregistration) {
    // The types are registered before the adaptor is exported, so that the bus can marshal the
    // IconPixmap and ToolTip properties.
    registerDBusTypes();
    // The adaptor takes this item as its QObject parent and is deleted with it; registerObject
    // with ExportAdaptors then publishes it at itemPath.
    m_adaptor = new StatusNotifierItemAdaptor(this);
    if (!m_bus.registerObject(itemPath, this, QDBusConnection::ExportAdaptors)) {
        Log::warning(QStringLiteral("Tray item: cannot export %1 on the session bus").arg(itemPath),
                     category);
    }
    if (!m_bus.registerService(m_serviceName)) {
        // The watcher also accepts the connection's own unique name.
        Log::warning(QStringLiteral("Tray item: cannot own the bus name %1").arg(m_serviceName), category);
        // From here on the item is known by its unique name, which the destructor recognises and
        // leaves alone.
        m_serviceName = m_bus.baseService();
    }

    // A new watcher (after a restart of the desktop shell, say) knows nothing of the item.
    connect(&m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // Any change of owner (appearing, leaving or replaced) drops the registration; a
                // new owner gets a registration only if show() was called.
                setRegistered(false);
                if (!newOwner.isEmpty() && m_wantShown) {
                    registerWithWatcher();
                }
            });
}

StatusNotifierItem::~StatusNotifierItem() {
    m_bus.unregisterObject(itemPath);
    // The unique name belongs to the connection and is not released here; only a claimed
    // well-known name is given back.
    if (m_serviceName != m_bus.baseService()) {
        m_bus.unregisterService(m_serviceName);
    }
}

bool StatusNotifierItem::isWatcherPresent(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    // A synchronous call to the bus daemon: it blocks until the reply comes.
    return bus.interface()->isServiceRegistered(watcherService).value();
}

void StatusNotifierItem::setIcon(const QList<QImage>& images) {
    // An empty list gives an empty key, which never takes the early return; the list comparison
    // below then decides whether anything changed.
    QList<qint64> key = iconKey(images);
    if (key == m_iconKey && !key.isEmpty()) {
        return;
    }
    // The cache owns the lists it holds. A miss converts every non-null image once and stores the
    // result under the key, and at most iconCacheCapacity lists are kept.
    StatusNotifierIconPixmapList* pixmaps = m_iconCache.object(key);
    if (!pixmaps) {
        pixmaps = new StatusNotifierIconPixmapList;
        pixmaps->reserve(images.size());
        for (const QImage& image : images) {
            if (!image.isNull()) {
                pixmaps->append(StatusNotifierIconPixmap::fromImage(image));
            }
        }
        m_iconCache.insert(key, pixmaps);
    }
    m_iconKey = std::move(key);
    // Different image objects with the same pixels give a different key but an equal list, so no
    // NewIcon is sent for them.
    if (*pixmaps == m_iconPixmap) {
        return;
    }
    // Shares the cached bytes: publishing an icon copies no pixels.
    m_iconPixmap = *pixmaps;
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide) {
    if (label == m_label && guide == m_labelGuide) {
        return;
    }
    m_label = label;
    m_labelGuide = guide;
    // Unlike NewIcon and NewToolTip, this signal carries the new values themselves.
    emit m_adaptor->XAyatanaNewLabel(m_label, m_labelGuide);
}

void StatusNotifierItem::setToolTip(const QString& text) {
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    emit m_adaptor->NewToolTip();
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const {
    // The title is plain text: hosts show it as it is (xfce4-panel showed an escaped "fix &" as
    // "fix &amp;"). Only the description may hold markup; it stays empty, so nothing needs escaping.
    return StatusNotifierToolTip{QString(), {}, m_toolTip, QString()};
}

void StatusNotifierItem::show() {
    // A repeated show() starts no second registration; after a watcher change, the owner-changed
    // handler registers again by itself.
    if (m_wantShown) {
        return;
    }
    m_wantShown = true;
    // Without a watcher the wish stays recorded, and the owner-changed handler registers once a
    // watcher takes the name.
    if (isWatcherPresent(m_bus)) {
        registerWithWatcher();
    }
}

void StatusNotifierItem::activate(int x, int y) {
    emit activated(QPoint(x, y));
}

void StatusNotifierItem::registerWithWatcher() {
    // The item is named only by its bus name, so the object must be at itemPath, where the
    // constructor exported it.
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* watcher) {
        // deleteLater, not delete: the watcher is still in use while this slot runs.
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        // A refusal leaves m_registered as it was. Because m_wantShown is already set, show() does
        // not try again; only a later change of the watcher's owner does.
        if (reply.isError()) {
            Log::warning(
                QStringLiteral("Tray item: the watcher refused the item: %1").arg(reply.error().message()),
                category);
            return;
        }
        setRegistered(true);
    });
}

void StatusNotifierItem::setRegistered(bool registered) {
    // Emits only on a real change, so owner changes while the item is unregistered send nothing.
    if (m_registered == registered) {
        return;
    }
    m_registered = registered;
    emit shownChanged(registered);
}
