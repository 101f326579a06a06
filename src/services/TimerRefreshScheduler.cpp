#include "services/TimerRefreshScheduler.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/Log.h"
#include "core/Observable.h"
#include "core/SettingsStore.h"

#include <QtGlobal>

#include <optional>

namespace {
constexpr int defaultIntervalSeconds = 60;

// The soak benchmark (bench/refresh-soak.sh) runs the real binary through thousands of refreshes:
// PENDLOW_REFRESH_INTERVAL_MS, when set to a positive number, replaces the period from the settings.
std::optional<std::chrono::milliseconds> benchmarkPeriod() {
    bool isNumber = false;
    const int milliseconds = qEnvironmentVariableIntValue("PENDLOW_REFRESH_INTERVAL_MS", &isNumber);
    if (!isNumber || milliseconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(milliseconds);
}
} // namespace

TimerRefreshScheduler::TimerRefreshScheduler(SettingsStore& settingsStore, QObject* parent)
    : QObject(parent)
    , m_settingsStore(settingsStore) {}

TimerRefreshScheduler::~TimerRefreshScheduler() = default;

std::chrono::milliseconds TimerRefreshScheduler::intervalFor(int settingSeconds) {
    const int seconds = settingSeconds > 0 && settingSeconds <= longestIntervalSeconds
                            ? settingSeconds
                            : defaultIntervalSeconds;
    return std::chrono::seconds(seconds);
}

void TimerRefreshScheduler::setIsRefreshing(bool refreshing) {
    setIfChanged(m_isRefreshing, refreshing, this, &TimerRefreshScheduler::isRefreshingChanged);
}

void TimerRefreshScheduler::start(RunNow runNow) {
    m_refreshTimer.reset();
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(benchmarkPeriod().value_or(intervalFor(m_settingsStore.timerReminderInterval())));
    connect(timer.get(), &QTimer::timeout, this, &TimerRefreshScheduler::periodElapsed);
    timer->start();
    m_refreshTimer = std::move(timer);
    emit refreshTimerChanged();
    if (runNow == RunNow::yes) {
        tick();
    }
}

std::chrono::milliseconds TimerRefreshScheduler::period() const {
    return m_refreshTimer ? m_refreshTimer->intervalAsDuration() : intervalFor(0);
}

void TimerRefreshScheduler::tick() {
    runDetached(performRefresh(), QStringLiteral("Refresh failed"), Log::Category::general);
}

void TimerRefreshScheduler::periodElapsed() {
    // The timer measured the period since the newest run began: nothing to compare on the clock
    // (whose moment a test may pin, and which the timer may run a little ahead of).
    runDetached(run(Overlap::supersede), QStringLiteral("Refresh failed"), Log::Category::general);
}

QCoro::Task<> TimerRefreshScheduler::performRefresh() {
    return run(Overlap::drop);
}

QCoro::Task<> TimerRefreshScheduler::run(Overlap overlap) {
    if (m_isRefreshing) {
        const qint64 ageMSecs = Clock::nowMSecs() - m_runStartedMSecs;
        if (overlap == Overlap::drop && ageMSecs < period().count()) {
            co_return;
        }
        // One slow request must not hold every later refresh back: the run is left to finish on
        // its own, and what it still brings in lands where it lands; this run no longer waits on it.
        Log::debug(QStringLiteral("Refresh %1, started %2 s ago, is still running: superseded by a new one")
                       .arg(m_runs)
                       .arg(double(qMax<qint64>(0, ageMSecs)) / 1000.0),
                   Log::Category::general);
    }
    const quint64 runNumber = ++m_runs;
    const qint64 startedMSecs = Clock::nowMSecs();
    m_runStartedMSecs = startedMSecs;
    // The next tick comes a full period after this start, whoever started it.
    if (m_refreshTimer) {
        m_refreshTimer->start();
    }
    setIsRefreshing(true);
    if (m_onRefresh) {
        const RefreshCallback onRefresh = m_onRefresh;
        const QString failure = QStringLiteral("Refresh failed");
        // The work's failure is logged and goes no further; the run ends here once the service is gone.
        co_await owned(this, settled(onRefresh(), failure, Log::Category::general));
    }
    if (runNumber == m_runs) {
        setIsRefreshing(false);
    } else {
        Log::debug(QStringLiteral("Refresh %1, superseded, ended after %2 s")
                       .arg(runNumber)
                       .arg(double(qMax<qint64>(0, Clock::nowMSecs() - startedMSecs)) / 1000.0),
                   Log::Category::general);
    }
}
