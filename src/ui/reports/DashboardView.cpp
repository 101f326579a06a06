/*
 * Lays out one day as a scrolling column: the filter bar, the timeline, the totals banner, a
 * divider and the breakdown grid. m_summary holds the whole day and m_filtered holds it under the
 * optional time filter. refresh() recomputes m_filtered and pushes it to every part, and setDay,
 * setFilter and clearFilter all go through it. When the cards are deferred, an event filter waits
 * for the content's first paint and then queues fillBreakdown(); refresh() running first cancels
 * that by building the cards itself.
 */
#include "ui/reports/DashboardView.h"

#include "ui/kit/PopoverStyle.h"
#include "ui/reports/BreakdownGrid.h"
#include "ui/reports/FilterIndicatorBar.h"
#include "ui/reports/SummaryBanner.h"
#include "ui/reports/TimelineSectionWithSelection.h"

#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int standardPadding = 16;

// Wraps content in a box with the given margins. setParent moves content into the box even if it
// was created under another parent.
QWidget* paddedBy(QWidget* content, int horizontal, int top, int bottom, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(horizontal, top, horizontal, bottom);
    layout->setSpacing(0);
    content->setParent(box);
    layout->addWidget(content);
    return box;
}
} // namespace

// m_filtered is initialised from m_summary after it has been moved in. This relies on m_filtered
// being declared after m_summary.
DashboardView::DashboardView(DailyUsageSummary summary, QList<TimeEntry> timeEntries, QWidget* parent,
                             Breakdown breakdown)
    : QWidget(parent)
    , m_summary(std::move(summary))
    , m_timeEntries(std::move(timeEntries))
    , m_filtered(m_summary) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    // The content is created without a parent because setWidget() below makes the scroll area its
    // owner.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_filterBar = new FilterIndicatorBar(content);
    m_filterBar->setObjectName(QStringLiteral("filterBar"));
    // The bar stays hidden until refresh() has a complete range to show.
    m_filterBar->hide();
    connect(m_filterBar, &FilterIndicatorBar::clearRequested, this, &DashboardView::clearFilter);
    column->addWidget(m_filterBar);

    m_timeline = new TimelineSectionWithSelection(content);
    m_timeline->setObjectName(QStringLiteral("timeline"));
    // A drag across the timeline becomes the filter; setFilter() puts the two ends in order.
    connect(m_timeline, &TimelineSectionWithSelection::rangeSelected, this, &DashboardView::setFilter);
    column->addWidget(paddedBy(m_timeline, standardPadding, 12, 0, content));

    m_banner = new SummaryBanner(m_filtered, content);
    m_banner->setObjectName(QStringLiteral("summaryBanner"));
    column->addWidget(paddedBy(m_banner, standardPadding, 12, 12, content));

    column->addWidget(paddedBy(PopoverStyle::divider(content), standardPadding, 0, 0, content));

    m_breakdownPending = breakdown == Breakdown::afterFirstPaint;
    // A deferred grid starts without cards, and fillBreakdown() later gives it m_filtered.
    m_grid = m_breakdownPending ? new BreakdownGrid(content) : new BreakdownGrid(m_filtered, content);
    m_grid->setObjectName(QStringLiteral("breakdownGrid"));
    column->addWidget(paddedBy(m_grid, standardPadding, standardPadding, standardPadding, content));
    column->addStretch(1);

    m_scroll->setWidget(content);
    // With no filter set, m_filtered is the whole summary and the entries are unfiltered. The last
    // argument is true, matching refresh()'s "no filter start".
    m_timeline->setContent(m_summary, m_filtered, m_timeEntries, true);
    if (m_breakdownPending) {
        // The scroll area's content fills its background (see QScrollArea::setWidget), so it is
        // painted whenever the view is.
        content->installEventFilter(this);
    }
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == m_scroll->widget()) {
        // Once this paint has reached the screen.
        watched->removeEventFilter(this);
        // The zero-delay timer runs fillBreakdown() only after this paint event has been handled.
        // Removing the filter first means this happens only once.
        QTimer::singleShot(0, this, &DashboardView::fillBreakdown);
    }
    // The paint event is not consumed, so the content still paints normally.
    return QWidget::eventFilter(watched, event);
}

void DashboardView::fillBreakdown() {
    // refresh() may already have built the cards and cleared the flag; in that case they are not
    // built a second time.
    if (m_breakdownPending) {
        m_breakdownPending = false;
        m_grid->setSummary(m_filtered);
    }
}

void DashboardView::setDay(DailyUsageSummary summary, QList<TimeEntry> timeEntries) {
    m_summary = std::move(summary);
    m_timeEntries = std::move(timeEntries);
    // The filter is cleared without emitting filterChanged().
    m_filterStart.reset();
    m_filterEnd.reset();
    refresh();
}

void DashboardView::setTimeEntries(QList<TimeEntry> timeEntries) {
    // Identical entries skip the timeline redraw. Only the timeline is updated, because the banner
    // and grid take just the summary.
    if (timeEntries == m_timeEntries) {
        return;
    }
    m_timeEntries = std::move(timeEntries);
    m_timeline->setContent(m_summary, m_filtered, filteredTimeEntries(), !m_filterStart);
}

QList<TimeEntry> DashboardView::entriesInRange(const QList<TimeEntry>& entries,
                                               const std::optional<QDateTime>& start,
                                               const std::optional<QDateTime>& end) {
    // Without both bounds, every entry is returned in its original order.
    if (!start || !end) {
        return entries;
    }
    QList<TimeEntry> kept;
    for (const TimeEntry& entry : entries) {
        // The test is inclusive at both ends. For a range of 10:00 to 11:00, an entry from 09:00
        // to 10:00 is kept, one from 11:00 to 12:00 is kept, and one starting at 11:01 is dropped.
        if (!(entry.endTime < *start) && !(*end < entry.startTime)) {
            kept.append(entry);
        }
    }
    return kept;
}

QList<TimeEntry> DashboardView::filteredTimeEntries() const {
    return entriesInRange(m_timeEntries, m_filterStart, m_filterEnd);
}

void DashboardView::setFilter(const QDateTime& start, const QDateTime& end) {
    // A right-to-left drag from 14:00 to 13:00 is stored as 13:00 to 14:00.
    m_filterStart = std::min(start, end);
    m_filterEnd = std::max(start, end);
    refresh();
    // The signal is emitted on every call, even if the range has not changed.
    Q_EMIT filterChanged();
}

void DashboardView::clearFilter() {
    // The signal is emitted only if a bound was actually set, although refresh() always runs.
    const bool wasSet = m_filterStart || m_filterEnd;
    m_filterStart.reset();
    m_filterEnd.reset();
    refresh();
    if (wasSet) {
        Q_EMIT filterChanged();
    }
}

void DashboardView::refresh() {
    // With both bounds empty, the whole day is passed through withTimeFilter as well.
    m_filtered = m_summary.withTimeFilter(m_filterStart, m_filterEnd);
    const bool filtered = m_filterStart && m_filterEnd;
    if (filtered) {
        m_filterBar->setRange(*m_filterStart, *m_filterEnd);
    }
    m_filterBar->setVisible(filtered);
    // The timeline always gets the whole summary as well as the filtered one. The last argument is
    // true only while no filter start is set.
    m_timeline->setContent(m_summary, m_filtered, filteredTimeEntries(), !m_filterStart);
    m_banner->setSummary(m_filtered);
    // The flag is cleared before building, so a queued fillBreakdown() that runs later does
    // nothing.
    m_breakdownPending = false;
    m_grid->setSummary(m_filtered);
}
