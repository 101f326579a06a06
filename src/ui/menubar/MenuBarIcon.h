#pragma once

#include "services/clickup/ActiveTimer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class TimerState;
class TrayIcon;
class SettingsFileService;
class WorklogState;

// The tray item's face, drawn from the timer and today's worklog: while a timer runs, a blinking record dot
// and the text "⏺ 01:05 │ Implement the logi" (glyph, elapsed hours and minutes, the first 18 characters
// of the task name; the glyph alternates with "●", both drawn by text fonts: see RecordGlyphs); otherwise
// the silent-mode bell or a clock, with today's logged total as text when there is any. The clock pulses
// orange (full to 40 % opacity and back, one second each way) while no timer runs, silent mode is off and
// "useMenuBarPulsing" is on (an absent setting counts as on).
//
// Trays that show text get the text as label (StatusNotifierItem); every tray gets it as tooltip
// ("Pendlow" when there is no text), except while the popover is open: then the tooltip is empty, so
// that no tray keeps it over the popover, and it comes back when the popover closes. The face is computed
// again on every change of the timer, silent mode or today's entries, and on every tick of the application's
// one-second clock, which also makes the dot blink; only what changed is sent to the tray. A tick does only
// what a second changes: the setting is read when the store says it changed (it applies from the next
// redraw), today's total when the entries change, and the timer's elapsed text when its minute turns.
// GUI thread only.
// Its owner hands in the silent-mode flag and whether the popover is open (MenuBarView::bindMenuBarIcon).
//
// The pulse is a short cycle of pre-rendered icons, one for each of pulseFrameCount opacities from
// 1.0 down to 0.4, drawn once per label. The label swaps to the next icon only when the eased fade
// crosses into the next opacity, so the tray gets three new icons a second and the same icon
// objects over and over (trays and Qt cache what they make of an icon by its identity). The pulse
// runs on FrameClock: a frame changes only at a whole step of that clock (the first step after
// the fade crossed), and the middle of each fade falls on a whole second, so that the process wakes
// for the pulse together with the application's one-second clock and the panel's pulse. While the
// pulse is paused (the screen is blanked) nothing is sent.
class MenuBarIcon : public QObject {
    Q_OBJECT

public:
    enum class Symbol { recordDot, recordDotSmall, silentBell, clock };
    Q_ENUM(Symbol)

    // What the label shows.
    struct Face {
        QString text; // the timer line, today's total, or empty
        Symbol symbol = Symbol::clock;
        bool shouldPulse = false; // the clock pulses orange
        bool operator==(const Face&) const = default;
    };

    static constexpr int taskNameLength = 18;
    static constexpr int pulseHalfPeriodMs = 1000;
    static constexpr qreal pulseLowOpacity = 0.4;
    // The pulse's opacities: 1.0, 0.8, 0.6 and 0.4.
    static constexpr int pulseFrameCount = 4;
    // The pulse's time is FrameClock's shifted by this much: the middle of a fade (500 ms into it)
    // falls on a whole second of FrameClock, where the application's clock ticks.
    static constexpr int pulsePhaseOffsetMs = 500;

    // The record dot's two glyphs, one for each phase of its blink. Both must come from text fonts:
    // where only a colour emoji font has a glyph, tooltips and panels draw it as a coloured picture
    // (an orange square for "⏺"), whatever variation selector follows it.
    struct RecordGlyphs {
        QString on;  // while refreshTrigger is true
        QString off; // while it is false: "●" (U+25CF)
        bool operator==(const RecordGlyphs&) const = default;
    };
    static inline const QString recordGlyph = QStringLiteral("\u23FA\uFE0E");
    static inline const QString recordGlyphSmall = QStringLiteral("\u25CF");
    // Stand-ins for "⏺" where no text font has it, in order of preference: the fisheye "◉" (U+25C9),
    // then the ring "○" (U+25CB). Text fonts draw them with "●" at one width.
    static inline const QString fisheyeGlyph = QStringLiteral("\u25C9");
    static inline const QString ringGlyph = QStringLiteral("\u25CB");
    // Whether a text font (one without colour glyphs) has the character.
    using TextFontCoverage = std::function<bool(char32_t)>;
    // "⏺" (U+23FA, with the text presentation selector U+FE0E) and "●" where a text font has "⏺";
    // otherwise the first stand-in that a text font has, and "●".
    static RecordGlyphs recordGlyphsFor(const TextFontCoverage& textFontCovers);
    // The glyphs for the fonts installed, asked of fontconfig once (it reads its configuration and
    // font lists the first time: some milliseconds).
    static const RecordGlyphs& installedRecordGlyphs();
    // The glyphs a label starts with, before the fonts are asked: "●" in both phases, which every
    // text font has.
    static const RecordGlyphs& firstRecordGlyphs();
    using RecordGlyphsQuestion = std::function<RecordGlyphs()>;

    // The face for the given state. refreshTrigger picks the glyph: glyphs.on when true, glyphs.off when
    // false.
    static Face faceFor(const std::optional<ActiveTimer>& timer, bool refreshTrigger, bool silentModeActive,
                        double totalTimeToday, const QString& totalTimeText, bool useMenuBarPulsing,
                        const RecordGlyphs& glyphs = installedRecordGlyphs());
    // "⏺ 01:05 │ Implement the logi".
    static QString timerText(const ActiveTimer& timer, bool refreshTrigger,
                             const RecordGlyphs& glyphs = installedRecordGlyphs());
    // The text after the glyph, for a timer that has run elapsedMs: " 01:05 │ Implement the logi".
    static QString timerTextAfterGlyph(qint64 elapsedMs, const QString& taskName);
    // The first taskNameLength user-perceived characters of the name, without an ellipsis.
    static QString taskNamePrefix(const QString& name);
    // The clock's opacity at a time into the pulse: 1.0 at 0, 0.4 at 1 s, 1.0 at 2 s, eased in and out.
    static qreal pulseOpacity(qint64 msIntoPulse);
    // The frame of the pulse at a time into it: the index of the opacity nearest the eased fade at
    // the start of the FrameClock step the time falls in.
    static int pulseFrameAt(qint64 msIntoPulse);
    static qreal pulseFrameOpacity(int frame);
    // Milliseconds from a time into the pulse until the frame changes.
    static int msUntilNextPulseFrame(qint64 msIntoPulse);
    // The icon of a symbol in the sizes the tray may draw; orange for the pulsing clock.
    static QList<QImage> iconImages(Symbol symbol, bool orange, qreal opacity);
    static QImage symbolImage(Symbol symbol, bool orange, qreal opacity, int size);
    static const QList<int>& iconSizes();

    // settings: "useMenuBarPulsing", read now and again when the store signals its change.
    MenuBarIcon(const TimerState& timer, const WorklogState& worklog, const SettingsFileService& settings,
                TrayIcon& tray, QObject* parent = nullptr);

    // The record dot's glyphs: firstRecordGlyphs() until set or answered.
    void setRecordGlyphs(const RecordGlyphs& glyphs);
    // Asks the question (by default installedRecordGlyphs()) on a pool thread and sets its answer on
    // the GUI thread, from the next redraw on, then emits recordGlyphsAnswered. Asked once the tray
    // icon shows, so that reading the font configuration does not delay it. An icon destroyed first
    // drops the answer; the application's end drains the pool as for any other work handed to it.
    void askRecordGlyphs(RecordGlyphsQuestion question = &installedRecordGlyphs);

    void setSilentModeActive(bool active);
    void setPopoverVisible(bool visible);

    // The application's one-second clock: the glyph follows the trigger, and the face is redrawn.
    void setRefreshTrigger(bool trigger);
    // Computes the face from the state and sends what changed to the tray.
    void redraw();
    // Holds the pulse (while the screen is blanked or locked): no frame goes to the tray until it
    // is resumed.
    void setPulsePaused(bool paused);
    bool isPulsePaused() const { return m_pulsePaused; }

    const Face& face() const { return m_face; }
    // The tooltip for the present face (what the tray shows while the popover is closed).
    QString toolTipText() const;
    bool refreshTrigger() const { return m_refreshTrigger; }
    // The pulse is running.
    bool isPulsing() const { return m_isPulsing; }
    // The opacity the clock was last drawn with.
    qreal clockOpacity() const { return m_clockOpacity; }
    // The pulse's next frame is due (its timer runs).
    bool isPulseScheduled() const { return m_pulseTimer.isActive(); }

Q_SIGNALS:
    void faceChanged();
    // A new icon went to the tray (a change of symbol, or a frame of the pulse).
    void iconChanged();
    // The answer of askRecordGlyphs is set.
    void recordGlyphsAnswered();

private:
    void onTimerChanged();
    void onTimeEntriesChanged();
    // The timer's text after the glyph, made again only when its minute has turned.
    const QString& currentTimerTextAfterGlyph(const ActiveTimer& timer);
    void setPulsing(bool pulsing);
    void drawIcon();
    void pulseFrame();
    void updateToolTip();
    void schedulePulseFrame();
    const QList<QImage>& pulseFrameImages(int frame);
    static qint64 msIntoPulse();

    const TimerState& m_timer;
    const WorklogState& m_worklog;
    const SettingsFileService& m_settings;
    TrayIcon& m_tray;
    RecordGlyphs m_glyphs = firstRecordGlyphs();
    bool m_useMenuBarPulsing = true;
    // The running timer's start (ms since 1970, none when unknown) and its text after the glyph,
    // valid from m_textAfterGlyphFromMs until (not including) m_textAfterGlyphUntilMs.
    std::optional<qint64> m_timerStartMs;
    QString m_textAfterGlyph;
    qint64 m_textAfterGlyphFromMs = 0;
    qint64 m_textAfterGlyphUntilMs = 0;
    // Today's total and its text while no timer runs; made again when the entries change, and on
    // every redraw while an entry still runs (it grows with the clock).
    bool m_totalIsCurrent = false;
    bool m_totalGrows = false;
    double m_total = 0;
    QString m_totalText;
    bool m_silentModeActive = false;
    bool m_popoverVisible = false;
    Face m_face;
    bool m_hasDrawn = false;
    bool m_refreshTrigger = false;
    bool m_isPulsing = false;
    bool m_pulsePaused = false;
    qreal m_clockOpacity = 1.0;
    int m_shownPulseFrame = -1;
    // The pulse's icons, drawn on first use: one list of sizes per frame.
    QList<QList<QImage>> m_pulseFrames;
    // The still symbols' icons, drawn on first use.
    QHash<Symbol, QList<QImage>> m_symbolImages;
    QTimer m_pulseTimer;
};
