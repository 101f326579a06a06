#pragma once

#include "services/RefreshSchedule.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class SettingsStore;

// Repeats one piece of work (the root state's refresh) every "timerReminderInterval" seconds, at most
// one period apart. Every run, however started, sets the timer back to a full period, so the timer
// fires only when a period has passed since the newest run began: it then starts a run whatever
// happens, and a run still going is superseded (left to end on its own, no longer awaited or
// counted; a debug line says so). One slow request never holds the refresh back longer than a
// period. A run asked for outside the timer (tick(), performRefresh()) while a run younger than a
// period is under way is dropped, not queued. Each start() replaces the schedule and, unless told
// otherwise, runs the work once at once. There is no stop: the schedule ends with the service. GUI
// thread only.
class TimerRefreshScheduler : public QObject, public RefreshSchedule {
    Q_OBJECT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isScheduled READ isScheduled NOTIFY refreshTimerChanged)

public:
    using RefreshCallback = std::function<QCoro::Task<>()>;

    explicit TimerRefreshScheduler(SettingsStore& settingsStore, QObject* parent = nullptr);
    ~TimerRefreshScheduler() override;

    // Longest period taken from the setting: a day.
    static constexpr int longestIntervalSeconds = 24 * 3600;

    // The period for a "timerReminderInterval" setting: that many seconds when it lies between 1 and
    // longestIntervalSeconds, otherwise 60 (a period of 0 or below would make the timer fire without
    // pause or not at all, and one beyond what QTimer's int milliseconds hold overflows).
    static std::chrono::milliseconds intervalFor(int settingSeconds);

    bool isRefreshing() const { return m_isRefreshing; }
    bool isScheduled() const { return m_refreshTimer != nullptr; }
    // The current schedule, or none before the first start().
    const QTimer* refreshTimer() const { return m_refreshTimer.get(); }

    // The work to repeat. Whatever it throws is logged and goes no further.
    void setOnRefresh(RefreshCallback callback) { m_onRefresh = std::move(callback); }

    // (Re)starts the schedule with the current setting and runs the work once at once unless told
    // not to (the caller has just run it).
    void start(RunNow runNow = RunNow::yes) override;
    // Runs the work unless a run started here less than a period ago (on Clock) is still under way;
    // one that started a period ago or more is superseded. isRefreshing follows the newest run.
    // Throws nothing but WorkAbandoned, when the service is destroyed while the work runs.
    QCoro::Task<> performRefresh();
    // Starts performRefresh() without waiting for it.
    void tick();

Q_SIGNALS:
    void isRefreshingChanged();
    void refreshTimerChanged();

private:
    enum class Overlap { drop, supersede };
    void setIsRefreshing(bool refreshing);
    // The timer's timeout: a full period since the newest run began.
    void periodElapsed();
    QCoro::Task<> run(Overlap overlap);
    std::chrono::milliseconds period() const;

    std::unique_ptr<QTimer> m_refreshTimer;
    bool m_isRefreshing = false;
    // The newest run: its number and when it started (Clock milliseconds).
    quint64 m_runs = 0;
    qint64 m_runStartedMSecs = 0;
    RefreshCallback m_onRefresh;
    SettingsStore& m_settingsStore;
};
