/*
 * Keeps the running ClickUp timer and coordinates fetching, starting and stopping it with
 * notifications and alerts. Two counters guard fetchActiveTimer: m_fetches lets only the newest
 * fetch publish, and m_timerChanges, bumped before and after every start or stop request, shows a
 * fetch that a start or stop overlapped it. m_noTimerWarningSent ties the no-timer notification
 * sent by showNoTimerAlertIfNeeded to its withdrawal once a fetch or start finds a timer running.
 */
#include "services/clickup/TimerState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "core/SettingsStore.h"
#include "services/alerts/FloatingAlerts.h"
#include "services/alerts/Notifier.h"
#include "services/alerts/ToastAlerts.h"
#include "services/clickup/CaughtError.h"
#include "services/clickup/ClickUpClient.h"

#include <QTimer>

namespace {
constexpr auto category = Log::Category::timer;
constexpr int activeTimerToastSeconds = 5;

// The snooze callback must return a task. The real snooze runs on its own, so this task finishes
// at once.
QCoro::Task<> nothingLeft() {
    co_return;
}
} // namespace

TimerState::TimerState(ClickUpClient& clickUpAPI, Notifier& notificationService, SettingsStore& settingsStore,
                       ToastAlerts& toastAlerts, FloatingAlerts& floatingAlerts, QObject* parent)
    : QObject(parent)
    , m_clickUpAPI(clickUpAPI)
    , m_notificationService(notificationService)
    , m_settingsStore(settingsStore)
    , m_toastAlerts(toastAlerts)
    , m_floatingAlerts(floatingAlerts) {}

TimerState::~TimerState() = default;

void TimerState::setActiveTimer(const std::optional<ActiveTimer>& timer) {
    setIfChanged(m_activeTimer, timer, this, &TimerState::activeTimerChanged);
}

void TimerState::setIsLoading(bool loading) {
    setIfChanged(m_isLoading, loading, this, &TimerState::isLoadingChanged);
}

void TimerState::setError(const std::optional<APIError>& error) {
    m_error = error;
    emit errorChanged();
}

void TimerState::setLastReminderDate(const std::optional<QDateTime>& date) {
    setIfChanged(m_lastReminderDate, date, this, &TimerState::lastReminderDateChanged);
}

void TimerState::notifyTimerChanged() {
    if (m_onTimerChanged) {
        m_onTimerChanged(m_activeTimer);
    }
}

QCoro::Task<> TimerState::fetchActiveTimer(QString teamId) {
    Log::debug(QStringLiteral("fetchActiveTimer() called with teamId: ") + teamId, category);
    setIsLoading(true);
    // Example: the count is 4 here. A start that begins during the fetch makes it 5, and 6 when it
    // ends, so the fetch sees 4 ≠ 6 and drops its answer. A start still running, at 5, is caught
    // as well.
    const quint64 changesBefore = m_timerChanges;
    const quint64 fetch = ++m_fetches;

    const Attempt<std::optional<ActiveTimer>> timer =
        co_await attempt(this, m_clickUpAPI.getCurrentTimer(teamId));
    if (fetch != m_fetches) {
        // The newer fetch publishes, and ends the loading.
        Log::debug(QStringLiteral("A newer fetch of the timer started; this one's answer is dropped"),
                   category);
        co_return;
    }
    if (changesBefore != m_timerChanges) {
        Log::debug(QStringLiteral("A timer start or stop overtook the fetch; its answer is dropped"),
                   category);
        // No newer fetch will end the loading here, so this one does.
        setIsLoading(false);
        co_return;
    }

    if (timer) {
        Log::debug(QStringLiteral("Received timer from API: ") + QLatin1String(timer.value() ? "YES" : "NO"),
                   category);
        setActiveTimer(timer.value());
        setError(std::nullopt);
        notifyTimerChanged();
    } else {
        const CaughtError caught = CaughtError::from(timer.failure());
        if (caught.isAPIError) {
            Log::error(QStringLiteral("APIError caught: ") + caught.description, category);
            // Only a decoding failure counts as "no timer". Other API errors keep the timer held
            // before and publish the error.
            if (caught.apiError.kind() == APIError::Kind::decodingError) {
                // ClickUp's reply without a readable timer means that none runs.
                setActiveTimer(std::nullopt);
                setError(std::nullopt);
            } else {
                setError(caught.apiError);
            }
        } else {
            Log::error(QStringLiteral("Unexpected error: ") + caught.description, category);
            // A failure that is not an API error is still published through `error`.
            setError(caught.apiError);
        }
    }
    Log::debug(QStringLiteral("fetchActiveTimer() completed. hasActiveTimer: ") +
                   QLatin1String(m_activeTimer ? "true" : "false"),
               category);
    setIsLoading(false);
    if (m_activeTimer && m_noTimerWarningSent) {
        // A timer runs, perhaps started elsewhere: the warning has lost its reason.
        m_noTimerWarningSent = false;
        co_await m_notificationService.removeNoTimerWarning();
    }
}

QCoro::Task<> TimerState::startTimer(QString teamId, QString taskId, bool silent) {
    if (taskId.isEmpty()) {
        // ClickUp would first stop the running timer and then refuse the start: send nothing.
        Log::warning(QStringLiteral("Not starting a timer: the entry has no task"), category);
        setError(APIError::requestFailed(QStringLiteral("This entry has no task to start a timer on.")));
        co_return;
    }
    setError(std::nullopt);

    // The count is bumped both before and after the request, so a fetch overlapping any part of it
    // sees a change.
    ++m_timerChanges;
    const Attempt<std::optional<ActiveTimer>> started =
        co_await attempt(this, m_clickUpAPI.startTimer(teamId, taskId));
    ++m_timerChanges;

    if (!started) {
        const CaughtError caught = CaughtError::from(started.failure());
        // The start may have gone through all the same: what runs now decides.
        co_await owned(this, fetchActiveTimer(teamId));
        if (!m_activeTimer) {
            setError(caught.apiError);
        }
        co_return;
    }

    setActiveTimer(started.value());
    if (m_activeTimer && !silent) {
        co_await owned(this, m_notificationService.sendTimerStarted(m_activeTimer->taskName));
    }
    m_noTimerWarningSent = false;
    co_await owned(this, m_notificationService.removeNoTimerWarning());
    // This fetch starts after both counter bumps, so it is not dropped, and it replaces the
    // start's answer with what ClickUp holds now.
    co_await owned(this, fetchActiveTimer(teamId));
    notifyTimerChanged();
}

QCoro::Task<> TimerState::stopTimer(QString teamId, bool silent) {
    if (!m_activeTimer) {
        co_return;
    }
    // The duration is captured before the stop, because the timer is cleared afterwards.
    const QString duration = m_activeTimer->elapsedTimeString();

    ++m_timerChanges;
    const Attempt<void> stopped = co_await attempt(this, m_clickUpAPI.stopTimer(teamId));
    ++m_timerChanges;
    // On failure the held timer stays as it was and no callback runs.
    if (!stopped) {
        setError(CaughtError::from(stopped.failure()).apiError);
        co_return;
    }

    setActiveTimer(std::nullopt);
    notifyTimerChanged();
    if (!silent) {
        co_await owned(this, m_notificationService.sendTimerStopped(duration));
    }
    if (m_onTimerStopped) {
        // Copied before awaiting, so replacing m_onTimerStopped during the await does not destroy
        // the function that is running.
        const TimerStoppedCallback onStopped = m_onTimerStopped;
        co_await onStopped();
    }
}

QCoro::Task<> TimerState::showNoTimerAlertIfNeeded(bool silent, bool popoverVisible, bool disableTimerWarning,
                                                   DismissCallback onDismiss) {
    const bool due = !m_activeTimer && !silent && !popoverVisible && !disableTimerWarning &&
                     m_settingsStore.isWithinWorkingHours();
    // When the alert is not due, both visual alerts are closed, which also covers a timer started
    // while they were shown.
    if (!due) {
        m_floatingAlerts.dismissAlert();
        m_toastAlerts.dismissToast();
        co_return;
    }

    const int seconds = m_settingsStore.alertAutoDismissSeconds();
    // The alerts may report the snooze after this state is gone: then it does nothing.
    const auto snooze = whileAliveCallback(this, [onDismiss](TimerState& state, double duration) {
        if (onDismiss) {
            // The snooze runs in a task of its own, so the alert that reported it does not wait for it.
            QTimer::singleShot(0, &state, [onDismiss, duration] {
                runDetached(onDismiss(duration), QStringLiteral("Snooze failed"), category);
            });
        }
        return nothingLeft();
    });
    // The toast gets the snooze before either alert is shown, whichever alerts the settings pick.
    m_toastAlerts.setOnDismissWithDuration(snooze);

    const bool floating = m_settingsStore.useFloatingAlert();
    const bool toast = m_settingsStore.useToastAlert();
    const bool pulsing = m_settingsStore.useMenuBarPulsing();
    if (floating) {
        m_floatingAlerts.showAlert(
            seconds, [] {}, snooze);
    }
    if (toast) {
        m_toastAlerts.showToast(seconds);
    }
    // The notification is sent only when no visual alert and no pulsing are chosen. The flag is
    // set first, so a fetch that later finds a timer withdraws the notification.
    if (!floating && !toast && !pulsing) {
        m_noTimerWarningSent = true;
        co_await m_notificationService.sendNoTimerWarning();
    }
}

QCoro::Task<> TimerState::checkActiveTimerReminder(bool popoverVisible, bool silent) {
    if (!m_activeTimer || silent || popoverVisible || !m_settingsStore.showActiveTimerReminder()) {
        co_return;
    }
    // Minutes become milliseconds in 64 bits, so 15 becomes 900000. The cast comes before the
    // multiplications, so large intervals cannot overflow int.
    const qint64 intervalMs = qint64(m_settingsStore.activeTimerReminderInterval()) * 60 * 1000;
    const QDateTime now = Clock::now();
    // With no earlier reminder, the toast shows at once. With a 15-minute interval and a reminder
    // 10 minutes ago, it waits.
    if (m_lastReminderDate && m_lastReminderDate->msecsTo(now) < intervalMs) {
        co_return;
    }
    m_toastAlerts.showActiveTimerToast(m_activeTimer->taskName, m_activeTimer->elapsedTimeString(),
                                       activeTimerToastSeconds);
    // Stamped only when a toast was actually shown.
    setLastReminderDate(now);
}
