/*
 * Draws a one-widget timeline of hour labels, coloured application blocks and an optional row of
 * time entries on a shared time axis, and turns a horizontal drag into a selected time range.
 * setContent builds two axes: the unfiltered summary's span, onto which drags map, and the
 * filtered summary's span, which the rows draw. It also builds the hour markers and their texts,
 * then relayout caches each block's and entry's clipped rectangle and elided label. resizeEvent
 * repeats relayout, and painting, hover, hit-testing and tool tips read only those caches. Press,
 * move and release form a small state machine over m_pressed and m_dragging that ends in
 * finishDrag.
 */
#include "ui/reports/TimelineSectionWithSelection.h"

#include "services/usage/DailyUsageSummary.h"
#include "ui/kit/HourLabelSpacing.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/reports/DashboardText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
constexpr double scaleHeight = 20;
constexpr double rowHeight = 28;
constexpr double rowSpacing = 4;
constexpr double railInset = 2; // the 24-high rail inside its 28-high row
constexpr double blockTextPadding = 4;
// Caps how many hour markers setContent appends, whatever the span's length.
constexpr int maximumHourMarkers = 24 * 400;
// Blocks narrower than this are filled as plain aligned rectangles in drawApplicationRow's first
// pass; wider ones, and the hovered one, get rounded corners, text and glow in the second pass.
constexpr double narrowBlockWidth = 8;

struct Axis {
    QDateTime start;
    QDateTime end;
};

// The span the rows draw: the summary's range rounded out to full hours; a day without sessions and
// without a filter spans its calendar day.
Axis axisOf(const DailyUsageSummary& summary) {
    // Only a day with neither filter bound nor any session takes this path; a filter without
    // sessions still goes through rangeStart and rangeEnd.
    if (!summary.filterStart && !summary.filterEnd && summary.sessions.isEmpty()) {
        const QDateTime start = summary.date.startOfDay();
        return {start, start.addSecs(86400)};
    }
    return {summary.rangeStart(), summary.rangeEnd()};
}

// Signed, negative when to precedes from, with the milliseconds kept as a fraction: 1500 ms gives
// 1.5.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return double(from.msecsTo(to)) / 1000.0;
}

QString elided(const QFontMetrics& metrics, const QString& text, double width) {
    // Below one average character no text is returned at all, so a narrow block shows nothing
    // rather than a lone ellipsis; the draw code skips empty labels.
    if (width < metrics.averageCharWidth()) {
        return {};
    }
    // The width is truncated to whole pixels, so 37.8 becomes 37.
    return metrics.elidedText(text, Qt::ElideRight, int(width));
}
} // namespace

TimelineSectionWithSelection::TimelineSectionWithSelection(QWidget* parent)
    : QWidget(parent) {
    m_labelFont = PopoverStyle::font(9, QFont::Medium);
    m_scaleFont = PopoverStyle::font(9);
    m_blockFont = PopoverStyle::font(8, QFont::Medium);
    // Mouse tracking delivers move events with no button held, which the hover on blocks depends
    // on.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 56 is the height without entries; setContent switches between 56 and 84.
    setFixedHeight(56);
    setMinimumWidth(200);
}

void TimelineSectionWithSelection::setContent(const DailyUsageSummary& summary,
                                              const DailyUsageSummary& filtered,
                                              const QList<TimeEntry>& entries, bool selectable) {
    // The selection axis comes from the unfiltered summary, so a drag over a filtered view still
    // maps onto the whole day's span.
    const Axis whole = axisOf(summary);
    m_selectionStart = whole.start;
    m_selectionSeconds = secondsBetween(whole.start, whole.end);

    const Axis shown = axisOf(filtered);
    m_spanStart = shown.start;
    m_spanSeconds = secondsBetween(shown.start, shown.end);
    // Kept in milliseconds so that spanRect converts only each block's own start and end, not the
    // span start again for every block.
    m_spanStartMSecs = shown.start.toMSecsSinceEpoch();
    m_hours.clear();
    // An empty or reversed span gets no markers. Otherwise markers run hourly from start to end
    // inclusive: a 08:00 to 17:00 span gives 10 markers.
    if (shown.end > shown.start) {
        for (QDateTime hour = shown.start; hour <= shown.end && m_hours.size() < maximumHourMarkers;
             hour = hour.addSecs(3600)) {
            m_hours.append(hour);
        }
    }
    m_hourTexts.clear();
    // m_hourTexts stays index-aligned with m_hours, which shownHourLabels and drawHourScale rely
    // on.
    m_hourTexts.reserve(m_hours.size());
    for (const QDateTime& hour : m_hours) {
        m_hourTexts.append(dashboardtext::clockText(hour));
    }

    m_blocks = filtered.timelineBlocks();
    m_entries = entries;
    m_selectable = selectable;
    // Turning selection off abandons any press or drag in progress, so the next release falls
    // through to the base class.
    if (!selectable) {
        m_pressed = false;
        m_dragging = false;
        m_dragStartX = 0;
        m_dragCurrentX = 0;
    }
    // The block indices change with the new content, so the hover is reset directly, without
    // emitting hoveredBlockChanged.
    m_hovered = -1;
    setFixedHeight(m_entries.isEmpty() ? 56 : 84);
    // Rebuilds the cached rectangles and labels from the new blocks, entries and height before the
    // repaint.
    relayout();
    update();
}

QList<qsizetype> TimelineSectionWithSelection::shownHourLabels() const {
    QList<qsizetype> shown;
    if (m_hours.isEmpty()) {
        return shown;
    }
    // Finds the widest hour text plus 2 px and the pixels one hour takes on the track, lets
    // HourLabelSpacing pick a step from them, and keeps each marker that passes isShown.
    const QFontMetricsF metrics(m_scaleFont);
    double widest = 0;
    for (const QString& text : m_hourTexts) {
        widest = std::max(widest, metrics.horizontalAdvance(text) + 2);
    }
    // For example, a 9 hour span on a 450 px track gives 50 px per hour; a span of zero gives 0.
    const double pixelsPerHour = m_spanSeconds > 0 ? trackWidth() / (m_spanSeconds / 3600.0) : 0;
    const int step = HourLabelSpacing::step(pixelsPerHour, widest);
    for (qsizetype i = 0; i < m_hours.size(); ++i) {
        // The test is given the marker's hour of day, not its position in the list.
        if (HourLabelSpacing::isShown(m_hours[i].time().hour(), step)) {
            shown.append(i);
        }
    }
    return shown;
}

double TimelineSectionWithSelection::trackWidth() const {
    // The width minus the label column, the padding on both sides and 10 more, floored at 0: at
    // width 400 it is 400 − 50 − 16 − 10 = 324.
    return std::max(0.0, double(width()) - labelWidth - 2.0 * horizontalPadding - 10.0);
}

double TimelineSectionWithSelection::contentTop() const {
    // The content is 20 + 4 + 28 = 52 high without entries and 84 with them. It is centred
    // vertically, so at height 56 it starts at 2, and at 84 with entries at 0.
    const double content =
        scaleHeight + rowSpacing + rowHeight + (m_entries.isEmpty() ? 0 : rowSpacing + rowHeight);
    return (double(height()) - content) / 2.0;
}

double TimelineSectionWithSelection::rowTop(int row) const {
    const double top = contentTop();
    // The rows stack downward: the scale at top, the application row 24 below it, and the entry
    // row 56 below it.
    switch (row) {
    case 0:
        return top;
    case 1:
        return top + scaleHeight + rowSpacing;
    default:
        return top + scaleHeight + rowSpacing + rowHeight + rowSpacing;
    }
}

QRectF TimelineSectionWithSelection::appRail() const {
    // The rail sits 2 px inside its row at top and bottom, so it is 24 high.
    return QRectF(trackX(), rowTop(1) + railInset, trackWidth(), rowHeight - 2 * railInset);
}

QRectF TimelineSectionWithSelection::clickUpRail() const {
    if (m_entries.isEmpty()) {
        // Without entries the rail is an empty rectangle, and no entry boxes are laid out on it.
        return {};
    }
    return QRectF(trackX(), rowTop(2) + railInset, trackWidth(), rowHeight - 2 * railInset);
}

double TimelineSectionWithSelection::markerX(qsizetype index) const {
    // Written as !(x > 0) so that a NaN span also falls back to the track's start.
    if (!(m_spanSeconds > 0)) {
        return trackX();
    }
    // Example: with a span of 08:00 to 17:00 (32400 s) and a 324 px track, the 12:00 marker lies
    // at 14400 / 32400 of the track, which is 58 + 144 = 202.
    return trackX() + secondsBetween(m_spanStart, m_hours[index]) / m_spanSeconds * trackWidth();
}

QRectF TimelineSectionWithSelection::spanRect(const QDateTime& start, const QDateTime& end,
                                              const QRectF& rail) const {
    // Without a positive span every block lies at the track's start at the least width.
    double position = 0;
    double share = 0;
    // Example: with the span starting at 08:00 over 32400 s, a 09:00 to 09:30 block has position
    // 3600 / 32400 ≈ 0.111 and share 1800 / 32400 ≈ 0.056. On a 324 px rail at x 58 that is x 94,
    // 18 wide.
    if (m_spanSeconds > 0) {
        // Each moment is converted once (a local time costs a time-zone lookup).
        const qint64 from = start.toMSecsSinceEpoch();
        position = double(from - m_spanStartMSecs) / 1000.0 / m_spanSeconds;
        share = double(end.toMSecsSinceEpoch() - from) / 1000.0 / m_spanSeconds;
    }
    double blockWidth = share * rail.width();
    // Zero, negative and NaN widths are all raised to minimumBlockWidth, so even a block of zero
    // length gets 4 px before clipping.
    if (!(blockWidth > minimumBlockWidth)) {
        blockWidth = minimumBlockWidth;
    }
    // What lies outside the axis is cut off at the track's ends (a ClickUp entry may run before the
    // first session or after the last, a filtered row's blocks before the rounded range start): it
    // is never drawn over the row labels or past the track. Wholly outside, it is an empty box.
    const QRectF box(rail.left() + position * rail.width(), rail.top(), blockWidth, rail.height());
    const double left = std::max(box.left(), rail.left());
    const double right = std::min(box.right(), rail.right());
    // A box wholly left or right of the rail leaves right no greater than left; the empty result
    // is skipped by painting, hit-testing and tool tips.
    if (!(right > left)) {
        return {};
    }
    return QRectF(left, box.top(), right - left, box.height());
}

// Must run whenever the content or the widget's size changes: every paint, hit-test and tool tip
// reads what it stores, indexed like m_blocks and m_entries.
void TimelineSectionWithSelection::relayout() {
    const QFontMetrics metrics(m_blockFont);
    const QRectF apps = appRail();
    // The caches are resized to the source lists' sizes, so each index stays valid for both.
    m_blockRects.resize(m_blocks.size());
    m_blockLabels.resize(m_blocks.size());
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const TimelineBlock& block = m_blocks[i];
        m_blockRects[i] = spanRect(block.startTime, block.endTime, apps);
        // The text gets the box's width minus padding on each side: an 18 px box leaves 10 px, and
        // if that is under the average character width the label stays empty.
        m_blockLabels[i] = elided(metrics, block.label, m_blockRects[i].width() - 2 * blockTextPadding);
    }
    const QRectF clickUp = clickUpRail();
    m_entryRects.resize(m_entries.size());
    m_entryLabels.resize(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const TimeEntry& entry = m_entries[i];
        m_entryRects[i] = spanRect(entry.startTime, entry.endTime, clickUp);
        // Entries show the name from clickUpBlockName, the same one entryName returns, while their
        // tool tip uses the raw task name.
        m_entryLabels[i] = elided(metrics, dashboardtext::clickUpBlockName(entry.taskName),
                                  m_entryRects[i].width() - 2 * blockTextPadding);
    }
}

QString TimelineSectionWithSelection::blockToolTip(qsizetype index) const {
    const TimelineBlock& block = m_blocks[index];
    // The block's label on one line and its time range on the next.
    return block.label + QLatin1Char('\n') + dashboardtext::blockTimeRangeText(block);
}

QString TimelineSectionWithSelection::entryToolTip(qsizetype index) const {
    const TimeEntry& entry = m_entries[index];
    return entry.taskName + QLatin1Char('\n') + entry.timeRangeText();
}

QString TimelineSectionWithSelection::entryName(qsizetype index) const {
    return dashboardtext::clickUpBlockName(m_entries[index].taskName);
}

qsizetype TimelineSectionWithSelection::blockAt(const QPointF& point) const {
    // Searches from the last index down, so where boxes overlap the later one in the list wins;
    // clipped-away empty boxes never match.
    for (qsizetype i = m_blockRects.size() - 1; i >= 0; --i) {
        if (!m_blockRects[i].isEmpty() && m_blockRects[i].contains(point)) {
            return i;
        }
    }
    return -1;
}

qsizetype TimelineSectionWithSelection::entryAt(const QPointF& point) const {
    // Same search as blockAt, over the entry rectangles.
    for (qsizetype i = m_entryRects.size() - 1; i >= 0; --i) {
        if (!m_entryRects[i].isEmpty() && m_entryRects[i].contains(point)) {
            return i;
        }
    }
    return -1;
}

QRectF TimelineSectionWithSelection::selectionBand() const {
    // The band exists only once a press has turned into a drag.
    if (!m_dragging) {
        return {};
    }
    const double left = std::min(m_dragStartX, m_dragCurrentX);
    // At least 2 px wide, so a drag that returns to its start still shows a band; it spans the
    // widget's full height.
    const double bandWidth = std::max(std::abs(m_dragCurrentX - m_dragStartX), 2.0);
    return QRectF(left, 0, bandWidth, height());
}

void TimelineSectionWithSelection::setHovered(qsizetype index) {
    // Mouse moves call this on every event, so an unchanged index costs neither a repaint nor a
    // signal.
    if (index == m_hovered) {
        return;
    }
    const qsizetype previous = m_hovered;
    m_hovered = index;
    // Only the two blocks (with their glow) are drawn again.
    for (const qsizetype changed : {previous, index}) {
        if (changed >= 0 && changed < m_blockRects.size()) {
            // The 6 px margin covers the glow drawn 3 px outside the box and its antialiased edge;
            // drawApplicationRow widens the exposed area by the same 6.
            update(m_blockRects[changed].adjusted(-6, -6, 6, 6).toAlignedRect());
        }
    }
    // Emitted for -1 as well, when the pointer leaves every block.
    Q_EMIT hoveredBlockChanged(index);
}

QDateTime TimelineSectionWithSelection::selectionTime(double x) const {
    const double track = trackWidth();
    // Clamps x to the track, then scales it onto the selection axis. With a 324 px track and an
    // 86400 s span, x = 58 + 81 gives 81 / 324 × 86400 = 21600 s, which is 6 h after
    // m_selectionStart.
    const double offset = std::clamp(x - trackX(), 0.0, track);
    // The floor of 1 px only guards the division; with a zero track the offset is clamped to 0
    // anyway.
    const double seconds = offset / std::max(track, 1.0) * m_selectionSeconds;
    // Rounded to whole milliseconds.
    return m_selectionStart.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

void TimelineSectionWithSelection::finishDrag() {
    // Dragging is cleared and both x values reset before the repaint, so the band is already gone
    // when it is painted.
    m_dragging = false;
    const QDateTime start = selectionTime(std::min(m_dragStartX, m_dragCurrentX));
    const QDateTime end = selectionTime(std::max(m_dragStartX, m_dragCurrentX));
    m_dragStartX = 0;
    m_dragCurrentX = 0;
    update();
    // Ordering the x values with min and max makes start never later than end. A selection under
    // 300 s is dropped without a signal.
    if (secondsBetween(start, end) >= minimumSelectionSeconds) {
        Q_EMIT rangeSelected(start, end);
    }
}

void TimelineSectionWithSelection::mousePressEvent(QMouseEvent* event) {
    // Presses that are not left clicks, or that arrive while selection is off, go to the base
    // class.
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press only arms a drag; mouseMoveEvent turns it into one after the pointer travels
    // minimumDragDistance.
    m_pressed = true;
    m_pressPosition = event->position();
    event->accept();
}

void TimelineSectionWithSelection::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    if (m_pressed && !m_dragging) {
        const QPointF moved = position - m_pressPosition;
        // The distance is Euclidean, so vertical movement counts as well: 6 px right and 8 px down
        // is 10 and starts a drag.
        if (std::hypot(moved.x(), moved.y()) >= minimumDragDistance) {
            m_dragging = true;
            // The band starts at the press point, not where the threshold was crossed.
            m_dragStartX = m_pressPosition.x();
            // Hover and any tool tip are dropped for the whole drag, and event() shows no tips
            // while it lasts.
            setHovered(-1);
            QToolTip::hideText();
        }
    }
    if (m_dragging) {
        m_dragCurrentX = position.x();
        update();
        return;
    }
    // Only application blocks take hover; entries only have tool tips.
    setHovered(blockAt(position));
}

void TimelineSectionWithSelection::mouseReleaseEvent(QMouseEvent* event) {
    // A release without an armed left press goes to the base class.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press released before it became a drag selects nothing.
    m_pressed = false;
    if (m_dragging) {
        // The release position is taken as the band's final end, even if no move event reported
        // it.
        m_dragCurrentX = event->position().x();
        finishDrag();
    }
}

void TimelineSectionWithSelection::leaveEvent(QEvent* event) {
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void TimelineSectionWithSelection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Runs after the base handler, so the track widths come from the new size.
    relayout();
}

bool TimelineSectionWithSelection::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF point = help->pos();
        // No block or entry tip appears while dragging.
        qsizetype index = m_dragging ? -1 : blockAt(point);
        if (index >= 0) {
            // Passing the box makes Qt hide the tip once the pointer leaves that block.
            QToolTip::showText(help->globalPos(), plainToolTip(blockToolTip(index)), this,
                               m_blockRects[index].toAlignedRect());
            return true;
        }
        // Entries are looked up only when no block is under the point.
        index = m_dragging ? -1 : entryAt(point);
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), plainToolTip(entryToolTip(index)), this,
                               m_entryRects[index].toAlignedRect());
            return true;
        }
        // Outside any box, the tip is hidden and the event marked ignored, but true is returned,
        // so the base class shows no tip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TimelineSectionWithSelection::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    // Only blocks meeting this area are drawn; setHovered's partial updates make it small.
    const QRectF exposed = QRectF(event->rect());
    const QRectF whole = QRectF(rect());

    painter.setPen(Qt::NoPen);
    painter.setBrush(PopoverStyle::withAlpha(PopoverStyle::controlBackground(colors), 0.5));
    painter.drawRoundedRect(whole, 8, 8);

    drawRowLabels(painter, colors);
    drawHourScale(painter, colors);

    const QColor rail = PopoverStyle::withAlpha(PopoverStyle::separator(colors), 0.3);
    const QColor white = PopoverStyle::withAlpha(Qt::white, 0.9);
    painter.setFont(m_blockFont);
    // The rows draw within the track alone (a hovered block's glow included).
    painter.setClipRect(QRectF(trackX(), 0, trackWidth(), height()));
    drawApplicationRow(painter, exposed, rail, white);
    if (!m_entries.isEmpty()) {
        drawClickUpRow(painter, colors, exposed, rail, white);
    }

    // The selection band is drawn after the rows, over the labels and the scale.
    painter.setClipping(false);
    if (m_dragging) {
        const QColor accent = PopoverStyle::accent(colors);
        painter.setPen(QPen(accent, 1));
        painter.setBrush(PopoverStyle::withAlpha(accent, 0.25));
        // The half-pixel inset keeps the 1 px outline sharp and inside the band.
        painter.drawRoundedRect(selectionBand().adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

void TimelineSectionWithSelection::drawRowLabels(QPainter& painter, const QPalette& colors) const {
    painter.setFont(m_labelFont);
    painter.setPen(PopoverStyle::secondaryText(colors));
    // Each row's name sits in the label column, vertically centred on that row's height.
    const auto label = [&](int row, double height, const QString& text) {
        painter.drawText(QRectF(horizontalPadding, rowTop(row), labelWidth, height),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    label(0, scaleHeight, QStringLiteral("TIME"));
    label(1, rowHeight, QStringLiteral("APPS"));
    if (!m_entries.isEmpty()) {
        // The third name appears only with entries, matching the row that is drawn.
        label(2, rowHeight, QStringLiteral("CLICKUP"));
    }
}

void TimelineSectionWithSelection::drawHourScale(QPainter& painter, const QPalette& colors) const {
    // Each text centred on its hour.
    painter.setFont(m_scaleFont);
    painter.setPen(PopoverStyle::tertiaryText(colors));
    const QFontMetricsF scaleMetrics(m_scaleFont);
    // Each text box is 16 high, centred 10 px below the scale row's top.
    const double scaleCentre = rowTop(0) + 2 + 8;
    for (const qsizetype i : shownHourLabels()) {
        const double textWidth = scaleMetrics.horizontalAdvance(m_hourTexts[i]) + 2;
        // Each text is centred on its marker's x. The track clip is not yet set, so the texts at
        // the ends may extend past the track.
        painter.drawText(QRectF(markerX(i) - textWidth / 2, scaleCentre - 8, textWidth, 16), Qt::AlignCenter,
                         m_hourTexts[i]);
    }
}

void TimelineSectionWithSelection::drawApplicationRow(QPainter& painter, const QRectF& exposed,
                                                      const QColor& rail, const QColor& white) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(rail);
    painter.drawRoundedRect(appRail(), 4, 4);
    // A crowded day is mostly blocks a few pixels wide, whose rounding nobody sees: they are filled
    // as whole-pixel rectangles without antialiasing, which keeps a repaint of thousands cheap.
    const QRectF reach = exposed.adjusted(-6, -6, 6, 6);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const QRectF& box = m_blockRects[i];
        // First pass: narrow blocks that are visible and not hovered. Wide or hovered blocks wait
        // for the second pass.
        if (box.isEmpty() || box.width() >= narrowBlockWidth || i == m_hovered || !box.intersects(reach)) {
            continue;
        }
        painter.fillRect(box.toAlignedRect(), PopoverStyle::withAlpha(m_blocks[i].color, 0.85));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        const QRectF& box = m_blockRects[i];
        // Second pass: wide blocks, plus the hovered one even when it is narrow, so the hovered
        // one is painted with its glow above the narrow ones.
        if (box.isEmpty() || (box.width() < narrowBlockWidth && i != m_hovered) || !box.intersects(reach)) {
            continue;
        }
        const QColor& color = m_blocks[i].color;
        painter.setPen(Qt::NoPen);
        if (i == m_hovered) {
            painter.setBrush(PopoverStyle::withAlpha(color, 0.25));
            // The glow is a 25% alpha box 3 px larger on each side, then the block itself is
            // painted in full colour instead of at 85% alpha.
            painter.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 6, 6);
            painter.setBrush(color);
        } else {
            painter.setBrush(PopoverStyle::withAlpha(color, 0.85));
        }
        painter.drawRoundedRect(box, 4, 4);
        // Labels left empty by relayout, where no text fits, are skipped.
        if (!m_blockLabels[i].isEmpty()) {
            painter.setPen(white);
            painter.drawText(box.adjusted(blockTextPadding, 0, -blockTextPadding, 0), Qt::AlignCenter,
                             m_blockLabels[i]);
        }
    }
}

void TimelineSectionWithSelection::drawClickUpRow(QPainter& painter, const QPalette& colors,
                                                  const QRectF& exposed, const QColor& rail,
                                                  const QColor& white) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(rail);
    painter.drawRoundedRect(clickUpRail(), 4, 4);
    const QColor green = PopoverStyle::withAlpha(PopoverStyle::green(colors), 0.8);
    // Entries have no glow, so the exposed area needs no margin; each is filled in one green shade
    // with rounded corners, in list order.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QRectF& box = m_entryRects[i];
        if (box.isEmpty() || !box.intersects(exposed)) {
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        painter.drawRoundedRect(box, 4, 4);
        if (!m_entryLabels[i].isEmpty()) {
            painter.setPen(white);
            painter.drawText(box.adjusted(blockTextPadding, 0, -blockTextPadding, 0), Qt::AlignCenter,
                             m_entryLabels[i]);
        }
    }
}
