/*
 * Keeps one backend at a time and swaps it as the watcher's name comes and goes. The watcher's
 * presence decides the first backend. Registration or loss of the name builds the other kind,
 * replays the stored icon, label and tooltip into it, and shows it if show() was ever called.
 * Clicks come back as an anchor rectangle, built from whatever the tray reports, the click point,
 * the window under it or the panel.
 */
#include "platform/tray/TrayIcon.h"

#include "core/Log.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/XEmbedTrayIcon.h"
#include "platform/x11/X11DesktopPanels.h"
#include "platform/x11/X11Windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

TrayIcon::TrayIcon(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_watcherWatcher(StatusNotifierItem::watcherService, m_bus,
                       QDBusServiceWatcher::WatchForRegistration |
                           QDBusServiceWatcher::WatchForUnregistration) {
    useBackend(StatusNotifierItem::isWatcherPresent(m_bus) ? TrayBackend::Kind::statusNotifierItem
                                                           : TrayBackend::Kind::xembed);
    connect(&m_watcherWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { useBackend(TrayBackend::Kind::statusNotifierItem); });
    connect(&m_watcherWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { useBackend(TrayBackend::Kind::xembed); });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::useBackend(TrayBackend::Kind kind) {
    // A switch to the kind already in use does nothing, so a repeated registration signal rebuilds
    // nothing.
    if (m_backend && m_backend->kind() == kind) {
        return;
    }
    // Read before the old backend is replaced, because the move below destroys it.
    const bool wasShown = m_backend && m_backend->isShown();
    std::unique_ptr<TrayBackend> backend;
    if (kind == TrayBackend::Kind::statusNotifierItem) {
        backend = std::make_unique<StatusNotifierItem>(m_bus);
    } else {
        backend = std::make_unique<XEmbedTrayIcon>();
    }
    // The new backend gets the stored state before show() below, so it never appears with an empty
    // icon or empty text.
    backend->setIcon(m_icon);
    backend->setLabel(m_label, m_labelGuide);
    backend->setToolTip(m_toolTip);
    connect(backend.get(), &TrayBackend::shownChanged, this, &TrayIcon::shownChanged);
    // Each click stores its point first, so the anchor() computed inside this lambda belongs to
    // this click.
    connect(backend.get(), &TrayBackend::activated, this, [this](QPoint point) {
        m_lastClick = point;
        m_clicked = true;
        emit activated(anchor());
    });
    const bool hadBackend = m_backend != nullptr;
    // Assigning destroys the previous backend and, with it, its signal connections.
    m_backend = std::move(backend);
    // Nothing is logged or emitted for the first backend, which the constructor builds.
    if (hadBackend) {
        Log::notice(
            kind == TrayBackend::Kind::statusNotifierItem
                ? QStringLiteral("Tray: a StatusNotifierWatcher appeared, the item moves to it")
                : QStringLiteral("Tray: the StatusNotifierWatcher left, the item falls back to XEmbed"),
            Log::Category::ui);
        // The new backend starts unshown and emits shownChanged(true) itself once it is in a tray,
        // so listeners see false, then true.
        if (wasShown) {
            emit shownChanged(false);
        }
        emit kindChanged(kind);
    }
    // Only a backend built after show() was called is shown here; until then the backend waits for
    // TrayIcon::show().
    if (m_showRequested) {
        m_backend->show();
    }
}

// Stored before the backend sees it, so a later switch replays the same icon; the label and
// tooltip setters below do the same.
void TrayIcon::setIcon(const QList<QImage>& images) {
    m_icon = images;
    m_backend->setIcon(images);
}

void TrayIcon::setLabel(const QString& label, const QString& guide) {
    m_label = label;
    m_labelGuide = guide;
    m_backend->setLabel(label, guide);
}

void TrayIcon::setToolTip(const QString& text) {
    m_toolTip = text;
    m_backend->setToolTip(text);
}

void TrayIcon::show() {
    m_showRequested = true;
    m_backend->show();
}

QRect TrayIcon::anchor() const {
    const QRect area = m_backend->geometry();
    if (area.isValid()) {
        return area;
    }
    // A null point means no click yet, or a click without a point: XEmbed sends QPoint() without
    // geometry, and a host's click at (0, 0) counts the same.
    if (!m_lastClick.isNull()) {
        // Outside every screen, the click point itself is the anchor.
        QScreen* screen = QGuiApplication::screenAt(m_lastClick);
        if (!screen) {
            return QRect(m_lastClick, QSize(1, 1));
        }
        const QRect available = screen->availableGeometry();
        std::optional<QRect> window;
        // The window is looked up only where clickAnchor can use it, since a click outside the
        // available area gives the point anyway.
        if (available.contains(m_lastClick)) {
            window = X11Windows::topLevelGeometryAt(m_lastClick);
        }
        return clickAnchor(m_lastClick, window, available);
    }
    // Not clicked yet (a reminder opens the popover first): under the panel's tray end, not wherever
    // the pointer happens to be. (A click without a point was made where the pointer is.)
    if (!m_clicked) {
        if (const std::optional<QRect> tray = X11DesktopPanels::likelyTrayArea()) {
            return *tray;
        }
    }
    // Also reached after a click that brought no point, because m_clicked is then set.
    return QRect(QCursor::pos(), QSize(1, 1));
}

QRect TrayIcon::clickAnchor(const QPoint& click, const std::optional<QRect>& windowUnderClick,
                            const QRect& available) {
    const QRect point(click, QSize(1, 1));
    // Any missing piece, or a window that does not hold the click, gives the point.
    if (!available.contains(click) || !windowUnderClick || !windowUnderClick->contains(click)) {
        return point;
    }
    const QRect& panel = *windowUnderClick;
    // Example: a 1920×1040 available area gives a limit of 260. A 1920×32 panel at y 0, clicked at
    // (1800, 10), passes and gives (1800, 0, 1, 32). A 64×800 dock fails the width test and gives
    // the point.
    if (panel.width() <= panel.height() || panel.height() > available.height() / 4) {
        return point;
    }
    return QRect(click.x(), panel.top(), 1, panel.height());
}
