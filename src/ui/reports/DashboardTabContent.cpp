/*
 * Shows a list of recorded days beside the selected day's detail, and keeps both in step with a
 * UsageReportState through its signals. The constructor builds the widgets first, then connects
 * them, then fills the list and the detail from the state's current values. Clicking a row or a
 * header button calls back into the state, and the state's signals rebuild the rows, move the
 * selection, replace the DashboardView or switch the detail's page. The ClickUp entries for a day
 * are taken from the worklog in the context. A timer change or a refresh only asks for them to be
 * loaded again; the worklog's change signal then redraws them.
 */
#include "ui/reports/DashboardTabContent.h"

#include "services/clickup/TimerState.h"
#include "services/clickup/WorklogState.h"
#include "services/reports/ReportDate.h"
#include "services/reports/UsageReportState.h"
#include "services/usage/UsageDay.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/reports/DashboardView.h"
#include "ui/reports/DateRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Makes an icon-only header button with no text. The same help text serves as its tooltip and its
// accessible name, and the object name lets it be found by name.
QToolButton* headerButton(const QString& name, const QString& symbol, const QString& help,
                          const QColor& color, QWidget* parent) {
    QToolButton* button = PopoverStyle::plainButton(QString(), symbol, 12, color, parent);
    button->setObjectName(name);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

// Centres content in a page of its own: equal stretches above and below centre it vertically, and
// the alignment centres it horizontally.
QWidget* centred(QWidget* content, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}
} // namespace

// The context and the state are held by reference, so both must outlive this widget.
DashboardTabContent::DashboardTabContent(const ReportContext& context, UsageReportState& state,
                                         QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(state) {
    setObjectName(QStringLiteral("dashboardTabContent"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The day list comes first and keeps its fixed width; the detail gets all the remaining width
    // through its stretch of 1.
    outer->addWidget(makeDayList());
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    outer->addWidget(separator);
    outer->addWidget(makeDetail(), 1);
    // Connecting needs m_refresh, m_export and m_delete, so it must come after makeDetail().
    connectState();
    // The state's signals only report later changes, so the list and the detail are filled once
    // here from what the state already holds.
    rebuildList();
    updateSummary();
}

// "History" above the rows of the listed days, or "No data yet".
QWidget* DashboardTabContent::makeDayList() {
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("dayList"));
    // The width is fixed at listWidth (250), so long rows never widen the list.
    list->setFixedWidth(listWidth);
    list->setAutoFillBackground(true);
    list->setBackgroundRole(QPalette::Base);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 12, 0, 0);
    listLayout->setSpacing(6);
    auto* history = new QLabel(QStringLiteral("History"), list);
    history->setObjectName(QStringLiteral("historyTitle"));
    history->setFont(PopoverStyle::font(13, QFont::DemiBold));
    history->setContentsMargins(12, 0, 12, 0);
    listLayout->addWidget(history);
    m_noData = new QLabel(QStringLiteral("No data yet"), list);
    m_noData->setObjectName(QStringLiteral("noDataLabel"));
    m_noData->setAlignment(Qt::AlignCenter);
    PopoverStyle::setTextColor(m_noData, PopoverStyle::secondaryText(palette()));
    // Both m_noData and m_scroll take a stretch of 1, but rebuildList() keeps exactly one of them
    // visible, so whichever is shown fills the list.
    listLayout->addWidget(m_noData, 1);
    m_scroll = new QScrollArea(list);
    m_scroll->setObjectName(QStringLiteral("dayListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowsWidget = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(rowsWidget);
    m_rows->setContentsMargins(8, 0, 8, 8);
    m_rows->setSpacing(2);
    // The trailing stretch keeps the rows packed at the top. rebuildList() inserts rows at indexes
    // in front of it, and dateRows() skips it because it holds no widget.
    m_rows->addStretch(1);
    m_scroll->setWidget(rowsWidget);
    listLayout->addWidget(m_scroll, 1);
    return list;
}

// The day's header, the error line and the pages below them.
QWidget* DashboardTabContent::makeDetail() {
    auto* detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("dayDetail"));
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(makeDetailHeader(detail));
    detailLayout->addWidget(PopoverStyle::divider(detail));
    m_error = new QLabel(detail);
    m_error->setObjectName(QStringLiteral("reportError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 6, 12, 6);
    PopoverStyle::setTextColor(m_error, QColor(255, 59, 48));
    detailLayout->addWidget(m_error);
    // The stack must exist before addContentPages() runs, because the pages are parented to it.
    m_content = new QStackedWidget(detail);
    addContentPages(detail);
    detailLayout->addWidget(m_content, 1);
    return detail;
}

// The day's date, refresh, export and delete.
QWidget* DashboardTabContent::makeDetailHeader(QWidget* detail) {
    auto* header = new QWidget(detail);
    header->setObjectName(QStringLiteral("detailHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(12);
    m_dayTitle = new QLabel(header);
    m_dayTitle->setObjectName(QStringLiteral("dayTitle"));
    m_dayTitle->setFont(PopoverStyle::font(13, QFont::Medium));
    headerRow->addWidget(m_dayTitle);
    // The stretch pushes the three buttons to the right edge.
    headerRow->addStretch(1);
    const QColor primary = PopoverStyle::primaryText(palette());
    m_refresh = headerButton(QStringLiteral("refreshButton"), QStringLiteral("view-refresh"),
                             QStringLiteral("Refresh data"), primary, header);
    m_export = headerButton(QStringLiteral("exportButton"), QStringLiteral("document-send"),
                            QStringLiteral("Export report"), primary, header);
    m_delete = headerButton(QStringLiteral("deleteButton"), QStringLiteral("user-trash"),
                            QStringLiteral("Delete history for this day"), QColor(255, 59, 48), header);
    headerRow->addWidget(m_refresh);
    headerRow->addWidget(m_export);
    headerRow->addWidget(m_delete);
    return header;
}

// The busy bar, the dashboard's page and "Select a date to view usage".
void DashboardTabContent::addContentPages(QWidget* detail) {
    const QPalette& colors = palette();
    auto* busy = new QProgressBar(detail);
    busy->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes the bar an endless busy indicator rather than a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    m_progressPage = centred(busy, m_content);
    m_dashboardPage = new QWidget(m_content);
    m_dashboardLayout = new QVBoxLayout(m_dashboardPage);
    m_dashboardLayout->setContentsMargins(0, 0, 0, 0);
    auto* empty = new QWidget(detail);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(PopoverStyle::symbolLabel(QStringLiteral("office-chart-bar"), 40,
                                                     PopoverStyle::tertiaryText(colors), empty),
                           0, Qt::AlignHCenter);
    auto* emptyText = new QLabel(QStringLiteral("Select a date to view usage"), empty);
    emptyText->setObjectName(QStringLiteral("emptyStateText"));
    PopoverStyle::setTextColor(emptyText, PopoverStyle::secondaryText(colors));
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    m_emptyPage = centred(empty, m_content);
    // The pages are added as progress, dashboard, then empty. updateDetail() always picks one of
    // them by pointer, so their order only matters before its first call.
    m_content->addWidget(m_progressPage);
    m_content->addWidget(m_dashboardPage);
    m_content->addWidget(m_emptyPage);
}

void DashboardTabContent::connectState() {
    // Refresh does two things: it reloads the state's report and it asks for today's ClickUp
    // entries again.
    connect(m_refresh, &QToolButton::clicked, &m_state, &UsageReportState::refresh);
    connect(m_refresh, &QToolButton::clicked, this, &DashboardTabContent::reloadTimeEntries);
    // Today's lane follows the worklog, which a timer's start or stop has loaded again.
    if (m_context.worklog) {
        connect(m_context.worklog, &WorklogState::timeEntriesChanged, this,
                &DashboardTabContent::updateTimeEntries);
    }
    if (m_context.timer) {
        // The current id is seeded before connecting, so the first change is compared against the
        // timer as it is now.
        m_timerId = timerIdOf(*m_context.timer);
        connect(m_context.timer, &TimerState::activeTimerChanged, this, [this] {
            const std::optional<QString> id = timerIdOf(*m_context.timer);
            // A change that leaves the id the same causes no reload. Starting (none to id),
            // stopping (id to none) and switching to another timer (id A to id B) each trigger one
            // reload.
            if (id != m_timerId) {
                m_timerId = id;
                reloadTimeEntries();
            }
        });
    }
    connect(m_export, &QToolButton::clicked, this, &DashboardTabContent::openExport);
    connect(m_delete, &QToolButton::clicked, this, [this] { confirmDelete(); });
    // Available dates rebuild the list, while a new selection only re-marks rows. A new summary
    // replaces the dashboard, and loading or error changes only switch the page and update the
    // header.
    connect(&m_state, &UsageReportState::availableDatesChanged, this, &DashboardTabContent::rebuildList);
    connect(&m_state, &UsageReportState::selectedDateChanged, this, &DashboardTabContent::updateSelection);
    connect(&m_state, &UsageReportState::selectedSummaryChanged, this, &DashboardTabContent::updateSummary);
    connect(&m_state, &UsageReportState::isLoadingChanged, this, &DashboardTabContent::updateDetail);
    connect(&m_state, &UsageReportState::errorTextChanged, this, &DashboardTabContent::updateDetail);
}

QList<DateRow*> DashboardTabContent::dateRows() const {
    QList<DateRow*> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        // Layout items that are not DateRows, such as the trailing stretch, hold no widget.
        // qobject_cast then yields null and they are skipped.
        if (auto* row = qobject_cast<DateRow*>(m_rows->itemAt(i)->widget())) {
            rows.append(row);
        }
    }
    return rows;
}

void DashboardTabContent::rebuildList() {
    for (DateRow* row : dateRows()) {
        // Each row is removed from the layout before it is deleted, so the layout holds no pointer
        // to a destroyed widget.
        m_rows->removeWidget(row);
        delete row;
    }
    const QList<QDate>& days = m_state.availableDates();
    // With no days, "No data yet" replaces the scroll area.
    m_noData->setVisible(days.isEmpty());
    m_scroll->setVisible(!days.isEmpty());
    int index = 0;
    for (const QDate day : days) {
        auto* row = new DateRow(day, day == m_state.selectedDate(), m_scroll->widget());
        // The day is captured by value, so each row selects its own date. The state is the
        // connection's context, so the connection ends if the state is destroyed.
        connect(row, &DateRow::clicked, &m_state, [this, day] { m_state.selectDate(day); });
        // Inserting at 0, 1, 2, ... keeps the state's order and keeps every row ahead of the
        // trailing stretch.
        m_rows->insertWidget(index++, row);
    }
}

void DashboardTabContent::updateSelection() {
    for (DateRow* row : dateRows()) {
        // Rows are re-marked in place rather than rebuilt, so the list keeps its scroll position.
        row->setSelected(row->date() == m_state.selectedDate());
    }
    // The header's date follows the selection, so the detail is updated too.
    updateDetail();
}

void DashboardTabContent::updateSummary() {
    // The previous dashboard is always discarded: a new summary gets a fresh view, and the filter
    // it had is not carried over.
    if (m_dashboard) {
        m_dashboardLayout->removeWidget(m_dashboard);
        delete m_dashboard;
        m_dashboard = nullptr;
    }
    if (const std::optional<DailyUsageSummary>& summary = m_state.selectedSummary()) {
        // Building with afterFirstPaint lets the timeline and banner appear first; the breakdown
        // cards are filled in after the first paint.
        m_dashboard = new DashboardView(*summary, entriesOf(summary->date), m_dashboardPage,
                                        DashboardView::Breakdown::afterFirstPaint);
        m_dashboardLayout->addWidget(m_dashboard);
    }
    updateDetail();
}

QList<TimeEntry> DashboardTabContent::entriesOf(QDate day) const {
    QList<TimeEntry> entries;
    if (m_context.worklog) {
        for (const TimeEntry& entry : m_context.worklog->timeEntries()) {
            // Each entry is assigned to the day of its start time, so an entry running past
            // midnight counts only on the day it started. Without a worklog the list is empty.
            if (usageday::of(entry.startTime) == day) {
                entries.append(entry);
            }
        }
    }
    return entries;
}

void DashboardTabContent::updateTimeEntries() {
    if (m_dashboard) {
        // The dashboard's own day is used rather than the state's selection, so entries always
        // match the day being drawn.
        m_dashboard->setTimeEntries(entriesOf(m_dashboard->summary().date));
    }
}

void DashboardTabContent::reloadTimeEntries() {
    // The context may carry no reload callback; in that case nothing happens.
    if (m_context.reloadTimeEntries) {
        m_context.reloadTimeEntries();
    }
}

std::optional<QString> DashboardTabContent::timerIdOf(const TimerState& timer) {
    const std::optional<ActiveTimer>& active = timer.activeTimer();
    // A running timer yields its id; no active timer yields none.
    return active ? std::optional<QString>(active->id) : std::nullopt;
}

void DashboardTabContent::updateDetail() {
    const bool hasSummary = m_state.selectedSummary().has_value();
    m_dayTitle->setVisible(hasSummary);
    // The title text is set even while hidden, so it is already correct when a summary arrives.
    m_dayTitle->setText(reportdate::longText(m_state.selectedDate()));
    m_export->setVisible(hasSummary);
    m_delete->setVisible(hasSummary);
    m_error->setText(m_state.errorText());
    m_error->setVisible(!m_state.errorText().isEmpty());
    // Loading takes precedence over a summary, and the empty page is shown only when neither
    // applies.
    if (m_state.isLoading()) {
        m_content->setCurrentWidget(m_progressPage);
    } else if (hasSummary) {
        m_content->setCurrentWidget(m_dashboardPage);
    } else {
        m_content->setCurrentWidget(m_emptyPage);
    }
}

QString DashboardTabContent::deleteMessage(QDate day) {
    // %1 is replaced by the day's long date text.
    return QStringLiteral("Are you sure you want to delete all usage data for %1? This cannot be undone.")
        .arg(reportdate::longText(day));
}

QMessageBox* DashboardTabContent::confirmDelete() {
    // Because the dialog is parented to the window, it is window-modal over the whole window and
    // not just this tab.
    auto* dialog = new QMessageBox(window());
    dialog->setObjectName(QStringLiteral("deleteConfirmation"));
    // open() below returns at once, so the dialog frees itself when closed instead of being
    // deleted by the caller.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(QStringLiteral("Delete Usage Data"));
    dialog->setText(QStringLiteral("Delete Usage Data"));
    dialog->setInformativeText(deleteMessage(m_state.selectedDate()));
    QPushButton* remove = dialog->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteButton"));
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeleteButton"));
    // Making Cancel both the default and the escape button means that Enter or Esc never deletes.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // The lambda checks this guarded pointer before using the state, so Delete does nothing if the
    // state is gone by the time it is clicked.
    QPointer<UsageReportState> state(&m_state);
    connect(dialog, &QMessageBox::buttonClicked, this, [state, remove](QAbstractButton* clicked) {
        // Only the Delete button deletes. The state deletes whatever day it has selected at the
        // moment of the click.
        if (clicked == remove && state) {
            state->deleteSelected();
        }
    });
    dialog->open();
    return dialog;
}

void DashboardTabContent::openExport() {
    // The export gets the state's whole selected day, not the dashboard's time-filtered summary.
    const std::optional<DailyUsageSummary>& summary = m_state.selectedSummary();
    if (summary && m_context.showExport) {
        m_context.showExport(*summary, window());
    }
}
