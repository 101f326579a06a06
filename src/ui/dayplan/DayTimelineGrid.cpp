/*
 * Paints the selected day's hour grid and lays the state's timeline entries over it as rounded
 * blocks, then turns mouse and drag-and-drop input into changes on the shared DayPlanningState.
 * blocks() recomputes every rectangle from the state's entries and TimelineColumnLayout on each
 * call, so painting, hit testing and hover always agree and no geometry is cached. Press, move and
 * release share m_pressed, m_pressPoint, m_dragOffset and m_dragging: a press records the block, a
 * move past dragThreshold starts a drag that only offsets the painted block, and the release
 * applies the snapped shift. Planned entries change through direct state calls, existing entries
 * through coroutines run detached.
 */
#include "ui/dayplan/DayTimelineGrid.h"

#include "core/DetachedTask.h"
#include "services/dayplan/DayPlanningState.h"
#include "services/dayplan/QuarterHour.h"
#include "services/dayplan/TimelineColumnLayout.h"
#include "ui/dayplan/DurationEditorDialog.h"
#include "ui/kit/HourLabelSpacing.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/WrappedText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Starts a state coroutine without awaiting it and logs a failure under the ui category, so the
// caller returns before the change lands; the grid repaints once the state emits one of the
// signals connected in the constructor.
void detach(QCoro::Task<> task) {
    runDetached(std::move(task), u"Timeline change failed"_s, Log::Category::ui);
}
} // namespace

DayTimelineGrid::DayTimelineGrid(DayPlanningState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setAcceptDrops(true);
    setMouseTracking(true);
    // One hour row for each hour line from 07:00 to 23:00 inclusive (17 rows), plus the 10 px top
    // inset and 10 px below: 60 * 17 + 20 = 1040 px.
    setMinimumHeight(hourHeight * 17 + 20);
    // Label column, 8 px gap, the block column and an 8 px right margin: 50 + 8 + 200 + 8 = 266
    // px.
    setMinimumWidth(labelWidth + 8 + entryWidth + 8);
    for (auto signal : {&DayPlanningState::plannedEntriesChanged, &DayPlanningState::existingEntriesChanged,
                        &DayPlanningState::selectedDateChanged}) {
        // qOverload picks the argument-free QWidget::update, since update is overloaded; any entry
        // or date change repaints the whole grid.
        connect(&m_state, signal, this, qOverload<>(&QWidget::update));
    }
}

QSize DayTimelineGrid::sizeHint() const {
    // Same height as the minimum, but 32 px more width to the right of the block column.
    return {labelWidth + 8 + entryWidth + 40, hourHeight * 17 + 20};
}

QDateTime DayTimelineGrid::dayStart() const {
    return localTimeOfDay(m_state.selectedDate().toLocalTime().date(), firstHour);
}

double DayTimelineGrid::yForTime(const QDateTime& time) const {
    // Hours since dayStart scaled to pixels; for example 09:30 is 2.5 h after 07:00, so y = 2.5 *
    // 60 + 10 = 160. Times before dayStart give a y above the inset, with no clamping.
    return double(dayStart().msecsTo(time)) / 3600000.0 * hourHeight + topInset;
}

QDateTime DayTimelineGrid::dropTime(double y, double durationSeconds) const {
    // A y inside the inset or above it clamps to 0 hours, so the drop lands at dayStart; for
    // example y = 160 gives 2.5 h, 09:30. The result is not snapped to quarter hours here.
    const double hours = std::max(y - topInset, 0.0) / hourHeight;
    QDateTime time = dayStart().addMSecs(qint64(hours * 3600000.0));
    // Below the last row the task still ends within the day, never in the next one.
    const QDateTime midnight = localTimeOfDay(m_state.selectedDate().toLocalTime().date(), 24);
    // The latest start that still ends by midnight, passed through floorToQuarterHour: a 45-minute
    // task gives 23:15, a 50-minute task 23:10, which the floor turns into 23:00.
    const QDateTime latest = floorToQuarterHour(midnight.addMSecs(-qint64(durationSeconds * 1000)));
    if (time > latest) {
        // A task longer than dayStart to midnight gives a latest start before dayStart; the max
        // then places it at dayStart, and only then does the task run past midnight.
        time = std::max(latest, dayStart());
    }
    return time;
}

qint64 DayTimelineGrid::snappedShiftSeconds(double dy) {
    // One quarter hour is 15 px at 60 px an hour. For example dy = 23 gives 23 / 15 = 1.53,
    // rounded to 2 steps = 30 px = 0.5 h = 1800 s; dy = -7 rounds to 0 steps and no shift.
    const double step = hourHeight * 0.25;
    const double snapped = step * std::round(dy / step);
    return qint64(std::llround(snapped / hourHeight * 3600));
}

QColor DayTimelineGrid::colorFor(const TimelineEntry& entry) const {
    const QPalette& palette = this->palette();
    // Existing entries are one colour whatever their sync status; only planned entries are
    // coloured by status.
    if (!entry.isPlanned) {
        return PopoverStyle::withAlpha(PopoverStyle::green(palette), 0.7);
    }
    switch (entry.syncStatus) {
    case SyncStatus::local:
        return PopoverStyle::accent(palette);
    case SyncStatus::synced:
        return PopoverStyle::green(palette);
    case SyncStatus::modified:
        return PopoverStyle::orange(palette);
    case SyncStatus::deleted:
        return PopoverStyle::withAlpha(PopoverStyle::red(palette), 0.5);
    }
    // Reached only for a status value outside the four cases.
    return PopoverStyle::accent(palette);
}

QList<DayTimelineGrid::Block> DayTimelineGrid::blocks() const {
    const QList<TimelineEntry> entries = m_state.timelineEntries();
    const TimelineColumnLayout layout = TimelineColumnLayout::compute(entries);
    QList<Block> result;
    result.reserve(entries.size());
    for (const TimelineEntry& entry : entries) {
        const int columns = layout.columnCount(entry.id);
        // Columns share the 200 px with 2 px gaps; with two columns each block is (200 - 2) / 2 =
        // 99 px wide, at x = 58 and x = 58 + 101 = 159.
        const double width = (entryWidth - 2.0 * (columns - 1)) / columns;
        const double height =
            std::max(double(entry.startTime.msecsTo(entry.endTime)) / 3600000.0 * hourHeight, 20.0);
        const double x = labelWidth + 8 + (width + 2) * layout.column(entry.id);
        result.append(Block{entry, QRectF(x, yForTime(entry.startTime), width, height), colorFor(entry)});
    }
    return result;
}

QRectF DayTimelineGrid::deleteButtonRect(const QRectF& block) {
    // A 14 px square 4 px below the top and 6 px from the right edge; with right = 258 it spans x
    // 238 to 252.
    return QRectF(block.right() - 20, block.top() + 4, 14, 14);
}

QRectF DayTimelineGrid::durationButtonRect(const QRectF& block) {
    // 18 px further left than the delete button, leaving a 4 px gap: x 220 to 234 for right = 258.
    return QRectF(block.right() - 38, block.top() + 4, 14, 14);
}

std::optional<DayTimelineGrid::Block> DayTimelineGrid::blockAt(const QPointF& point) const {
    const QList<Block> all = blocks();
    // Searched from the back because later blocks are painted on top, so the block the user sees
    // wins where blocks overlap.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->rect.contains(point)) {
            return *it;
        }
    }
    return std::nullopt;
}

bool DayTimelineGrid::dropTask(const DraggableTask& task, double y) {
    // The task's duration is taken in seconds, as dropTime expects; the state's result is passed
    // on unchanged.
    return m_state.addDroppedTask(task, dropTime(y, task.duration));
}

void DayTimelineGrid::moveBlock(const TimelineEntry& entry, double dy) {
    const qint64 shift = snappedShiftSeconds(dy);
    // A drag shorter than half a quarter-hour step (under 7.5 px) rounds to no shift, and nothing
    // is written.
    if (shift == 0) {
        return;
    }
    const QDateTime start = entry.startTime.addSecs(shift);
    const QDateTime end = entry.endTime.addSecs(shift);
    // A planned entry is changed only through its planned id; otherwise an entry with an existing
    // id goes through the detached coroutine, and an entry with neither id is left as it is.
    if (entry.isPlanned && entry.plannedEntryId) {
        m_state.updateEntryTimes(*entry.plannedEntryId, start, end);
    } else if (entry.existingEntryId) {
        detach(m_state.updateExistingEntryTimes(*entry.existingEntryId, start, end));
    }
}

void DayTimelineGrid::deleteBlock(const TimelineEntry& entry) {
    if (entry.isPlanned && entry.plannedEntryId) {
        m_state.removePlannedEntry(*entry.plannedEntryId);
    } else if (entry.existingEntryId) {
        detach(m_state.deleteExistingEntry(*entry.existingEntryId));
    }
}

void DayTimelineGrid::editDuration(const TimelineEntry& entry) {
    // The dialog starts at the current length in seconds and blocks until closed; only the end
    // moves, and fractions of a second in the saved total are cut off by the cast.
    DurationEditorDialog dialog(double(entry.startTime.secsTo(entry.endTime)), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QDateTime end = entry.startTime.addSecs(qint64(dialog.totalSeconds()));
    if (entry.isPlanned && entry.plannedEntryId) {
        m_state.updateEntryTimes(*entry.plannedEntryId, entry.startTime, end);
    } else if (entry.existingEntryId) {
        detach(m_state.updateExistingEntryTimes(*entry.existingEntryId, entry.startTime, end));
    }
}

int DayTimelineGrid::hourLabelStep() const {
    // Measured with the same 10 pt monospaced font that paintEvent uses for the labels, so the
    // step matches the drawn text height.
    return HourLabelSpacing::step(hourHeight, QFontMetricsF(PopoverStyle::monospacedFont(10)).height());
}

QRectF DayTimelineGrid::badgeRect(const QRectF& block, bool hovered) {
    // At the end of the title row; while hovered, left of the two buttons.
    const double right = hovered ? block.right() - 38 - 4 : block.right() - 8;
    return QRectF(right - badgeSize, block.top() + 5, badgeSize, badgeSize);
}

void DayTimelineGrid::paintSyncBadge(QPainter& painter, const QRectF& rect, SyncStatus status,
                                     const QColor& blockColor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(255, 255, 255, 204);
    // Inset by 0.75 px so half of the roughly 1.3 px stroke at badgeSize 12 stays inside the badge
    // rect.
    const QRectF circle = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    const QPointF c = rect.center();
    // At badgeSize 12 one unit is 1 px; every point below is an offset from the centre in units.
    const double u = rect.width() / 12.0; // drawn on a 12-unit grid
    QPen pen(ink, 1.3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    switch (status) {
    case SyncStatus::local: // an arrow up in a circle: waiting to be sent
        painter.setPen(pen);
        painter.drawEllipse(circle);
        painter.drawLine(c + QPointF(0, 3 * u), c + QPointF(0, -3 * u));
        painter.drawPolyline(QPolygonF{c + QPointF(-2.5 * u, -0.5 * u), c + QPointF(0, -3 * u),
                                       c + QPointF(2.5 * u, -0.5 * u)});
        break;
    case SyncStatus::synced: { // a filled circle with a check mark: ClickUp holds it
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(rect);
        // The check is stroked in the block's colour over the filled circle, so it reads as cut
        // out of the badge.
        QPen check(blockColor, 1.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(check);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{c + QPointF(-2.8 * u, 0.2 * u), c + QPointF(-0.8 * u, 2.2 * u),
                                       c + QPointF(2.8 * u, -2 * u)});
        break;
    }
    case SyncStatus::modified: // a pencil in a circle: changed since it was sent
        painter.setPen(pen);
        painter.drawEllipse(circle);
        painter.drawLine(c + QPointF(-2.5 * u, 2.5 * u), c + QPointF(2 * u, -2 * u));
        painter.drawLine(c + QPointF(-2.5 * u, 2.5 * u), c + QPointF(-2.5 * u, 1.2 * u));
        painter.drawLine(c + QPointF(-2.5 * u, 2.5 * u), c + QPointF(-1.2 * u, 2.5 * u));
        break;
    case SyncStatus::deleted: // a bin in a circle: waiting to be deleted in ClickUp
        painter.setPen(pen);
        painter.drawEllipse(circle);
        painter.drawLine(c + QPointF(-2.5 * u, -1.8 * u), c + QPointF(2.5 * u, -1.8 * u));
        painter.drawPolyline(QPolygonF{c + QPointF(-1.8 * u, -1.8 * u), c + QPointF(-1.3 * u, 2.6 * u),
                                       c + QPointF(1.3 * u, 2.6 * u), c + QPointF(1.8 * u, -1.8 * u)});
        break;
    }
    painter.restore();
}

QFont DayTimelineGrid::fontOf(BlockText::Kind kind) {
    // paintEvent and blockTexts both take their fonts from here, so the heights measured for the
    // layout are those actually drawn.
    switch (kind) {
    case BlockText::Kind::title:
        return PopoverStyle::font(11, QFont::Medium);
    case BlockText::Kind::timeRange:
        return PopoverStyle::font(9);
    case BlockText::Kind::duration:
        return PopoverStyle::font(9, QFont::Medium);
    }
    return PopoverStyle::font(9);
}

QList<DayTimelineGrid::BlockText> DayTimelineGrid::blockTexts(const TimelineEntry& entry, const QRectF& box,
                                                              bool hovered) {
    using Kind = BlockText::Kind;
    constexpr double spacing = 2;
    constexpr double comfortablePadding = 6;
    constexpr double leastPadding = 2;
    const QFontMetricsF titleMetrics(fontOf(Kind::title));
    const double titleHeight = titleMetrics.height();
    // Step from one title line's top to the next; taking the larger value keeps lines from
    // overlapping when a font's line spacing is below its height.
    const double titleStep = std::max(titleMetrics.lineSpacing(), titleHeight);
    const double smallHeight = std::max(QFontMetricsF(fontOf(Kind::timeRange)).height(),
                                        QFontMetricsF(fontOf(Kind::duration)).height());
    // Height left after the least padding of 2 px above and below, used for every fit test.
    const double room = box.height() - 2 * leastPadding;

    // The title row leaves room for the badge and, while hovered, the two buttons.
    const double badgeRoom = entry.isPlanned ? badgeSize + 4 : 0;
    // 8 px on the left and, on the right, 44 px while hovered for the buttons or 8 px otherwise,
    // minus the badge and its gap for planned entries. For a 200 px planned block: 200 - 8 - 8 -
    // 16 = 168 px, or 132 px while hovered.
    const double titleWidth = box.width() - 8 - (hovered ? 44 : 8) - badgeRoom;
    const double lineWidth = box.width() - 16;
    const auto titleLinesHeight = [&](int lines) { return (lines - 1) * titleStep + titleHeight; };

    // As many title lines (up to two) as fit above the time range.
    int titleLines = 0;
    // Two lines are tried before one; titleLines stays 0 when not even one title line plus the
    // time range fits.
    for (int lines = 2; lines >= 1; --lines) {
        if (titleLinesHeight(lines) + spacing + smallHeight <= room) {
            titleLines = lines;
            break;
        }
    }
    const bool withTimeRange = titleLines > 0;
    // Then the title alone, if one line fits in the full height ignoring padding; otherwise the
    // block gets no text.
    if (!withTimeRange && titleHeight <= box.height()) {
        titleLines = 1; // too low for two lines: the title alone
    }
    const QStringList title = titleLines > 0 ? WrappedText::layOut(entry.taskName, fontOf(Kind::title),
                                                                   std::max(titleWidth, 0.0), titleLines)
                                                   .lines
                                             : QStringList();
    // Uses the lines actually laid out, which can be fewer than titleLines when the name is short.
    double content = title.isEmpty() ? 0 : titleLinesHeight(int(title.size()));
    if (withTimeRange) {
        content += spacing + smallHeight;
    }
    // The duration needs the time range, a block above 50 px and room for one more small line; a
    // one-hour block is 60 px tall.
    const bool withDuration = withTimeRange && box.height() > 50 && content + spacing + smallHeight <= room;
    if (withDuration) {
        content += spacing + smallHeight;
    }
    // Padding of 6 px above where there is room; a low block shares what it has above and below.
    const double top = std::min(comfortablePadding, std::max((box.height() - content) / 2, 0.0));

    QList<BlockText> texts;
    const double x = box.left() + 8;
    // The band of the badge, or while hovered of the buttons: a line level with it is as narrow as
    // the title.
    const double bandBottom = box.top() + (hovered ? 18 : entry.isPlanned ? 17 : 0);
    const auto widthAt = [&](double y) { return y < bandBottom ? titleWidth : lineWidth; };
    double y = box.top() + top;
    for (const QString& line : title) {
        texts.append({Kind::title, QRectF(x, y, std::max(titleWidth, 0.0), titleHeight), line});
        y += titleStep;
    }
    if (!title.isEmpty()) {
        // After the loop y is a full titleStep below the last title line; this swaps that step for
        // the line's height and adds the spacing before the small lines.
        y += titleHeight - titleStep + spacing;
    }
    const auto small = [&](Kind kind, const QString& text) {
        const double width = std::max(widthAt(y), 0.0);
        texts.append({kind, QRectF(x, y, width, smallHeight),
                      QFontMetricsF(fontOf(kind)).elidedText(text, Qt::ElideRight, width)});
        y += smallHeight + spacing;
    };
    if (withTimeRange) {
        small(Kind::timeRange, entry.timeRangeText());
    }
    if (withDuration) {
        small(Kind::duration, entry.durationText());
    }
    return texts;
}

void DayTimelineGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    painter.fillRect(rect(), PopoverStyle::controlBackground(palette));

    const QDate day = m_state.selectedDate().toLocalTime().date();
    painter.setFont(PopoverStyle::monospacedFont(10));
    const int labelStep = hourLabelStep();
    // A separator line for every hour from firstHour to lastHour; labels only for hours
    // HourLabelSpacing shows at the current step, in a 14 px box around the line.
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        const double y = topInset + (hour - firstHour) * hourHeight;
        painter.setPen(PopoverStyle::tertiaryText(palette));
        if (HourLabelSpacing::isShown(hour, labelStep)) {
            painter.drawText(QRectF(0, y - 6, labelWidth, 14), Qt::AlignRight | Qt::AlignVCenter,
                             localTimeOfDay(day, hour).toString(u"HH:mm"_s));
        }
        painter.fillRect(QRectF(labelWidth + 8, y, width() - labelWidth - 8, 1),
                         PopoverStyle::withAlpha(PopoverStyle::separator(palette), 0.3));
    }

    for (const Block& block : blocks()) {
        // A drag only shifts the painted box by m_dragOffset; the block's own rect stays where the
        // state puts it until release, and hover outline and buttons are off while dragging.
        const bool dragged = m_dragging && m_pressed && m_pressed->entry.id == block.entry.id;
        const bool hovered = m_hovered == block.entry.id && !m_dragging;
        const QRectF box = block.rect.translated(0, dragged ? m_dragOffset : 0);
        painter.setOpacity(dragged ? 0.85 : 1.0);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, PopoverStyle::withAlpha(block.color, 0.9));
        if (hovered) {
            painter.setPen(QPen(QColor(255, 255, 255, 128), 2));
            painter.drawPath(path);
        }
        // Whole lines only: the title in the lines the block has, the time range, the duration.
        for (const BlockText& text : blockTexts(block.entry, box, hovered)) {
            painter.setFont(fontOf(text.kind));
            painter.setPen(text.kind == BlockText::Kind::title       ? QColor(Qt::white)
                           : text.kind == BlockText::Kind::timeRange ? QColor(255, 255, 255, 204)
                                                                     : QColor(255, 255, 255, 178));
            painter.drawText(text.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text.text);
        }
        if (block.entry.isPlanned) {
            paintSyncBadge(painter, badgeRect(box, hovered), block.entry.syncStatus, block.color);
        }
        if (hovered) {
            painter.setPen(QPen(QColor(255, 255, 255, 204), 1.5));
            const QRectF clock = durationButtonRect(box);
            painter.drawEllipse(clock);
            painter.drawLine(clock.center(), clock.center() + QPointF(0, -4));
            painter.drawLine(clock.center(), clock.center() + QPointF(3, 0));
            const QRectF cross = deleteButtonRect(box);
            painter.drawEllipse(cross);
            painter.drawLine(cross.topLeft() + QPointF(4, 4), cross.bottomRight() - QPointF(4, 4));
            painter.drawLine(cross.topRight() + QPointF(-4, 4), cross.bottomLeft() + QPointF(4, -4));
        }
        painter.setOpacity(1.0);
    }
}

void DayTimelineGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF point = event->position();
    m_pressed = blockAt(point);
    m_pressPoint = point;
    m_dragOffset = 0;
    m_dragging = false;
    // The buttons react only on the hovered block, which is when they are painted; a press on that
    // area of another block is an ordinary press that may start a drag.
    if (m_pressed && m_hovered == m_pressed->entry.id) {
        if (deleteButtonRect(m_pressed->rect).contains(point)) {
            // The entry is copied before m_pressed is reset, since the reset destroys the Block it
            // lives in.
            const TimelineEntry entry = m_pressed->entry;
            m_pressed.reset();
            deleteBlock(entry);
            return;
        }
        if (durationButtonRect(m_pressed->rect).contains(point)) {
            const TimelineEntry entry = m_pressed->entry;
            // Reset before the modal dialog so no drag follows it; with m_pressed empty the
            // release only clears state.
            m_pressed.reset();
            editDuration(entry);
        }
    }
}

void DayTimelineGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        const double dy = point.y() - m_pressPoint.y();
        // The drag starts once the pointer is 5 px from the press point in any direction, but only
        // the vertical distance moves the block.
        if (!m_dragging && std::hypot(point.x() - m_pressPoint.x(), dy) >= dragThreshold) {
            m_dragging = true;
        }
        if (m_dragging) {
            m_dragOffset = dy;
            update();
        }
        // Hover is not updated while the button is held on a block.
        return;
    }
    const std::optional<Block> block = blockAt(point);
    const std::optional<QUuid> hovered = block ? std::optional<QUuid>(block->entry.id) : std::nullopt;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void DayTimelineGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_pressed && m_dragging) {
        const TimelineEntry entry = m_pressed->entry;
        const double dy = m_dragOffset;
        // Drag state is cleared and repainted before moveBlock, so the block shows at its stored
        // time until the state reports the move.
        m_pressed.reset();
        m_dragging = false;
        m_dragOffset = 0;
        update();
        moveBlock(entry, dy);
        return;
    }
    m_pressed.reset();
    m_dragging = false;
    m_dragOffset = 0;
}

// Opens the editor on any block under the pointer, hovered or not; its first press has already
// gone through mousePressEvent.
void DayTimelineGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const std::optional<Block> block = blockAt(event->position())) {
        editDuration(block->entry);
    }
}

void DayTimelineGrid::leaveEvent(QEvent*) {
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void DayTimelineGrid::dragEnterEvent(QDragEnterEvent* event) {
    // Only payloads in the task format are accepted; the drop move handler repeats the check so
    // the drop stays allowed while the pointer moves.
    if (event->mimeData()->hasFormat(DraggableTask::mimeType)) {
        event->acceptProposedAction();
    }
}

void DayTimelineGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(DraggableTask::mimeType)) {
        event->acceptProposedAction();
    }
}

void DayTimelineGrid::dropEvent(QDropEvent* event) {
    const std::optional<DraggableTask> task = DraggableTask::fromMimeData(*event->mimeData());
    // A payload that does not parse is refused; one that parses is accepted even when the state
    // then adds nothing, since dropTask's result is not checked.
    if (!task) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropTask(*task, event->position().y());
}
