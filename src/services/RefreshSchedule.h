#pragma once

// The periodic refresh as the Alerts settings page holds it, so that its tests can substitute it: the
// page restarts it when the no-timer reminder interval (the refresh's period) changes.
// TimerRefreshScheduler implements it.
class RefreshSchedule {
public:
    enum class RunNow { no, yes };

    virtual ~RefreshSchedule() = default;

    // (Re)starts the schedule with the current setting and runs the work once at once unless told
    // not to.
    virtual void start(RunNow runNow = RunNow::yes) = 0;
};
