/*
 * Builds the popover's footer and keeps it in step with silent mode and the e-mail forwarder. The
 * constructor calls the build helpers from top to bottom, each making and wiring its widgets, then
 * stacks their results in nested vertical layouts. Silent mode's activeChanged and endChanged
 * signals choose between the countdown line and the duration menu and refresh the text;
 * updateCountdown runs the countdown timer only while silent mode is on and the footer is visible.
 * Button actions are queued with later and guarded by QPointer or by the queued call's context.
 * The forwarder's finished signal ends the busy state and shows the outcome for
 * forwardingResultMs.
 */
#include "ui/menubar/FooterView.h"

#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Formatting.h"
#include "core/Log.h"
#include "platform/web/PopupBrowserService.h"
#include "services/alerts/SilentMode.h"
#include "services/forwarding/EmailForwarder.h"
#include "services/forwarding/ForwardingClient.h"
#include "services/updates/UpdateService.h"
#include "ui/kit/PopoverStyle.h"
#include "ui/kit/ProgressIndicator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Point size of the buttons and the silent label; the version and outcome labels set their own
// sizes.
constexpr qreal pointSize = 12;
// Settings tooltip while no settings action is set; setSettingsAction clears it once one is.
const QString settingsUnavailable =
    QStringLiteral("The settings window is not available in this version yet");

// The outcome of a forward: its text wrapped to the footer's width in a frameless scrolling box, as
// high as the text where the popover has the room and lower, scrolling, where it has not (never lower
// than a line); it asks for no height beyond its text, and the buttons around it keep theirs.
class ForwardingResultArea : public QScrollArea {
public:
    // setWidget reparents the label into the viewport. Because widgetResizable is on, the label
    // takes the viewport's width, so word wrap follows the footer's width. With horizontal
    // scrolling off, long text wraps instead of widening the area.
    ForwardingResultArea(QLabel* text, QWidget* parent)
        : QScrollArea(parent)
        , m_text(text) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Maximum lets the layout give the area less than sizeHint, down to minimumSizeHint, but
        // never more, so spare room never goes to the outcome.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        setWidget(text);
        // The footer's background shows through.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
    }

    // The hinted height is the label's wrapped height at the current width, so three wrapped lines
    // ask for three lines. A zero width leaves the width to the layout.
    QSize sizeHint() const override { return QSize(0, textHeight()); }
    QSize minimumSizeHint() const override {
        // The area can shrink to one line, or to the text's own height if that is less: with a
        // line spacing of 14 and text 42 high, the minimum is 14 and the rest scrolls.
        return QSize(0, std::min(textHeight(), m_text->fontMetrics().lineSpacing()));
    }

protected:
    // A new width changes the wrapped height, so the layout is asked for the hint again.
    // Height-only resizes come from the layout itself and are skipped, which avoids a resize loop.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // The text's height follows the width.
        if (event->size().width() != event->oldSize().width()) {
            updateGeometry();
        }
    }

private:
    // With word wrap on, heightForWidth gives the label's height when wrapped at the area's width.
    int textHeight() const { return m_text->heightForWidth(width()); }

    QLabel* m_text;
};

// Runs the action once the current event has been handled, as the buttons' tasks do.
void later(QObject* context, std::function<void()> action) {
    // The queued call runs from the event loop after the click handler returns. It is bound to
    // context, so it does not run once context is destroyed.
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

} // namespace

// Services holds references, so the silent mode and the forwarder must outlive the footer. Quit
// falls back to QApplication::quit until setQuitAction replaces it.
FooterView::FooterView(Services services, QWidget* parent)
    : QWidget(parent)
    , m_silentMode(services.silentMode)
    , m_forwarder(services.forwarder)
    , m_urlOpener(std::move(services.openPage))
    , m_quitAction([] { QApplication::quit(); }) {
    // The palette is read once here, so colours are fixed at construction; only the outcome label
    // rereads it for each result.
    const QPalette& colors = palette();
    m_silentLine = buildSilentModeLine(colors);
    QHBoxLayout* silentMenuLine = buildSilentModeMenu(colors);
    QHBoxLayout* row1 = buildFirstRow(colors);
    QWidget* forwardingResult = buildForwardingResult();
    QHBoxLayout* row2 = buildSecondRow(colors);

    // The button block has its own spacing of 6, tighter than the outer 8 between the silent line,
    // the menu and this block.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addLayout(row1);
    buttons->addWidget(forwardingResult);
    buttons->addWidget(PopoverStyle::divider(this));
    buttons->addLayout(row2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_silentLine);
    layout->addLayout(silentMenuLine);
    layout->addLayout(buttons);

    m_countdownTimer.setInterval(countdownIntervalMs);
    connect(&m_countdownTimer, &QTimer::timeout, this, &FooterView::updateRemainingText);
    // activeChanged swaps the silent line for the menu and starts or stops the countdown through
    // updateSilentModeLine.
    connect(&m_silentMode, &SilentMode::activeChanged, this, &FooterView::updateSilentModeLine);
    // A new end (silent mode chosen again) shows at once rather than at the next tick.
    connect(&m_silentMode, &SilentMode::endChanged, this, [this] {
        // A stopped timer means the line is not on screen; showEvent or updateSilentModeLine
        // computes the text when it next starts.
        if (m_countdownTimer.isActive()) {
            updateRemainingText();
        }
    });
    // Sets the first state before any signal arrives. Both calls need the widgets built above: the
    // silent line, the menu button and the e-mail button.
    updateSilentModeLine();
    updateEmailButton();
}

// Silent mode on: the countdown line with the button that ends it.
QWidget* FooterView::buildSilentModeLine(const QPalette& colors) {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("silentModeLine"));
    m_silentLabel = new QLabel(line);
    m_silentLabel->setObjectName(QStringLiteral("silentModeLabel"));
    m_silentLabel->setFont(PopoverStyle::font(pointSize));
    PopoverStyle::setTextColor(m_silentLabel, PopoverStyle::orange(colors));
    m_disableSilentButton = PopoverStyle::plainButton(QString(), QStringLiteral("edit-clear"), pointSize,
                                                      PopoverStyle::secondaryText(colors), line);
    m_disableSilentButton->setObjectName(QStringLiteral("disableSilentModeButton"));
    m_disableSilentButton->setToolTip(QStringLiteral("Disable Silent Mode"));
    connect(m_disableSilentButton, &QToolButton::clicked, this, [this] {
        // The queued task keeps only a weak pointer, so it does nothing if the SilentMode object
        // is destroyed between the click and the run.
        QPointer<SilentMode> silentMode(&m_silentMode);
        later(this, [silentMode] {
            if (silentMode) {
                // disable() gives the task that runDetached runs, with the failure message and the
                // log category.
                runDetached(silentMode->disable(), QStringLiteral("Disabling silent mode failed"),
                            Log::Category::ui);
            }
        });
    });
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_silentLabel);
    layout->addWidget(m_disableSilentButton);
    // The stretch keeps the label and its button together at the left edge.
    layout->addStretch(1);
    return line;
}

// Silent mode off: the menu of durations.
QHBoxLayout* FooterView::buildSilentModeMenu(const QPalette& colors) {
    m_silentModeButton =
        PopoverStyle::plainButton(QStringLiteral("Silent Mode"), QStringLiteral("notifications-disabled"),
                                  pointSize, PopoverStyle::primaryText(colors), this);
    m_silentModeButton->setObjectName(QStringLiteral("silentModeButton"));
    // InstantPopup opens the menu on any click of the button, not only on its arrow.
    m_silentModeButton->setPopupMode(QToolButton::InstantPopup);
    // Appends to the style sheet plainButton set instead of replacing it, and hides the drop-down
    // indicator.
    m_silentModeButton->setStyleSheet(
        m_silentModeButton->styleSheet() +
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_silentModeMenu = new QMenu(m_silentModeButton);
    m_silentModeMenu->setObjectName(QStringLiteral("silentModeMenu"));
    // One action per choice. Each lambda copies its own seconds, so "4 hours" calls enable(14400)
    // whatever is chosen later.
    for (const SilentModeChoice& choice : silentModeChoices()) {
        QAction* action = m_silentModeMenu->addAction(choice.title);
        const double seconds = choice.seconds;
        connect(action, &QAction::triggered, this, [this, seconds] {
            QPointer<SilentMode> silentMode(&m_silentMode);
            later(this, [silentMode, seconds] {
                if (silentMode) {
                    runDetached(silentMode->enable(seconds), QStringLiteral("Enabling silent mode failed"),
                                Log::Category::ui);
                }
            });
        });
    }
    m_silentModeButton->setMenu(m_silentModeMenu);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(m_silentModeButton);
    line->addStretch(1);
    return line;
}

// Row 1: Dashboard, the e-mail forward and the version.
QHBoxLayout* FooterView::buildFirstRow(const QPalette& colors) {
    const QColor primary = PopoverStyle::primaryText(colors);
    m_dashboardButton = PopoverStyle::plainButton(
        QStringLiteral("Dashboard"), QStringLiteral("x-office-calendar"), pointSize, primary, this);
    m_dashboardButton->setObjectName(QStringLiteral("dashboardButton"));
    connect(m_dashboardButton, &QToolButton::clicked, this, &FooterView::openDashboard);
    m_emailButton = PopoverStyle::plainButton(QStringLiteral("Email → ClickUp"),
                                              QStringLiteral("mail-forward"), pointSize, primary, this);
    m_emailButton->setObjectName(QStringLiteral("emailForwardButton"));
    m_emailButton->setToolTip(QStringLiteral("Forward the open email to ClickUp via n8n"));
    connect(m_emailButton, &QToolButton::clicked, this, &FooterView::forwardEmail);
    // The spinner takes the e-mail button's place while a forward runs; updateEmailButton switches
    // between the two.
    m_emailProgress = new ProgressIndicator(12, this);
    m_emailProgress->setObjectName(QStringLiteral("emailForwardProgress"));
    m_emailProgress->hide();
    m_versionLabel = new QLabel(QStringLiteral("v") + appVersion(), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setFont(PopoverStyle::font(10));
    PopoverStyle::setTextColor(m_versionLabel, PopoverStyle::tertiaryText(colors));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_dashboardButton);
    row->addWidget(m_emailButton);
    row->addWidget(m_emailProgress);
    row->addStretch(1);
    row->addWidget(m_versionLabel);
    return row;
}

// The outcome of a forward, shown for forwardingResultMs in the room the popover has left for it.
QWidget* FooterView::buildForwardingResult() {
    // No parent here: the result area takes the label through setWidget.
    m_forwardingResultLabel = new QLabel;
    m_forwardingResultLabel->setObjectName(QStringLiteral("emailForwardResult"));
    m_forwardingResultLabel->setFont(PopoverStyle::font(11));
    m_forwardingResultLabel->setWordWrap(true);
    m_forwardingResultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so the forward's reply is shown as written and never read as markup.
    m_forwardingResultLabel->setTextFormat(Qt::PlainText);
    m_forwardingResultArea = new ForwardingResultArea(m_forwardingResultLabel, this);
    m_forwardingResultArea->setObjectName(QStringLiteral("emailForwardResultArea"));
    // Stays hidden until showForwardingResult shows it.
    m_forwardingResultArea->hide();
    // Single-shot and restarted by each outcome, so a newer outcome always gets the full
    // forwardingResultMs before the timeout hides the area.
    m_forwardingResultTimer.setSingleShot(true);
    m_forwardingResultTimer.setInterval(forwardingResultMs);
    connect(&m_forwardingResultTimer, &QTimer::timeout, m_forwardingResultArea, &QWidget::hide);
    connect(&m_forwarder, &EmailForwarder::finished, this, &FooterView::showForwardingResult);
    return m_forwardingResultArea;
}

// Row 2: Settings, Updates and Quit.
QHBoxLayout* FooterView::buildSecondRow(const QPalette& colors) {
    const QColor primary = PopoverStyle::primaryText(colors);
    m_settingsButton = PopoverStyle::plainButton(
        QStringLiteral("Settings"), QStringLiteral("preferences-system"), pointSize, primary, this);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    // Disabled until setSettingsAction gives an action.
    m_settingsButton->setEnabled(false);
    m_settingsButton->setToolTip(settingsUnavailable);
    connect(m_settingsButton, &QToolButton::clicked, this, [this] {
        // The check also covers a click when the action set was empty.
        if (m_settingsAction) {
            m_settingsAction();
        }
    });
    m_updatesButton = PopoverStyle::plainButton(QStringLiteral("Updates"), QStringLiteral("view-refresh"),
                                                pointSize, primary, this);
    m_updatesButton->setObjectName(QStringLiteral("updatesButton"));
    connect(m_updatesButton, &QToolButton::clicked, this, &FooterView::checkForUpdates);
    m_quitButton = PopoverStyle::plainButton(QStringLiteral("Quit"), QStringLiteral("system-shutdown"),
                                             pointSize, PopoverStyle::secondaryText(colors), this);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    connect(m_quitButton, &QToolButton::clicked, this, &FooterView::quit);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_settingsButton);
    row->addWidget(m_updatesButton);
    row->addStretch(1);
    row->addWidget(m_quitButton);
    return row;
}

QList<FooterView::SilentModeChoice> FooterView::silentModeChoices() {
    // Seconds are hours times 3600: 4 hours = 14400, 2 days = 48 × 3600 = 172800.
    return {{QStringLiteral("1 hour"), 3600},
            {QStringLiteral("4 hours"), 14400},
            {QStringLiteral("1 day"), 86400},
            {QStringLiteral("2 days"), 172800}};
}

QUrl FooterView::dashboardUrl() {
    // StrictMode makes a malformed address invalid, and openDashboard then opens nothing.
    return QUrl(QStringLiteral("https://") + dashboardHost + dashboardPath, QUrl::StrictMode);
}

// Example: an end 5430.7 s after now gives total 5430, hours 1, minutes (5430 % 3600) / 60 = 30,
// so "1h 30m left". An end 59.9 s away gives "<1m left", and an end at or before now gives
// "ending".
QString FooterView::remainingText(const std::optional<QDateTime>& end, const QDateTime& now) {
    if (!end) {
        return QString();
    }
    // msecsTo is negative once the end has passed; dividing by 1000 gives seconds with fractions.
    const double remaining = double(now.msecsTo(*end)) / 1000.0;
    if (remaining <= 0) {
        return QStringLiteral("ending");
    }
    // Truncation drops part seconds instead of rounding, so 119.9 s counts as 119 and reads "1m
    // left".
    const qint64 total = qint64(std::trunc(remaining));
    const qint64 hours = total / 3600;
    const qint64 minutes = (total % 3600) / 60;
    if (total >= 3600) {
        return QStringLiteral("%1h %2m left").arg(hours).arg(minutes);
    }
    if (total >= 60) {
        return QStringLiteral("%1m left").arg(minutes);
    }
    return QStringLiteral("<1m left");
}

void FooterView::setSettingsAction(std::function<void()> action) {
    m_settingsAction = std::move(action);
    // The button is enabled exactly when the action is non-empty; an empty function disables it
    // again and brings back the tooltip.
    m_settingsButton->setEnabled(bool(m_settingsAction));
    m_settingsButton->setToolTip(m_settingsAction ? QString() : settingsUnavailable);
}

void FooterView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starts the countdown if silent mode is on. The forwarding configuration is read again each
    // time the footer appears, which updates the e-mail button.
    updateCountdown();
    updateEmailButton();
}

void FooterView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // updateCountdown stops the timer once the footer no longer counts as visible.
    updateCountdown();
}

void FooterView::updateSilentModeLine() {
    const bool silent = m_silentMode.isActive();
    m_silentLine->setVisible(silent);
    m_silentModeButton->setVisible(!silent);
    updateCountdown();
}

// The countdown runs while its line is on screen.
void FooterView::updateCountdown() {
    // Starting only when the timer is idle keeps repeated calls from restarting it and shifting
    // its ticks. Each start sets the text first, so the line is never stale when it appears.
    const bool onScreen = m_silentMode.isActive() && isVisible();
    if (onScreen && !m_countdownTimer.isActive()) {
        updateRemainingText();
        m_countdownTimer.start();
    } else if (!onScreen) {
        m_countdownTimer.stop();
    }
}

void FooterView::updateRemainingText() {
    // Without an end, remainingText is empty and the label reads "Silent ()".
    m_silentModeRemainingText = remainingText(m_silentMode.end(), Clock::now());
    m_silentLabel->setText(QStringLiteral("Silent (") + m_silentModeRemainingText + QStringLiteral(")"));
}

void FooterView::openDashboard() {
    const QUrl url = dashboardUrl();
    // Nothing opens for an invalid address or when no opener was given.
    if (url.isValid() && m_urlOpener) {
        m_urlOpener(url, QStringLiteral("Dashboard"));
    }
}

void FooterView::updateEmailButton() {
    // A missing forwarding service counts as not configured. The e-mail button and the spinner are
    // then both hidden; otherwise exactly one of the two shows, depending on m_isForwardingEmail.
    const ForwardingClient* forwarding = m_forwarder.service();
    const bool configured = forwarding && forwarding->isConfigured();
    m_emailButton->setVisible(configured && !m_isForwardingEmail);
    m_emailButton->setEnabled(!m_isForwardingEmail);
    m_emailProgress->setVisible(configured && m_isForwardingEmail);
}

void FooterView::forwardEmail() {
    // Ignores further clicks until the forwarder's finished signal ends the current forward.
    if (m_isForwardingEmail) {
        return;
    }
    Log::info(QStringLiteral("Email → ClickUp button clicked"), Log::Category::ui);
    setForwardingEmail(true);
    // The button comes back with the forwarder's outcome (finished), which every forward reports.
    later(this, [&forwarder = m_forwarder] {
        runDetached(forwarder.forwardCurrentEmail(), QStringLiteral("Email forwarding failed"),
                    Log::Category::ui);
    });
}

void FooterView::setForwardingEmail(bool forwarding) {
    m_isForwardingEmail = forwarding;
    updateEmailButton();
}

void FooterView::showForwardingResult(const QString& text, bool succeeded) {
    // Each outcome clears the busy state first, bringing the e-mail button back.
    setForwardingEmail(false);
    const QPalette& colors = palette();
    PopoverStyle::setTextColor(m_forwardingResultLabel,
                               succeeded ? PopoverStyle::green(colors) : PopoverStyle::red(colors));
    m_forwardingResultLabel->setText(text);
    // A new outcome starts at its first line even if the previous one had been scrolled down.
    m_forwardingResultArea->verticalScrollBar()->setValue(0);
    m_forwardingResultArea->show();
    // The new text's wrapped height differs from the old one, so the layout must ask for the size
    // hint again.
    m_forwardingResultArea->updateGeometry();
    m_forwardingResultTimer.start();
}

void FooterView::checkForUpdates() {
    // The click is logged and the notice printed even when no checker is set; the checker itself
    // runs queued.
    Log::notice(QStringLiteral("Update button clicked."), Log::Category::ui);
    UpdateService::printNotice(QStringLiteral("button clicked"));
    if (m_updateChecker) {
        later(this, m_updateChecker);
    }
}

void FooterView::quit() {
    // An empty action passed to setQuitAction makes Quit do nothing.
    if (m_quitAction) {
        m_quitAction();
    }
}
