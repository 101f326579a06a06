/*
 * Wires the feature states to the refresh scheduler and to each other, and runs the refresh:
 * reload the configuration, fetch the ClickUp timer and today's entries together, then run the
 * no-timer alert and the active-timer reminder, while the planning is fetched on the side without
 * being awaited. Each reload replaces m_configuration whole; a refresh copies what its fetches
 * need into a RefreshSnapshot right after its own load. The callbacks handed to the scheduler, the
 * timer state and silent mode go through whileAliveCallback with this, except the timer-changed
 * one. The loading flag is recomputed from the three states' own loading signals.
 */
#include "services/AppState.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "core/SettingsStore.h"
#include "services/TimerRefreshScheduler.h"
#include "services/alerts/SilentMode.h"
#include "services/clickup/SearchState.h"
#include "services/clickup/TimerState.h"
#include "services/clickup/WorklogState.h"
#include "services/forwarding/EmailForwarder.h"
#include "services/tools/PlanningState.h"
#include "services/usage/AppUsageSwitch.h"
#include "services/usage/AppUsageTrackingService.h"

namespace {
// Every log line of this file goes under the API category.
constexpr auto category = Log::Category::api;

// Awaits the tasks one after the other.
QCoro::Task<> allOf(std::vector<QCoro::Task<>> tasks) {
    // The tasks are already running, started when startRefreshFetches made them; awaiting them in
    // turn only waits for all, so the whole wait is that of the slowest.
    for (QCoro::Task<>& task : tasks) {
        co_await std::move(task);
    }
}
} // namespace

// Every state built with new gets this as parent. m_dayPlanningState is given
// *m_dayPlanningStorage and *m_planningState, which exist by then because both are declared, so
// built, before it.
AppState::AppState(ClickUpClient& clickUpAPI, ToolsClient& toolsAPI, SecretStore& keychainService,
                   SettingsStore& settingsStore, Notifier& notificationService, ToastAlerts& toastAlerts,
                   FloatingAlerts& floatingAlerts, QObject* parent)
    : QObject(parent)
    , m_keychainService(keychainService)
    , m_settingsStore(settingsStore)
    , m_notificationService(notificationService)
    , m_refreshService(new TimerRefreshScheduler(settingsStore, this))
    , m_timerState(
          new TimerState(clickUpAPI, notificationService, settingsStore, toastAlerts, floatingAlerts, this))
    , m_worklogState(new WorklogState(clickUpAPI, this))
    , m_planningState(new PlanningState(toolsAPI, this))
    , m_searchState(new SearchState(clickUpAPI, this))
    , m_dayPlanningStorage(
          std::make_unique<DayPlanningStorageService>(DayPlanningStorageService::defaultDirectory()))
    , m_dayPlanningState(new DayPlanningState(clickUpAPI, *m_dayPlanningStorage, *m_planningState, this))
    , m_silentMode(new SilentMode(settingsStore, notificationService, this))
    , m_emailForwarder(
          new EmailForwarder([this](const QUrl& url, const QString& title) { openPage(url, title); }, this))
    , m_appUsageSwitch(new AppUsageSwitch(settingsStore, this)) {
    // Once a timer stops, today's entries are fetched again for the team id of the configuration
    // at that moment.
    m_timerState->setOnTimerStopped(whileAliveCallback(this, [](AppState& state) {
        return state.worklogState()->fetchTimeEntries(state.configuration().teamId);
    }));
    // The scheduler's ticks drive refresh.
    m_refreshService->setOnRefresh(whileAliveCallback(this, [](AppState& state) { return state.refresh(); }));
    // The timer state is this state's own child: its callback cannot outlive it.
    m_timerState->setOnTimerChanged([this](const std::optional<ActiveTimer>& timer) {
        // No tracker is set until setAppUsageService gives one; until then the task id goes
        // nowhere.
        if (AppUsageTrackingService* tracker = appUsageSwitch().tracker()) {
            tracker->setCurrentClickUpTaskId(timer ? std::optional<QString>(timer->taskId) : std::nullopt);
        }
    });
    // A new silent-mode end is part of the configuration.
    m_silentMode->setAfterChange(
        whileAliveCallback(this, [](AppState& state) { return state.loadConfiguration(); }));

    // Any of the three states changing its loading flag makes isLoading be computed again from all
    // three.
    connect(m_timerState, &TimerState::isLoadingChanged, this, &AppState::updateIsLoading);
    connect(m_worklogState, &WorklogState::isLoadingChanged, this, &AppState::updateIsLoading);
    connect(m_planningState, &PlanningState::isLoadingChanged, this, &AppState::updateIsLoading);
    // totalTimeToday is derived from the entries, so their change is its change.
    connect(m_worklogState, &WorklogState::timeEntriesChanged, this, &AppState::totalTimeTodayChanged);
}

void AppState::openPage(const QUrl& url, const QString& title) const {
    if (!m_pageOpener) {
        Log::info(QStringLiteral("No browser to open %1 in").arg(url.toDisplayString()), category);
        return;
    }
    m_pageOpener(url, title);
}

// QObject children are deleted only after this body, in no order this class chooses; deleting
// these two here puts the day plan, which holds a reference to the planning state, first.
AppState::~AppState() {
    // The day plan reads the planning state; the planning state holds the Tools client, which may be
    // ours: let them go first.
    delete m_dayPlanningState;
    m_dayPlanningState = nullptr;
    delete m_planningState;
    m_planningState = nullptr;
}

bool AppState::isLoading() const {
    return m_timerState->isLoading() || m_worklogState->isLoading() || m_planningState->isLoading();
}

double AppState::totalTimeToday() const {
    return m_worklogState->totalDuration();
}

void AppState::updateIsLoading() {
    // isLoadingChanged is emitted only when the combined value flips.
    setIfChanged(m_isLoading, isLoading(), this, &AppState::isLoadingChanged);
}

void AppState::setIsPopoverVisible(bool visible) {
    // Only the move from hidden to shown allows a new unlock prompt; showing it again while shown
    // does nothing.
    if (visible && !m_isPopoverVisible) {
        m_keychainService.allowUnlockPrompt();
    }
    setIfChanged(m_isPopoverVisible, visible, this, &AppState::isPopoverVisibleChanged);
}

void AppState::setConfiguration(const AppConfiguration& configuration) {
    m_configuration = configuration;
    emit configurationChanged();
}

void AppState::setAppUsageService(AppUsageTrackingService* service) {
    // The same tracker again changes nothing and sends no task id.
    if (m_appUsageSwitch->tracker() == service) {
        return;
    }
    if (service) {
        // The new tracker is told the running timer's task before it is switched in, so it does
        // not start without one.
        const std::optional<ActiveTimer>& timer = m_timerState->activeTimer();
        service->setCurrentClickUpTaskId(timer ? std::optional<QString>(timer->taskId) : std::nullopt);
    }
    m_appUsageSwitch->setTracker(service);
}

QCoro::Task<> AppState::loadConfiguration() {
    const AppConfiguration loaded =
        co_await owned(this, AppConfiguration::load(m_keychainService, m_settingsStore));
    setConfiguration(loaded);
    // Read after the load so the access reflects that load's secret reads.
    setIfChanged(m_keychainAccess, m_keychainService.access(), this, &AppState::keychainAccessChanged);
    m_silentMode->update();
    m_appUsageSwitch->update();
}

std::vector<QCoro::Task<>> AppState::startRefreshFetches(const RefreshSnapshot& snapshot) {
    std::vector<QCoro::Task<>> fetches;
    // One fetch failing stops none of the others: each keeps whatever it throws.
    const QString failure = QStringLiteral("Refresh fetch failed");
    // settled keeps each fetch's failure to a log line, so allOf never stops early on one.
    fetches.push_back(settled(m_timerState->fetchActiveTimer(snapshot.teamId), failure, category));
    fetches.push_back(settled(m_worklogState->fetchTimeEntries(snapshot.teamId), failure, category));
    return fetches;
}

void AppState::startPlanningFetch(const RefreshSnapshot& snapshot) {
    if (!snapshot.isToolsConfigured) {
        return;
    }
    // One planning fetch at a time: a refresh while one is still running starts none.
    if (m_planningState->isLoading()) {
        Log::debug(QStringLiteral("Planning fetch still under way, not starting another"), category);
        return;
    }
    // Not awaited: a slow Tools server holds back neither the ClickUp part nor the next refresh.
    runDetached(m_planningState->fetchPlanning(snapshot.toolsUrl, snapshot.userKey, snapshot.toolsWSToken),
                QStringLiteral("Refresh fetch failed"), category);
}

QCoro::Task<> AppState::refresh() {
    // Refresh A takes number 1 and waits on the keyring; refresh B takes 2. When A resumes,
    // m_refreshes is 2, not 1, so A ends and only B goes on to fetch.
    const quint64 refreshNumber = ++m_refreshes;
    co_await owned(this, loadConfiguration());
    if (refreshNumber != m_refreshes) {
        // A newer refresh started while this one waited for the secrets: that one sends the requests.
        Log::debug(QStringLiteral("Refresh overtaken while loading the configuration, ending it"), category);
        co_return;
    }
    if (!m_configuration.isClickUpConfigured()) {
        // Said once, not at every refresh; while the keyring is locked the popover says why instead.
        const QString message = QStringLiteral("ClickUp not configured, skipping refresh");
        if (m_keychainAccess != SecretStore::Access::available) {
            Log::debug(message, category);
        } else if (!m_reportedNotConfigured) {
            Log::warning(message, category);
        } else {
            Log::debug(message, category);
        }
        m_reportedNotConfigured = m_keychainAccess == SecretStore::Access::available;
        co_return;
    }
    m_reportedNotConfigured = false;

    // Old errors go before the fetches, so each state shows only this refresh's outcome.
    m_timerState->setError(std::nullopt);
    m_worklogState->setError(std::nullopt);
    m_planningState->clearError();

    // The fetches use these copies, so a configuration load during the awaits below cannot change
    // what this refresh sends.
    const RefreshSnapshot snapshot{m_configuration.teamId, m_configuration.isToolsConfigured(),
                                   m_configuration.toolsUrl, m_configuration.userKey,
                                   m_configuration.toolsWSToken};
    std::vector<QCoro::Task<>> fetches = startRefreshFetches(snapshot);
    startPlanningFetch(snapshot);
    // Only the ClickUp fetches are awaited; the planning lands whenever its server answers.
    co_await owned(this, allOf(std::move(fetches)));

    // The snooze of a no-timer alert switches silent mode on for the chosen time.
    TimerState::DismissCallback snooze = whileAliveCallback(
        this, [](AppState& state, double seconds) { return state.silentMode().enable(seconds); });
    // Runs after the fetches so it sees the fresh timer; silent mode and popover visibility are
    // read at this moment.
    co_await owned(this, m_timerState->showNoTimerAlertIfNeeded(m_silentMode->isActive(), m_isPopoverVisible,
                                                                m_configuration.disableTimerWarning,
                                                                std::move(snooze)));
    // The reminder check comes after the no-timer alert has finished.
    co_await m_timerState->checkActiveTimerReminder(m_isPopoverVisible, m_silentMode->isActive());
}

QCoro::Task<> AppState::fetchPlanning() {
    // Uses the configuration as last loaded; nothing is reloaded here.
    if (!m_configuration.isToolsConfigured()) {
        Log::debug(QStringLiteral("Tools not configured, skipping planning fetch"), category);
        co_return;
    }
    co_await m_planningState->fetchPlanning(m_configuration.toolsUrl, m_configuration.userKey,
                                            m_configuration.toolsWSToken);
}
