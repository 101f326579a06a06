/*
 * Shows the given settings pages as tabs in one fixed-size window. A page is loaded each time it
 * comes into view, either when the program shows the window or when the current tab changes while
 * the window is visible. A result line above the tabs shows the settings file service's read and
 * save failures, and it is refreshed whenever either failure changes. present brings the single
 * window forward, and showPage selects a page by its label.
 */
#include "ui/settings/SettingsWindow.h"

#include "core/SettingsFileService.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsResultLabel.h"

#include <QIcon>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr qreal tabIconSize = 14;
constexpr qreal tabFontSize = 13;
} // namespace

SettingsWindow::SettingsWindow(QList<SettingsPage*> pages, SettingsFileService* settings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_pages(std::move(pages))
    , m_tabs(new QTabWidget(this))
    , m_settings(settings)
    , m_saveFailure(new SettingsResultLabel(this, 0)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/icons/pendlow.svg")));
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    // Every tab in view: no scroll arrows, no shortened labels.
    QTabBar* bar = m_tabs->tabBar();
    bar->setFont(PopoverStyle::font(tabFontSize));
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    bar->setExpanding(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_saveFailure->setObjectName(QStringLiteral("saveFailure"));
    m_saveFailure->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(m_saveFailure);
    layout->addWidget(m_tabs);
    // Pages are added in the given order. A page whose icon renders as a null pixmap gets no icon
    // rather than an empty one.
    for (SettingsPage* page : std::as_const(m_pages)) {
        const QPixmap icon = PopoverStyle::symbol(page->iconName(), tabIconSize, this);
        m_tabs->addTab(page, icon.isNull() ? QIcon() : QIcon(icon), page->label());
    }
    // The size is fixed only after every tab is added, so tabsWidth measures all of them. For
    // example, tabs that need 620 pixels make the window 620 x 500.
    setFixedSize(std::max(side, tabsWidth()), side);
    // Tab changes made before the window is visible load nothing; the show event loads the current
    // page at that point.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (isVisible()) {
            loadCurrentPage();
        }
    });
    // Without a settings service there are no failures to watch, and the line stays hidden.
    if (m_settings) {
        connect(m_settings, &SettingsFileService::readFailureChanged, this,
                &SettingsWindow::showFileFailures);
        connect(m_settings, &SettingsFileService::saveFailureChanged, this,
                &SettingsWindow::showFileFailures);
        // Called once here so that a failure already present when the window is built shows at
        // once.
        showFileFailures();
    }
}

void SettingsWindow::showFileFailures() {
    const std::optional<QString> read = m_settings->readFailure();
    const std::optional<QString> save = m_settings->saveFailure();
    QStringList failures;
    // The reasons are compared with each message's own prefix cut off. This way the same cause
    // behind both a read and a save failure is stated only once.
    const QString readReason = read ? read->mid(SettingsFileService::readFailurePrefix.size()) : QString();
    if (read && save && save->mid(SettingsFileService::saveFailurePrefix.size()) == readReason) {
        // One reason for both (a link to a device in the file's place): said once.
        failures.append(QStringLiteral("Could not read or save settings: ") + readReason);
    } else {
        // Otherwise each present failure is listed whole, the read failure first, one per line.
        for (const std::optional<QString>& failure : {read, save}) {
            if (failure) {
                failures.append(*failure);
            }
        }
    }
    // With no failure left, the line is hidden again.
    if (failures.isEmpty()) {
        m_saveFailure->clear();
    } else {
        m_saveFailure->showFailure(failures.join(u'\n'));
    }
}

int SettingsWindow::tabsWidth() const {
    // Without scroll arrows the bar's size hint is every tab at its full size, side by side.
    return m_tabs->tabBar()->sizeHint().width();
}

SettingsPage* SettingsWindow::currentPage() const {
    return qobject_cast<SettingsPage*>(m_tabs->currentWidget());
}

bool SettingsWindow::showPage(const QString& label) {
    for (SettingsPage* page : std::as_const(m_pages)) {
        if (page->label() == label) {
            m_tabs->setCurrentWidget(page);
            return true;
        }
    }
    return false;
}

void SettingsWindow::present() {
    // The window is restored before it is shown and raised, so those calls act on a window the
    // user can see.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opening the window shows its current page; a spontaneous show (the desktop restoring it)
    // shows nothing new.
    if (!event->spontaneous()) {
        loadCurrentPage();
    }
}

void SettingsWindow::loadCurrentPage() {
    if (SettingsPage* page = currentPage()) {
        page->load();
    }
}
