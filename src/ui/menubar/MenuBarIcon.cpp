/*
 * Works out what the tray shows (label text, icon and tooltip) from the running timer, today's
 * worklog total, silent mode and the pulsing setting, and paints the icon symbols. Static helpers
 * compute faces, timer texts, pulse timing and symbol images, several with caches built once. The
 * MenuBarIcon object listens to TimerState, WorklogState and the settings. redraw builds a Face,
 * compares it with the last one and sends TrayIcon only the text or icon that changed. When the
 * clock pulses, pulseFrame picks one of pulseFrameCount fade frames from FrameClock time and sets
 * a single-shot timer for the next frame change. setRefreshTrigger, called from outside, switches
 * between the large and the small record dot.
 */
#include "ui/menubar/MenuBarIcon.h"

#include "core/CharacterTruncation.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Formatting.h"
#include "core/PoolAwaiter.h"
#include "core/SettingsFileService.h"
#include "platform/desktop/FontCoverage.h"
#include "platform/tray/TrayIcon.h"
#include "services/clickup/TimerState.h"
#include "services/clickup/WorklogState.h"
#include "ui/kit/FrameClock.h"

#include <QEasingCurve>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// Used for both record-dot sizes whatever orange says; orange applies only to the clock and the
// bell.
const QColor recordRed(0xff, 0x3b, 0x30);
const QColor pulseOrange(0xff, 0x95, 0x00);
// The primary colour of a tray glyph: light, with a dark rim so that it also stands out on light panels.
const QColor glyphColor(0xf2, 0xf2, 0xf2);
// Semi-transparent dark rim that withRim lays around the non-orange clock and bell.
const QColor glyphRim(0, 0, 0, 140);

// Tooltip while the face has no text.
const QString toolTipWithoutText = QStringLiteral("Pendlow");
// The setting whose change rereads the pulsing switch.
const QString pulsingKey = QStringLiteral("useMenuBarPulsing");
const QString taskSeparator = QStringLiteral(" \u2502 ");
constexpr qint64 minuteMs = 60 * 1000;

// The curve of an ease-in-out animation: cubic Bézier (0.42, 0) (0.58, 1).
const QEasingCurve& easeInOut() {
    // Built on first use and shared afterwards. The curve runs from (0, 0) to (1, 1) through the
    // two control points, and is symmetric, so progress 0.5 gives 0.5.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

// Coordinates are fractions of s, so one drawing serves every icon size: at s = 16 the record
// dot's radius is 0.34 × 16 = 5.44, and the small dot's is 0.24 × 16 = 3.84.
void drawGlyph(QPainter& painter, MenuBarIcon::Symbol symbol, qreal s, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(s / 2, s / 2);
    switch (symbol) {
    case MenuBarIcon::Symbol::recordDot:
    case MenuBarIcon::Symbol::recordDotSmall: {
        const qreal radius = s * (symbol == MenuBarIcon::Symbol::recordDot ? 0.34 : 0.24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, radius, radius);
        break;
    }
    case MenuBarIcon::Symbol::clock: {
        // The stroke is at least 1.5 px (3.2 at s = 32). Taking half the stroke off the radius
        // keeps the ring's outer edge at 0.42 s: at s = 16 that is 6.72 − 0.8 = 5.92.
        const qreal stroke = std::max(1.5, s / 10.0);
        const qreal radius = s * 0.42 - stroke / 2;
        QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
        // Two hands from the centre, one straight up at 0.62 of the radius and one to the right at
        // 0.48.
        painter.drawLine(centre, centre + QPointF(0, -radius * 0.62));
        painter.drawLine(centre, centre + QPointF(radius * 0.48, 0));
        break;
    }
    case MenuBarIcon::Symbol::silentBell: {
        // The bell's outline and its clapper ellipse are filled as one path.
        QPainterPath bell;
        const qreal left = s * 0.20;
        const qreal right = s * 0.80;
        const qreal rim = s * 0.72;
        bell.moveTo(left, rim);
        bell.quadTo(s * 0.27, s * 0.62, s * 0.27, s * 0.45);
        bell.cubicTo(s * 0.27, s * 0.12, s * 0.73, s * 0.12, s * 0.73, s * 0.45);
        bell.quadTo(s * 0.73, s * 0.62, right, rim);
        bell.closeSubpath();
        bell.addEllipse(QPointF(s / 2, s * 0.80), s * 0.09, s * 0.07);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(bell);
        // The slash, with a clear gap around it.
        const QLineF slash(QPointF(s * 0.14, s * 0.12), QPointF(s * 0.86, s * 0.88));
        const qreal stroke = std::max(1.2, s / 12.0);
        // Clear erases a band 2.6 strokes wide through the bell. The slash is then drawn one
        // stroke wide in the middle of it, leaving 0.8 of a stroke of transparent gap on each
        // side.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::transparent, stroke * 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        break;
    }
    }
}

// The times into the pulse (0 to one full period) at which its frame changes, worked out once.
const std::vector<int>& pulseFrameChanges() {
    // Tests every millisecond of one period and records each one where the frame differs from the
    // one before. The list comes out sorted ascending, which std::upper_bound in
    // msUntilNextPulseFrame needs, and 0 itself is never recorded.
    static const std::vector<int> changes = [] {
        std::vector<int> result;
        int previous = MenuBarIcon::pulseFrameAt(0);
        for (int ms = 1; ms < 2 * MenuBarIcon::pulseHalfPeriodMs; ++ms) {
            const int frame = MenuBarIcon::pulseFrameAt(ms);
            if (frame != previous) {
                result.push_back(ms);
                previous = frame;
            }
        }
        return result;
    }();
    return changes;
}

// A glyph in one colour, with a thin dark rim around it.
QImage withRim(const QImage& glyph) {
    // Draws the glyph shifted by each of its eight neighbouring offsets, then uses SourceIn to
    // recolour everything drawn to glyphRim, keeping only its alpha. The glyph itself goes on top,
    // so only the one-pixel outer fringe keeps the rim colour.
    QImage rim(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    rim.fill(Qt::transparent);
    QPainter painter(&rim);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0) {
                painter.drawImage(QPoint(dx, dy), glyph);
            }
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(rim.rect(), glyphRim);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), glyph);
    return rim;
}
} // namespace

MenuBarIcon::RecordGlyphs MenuBarIcon::recordGlyphsFor(const TextFontCoverage& textFontCovers) {
    // When the text font covers the large record character, the text alternates between it and the
    // small glyph.
    if (textFontCovers(U'\u23FA')) {
        return {recordGlyph, recordGlyphSmall};
    }
    // Only a colour font has "⏺": a plain glyph of the geometric shapes, which the text font of "●"
    // has too, at its width.
    for (const QString& standIn : {fisheyeGlyph, ringGlyph}) {
        if (textFontCovers(char32_t(standIn.at(0).unicode()))) {
            return {standIn, recordGlyphSmall};
        }
    }
    // With no candidate covered, both states use the small glyph, so the text no longer
    // alternates.
    return {recordGlyphSmall, recordGlyphSmall};
}

const MenuBarIcon::RecordGlyphs& MenuBarIcon::installedRecordGlyphs() {
    // The fonts are asked once, on the first call's thread; later calls return the same answer.
    static const RecordGlyphs glyphs = recordGlyphsFor(&FontCoverage::textFontCovers);
    return glyphs;
}

const MenuBarIcon::RecordGlyphs& MenuBarIcon::firstRecordGlyphs() {
    // Both states use the small glyph, so on and off show the same character.
    static const RecordGlyphs glyphs{recordGlyphSmall, recordGlyphSmall};
    return glyphs;
}

// A running timer gives its text and the dot that alternates with refreshTrigger, and never
// pulses. Without one, the text is today's total only when that total is above 0, the symbol is
// the bell in silent mode and the clock otherwise, and the clock pulses only when silent mode is
// off and pulsing is on.
MenuBarIcon::Face MenuBarIcon::faceFor(const std::optional<ActiveTimer>& timer, bool refreshTrigger,
                                       bool silentModeActive, double totalTimeToday,
                                       const QString& totalTimeText, bool useMenuBarPulsing,
                                       const RecordGlyphs& glyphs) {
    Face face;
    if (timer) {
        face.text = timerText(*timer, refreshTrigger, glyphs);
        face.symbol = refreshTrigger ? Symbol::recordDot : Symbol::recordDotSmall;
        return face;
    }
    if (totalTimeToday > 0) {
        face.text = totalTimeText;
    }
    face.symbol = silentModeActive ? Symbol::silentBell : Symbol::clock;
    face.shouldPulse = !silentModeActive && useMenuBarPulsing;
    return face;
}

QString MenuBarIcon::timerText(const ActiveTimer& timer, bool refreshTrigger, const RecordGlyphs& glyphs) {
    // The on or off glyph, a space, the elapsed time, the separator, then the start of the task
    // name.
    return (refreshTrigger ? glyphs.on : glyphs.off) + QLatin1Char(' ') + timer.elapsedTimeString() +
           taskSeparator + taskNamePrefix(timer.taskName);
}

QString MenuBarIcon::timerTextAfterGlyph(qint64 elapsedMs, const QString& taskName) {
    // A negative elapsed time, as with a start ahead of the clock, counts as 0.
    return QLatin1Char(' ') + hoursMinutesText(double(std::max<qint64>(0, elapsedMs))) + taskSeparator +
           taskNamePrefix(taskName);
}

QString MenuBarIcon::taskNamePrefix(const QString& name) {
    return firstCharacters(name, taskNameLength);
}

// The phase is brought into [0, period) even for negative input. Progress climbs from 0 to 1 over
// the first half-period and falls back over the second, and the eased progress lowers the opacity
// from 1 to pulseLowOpacity. A quarter into the period gives progress 0.5, so the opacity sits
// halfway between the two.
qreal MenuBarIcon::pulseOpacity(qint64 msIntoPulse) {
    const qint64 period = 2 * pulseHalfPeriodMs;
    const qint64 phase = ((msIntoPulse % period) + period) % period;
    const qreal progress = phase <= pulseHalfPeriodMs ? qreal(phase) / pulseHalfPeriodMs
                                                      : qreal(period - phase) / pulseHalfPeriodMs;
    return 1.0 - (1.0 - pulseLowOpacity) * easeInOut().valueForProgress(progress);
}

int MenuBarIcon::pulseFrameAt(qint64 msIntoPulse) {
    // The opacity range split into pulseFrameCount evenly spaced levels: frame 0 is full opacity,
    // and the last frame is pulseLowOpacity.
    const qreal step = (1.0 - pulseLowOpacity) / (pulseFrameCount - 1);
    // The fade a millisecond into the step: a crossing right at the step's start (the middle of the
    // fade, on a whole second) counts as crossed, on the way down and up alike.
    const qint64 intoStep = ((msIntoPulse % FrameClock::gridMs) + FrameClock::gridMs) % FrameClock::gridMs;
    // The opacity is sampled at one millisecond past the start of the current grid step, so the
    // frame stays the same throughout a step. The clamp catches rounding past either end.
    const int frame = qRound((1.0 - pulseOpacity(msIntoPulse - intoStep + 1)) / step);
    return std::clamp(frame, 0, pulseFrameCount - 1);
}

qreal MenuBarIcon::pulseFrameOpacity(int frame) {
    const qreal step = (1.0 - pulseLowOpacity) / (pulseFrameCount - 1);
    // The inverse of pulseFrameAt: frame i shows at 1 − step × i, with frames out of range
    // clamped.
    return 1.0 - step * std::clamp(frame, 0, pulseFrameCount - 1);
}

int MenuBarIcon::msUntilNextPulseFrame(qint64 msIntoPulse) {
    const qint64 period = 2 * pulseHalfPeriodMs;
    const int phase = int(((msIntoPulse % period) + period) % period);
    const std::vector<int>& changes = pulseFrameChanges();
    if (changes.empty()) {
        return int(period - phase);
    }
    // upper_bound finds the first change strictly after the phase. With none left in this period,
    // it wraps to the first change of the next: with changes at 200 and 1200 in a period of 2000,
    // phase 1500 waits 2000 − 1500 + 200 = 700 ms. With no changes at all, it waits for the
    // period's end.
    const auto next = std::upper_bound(changes.begin(), changes.end(), phase);
    return next != changes.end() ? *next - phase : int(period - phase + changes.front());
}

const QList<int>& MenuBarIcon::iconSizes() {
    // The sizes each icon is drawn at, handed to the tray together.
    static const QList<int> sizes{16, 22, 32};
    return sizes;
}

QImage MenuBarIcon::symbolImage(Symbol symbol, bool orange, qreal opacity, int size) {
    // The full-opacity glyphs are drawn once; the pulse only fades them.
    static QHash<QString, QImage> drawn;
    // The cache key is symbol, orange and size. Opacity is left out because only full-opacity
    // images are stored.
    const QString key = QStringLiteral("%1/%2/%3").arg(int(symbol)).arg(orange).arg(size);
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd()) {
        QImage glyph(size, size, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            QPainter painter(&glyph);
            QColor color = glyphColor;
            if (symbol == Symbol::recordDot || symbol == Symbol::recordDotSmall) {
                color = recordRed;
            } else if (orange) {
                color = pulseOrange;
            }
            drawGlyph(painter, symbol, size, color);
        }
        // Only the light glyphs get a rim; the orange pulse frames and the red dots are drawn
        // without one.
        if ((symbol == Symbol::clock || symbol == Symbol::silentBell) && !orange) {
            glyph = withRim(glyph);
        }
        found = drawn.insert(key, glyph);
    }
    if (opacity >= 1.0) {
        return *found;
    }
    // Each opacity below 1 makes a new faded copy of the cached image, and these copies are not
    // cached; a negative opacity counts as 0.
    QImage faded(found->size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(std::max<qreal>(0.0, opacity));
    painter.drawImage(QPoint(0, 0), *found);
    return faded;
}

QList<QImage> MenuBarIcon::iconImages(Symbol symbol, bool orange, qreal opacity) {
    QList<QImage> images;
    // One image per entry of iconSizes, in that order.
    for (int size : iconSizes()) {
        images.append(symbolImage(symbol, orange, opacity, size));
    }
    return images;
}

// The timer, worklog, settings and tray are held by reference and must outlive the icon. The
// pulsing switch is read here and later reread only when its key changes.
MenuBarIcon::MenuBarIcon(const TimerState& timer, const WorklogState& worklog,
                         const SettingsFileService& settings, TrayIcon& tray, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
    , m_worklog(worklog)
    , m_settings(settings)
    , m_tray(tray)
    , m_useMenuBarPulsing(settings.useMenuBarPulsing()) {
    m_pulseTimer.setSingleShot(true);
    // Single-shot: each frame schedules the next through schedulePulseFrame.
    connect(&m_pulseTimer, &QTimer::timeout, this, &MenuBarIcon::pulseFrame);
    connect(&m_timer, &TimerState::activeTimerChanged, this, &MenuBarIcon::onTimerChanged);
    connect(&m_worklog, &WorklogState::timeEntriesChanged, this, &MenuBarIcon::onTimeEntriesChanged);
    // The switch applies from the next redraw, as the one-second clock brings it.
    connect(&m_settings, &SettingsFileService::settingChanged, this, [this](const QString& key) {
        if (key == pulsingKey) {
            m_useMenuBarPulsing = m_settings.useMenuBarPulsing();
        }
    });
    // m_hasDrawn is still false, so this first redraw sends the text, the icon and the tooltip.
    onTimerChanged();
}

void MenuBarIcon::onTimerChanged() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    // The start is kept as milliseconds since 1970. A missing or invalid start leaves it empty,
    // and the timer then shows as just started.
    m_timerStartMs = timer && timer->startTime.isValid() ? std::optional(timer->startTime.toMSecsSinceEpoch())
                                                         : std::nullopt;
    // Clearing the cached text makes the next redraw build it for the new timer.
    m_textAfterGlyph.clear();
    redraw();
}

void MenuBarIcon::onTimeEntriesChanged() {
    // The total is only marked stale here; redraw recomputes it, and only while no timer runs.
    m_totalIsCurrent = false;
    redraw();
}

const QString& MenuBarIcon::currentTimerTextAfterGlyph(const ActiveTimer& timer) {
    // Milliseconds since 1970 need no time zone: the local time is worked out only when the minute
    // turns (or the clock was set back).
    const qint64 now = Clock::nowMSecs();
    // Reuses the text while now lies within the current minute's [from, until) window.
    if (!m_textAfterGlyph.isEmpty() && now >= m_textAfterGlyphFromMs && now < m_textAfterGlyphUntilMs) {
        return m_textAfterGlyph;
    }
    if (!m_timerStartMs) {
        // No start: it shows as just started, for good.
        m_textAfterGlyph = timerTextAfterGlyph(0, timer.taskName);
        m_textAfterGlyphFromMs = std::numeric_limits<qint64>::min();
        m_textAfterGlyphUntilMs = std::numeric_limits<qint64>::max();
        return m_textAfterGlyph;
    }
    // Example: a start at 10:00:00 with now at 10:02:30 gives elapsed 150000 ms and minutes 2, so
    // the window is from start + 120000 to start + 180000 and the text holds until 10:03:00.
    const qint64 start = *m_timerStartMs;
    const qint64 elapsed = std::max<qint64>(0, now - start);
    const qint64 minutes = elapsed / minuteMs;
    // A start ahead of the clock shows "00:00" until a minute after the start.
    m_textAfterGlyphFromMs = minutes == 0 ? std::numeric_limits<qint64>::min() : start + minutes * minuteMs;
    m_textAfterGlyphUntilMs = start + (minutes + 1) * minuteMs;
    m_textAfterGlyph = timerTextAfterGlyph(elapsed, timer.taskName);
    return m_textAfterGlyph;
}

void MenuBarIcon::setRecordGlyphs(const RecordGlyphs& glyphs) {
    // An unchanged answer costs no redraw.
    if (glyphs == m_glyphs) {
        return;
    }
    m_glyphs = glyphs;
    redraw();
}

void MenuBarIcon::askRecordGlyphs(RecordGlyphsQuestion question) {
    // The question runs through onPool. whenDone hands the answer to the lambda with this as
    // context, or logs the failure with the message given.
    whenDone(
        onPool(std::move(question)), this,
        [this](const RecordGlyphs& answer) {
            setRecordGlyphs(answer);
            emit recordGlyphsAnswered();
        },
        loggedAs(QStringLiteral("Could not ask the fonts for the record glyphs"), Log::Category::ui));
}

void MenuBarIcon::setSilentModeActive(bool active) {
    // Redraws only on a real change; the popover's visibility below likewise touches only the
    // tooltip.
    if (m_silentModeActive == active) {
        return;
    }
    m_silentModeActive = active;
    redraw();
}

void MenuBarIcon::setPopoverVisible(bool visible) {
    if (m_popoverVisible == visible) {
        return;
    }
    m_popoverVisible = visible;
    updateToolTip();
}

QString MenuBarIcon::toolTipText() const {
    return m_face.text.isEmpty() ? toolTipWithoutText : m_face.text;
}

void MenuBarIcon::updateToolTip() {
    // Some trays (xfce4-panel) keep a shown tooltip above every window, the open popover too: none
    // while the popover is open.
    m_tray.setToolTip(m_popoverVisible ? QString() : toolTipText());
}

void MenuBarIcon::setRefreshTrigger(bool trigger) {
    // There is no guard here: redraw's face comparison skips a face that has not changed.
    m_refreshTrigger = trigger;
    redraw();
}

void MenuBarIcon::redraw() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    Face face;
    if (timer) {
        // The glyph changes with refreshTrigger, while the text after it comes from the per-minute
        // cache.
        face.text = (m_refreshTrigger ? m_glyphs.on : m_glyphs.off) + currentTimerTextAfterGlyph(*timer);
        face.symbol = m_refreshTrigger ? Symbol::recordDot : Symbol::recordDotSmall;
    } else {
        // Today's total shows only while no timer runs.
        if (!m_totalIsCurrent || m_totalGrows) {
            const QList<TimeEntry>& entries = m_worklog.timeEntries();
            m_totalGrows = std::any_of(entries.begin(), entries.end(),
                                       [](const TimeEntry& entry) { return entry.isRunning(); });
            m_total = m_worklog.totalDuration();
            m_totalText = m_total > 0 ? hoursMinutesText(m_total) : QString();
            m_totalIsCurrent = true;
        }
        face = faceFor(std::nullopt, m_refreshTrigger, m_silentModeActive, m_total, m_totalText,
                       m_useMenuBarPulsing, m_glyphs);
    }
    // An unchanged face skips the tray calls and the faceChanged signal.
    if (m_hasDrawn && face == m_face) {
        return;
    }
    const bool firstDraw = !m_hasDrawn;
    // Text and icon are compared separately, so a text-only change does not set the icon again or
    // restart the pulse.
    const bool textChanged = firstDraw || face.text != m_face.text;
    const bool iconChanged =
        firstDraw || face.symbol != m_face.symbol || face.shouldPulse != m_face.shouldPulse;
    m_face = face;
    m_hasDrawn = true;
    if (textChanged) {
        m_tray.setLabel(face.text, face.text);
        updateToolTip();
    }
    if (iconChanged) {
        // setPulsing comes first because drawIcon branches on m_isPulsing.
        setPulsing(face.shouldPulse);
        drawIcon();
    }
    emit faceChanged();
}

void MenuBarIcon::setPulsing(bool pulsing) {
    if (pulsing == m_isPulsing) {
        return;
    }
    m_isPulsing = pulsing;
    // −1 matches no frame, so the next pulseFrame always sends an icon.
    m_shownPulseFrame = -1;
    if (!pulsing) {
        m_pulseTimer.stop();
    }
}

void MenuBarIcon::setPulsePaused(bool paused) {
    if (paused == m_pulsePaused) {
        return;
    }
    m_pulsePaused = paused;
    if (paused) {
        m_pulseTimer.stop();
    } else if (m_isPulsing) {
        // Resuming shows the current frame at once and schedules the next one.
        pulseFrame();
    }
}

void MenuBarIcon::drawIcon() {
    if (!m_isPulsing) {
        // m_clockOpacity is 1 whenever the icon is still.
        m_clockOpacity = 1.0;
        // The symbols' images are made once: the record dot alternates every second.
        auto images = m_symbolImages.constFind(m_face.symbol);
        if (images == m_symbolImages.constEnd()) {
            // Images are cached per symbol for the icon's lifetime, at full opacity and without
            // orange.
            images = m_symbolImages.insert(m_face.symbol, iconImages(m_face.symbol, false, 1.0));
        }
        m_tray.setIcon(*images);
        emit iconChanged();
        return;
    }
    pulseFrame();
}

void MenuBarIcon::pulseFrame() {
    if (!m_isPulsing) {
        return;
    }
    const int frame = pulseFrameAt(msIntoPulse());
    // The tray gets an icon only when the frame changes; the next wake-up is scheduled either way.
    if (frame != m_shownPulseFrame) {
        m_shownPulseFrame = frame;
        m_clockOpacity = pulseFrameOpacity(frame);
        m_tray.setIcon(pulseFrameImages(frame));
        emit iconChanged();
    }
    schedulePulseFrame();
}

void MenuBarIcon::schedulePulseFrame() {
    // A paused or still icon has no pending frame timer.
    if (!m_isPulsing || m_pulsePaused) {
        m_pulseTimer.stop();
        return;
    }
    // Starts the timer for the absolute FrameClock time of the next frame change, measured from
    // the same pulse position as pulseFrameAt.
    FrameClock::startAt(m_pulseTimer, FrameClock::nowMs() + msUntilNextPulseFrame(msIntoPulse()));
}

qint64 MenuBarIcon::msIntoPulse() {
    // pulsePhaseOffsetMs shifts where in the pulse the frame clock's time falls.
    return FrameClock::nowMs() + pulsePhaseOffsetMs;
}

const QList<QImage>& MenuBarIcon::pulseFrameImages(int frame) {
    // Every frame is built on first use: the orange clock at each frame's opacity, for all icon
    // sizes.
    if (m_pulseFrames.isEmpty()) {
        m_pulseFrames.reserve(pulseFrameCount);
        for (int i = 0; i < pulseFrameCount; ++i) {
            m_pulseFrames.append(iconImages(Symbol::clock, true, pulseFrameOpacity(i)));
        }
    }
    return m_pulseFrames.at(std::clamp(frame, 0, pulseFrameCount - 1));
}
