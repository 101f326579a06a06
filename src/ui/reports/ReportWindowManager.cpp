#include "ui/reports/ReportWindowManager.h"

#include "platform/process/HeapTrim.h"
#include "ui/reports/StandaloneDashboardView.h"
#include "ui/reports/StandaloneTimelineView.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <optional>

const ReportWindowManager::WindowSpec ReportWindowManager::dashboardSpec{QStringLiteral("Dashboard"),
                                                                         QSize(900, 600), QSize(700, 400)};
const ReportWindowManager::WindowSpec ReportWindowManager::timelineSpec{
    QStringLiteral("Day Planning Timeline"), QSize(1100, 600), QSize(900, 500)};

ReportWindowManager::ReportWindowManager(const ReportContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context) {
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(defaultReleaseDelay);
    connect(&m_releaseTimer, &QTimer::timeout, this, &ReportWindowManager::releaseIfAllClosed);
    m_frameExtents = new X11FrameExtents(this);
    connect(m_frameExtents, &X11FrameExtents::reported, this, &ReportWindowManager::onFrameReported);
}

ReportWindowManager::~ReportWindowManager() {
    delete m_dashboardWindow.data();
    delete m_timelineWindow.data();
}

void ReportWindowManager::prepareWindow(QWidget* window, const WindowSpec& spec) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(Qt::Window);
    window->setWindowTitle(spec.title);
    // The preset sizes are the least it gets: a window opens large enough to hold its content and
    // never below what its layout needs, both within the screen's available area.
    QSize minimum = spec.minimumSize.expandedTo(window->minimumSizeHint());
    const QSize size = openingSize(window, spec);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isValid()) {
        minimum = minimum.boundedTo(area.size());
    }
    window->setMinimumSize(minimum);
    window->resize(size);
    if (area.isValid()) {
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

QSize ReportWindowManager::openingSize(const QWidget* window, const WindowSpec& spec) {
    QSize size = spec.size.expandedTo(window->sizeHint())
                     .expandedTo(spec.minimumSize)
                     .expandedTo(window->minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    return size;
}

bool ReportWindowManager::raiseIfVisible(QWidget* window) {
    if (!window) {
        return false;
    }
    if (!window->isVisible()) {
        // Hidden but not closed: it goes, and a new one comes.
        window->deleteLater();
        return false;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    return true;
}

void ReportWindowManager::openDashboard() {
    if (raiseIfVisible(m_dashboardWindow)) {
        return;
    }
    auto* window = new StandaloneDashboardView(m_context);
    prepareWindow(window, dashboardSpec);
    m_dashboardWindow = window;
    track(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void ReportWindowManager::openTimeline() {
    if (raiseIfVisible(m_timelineWindow)) {
        return;
    }
    auto* window = new StandaloneTimelineView(m_context);
    prepareWindow(window, timelineSpec);
    m_timelineWindow = window;
    track(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void ReportWindowManager::track(QWidget* window) {
    m_tracked.append(window);
    m_releaseDue = true;
    // Every window freed starts the delay again; the check runs from the event loop, the window gone.
    connect(window, &QObject::destroyed, &m_releaseTimer, qOverload<>(&QTimer::start));
}

void ReportWindowManager::releaseMemory() {
    QPixmapCache::clear();
    HeapTrim::releaseFreeMemory();
}

void ReportWindowManager::releaseIfAllClosed() {
    m_tracked.removeIf([](const QPointer<QWidget>& window) { return window.isNull(); });
    if (!m_tracked.isEmpty() || !m_releaseDue) {
        return;
    }
    m_releaseDue = false;
    if (m_memoryRelease) {
        m_memoryRelease();
    }
}

namespace {
// The frame around the window: as the window manager reports it, else as Qt knows it (none for a
// window not yet framed, or without a window manager).
std::optional<QMargins> reportedFrame(QWidget* window) {
    return X11FrameExtents::of(window->windowHandle());
}

QMargins knownFrame(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}
} // namespace

void ReportWindowManager::placeFrame(QWidget* window, const QRect& frame) {
    if (window->isMaximized() || window->isFullScreen()) {
        window->showNormal();
    }
    m_awaitingFrames.removeIf([window](const Placement& placement) {
        return placement.window.isNull() || placement.window == window;
    });
    // Qt's own idea of the frame (which its placement goes by) is brought up to date first.
    const QMargins known = knownFrame(window);
    const std::optional<QMargins> reported = reportedFrame(window);
    if (!reported) {
        m_awaitingFrames.append({window, frame});
    }
    const QRect inner = frame.marginsRemoved(reported.value_or(known));
    // Halves of a small screen hold what they can: the frames keep apart and on the screen.
    window->setMinimumSize(window->minimumSize().boundedTo(inner.size()));
    window->setGeometry(inner);
}

void ReportWindowManager::onFrameReported(WId id) {
    for (const Placement& placement : std::as_const(m_awaitingFrames)) {
        if (placement.window && placement.window->internalWinId() == id) {
            // Placed again once Qt has read the same report, its own placement going by the frame.
            QTimer::singleShot(0, placement.window,
                               [this, window = placement.window, frame = placement.frame] {
                                   if (window) {
                                       placeFrame(window, frame);
                                   }
                               });
            return;
        }
    }
}

void ReportWindowManager::openSideBySide() {
    openDashboard();
    openTimeline();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const int half = area.width() / 2;
    if (m_dashboardWindow) {
        placeFrame(m_dashboardWindow, QRect(area.left(), area.top(), half, area.height()));
    }
    if (m_timelineWindow) {
        placeFrame(m_timelineWindow,
                   QRect(area.left() + half, area.top(), area.width() - half, area.height()));
    }
}
