/*
 * Builds the report window's content from top to bottom: a header, the accessibility banner, a
 * divider, and a stacked widget that takes all leftover height. The tab picker, the
 * separate-window and side-by-side buttons, Done and Esc are wired in connectActions, after every
 * widget they touch exists. The dashboard tab is built at once over a UsageReportState owned by
 * this view. The planning view is made only when its tab is first selected, into a page already
 * sized for it. The first application-requested show starts the state's appear task, and the
 * banner is rechecked whenever the application becomes active.
 */
#include "ui/reports/AppUsageReportView.h"

#include "core/DetachedTask.h"
#include "core/SettingsStore.h"
#include "services/reports/UsageReportState.h"
#include "ui/dayplan/DayPlanningView.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/reports/AccessibilityWarningBanner.h"
#include "ui/reports/DashboardTabContent.h"
#include "ui/reports/ReportWindowManager.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Needs context.loader to be non-null, since the state is built on it; without settings, title
// tracking counts as off and the banner never shows.
AppUsageReportView::AppUsageReportView(const ReportContext& context, ReportWindowManager* windows,
                                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_windows(windows)
    , m_state(new UsageReportState(*context.loader, this))
    , m_isWindowTitleTrackingEnabled(context.settings ? context.settings->isWindowTitleTrackingEnabled()
                                                      : false) {
    setObjectName(QStringLiteral("appUsageReportView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    m_banner = new AccessibilityWarningBanner(this);
    layout->addWidget(m_banner);
    layout->addWidget(PopoverStyle::divider(this));
    layout->addWidget(makeStack(), 1);
    // Connections are made after the header, banner and stack exist; updateBanner then sets the
    // banner's first visibility.
    connectActions();
    updateBanner();
}

// The title, the tab picker, the buttons that open separate windows, "Done".
QWidget* AppUsageReportView::makeHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("reportHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(QStringLiteral("App Usage Report"), header);
    title->setObjectName(QStringLiteral("reportTitle"));
    title->setFont(PopoverStyle::font(22, QFont::Bold));
    row->addWidget(title);
    row->addStretch(1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(makeTabPicker(header));
    const QColor primary = PopoverStyle::primaryText(palette());
    m_separate = PopoverStyle::plainButton(QString(), QStringLiteral("external-link"), 12, primary, header);
    m_separate->setObjectName(QStringLiteral("separateWindowButton"));
    m_separate->setToolTip(QStringLiteral("Open in separate window"));
    m_sideBySide =
        PopoverStyle::plainButton(QString(), QStringLiteral("view-split-left-right"), 12, primary, header);
    m_sideBySide->setObjectName(QStringLiteral("sideBySideButton"));
    m_sideBySide->setToolTip(QStringLiteral("Open both views side by side"));
    controls->addWidget(m_separate);
    controls->addWidget(m_sideBySide);
    row->addLayout(controls);
    row->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), header);
    m_done->setObjectName(QStringLiteral("doneButton"));
    row->addWidget(m_done);
    return header;
}

// One checkable button per tab.
QWidget* AppUsageReportView::makeTabPicker(QWidget* header) {
    auto* picker = new QWidget(header);
    picker->setObjectName(QStringLiteral("tabPicker"));
    // The fixed 200 px is shared evenly among the tab buttons, which are all added with the same
    // stretch.
    picker->setFixedWidth(200);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_tabs = new QButtonGroup(this);
    // Exclusive, so checking one tab unchecks the others.
    m_tabs->setExclusive(true);
    for (const ReportTab tab : reporttab::allCases()) {
        auto* button = new QPushButton(reporttab::rawValue(tab), picker);
        button->setObjectName(QStringLiteral("tab") + reporttab::rawValue(tab));
        button->setCheckable(true);
        button->setChecked(tab == m_selectedTab);
        button->setIcon(QIcon(PopoverStyle::symbol(reporttab::icon(tab), 12, this)));
        // The button's id is the tab's integer value, which the idClicked handler below turns back
        // into a ReportTab.
        m_tabs->addButton(button, int(tab));
        segments->addWidget(button, 1);
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTab(ReportTab(id)); });
    return picker;
}

// The dashboard's tab, and the page the planning view goes into when its tab is first chosen.
QWidget* AppUsageReportView::makeStack() {
    m_stack = new QStackedWidget(this);
    m_dashboardTab = new DashboardTabContent(m_context, *m_state, m_stack);
    m_planningPage = new QWidget(m_stack);
    auto* planningLayout = new QVBoxLayout(m_planningPage);
    planningLayout->setContentsMargins(0, 0, 0, 0);
    // Without a planning-view factory, the page gets no minimum size and stays empty.
    if (m_context.makePlanningView) {
        // The page keeps the room the view will need from the start, so that the window opens at a
        // size that holds either tab.
        m_planningPage->setMinimumSize(planningMinimumSize(m_context));
    }
    m_stack->addWidget(m_dashboardTab);
    m_stack->addWidget(m_planningPage);
    return m_stack;
}

QSize AppUsageReportView::planningMinimumSize(const ReportContext& context) {
    // Measured on a planning view made for the purpose, once per process: it is the same view each
    // time, and making one costs the window's opening several milliseconds.
    static QSize measured;
    // The static is shared by every report view in the process. A default QSize is invalid, so the
    // first call measures, and if the measured hint is itself invalid the next call measures
    // again. The throwaway view is deleted when the block ends.
    if (!measured.isValid()) {
        const std::unique_ptr<DayPlanningView> measure(context.makePlanningView(nullptr));
        measured = measure->minimumSizeHint();
    }
    return measured;
}

void AppUsageReportView::connectActions() {
    connect(m_separate, &QToolButton::clicked, this, &AppUsageReportView::openInSeparateWindow);
    connect(m_sideBySide, &QToolButton::clicked, this, [this] {
        if (m_windows) {
            m_windows->openSideBySide();
        }
    });
    connect(m_done, &QPushButton::clicked, this, [this] { window()->close(); });
    // WindowShortcut makes Esc fire while focus is anywhere in this window; like Done, it closes
    // the top-level window rather than just this view.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });
    connect(m_banner, &AccessibilityWarningBanner::grantRequested, this,
            &AppUsageReportView::explainWindowTitles);
    // Coming back to the application checks again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            updateBanner();
        }
    });
}

AppUsageReportView::~AppUsageReportView() = default;

QPushButton* AppUsageReportView::tabButton(ReportTab tab) const {
    // qobject_cast yields null when the group has no button for that tab.
    return qobject_cast<QPushButton*>(m_tabs->button(int(tab)));
}

void AppUsageReportView::setSelectedTab(ReportTab tab) {
    m_selectedTab = tab;
    // Checking the button keeps the picker in step when the tab is set from code rather than by a
    // click.
    if (QAbstractButton* button = m_tabs->button(int(tab))) {
        button->setChecked(true);
    }
    // The planning view is made once, on first selection, and later selections reuse it.
    if (tab == ReportTab::planning && !m_planningView && m_context.makePlanningView) {
        m_planningView = m_context.makePlanningView(m_planningPage);
        m_planningPage->layout()->addWidget(m_planningView);
    }
    // Any tab other than the dashboard shows the planning page.
    m_stack->setCurrentWidget(tab == ReportTab::dashboard ? static_cast<QWidget*>(m_dashboardTab)
                                                          : m_planningPage);
}

void AppUsageReportView::openInSeparateWindow() {
    if (!m_windows) {
        return;
    }
    // The dashboard tab opens the dashboard window; any other tab opens the timeline window.
    if (m_selectedTab == ReportTab::dashboard) {
        m_windows->openDashboard();
    } else {
        m_windows->openTimeline();
    }
}

void AppUsageReportView::updateBanner() {
    // The banner needs both the setting as captured at construction and window titles being
    // unreadable right now.
    m_banner->setVisible(m_isWindowTitleTrackingEnabled && !m_context.canReadWindowTitles());
}

void AppUsageReportView::explainWindowTitles() {
    auto* box = new QMessageBox(QMessageBox::Information, AccessibilityWarningBanner::title,
                                AccessibilityWarningBanner::explanation, QMessageBox::Ok, window());
    box->setObjectName(QStringLiteral("windowTitlesExplanation"));
    // The box deletes itself when closed; WindowModal blocks only this window, and open() returns
    // at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    // A second later the banner is checked again, so access granted in the meantime hides it. The
    // single shot is tied to this view and is dropped if the view is destroyed first.
    QTimer::singleShot(1000, this, &AppUsageReportView::updateBanner);
}

void AppUsageReportView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only
    // the first show requested by the application starts loading, and only once.
    if (!m_hasAppeared && !event->spontaneous()) {
        m_hasAppeared = true;
        // The appear task is handed to runDetached together with a failure message and the storage
        // log category.
        runDetached(m_state->appear(), QStringLiteral("Opening the usage report failed"),
                    Log::Category::storage);
    }
}
