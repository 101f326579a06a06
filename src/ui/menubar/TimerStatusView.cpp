/*
 * Shows the running timer or, when none runs, an idle box: two forms stacked in one layout, of
 * which updateForm keeps exactly one visible. The constructor builds both forms, then connects the
 * timer and worklog states' change signals to updateForm, updateError and updateTimes, and applies
 * every current state once. A one-second QTimer, started on show and stopped on hide, calls tick,
 * which refreshes the elapsed time or today's total. The loading spinner and the idle title and
 * hint come from values the owner pushes in through setLoading and setKeychainAccess. The buttons
 * act only through callbacks the owner sets.
 */
#include "ui/menubar/TimerStatusView.h"

#include "core/CharacterTruncation.h"
#include "services/clickup/TimerState.h"
#include "services/clickup/WorklogState.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"
#include "ui/menubar/KeyringAccessText.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Writes the text only when it differs, so the once-a-second tick calls setText only when the
// displayed string actually changes.
void setIfDifferent(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}
} // namespace

TimerStatusView::TimerStatusView(const TimerState& timer, const WorklogState& worklog, QWidget* parent)
    : QWidget(parent)
    , m_timer(timer)
    , m_worklog(worklog) {
    // The forms are built before anything else because every update method below dereferences
    // their label and row pointers, which stay null until then.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildRunningForm());
    layout->addWidget(buildIdleForm());

    m_clock.setInterval(clockIntervalMs);
    // On whole seconds, like the application's clock: both wake the process once a second together.
    m_clock.setTimerType(Qt::VeryCoarseTimer);
    // The clock is only connected here; showEvent starts it, so a view that is never shown never
    // ticks.
    connect(&m_clock, &QTimer::timeout, this, &TimerStatusView::tick);

    // Each state signal goes to the narrowest update: a timer starting or stopping swaps the
    // forms, an error change redraws only the error row, and new time entries refresh only the
    // times.
    connect(&m_timer, &TimerState::activeTimerChanged, this, &TimerStatusView::updateForm);
    connect(&m_timer, &TimerState::errorChanged, this, &TimerStatusView::updateError);
    connect(&m_worklog, &WorklogState::timeEntriesChanged, this, &TimerStatusView::updateTimes);
    // Applies the states as they stand now, since the signals above fire only on later changes;
    // updateForm also runs updateTimes and updateError.
    updateForm();
    updateLoading();
    updateKeychainAccess();
}

QWidget* TimerStatusView::buildRunningForm() {
    m_runningForm = new QWidget(this);
    m_runningForm->setObjectName(QStringLiteral("runningForm"));
    // Colors are read from the palette once, here, so the form's green, red and secondary tones
    // are fixed at build time.
    const QPalette& colors = palette();
    const QColor green = PopoverStyle::green(colors);
    const QColor secondary = PopoverStyle::secondaryText(colors);

    m_elapsedLabel = new QLabel(m_runningForm);
    m_elapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    m_elapsedLabel->setFont(PopoverStyle::monospacedFont(24, QFont::Bold));
    PopoverStyle::setTextColor(m_elapsedLabel, green);
    QLabel* play =
        PopoverStyle::symbolLabel(QStringLiteral("media-playback-start"), 14, green, m_runningForm);

    auto* timeLine = new QHBoxLayout;
    timeLine->setSpacing(6);
    timeLine->addWidget(m_elapsedLabel, 0, Qt::AlignVCenter);
    timeLine->addWidget(play, 0, Qt::AlignVCenter);
    timeLine->addStretch(1);

    // Starts empty; updateForm fills it with the shortened task name whenever a timer is active.
    m_taskNameLabel = new ElidedLabel(QString(), m_runningForm);
    m_taskNameLabel->setShowsWholeTextWhenElided(true);
    m_taskNameLabel->setObjectName(QStringLiteral("taskNameLabel"));
    m_taskNameLabel->setFont(PopoverStyle::font(12));
    PopoverStyle::setTextColor(m_taskNameLabel, secondary);

    m_stopButton = new QPushButton(QStringLiteral("Stop"), m_runningForm);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setFont(PopoverStyle::font(12, QFont::Medium));
    m_stopButton->setCursor(Qt::PointingHandCursor);
    // NoFocus keeps a click on Stop from pulling keyboard focus into the popover.
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    // The stop glyph is drawn white to stand out on the red fill set below, and the icon box uses
    // the same 10-point symbol size for both sides.
    m_stopButton->setIcon(
        QIcon(PopoverStyle::symbol(QStringLiteral("media-playback-stop"), 10, this, Qt::white)));
    m_stopButton->setIconSize(QSize(PopoverStyle::symbolSize(10, this), PopoverStyle::symbolSize(10, this)));
    m_stopButton->setStyleSheet(PopoverStyle::filledButtonStyleSheet(PopoverStyle::red(colors)));
    connect(m_stopButton, &QPushButton::clicked, this, &TimerStatusView::stopTimer);

    // The Stop button stands beside the elapsed time only, so that the task name below has the
    // row's whole width: a name of 50 characters is shown whole.
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addLayout(timeLine, 1);
    top->addWidget(m_stopButton, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(top);
    texts->addWidget(m_taskNameLabel);

    // Open and Copy act on whichever timer is active at click time, not on one captured here.
    m_openButton = PopoverStyle::plainButton(QStringLiteral("Open in ClickUp"),
                                             QStringLiteral("external-link"), 11, secondary, m_runningForm);
    m_openButton->setObjectName(QStringLiteral("openInClickUpButton"));
    connect(m_openButton, &QToolButton::clicked, this, &TimerStatusView::openInClickUp);
    m_copyButton = PopoverStyle::plainButton(QStringLiteral("Copy ID"), QStringLiteral("edit-copy"), 11,
                                             secondary, m_runningForm);
    m_copyButton->setObjectName(QStringLiteral("copyIdButton"));
    connect(m_copyButton, &QToolButton::clicked, this, &TimerStatusView::copyId);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(m_openButton);
    actions->addWidget(m_copyButton);
    actions->addStretch(1);

    auto* form = new QVBoxLayout(m_runningForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addLayout(texts);
    form->addLayout(actions);
    return m_runningForm;
}

QWidget* TimerStatusView::buildIdleForm() {
    m_idleForm = new QWidget(this);
    m_idleForm->setObjectName(QStringLiteral("idleForm"));
    const QPalette& colors = palette();
    const QColor orange = PopoverStyle::orange(colors);
    const QColor secondary = PopoverStyle::secondaryText(colors);

    // The style sheet selects the frame by its object name, so the tinted fill and rounded border
    // apply to the box alone and do not cascade to the labels inside it. The colors are the orange
    // at 8% and 25% alpha, written as #AARRGGBB so the alpha is kept.
    auto* box = new QFrame(m_idleForm);
    box->setObjectName(QStringLiteral("noTimerBox"));
    box->setStyleSheet(QStringLiteral("QFrame#noTimerBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 10px; }")
                           .arg(PopoverStyle::withAlpha(orange, 0.08).name(QColor::HexArgb),
                                PopoverStyle::withAlpha(orange, 0.25).name(QColor::HexArgb)));
    // Head and hint are built with the box as parent before the box's own layout exists, then
    // added to that layout.
    QLayout* head = buildIdleHead(box, orange, secondary);
    QLayout* hintLine = buildIdleHint(box, orange);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(8);
    boxLayout->addLayout(head);
    boxLayout->addLayout(hintLine);

    // Runs after m_idleForm is set because the error row is parented to it; the row sits below the
    // box, outside the orange frame.
    buildErrorRow(secondary);

    auto* form = new QVBoxLayout(m_idleForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addWidget(box);
    form->addWidget(m_errorRow);
    return m_idleForm;
}

QLayout* TimerStatusView::buildIdleHead(QWidget* box, const QColor& orange, const QColor& secondary) {
    QLabel* clock = PopoverStyle::symbolLabel(QStringLiteral("appointment-missed"), 28, orange, box);

    auto* title = new QLabel(QStringLiteral("No Timer Running"), box);
    title->setObjectName(QStringLiteral("noTimerTitle"));
    title->setFont(PopoverStyle::font(15, QFont::DemiBold));
    // Kept so updateKeychainAccess can replace the title; the text set here matches its available
    // case.
    m_idleTitle = title;

    // The row starts visible; updateTimes hides it when nothing is logged and compares against
    // this visibility on each tick.
    m_loggedTodayRow = new QWidget(box);
    m_loggedTodayRow->setObjectName(QStringLiteral("loggedTodayRow"));
    QLabel* smallClock =
        PopoverStyle::symbolLabel(QStringLiteral("appointment-soon"), 10, secondary, m_loggedTodayRow);
    m_loggedTodayLabel = new QLabel(m_loggedTodayRow);
    m_loggedTodayLabel->setObjectName(QStringLiteral("loggedTodayLabel"));
    m_loggedTodayLabel->setFont(PopoverStyle::font(11));
    PopoverStyle::setTextColor(m_loggedTodayLabel, secondary);
    auto* loggedLine = new QHBoxLayout(m_loggedTodayRow);
    loggedLine->setContentsMargins(0, 0, 0, 0);
    loggedLine->setSpacing(4);
    loggedLine->addWidget(smallClock, 0, Qt::AlignVCenter);
    loggedLine->addWidget(m_loggedTodayLabel, 0, Qt::AlignVCenter);
    loggedLine->addStretch(1);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(title);
    titles->addWidget(m_loggedTodayRow);

    // A regular spinner is 32 px; this one is drawn at 0.7 of that.
    m_loadingIndicator = new ProgressIndicator(22, box);
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(clock, 0, Qt::AlignVCenter);
    head->addLayout(titles, 1);
    head->addWidget(m_loadingIndicator, 0, Qt::AlignVCenter);
    return head;
}

QLayout* TimerStatusView::buildIdleHint(QWidget* box, const QColor& orange) {
    const QColor hintColor = PopoverStyle::withAlpha(orange, 0.8);
    QLabel* bulb = PopoverStyle::symbolLabel(QStringLiteral("lightbulb"), 10, hintColor, box);
    auto* hint = new QLabel(QStringLiteral("Select a task from planning to start tracking"), box);
    hint->setObjectName(QStringLiteral("hintLabel"));
    // Kept for updateKeychainAccess, which rewrites this text when the secret store is locked or
    // missing.
    m_hintLabel = hint;
    hint->setFont(PopoverStyle::font(11));
    // Word wrap lets the longer locked or unavailable hints fit the box's width.
    hint->setWordWrap(true);
    PopoverStyle::setTextColor(hint, hintColor);
    auto* hintLine = new QHBoxLayout;
    hintLine->setSpacing(4);
    // AlignTop keeps the bulb beside the first line when the hint wraps.
    hintLine->addWidget(bulb, 0, Qt::AlignTop);
    hintLine->addWidget(hint, 1);
    return hintLine;
}

void TimerStatusView::buildErrorRow(const QColor& secondary) {
    m_errorRow = new QWidget(m_idleForm);
    m_errorRow->setObjectName(QStringLiteral("timerErrorRow"));
    QLabel* warning = PopoverStyle::symbolLabel(QStringLiteral("data-warning"), 11, std::nullopt, m_errorRow);
    m_errorLabel = new QLabel(m_errorRow);
    m_errorLabel->setObjectName(QStringLiteral("timerErrorLabel"));
    m_errorLabel->setFont(PopoverStyle::font(11));
    m_errorLabel->setWordWrap(true);
    // PlainText shows the error description literally, so markup characters in a message are never
    // read as rich text.
    m_errorLabel->setTextFormat(Qt::PlainText);
    PopoverStyle::setTextColor(m_errorLabel, secondary);
    auto* errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 4, 0, 0);
    errorLine->setSpacing(6);
    errorLine->addWidget(warning, 0, Qt::AlignTop);
    errorLine->addWidget(m_errorLabel, 1);
}

QString TimerStatusView::shortenedTaskName(const QString& name) {
    // Used both for the row's text and for the title passed to the URL opener, so the two match.
    return truncatedToCharacters(name, taskNameLimit);
}

void TimerStatusView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes at once so the view never opens showing a value up to a second old, then starts
    // ticking.
    tick();
    m_clock.start();
}

void TimerStatusView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopping here means a hidden view causes no timer wakeups.
    m_clock.stop();
}

void TimerStatusView::setLoading(bool loading) {
    m_isLoading = loading;
    updateLoading();
}

void TimerStatusView::setKeychainAccess(SecretStore::Access access) {
    m_keychainAccess = access;
    updateKeychainAccess();
}

void TimerStatusView::tick() {
    updateTimes();
}

void TimerStatusView::updateForm() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    // Exactly one form is visible: the running form when a timer exists, the idle one otherwise.
    m_runningForm->setVisible(timer.has_value());
    m_idleForm->setVisible(!timer.has_value());
    // The name is written only for a running timer; with none, the label keeps its old text,
    // hidden along with its form.
    if (timer) {
        m_taskNameLabel->setText(shortenedTaskName(timer->taskName));
    }
    // Times and error follow the form switch, because which labels they touch depends on whether a
    // timer runs.
    updateTimes();
    updateError();
}

void TimerStatusView::updateTimes() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    // While a timer runs, only the elapsed label is refreshed and the idle labels are left as they
    // are.
    if (timer) {
        setIfDifferent(m_elapsedLabel, timer->elapsedTimeString());
        return;
    }
    // A total of zero hides the row instead of showing zero logged. The label is rewritten only
    // when there is something to show: a nonzero total yields its totalTimeText followed by "
    // logged today".
    const bool anythingLogged = m_worklog.totalDuration() > 0;
    if (anythingLogged) {
        setIfDifferent(m_loggedTodayLabel, m_worklog.totalTimeText() + QStringLiteral(" logged today"));
    }
    // isVisibleTo asks whether the row would be visible within the idle form, and it answers even
    // while the form or popover is hidden. The comparison is therefore correct on every tick, and
    // setVisible runs only on a real change.
    if (m_loggedTodayRow->isVisibleTo(m_idleForm) != anythingLogged) {
        m_loggedTodayRow->setVisible(anythingLogged);
    }
}

// The error shows only while no timer runs.
void TimerStatusView::updateError() {
    const std::optional<APIError>& error = m_timer.error();
    if (error) {
        // The text is replaced only while an error exists; clearing the error just hides the row
        // and leaves the old text in it.
        m_errorLabel->setText(error->description());
    }
    m_errorRow->setVisible(error.has_value());
}

void TimerStatusView::updateKeychainAccess() {
    // Each access value sets both title and hint. The available case restores the texts the idle
    // form was built with, so the box reverts once the store is readable again.
    switch (m_keychainAccess) {
    case SecretStore::Access::available:
        setIfDifferent(m_idleTitle, QStringLiteral("No Timer Running"));
        setIfDifferent(m_hintLabel, QStringLiteral("Select a task from planning to start tracking"));
        break;
    case SecretStore::Access::locked:
        setIfDifferent(m_idleTitle, KeyringAccessText::lockedTitle);
        setIfDifferent(m_hintLabel, KeyringAccessText::unlockHint(QStringLiteral("timer")));
        break;
    case SecretStore::Access::unavailable:
        setIfDifferent(m_idleTitle, KeyringAccessText::unavailableTitle);
        setIfDifferent(m_hintLabel, KeyringAccessText::unavailableHint);
        break;
    }
}

void TimerStatusView::updateLoading() {
    m_loadingIndicator->setVisible(m_isLoading);
}

void TimerStatusView::stopTimer() {
    // Without a stopper set by the owner, Stop does nothing.
    if (m_timerStopper) {
        m_timerStopper();
    }
}

void TimerStatusView::openInClickUp() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    // Needs both an active timer and an opener; the title is the same shortened name the row
    // shows.
    if (timer && m_urlOpener) {
        m_urlOpener(timer->taskUrl, shortenedTaskName(timer->taskName));
    }
}

void TimerStatusView::copyId() {
    const std::optional<ActiveTimer>& timer = m_timer.activeTimer();
    // With no timer the click is ignored; otherwise the task ID goes to the system clipboard as
    // text.
    if (timer) {
        QGuiApplication::clipboard()->setText(timer->taskId);
    }
}
