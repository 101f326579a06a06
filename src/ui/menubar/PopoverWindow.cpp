#include "ui/menubar/PopoverWindow.h"

#include "core/DetachedTask.h"
#include "core/SettingsFileService.h"
#include "platform/x11/X11DesktopPanels.h"
#include "services/AppState.h"
#include "services/TimerRefreshScheduler.h"
#include "services/alerts/FloatingAlerts.h"
#include "services/alerts/Notifier.h"
#include "services/alerts/ToastAlerts.h"
#include "services/usage/AppUsageSwitch.h"
#include "ui/alerts/AlertWindow.h"
#include "ui/menubar/MenuBarView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {
// When after opening the popover a late panel tooltip is looked for again.
constexpr std::array toolTipChecksMs{150, 500, 1200};
// How often and how long a grab the keyring's prompt still holds is asked for again: 10 s in all.
constexpr int grabRetryMs = 100;
constexpr int grabRetryLimit = 100;
} // namespace

PopoverWindow::PopoverWindow(AppState& appState, SettingsFileService& settings, ToastAlerts& toastAlerts,
                             FloatingAlerts& floatingAlerts, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_appState(appState)
    , m_settings(settings)
    , m_toastAlerts(toastAlerts)
    , m_floatingAlerts(floatingAlerts)
    , m_content(new MenuBarView(appState, settings, this))
    , m_height(qRound(MenuBarView::popoverHeight(settings))) {
    setWindowTitle(QStringLiteral("Pendlow"));
    // A click that closes the popover is not passed on: a click on the tray item closes it, no more.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_content);
    setFixedSize(preferredSize());
    connect(&m_settings, &SettingsFileService::settingChanged, this, &PopoverWindow::onSettingChanged);
    // The keyring's unlock prompt takes the keyboard only when the popover lets go of it.
    m_appState.keychainService().setAskingObserver([this](bool asking) { setKeyringAsking(asking); });
    m_keyringAsking = m_appState.keychainService().isAsking();
}

PopoverWindow::~PopoverWindow() {
    // The store outlives the popover.
    m_appState.keychainService().setAskingObserver({});
}

QSize PopoverWindow::preferredSize() const {
    return QSize(MenuBarView::popoverWidth, m_height);
}

QRect PopoverWindow::placement(const QRect& anchor, const QSize& size, const QRect& available) {
    const int width = std::min(size.width(), available.width());
    const int height = std::min(size.height(), available.height());
    const int centreX = anchor.x() + anchor.width() / 2;
    const int centreY = anchor.y() + anchor.height() / 2;
    int x = centreX - width / 2;
    const bool below = centreY < available.y() + available.height() / 2;
    int y = below ? anchor.bottom() + 1 : anchor.top() - height;
    x = std::clamp(x, available.left(), available.right() + 1 - width);
    y = std::clamp(y, available.top(), available.bottom() + 1 - height);
    return QRect(x, y, width, height);
}

void PopoverWindow::showAt(const QRect& anchor) {
    m_anchor = anchor;
    applyPlacement();
    if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
}

void PopoverWindow::toggleAt(const QRect& anchor) {
    if (isVisible()) {
        hideOnRequest();
        return;
    }
    if (m_sinceHidden.isValid() && m_sinceHidden.elapsed() < reopenGuardMs) {
        return;
    }
    showAt(anchor);
}

void PopoverWindow::setKeyringAsking(bool asking) {
    m_keyringAsking = asking;
    m_grabRetries = 0;
    applyGrab();
    // Qt takes a popup's grab right after its show event, where the refresh that reads the keyring
    // starts: applied again once that is done.
    QTimer::singleShot(0, this, &PopoverWindow::applyGrab);
}

void PopoverWindow::applyGrab() {
    QWindow* window = windowHandle();
    if (!isVisible() || !window) {
        m_holdsInput = false;
        return;
    }
    const bool grab = !m_keyringAsking;
    const bool keyboard = window->setKeyboardGrabEnabled(grab);
    const bool pointer = window->setMouseGrabEnabled(grab);
    m_holdsInput = grab && keyboard && pointer;
    // The prompt that just closed may hold the keyboard a moment longer: taken once it lets go.
    if (grab && !m_holdsInput && m_grabRetries < grabRetryLimit) {
        ++m_grabRetries;
        QTimer::singleShot(grabRetryMs, this, &PopoverWindow::applyGrab);
    }
}

void PopoverWindow::hideOnRequest() {
    m_hidingOnRequest = true;
    hide();
    m_hidingOnRequest = false;
}

void PopoverWindow::applyPlacement() {
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QSize wanted = preferredSize();
    const QRect place =
        screen ? placement(m_anchor, wanted, screen->availableGeometry()) : QRect(m_anchor.topLeft(), wanted);
    setFixedSize(place.size());
    move(place.topLeft());
}

void PopoverWindow::onSettingChanged(const QString& key) {
    if (key != MenuBarView::popoverHeightKey) {
        return;
    }
    const int height = qRound(MenuBarView::popoverHeight(m_settings));
    if (height == m_height) {
        return;
    }
    m_height = height;
    if (isVisible()) {
        applyPlacement();
    } else {
        setFixedSize(preferredSize());
    }
}

void PopoverWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // A panel's tooltip shown at the click that opened us would stay above the popover: our grab of
    // the pointer keeps the pointer's leaving from the panel. It goes now, and if it comes up late.
    X11DesktopPanels::hideForeignToolTips();
    for (const int delay : toolTipChecksMs) {
        QTimer::singleShot(delay, this, [this] {
            if (isVisible()) {
                X11DesktopPanels::hideForeignToolTips();
            }
        });
    }
    m_appState.setIsPopoverVisible(true);
    m_holdsInput = true; // Qt's popup grab, once this event is over
    if (m_keyringAsking) {
        // Let go again right after Qt's grab.
        QTimer::singleShot(0, this, &PopoverWindow::applyGrab);
    }
    m_appState.refreshService()->start();
    m_appState.appUsageSwitch().startIfEnabled();
    m_floatingAlerts.dismissAlert();
    m_toastAlerts.dismissToast();
    // The notification server's bubble sits where the popover opens, and the user is here already.
    runDetached(m_appState.notificationService().removeNoTimerWarning(),
                QStringLiteral("Withdrawing the no-timer notification failed"), Log::Category::notification);
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (m_hidingOnRequest) {
        m_sinceHidden.invalidate();
    } else {
        // Closed by a click outside it, which may have been on the tray item.
        m_sinceHidden.start();
    }
    m_holdsInput = false;
    m_appState.setIsPopoverVisible(false);
}

void PopoverWindow::closeEvent(QCloseEvent* event) {
    // Qt closes its popups when the application loses the keyboard, as it does to the unlock prompt.
    if (m_keyringAsking && !m_hidingOnRequest) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hideOnRequest();
        return;
    }
    QWidget::keyPressEvent(event);
}
