// The periodic refresh: its period from the settings, the refresh at start, restarts, the guard
// that drops a tick while a refresh of its own still runs, and the timer that starts a run one
// period after the newest one began, superseding a run still going. The schedule's own timer is
// fired by the test (a timer event, as its event loop delivers it), so no verdict waits on real time.
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "core/SettingsFileService.h"
#include "core/WorkAbandoned.h"
#include "services/TimerRefreshScheduler.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimerEvent>

#include <limits>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// Lets a test hold refreshes until it opens the gate.
class Gate : public QObject {
    Q_OBJECT

public:
    bool closed = false;
    void open() {
        closed = false;
        emit opened();
    }

Q_SIGNALS:
    void opened();
};

class TimerRefreshSchedulerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TimerRefreshScheduler> m_service;
    Gate m_gate;
    int m_started = 0;
    int m_finished = 0;

    static QCoro::Task<> refresh(TimerRefreshSchedulerTest* test) {
        ++test->m_started;
        if (test->m_gate.closed) {
            co_await qCoro(&test->m_gate, &Gate::opened);
        }
        ++test->m_finished;
    }

    // What the event loop does when the schedule's timer is due.
    void periodElapses() {
        auto* timer = const_cast<QTimer*>(m_service->refreshTimer());
        QTimerEvent due(timer->timerId());
        QCoreApplication::sendEvent(timer, &due);
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TestSettings>();
        m_service = std::make_unique<TimerRefreshScheduler>(*m_settings);
        m_service->setOnRefresh([this] { return refresh(this); });
        m_started = 0;
        m_finished = 0;
        m_gate.closed = false;
    }

    void cleanup() { m_service.reset(); }

    void periodFromTheSetting_data() {
        QTest::addColumn<QVariant>("setting"); // invalid: never written
        QTest::addColumn<int>("seconds");
        QTest::newRow("absent") << QVariant() << 60;
        QTest::newRow("zero") << QVariant(0) << 60;
        QTest::newRow("five minutes") << QVariant(300) << 300;
        QTest::newRow("negative would stop the refresh") << QVariant(-5) << 60;
        QTest::newRow("a day") << QVariant(24 * 3600) << 24 * 3600;
        QTest::newRow("beyond a day") << QVariant(24 * 3600 + 1) << 60;
        // Their milliseconds overflow an int: 0 ms (a busy loop) and a negative period (no refresh).
        QTest::newRow("2^29 seconds") << QVariant(536870912) << 60;
        QTest::newRow("2147484 seconds") << QVariant(2147484) << 60;
        QTest::newRow("largest int") << QVariant(std::numeric_limits<int>::max()) << 60;
    }

    void periodFromTheSetting() {
        QFETCH(QVariant, setting);
        QFETCH(int, seconds);
        if (setting.isValid()) {
            m_settings->setTimerReminderInterval(setting.toInt());
        }
        QVERIFY(!m_service->isScheduled());
        m_service->start();
        QVERIFY(m_service->isScheduled());
        QVERIFY(m_service->refreshTimer()->isActive());
        QCOMPARE(m_service->refreshTimer()->intervalAsDuration(), std::chrono::milliseconds(seconds * 1000));
    }

    void startRefreshesAtOnceAndEachStartAgain() {
        m_service->start();
        QCOMPARE(m_started, 1);
        QCOMPARE(m_finished, 1);

        // A changed interval takes effect with the next start, which refreshes once more.
        m_settings->setTimerReminderInterval(300);
        m_service->start();
        QCOMPARE(m_started, 2);
        QCOMPARE(m_service->refreshTimer()->intervalAsDuration(), 300s);
    }

    void tickWhileRefreshingIsDropped() {
        m_gate.closed = true;
        QSignalSpy refreshingSpy(m_service.get(), &TimerRefreshScheduler::isRefreshingChanged);
        m_service->start();
        QVERIFY(m_service->isRefreshing());

        m_service->tick();
        m_service->tick();
        QCOMPARE(m_started, 1); // dropped, not queued

        m_gate.open();
        QTRY_COMPARE(m_finished, 1);
        QVERIFY(!m_service->isRefreshing());
        QCOMPARE(refreshingSpy.count(), 2);

        m_service->tick();
        QCOMPARE(m_started, 2);
    }

    // A refresh held up by one slow request (a reply dripping a byte at a time) is abandoned at the
    // first tick a full period after it started; the abandoned run ending later changes nothing.
    void runStillGoingAfterAPeriodIsAbandoned() {
        FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        m_settings->setTimerReminderInterval(60);
        m_gate.closed = true;
        m_service->start();
        QCOMPARE(m_started, 1);

        clock.advance(59);
        m_service->tick();
        QCOMPARE(m_started, 1); // within the period: dropped

        clock.advance(1);
        m_service->tick();
        QCOMPARE(m_started, 2); // a full period: started afresh
        QVERIFY(m_service->isRefreshing());

        // Both gated runs end; only the newest run's end clears the flag, and the new run counts
        // from its own start.
        m_gate.open();
        QTRY_COMPARE(m_finished, 2);
        QVERIFY(!m_service->isRefreshing());
        m_service->tick();
        QCOMPARE(m_started, 3);
    }

    // The timer fires a period after the run that start() began; that run hangs on a reply. The
    // clock has moved a whole period, a little less (the timer was armed just before the run began,
    // and a coarse timer may fire up to 5 % early), or not at all (pinned): each time the timer
    // starts a run, so no two starts are more than a period apart, and the stuck run leaves a line.
    void theTimerSupersedesAStuckRunEveryPeriod_data() {
        QTest::addColumn<int>("clockAdvanceMs");
        QTest::newRow("a full period") << 5000;
        QTest::newRow("a coarse timer's early tick") << 4750;
        QTest::newRow("armed a moment before the run") << 4999;
        QTest::newRow("pinned clock") << 0;
    }

    void theTimerSupersedesAStuckRunEveryPeriod() {
        QFETCH(int, clockAdvanceMs);
        FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        LogCapture log(LogCapture::Verbosity::debug);
        m_settings->setTimerReminderInterval(5);
        m_gate.closed = true;
        m_service->start();
        QCOMPARE(m_started, 1);

        clock.advanceMSecs(clockAdvanceMs);
        periodElapses();
        QCOMPARE(m_started, 2);
        QVERIFY(m_service->isRefreshing());
        QCOMPARE(log.lines(Log::Level::debug).filter(QStringLiteral("still running: superseded")).size(), 1);

        clock.advanceMSecs(clockAdvanceMs);
        periodElapses();
        QCOMPARE(m_started, 3);
        QCOMPARE(log.count(QStringLiteral("still running: superseded")), 2);

        // The runs end; the superseded ones say so, the newest one clears the flag.
        m_gate.open();
        QTRY_COMPARE(m_finished, 3);
        QVERIFY(!m_service->isRefreshing());
        QCOMPARE(log.count(QStringLiteral("superseded, ended after")), 2);

        // A run that ended in time is not superseded: the next period simply starts the next one.
        periodElapses();
        QCOMPARE(m_started, 4);
        QCOMPARE(log.count(QStringLiteral("still running: superseded")), 2);
    }

    // Every run, also one not started by the timer, sets the timer back to a full period, so the
    // next tick never comes sooner (dropped) nor later than a period after the newest start.
    void eachRunSetsTheTimerBackToAFullPeriod() {
        m_settings->setTimerReminderInterval(300);
        m_service->start(TimerRefreshScheduler::RunNow::no);
        auto* timer = const_cast<QTimer*>(m_service->refreshTimer());
        timer->stop();

        m_service->tick();
        QCOMPARE(m_started, 1);
        QVERIFY(timer->isActive());
        // A full period ahead; the bound leaves the test minutes of a stalled machine.
        QVERIFY(timer->remainingTime() > 200 * 1000);
    }

    // The service is destroyed while its runs wait on their work: the work goes on to its end, the
    // runs end there without touching the service or logging, and the caller awaiting one learns
    // that the work was abandoned.
    void runsEndQuietlyOnceTheServiceIsGone() {
        LogCapture log;
        m_gate.closed = true;
        m_service->start(TimerRefreshScheduler::RunNow::no);
        QCoro::Task<> awaited = m_service->performRefresh();
        periodElapses(); // a second run, by the timer, nobody awaits
        QCOMPARE(m_started, 2);

        m_service.reset();
        m_gate.open();
        const TaskOutcome<void> outcome = awaitTask(std::move(awaited));
        QVERIFY(outcome.errorAs<WorkAbandoned>().has_value());
        QCOMPARE(m_finished, 2);
        QCoreApplication::processEvents();
        QCOMPARE(log.lines(Log::Level::error), QStringList());
    }

    void failingRefreshDoesNotStopTheSchedule() {
        m_service->setOnRefresh([]() -> QCoro::Task<> {
            throw std::runtime_error("refresh broke");
            co_return;
        });
        m_service->start();
        QVERIFY(!m_service->isRefreshing());
        m_service->setOnRefresh([this] { return refresh(this); });
        m_service->tick();
        QCOMPARE(m_started, 1);
    }

    void theTimerTicks() {
        m_settings->setTimerReminderInterval(1);
        m_service->start();
        // The real timer, once: the bound is for a hang, not for the machine's speed.
        QTRY_VERIFY_WITH_TIMEOUT(m_started >= 2, 60000);
    }
};

PENDLOW_TEST_MAIN(TimerRefreshSchedulerTest)
#include "tst_TimerRefreshScheduler.moc"
