// The root state against fake ClickUp and Tools clients, an in-memory secret store, fake
// notifications and fake alert windows: the refresh (what it sends, concurrency, the checks after
// it), the planning fetch, silent mode as the root state drives it, and the derived values.
#include "support/AppStateFixture.h"
#include "support/ClickUpSamples.h"
#include "support/FakeClickUpServer.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/secrets/KeychainItem.h"
#include "services/alerts/SilentMode.h"
#include "services/clickup/ClickUpAPIService.h"

#include <QSignalSpy>

#include <ctime>
#include <memory>

namespace {
// Time the fixture's fake clock starts at; today's entries are fetched from the start of this day.
const QDateTime kMondayMorning(QDate(2026, 3, 2), QTime(10, 0));
// The single error line a refresh logs when ClickUp is not configured.
const QString kNotConfigured = QStringLiteral("[API] ClickUp not configured, skipping refresh");

} // namespace

class AppStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;

    AppState& state() { return m_fixture->state(); }

    // Tokens the logs are searched for.
    void configure() { m_fixture->storeClickUpSettings(onHeap(u"pk_81234567_SECRETSECRET")); }
    // The web-service token contains "SECRET" so tests can prove it never reaches the log.
    void configureTools() { m_fixture->storeToolsSettings(onHeap(u"ws-SECRETSECRET")); }

    // Runs one full refresh and requires that it finishes.
    void refresh() { QVERIFY(awaitTask(state().refresh()).finished); }

private Q_SLOTS:
    // A fixed time zone makes the local start of the day, which the entries fetch and midnight
    // use, the same on every machine.
    void initTestCase() {
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
    }

    // A fresh fixture for each test function and data row, its clock set to kMondayMorning.
    void init() { m_fixture = std::make_unique<AppStateFixture>(kMondayMorning); }

    void cleanup() { m_fixture.reset(); }

    // --- the refresh ---

    void notConfiguredSkipsTheRefresh_data() {
        // An invalid QVariant stores no token at all; an empty string stores an empty one.
        QTest::addColumn<QVariant>("token"); // invalid: none stored
        QTest::addColumn<QString>("teamId");
        QTest::newRow("no token") << QVariant() << AppStateFixture::teamId;
        QTest::newRow("empty token") << QVariant(QString("")) << AppStateFixture::teamId;
        QTest::newRow("empty team id") << QVariant(QString("pk_1")) << QString();
    }

    // A skipped refresh still loads the configuration once, calls no ClickUp operation, shows or
    // dismisses no alert and keeps errors set earlier.
    void notConfiguredSkipsTheRefresh() {
        QFETCH(QVariant, token);
        QFETCH(QString, teamId);
        if (token.isValid()) {
            m_fixture->keychain.putItem(KeychainItem::clickUpAPIToken, token.toString());
        }
        m_fixture->settings.setTeamId(teamId);
        state().timerState()->setError(APIError::invalidToken());
        state().worklogState()->setError(APIError::invalidToken());
        QSignalSpy configurationSpy(&state(), &AppState::configurationChanged);
        LogCapture log;

        refresh();

        QCOMPARE(log.lines(Log::Level::error), QStringList{kNotConfigured});
        QCOMPARE(configurationSpy.count(), 1); // the configuration was loaded
        QVERIFY(m_fixture->clickUp.calls().isEmpty());
        QVERIFY(state().timerState()->error()); // earlier errors stay visible
        QVERIFY(state().worklogState()->error());
        QVERIFY(m_fixture->panels.panels.isEmpty());
        QCOMPARE(m_fixture->panels.dismissCount, 0);
    }

    // With ClickUp configured a refresh calls exactly two operations, both for the configured
    // team, and a successful refresh clears earlier errors.
    void refreshSendsOnlyTheTimerAndTodaysEntries() {
        configure();
        state().timerState()->setError(APIError::invalidToken());
        state().worklogState()->setError(APIError::invalidToken());
        LogCapture log;

        refresh();

        QStringList operations = m_fixture->clickUp.operations();
        // The two calls run together, so their order is not fixed and is sorted before comparing.
        operations.sort();
        QCOMPARE(operations,
                 QStringList({FakeClickUpAPI::getCurrentTimerOp, FakeClickUpAPI::getTimeEntriesOp}));
        for (const FakeClickUpAPI::Call& call : m_fixture->clickUp.calls()) {
            QCOMPARE(call.teamId, AppStateFixture::teamId);
        }
        // Today's entries are asked for from the local start of the clock's day.
        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::getTimeEntriesOp).constFirst().startDate,
                 kMondayMorning.date().startOfDay());
        QVERIFY(!state().timerState()->error());
        QVERIFY(!state().worklogState()->error());
        QVERIFY(!log.contains(kNotConfigured));
        // The ClickUp token contains "SECRET", so no log line may contain it.
        QVERIFY(!log.lines().join(u'\n').contains(QStringLiteral("SECRET")));
    }

    void planningJoinsTheRefreshOnlyWhenToolsIsConfigured_data() {
        QTest::addColumn<bool>("toolsConfigured");
        QTest::addColumn<int>("planningFetches");
        QTest::newRow("configured") << true << 1;
        // A browser sign-in alone does not count: only the shared web-service token does.
        QTest::newRow("signed in, no shared token") << false << 0;
    }

    // Whether or not the refresh fetches the planning, it clears a planning error left by an
    // earlier failed fetch.
    void planningJoinsTheRefreshOnlyWhenToolsIsConfigured() {
        QFETCH(bool, toolsConfigured);
        QFETCH(int, planningFetches);
        configure();
        configureTools();
        // A failed fetch leaves an error for the refresh to clear.
        awaitTask(state().loadConfiguration());
        m_fixture->tools.failure = std::make_exception_ptr(APIError::httpError(503, std::nullopt));
        awaitTask(state().fetchPlanning());
        QVERIFY(state().planningState()->error());
        m_fixture->tools.failure = nullptr;
        // A successful answer whose server version is set, so a fetch by the refresh shows in
        // serverVersion.
        m_fixture->tools.planning = {{}, QStringLiteral("2.4.1")};
        // The shared token is removed and browser sign-in tokens are put in its place, so only the
        // sign-in is left.
        if (!toolsConfigured) {
            m_fixture->keychain.removeItem(KeychainItem::toolsWSToken);
            m_fixture->keychain.putItem(KeychainItem::toolsAccessToken, onHeap(u"access"));
            m_fixture->keychain.putItem(KeychainItem::toolsRefreshToken, onHeap(u"refresh"));
        }

        refresh();

        // One call from the failed fetch above, plus one more if the refresh fetched the planning.
        QCOMPARE(m_fixture->tools.calls(), 1 + planningFetches);
        QVERIFY(!state().planningState()->error()); // cleared by the refresh either way
        QCOMPARE(state().planningState()->serverVersion().has_value(), toolsConfigured);
    }

    // The planning is fetched together with the others, but the refresh (its checks included) does
    // not wait for it.
    void planningIsFetchedTogetherWithTheOthersAndHoldsBackNothing() {
        // The refresh must complete, alerts included, while the planning fetch is still held.
        configure();
        configureTools();
        // The Tools fetch and the timer request are both held so the test can check that they were
        // asked for at the same time.
        m_fixture->tools.hold();
        m_fixture->clickUp.hold(FakeClickUpAPI::getCurrentTimerOp);
        auto task = state().refresh();
        QTRY_COMPARE(m_fixture->tools.waiting(), 1);
        QTRY_COMPARE(m_fixture->clickUp.waiting(FakeClickUpAPI::getCurrentTimerOp), 1);
        QVERIFY(state().planningState()->isLoading());

        // Only the timer is released; the planning stays held while the refresh finishes.
        m_fixture->clickUp.release(FakeClickUpAPI::getCurrentTimerOp);
        QVERIFY(awaitTask(std::move(task)).finished);
        QVERIFY(!state().timerState()->isLoading());
        QVERIFY(!state().worklogState()->isLoading());
        QVERIFY(state().isLoading()); // the planning is still loading
        // The check after the fetches already ran: with no timer running, the warning panel was
        // shown.
        QCOMPARE(m_fixture->panels.panels.size(), 1);

        // A refresh meanwhile starts no second planning fetch.
        refresh();
        QCOMPARE(m_fixture->tools.calls(), 1);

        // The failure is set before release, so the held planning fetch ends with a 500 error.
        m_fixture->tools.failure = std::make_exception_ptr(APIError::httpError(500, std::nullopt));
        m_fixture->tools.release();
        // isLoading turns false only once the planning fetch ended too.
        QTRY_VERIFY(!state().isLoading());
        // The planning failing stops none of the others.
        QCOMPARE(state().planningState()->error()->description(), QStringLiteral("Server error: 500"));
        QVERIFY(!state().timerState()->error());
    }

    // Without Tools configured the fetch is skipped with a debug line; once the configuration is
    // loaded it makes one call and keeps the server version.
    void fetchPlanningOnDemand() {
        LogCapture log(LogCapture::Verbosity::debug);
        awaitTask(state().fetchPlanning());
        QCOMPARE(m_fixture->tools.calls(), 0);
        QVERIFY(log.contains(QStringLiteral("[API] Tools not configured, skipping planning fetch")));

        configureTools();
        awaitTask(state().loadConfiguration());
        m_fixture->tools.planning = {{}, QStringLiteral("2.4.1")};
        awaitTask(state().fetchPlanning());
        QCOMPARE(m_fixture->tools.calls(), 1);
        QCOMPARE(state().planningState()->serverVersion(), std::optional<QString>(QStringLiteral("2.4.1")));
        QVERIFY(!log.lines().join(u'\n').contains(QStringLiteral("SECRET")));
    }

    // The same with the real client against a loopback ClickUp: one refresh is two requests.
    void refreshWithTheRealClientSendsTwoRequests() {
        // The real ClickUp client reads its token from the fixture's keychain and talks to a
        // loopback server.
        configure();
        FakeClickUpServer server;
        server.runningTimer = FakeClickUpServer::timerJson(QStringLiteral("42"), QStringLiteral("86c0run"),
                                                           QStringLiteral("Write report"),
                                                           kMondayMorning.addSecs(-1500).toMSecsSinceEpoch());
        // Midnight in milliseconds both places the entry, one hour after it and 30 minutes long,
        // and appears in the expected start_date.
        const qint64 midnight = kMondayMorning.date().startOfDay().toMSecsSinceEpoch();
        server.timeEntries.append(
            FakeClickUpServer::timeEntryJson(QStringLiteral("1"), QStringLiteral("86c0a"),
                                             QStringLiteral("Invoices"), midnight + 3600000, 1800000));
        ClickUpAPIService client(m_fixture->keychain, server.apiUrl());
        // The root state is built directly so it uses the real client while keeping every other
        // fake from the fixture.
        AppState appState(client, m_fixture->tools, m_fixture->keychain, m_fixture->settings,
                          m_fixture->notifications, m_fixture->toasts, m_fixture->panels);

        QVERIFY(awaitTask(appState.refresh()).finished);

        QStringList targets;
        for (const FakeHttpServer::Request& request : server.http().requests()) {
            targets.append(QString::fromLatin1(request.method) + u' ' + request.target);
        }
        targets.sort();
        QCOMPARE(
            targets,
            QStringList({QStringLiteral("GET /api/v2/team/9001/time_entries/current"),
                         QStringLiteral("GET /api/v2/team/9001/time_entries?start_date=%1").arg(midnight)}));
        QCOMPARE(appState.timerState()->activeTimer()->taskName, QStringLiteral("Write report"));
        QCOMPARE(appState.worklogState()->timeEntries().size(), 1);
        // The total is the one entry's 1,800,000 ms (30 minutes).
        QCOMPARE(appState.totalTimeToday(), 1800000.0);
    }

    // The timer request is held and then fails, while today's entries arrive in the meantime and
    // are kept.
    void fetchesRunTogetherAndOneFailingStopsNoneOfTheOthers() {
        configure();
        m_fixture->clickUp.timeEntries = {
            finishedEntry(QStringLiteral("a"), kMondayMorning.addSecs(-3600), 30)};
        m_fixture->clickUp.hold(FakeClickUpAPI::getCurrentTimerOp);
        // The failure applies to the held timer request, so it surfaces only after the release.
        m_fixture->clickUp.failNext(FakeClickUpAPI::getCurrentTimerOp,
                                    std::make_exception_ptr(APIError::httpError(500, std::nullopt)));

        auto task = state().refresh();
        // Today's entries are asked for while the timer request is still waiting.
        QTRY_COMPARE(m_fixture->clickUp.waiting(FakeClickUpAPI::getCurrentTimerOp), 1);
        QTRY_COMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getTimeEntriesOp), 1);
        // The entries are already shown before the timer request ends, so the two fetches do not
        // wait for each other.
        QCOMPARE(state().worklogState()->timeEntries().size(), 1);

        m_fixture->clickUp.release(FakeClickUpAPI::getCurrentTimerOp);
        QVERIFY(awaitTask(std::move(task)).finished);

        // The 500 shows only on the timer's state; the worklog has no error.
        QCOMPARE(state().timerState()->error()->description(), QStringLiteral("Server error: 500"));
        QVERIFY(!state().worklogState()->error());
        QCOMPARE(state().worklogState()->timeEntries().size(), 1);
        // The checks after the fetches still ran.
        QCOMPARE(m_fixture->panels.panels.size(), 1);
    }

    void checksAfterTheFetches_data() {
        QTest::addColumn<bool>("timerRuns");
        QTest::addColumn<bool>("popoverOpensMeanwhile");
        QTest::addColumn<int>("panels");
        QTest::addColumn<int>("reminders");
        // No timer running: one warning panel and no reminder toast.
        QTest::newRow("no timer: the warning") << false << false << 1 << 0;
        // A running timer: no warning, one reminder toast.
        QTest::newRow("a timer runs: the reminder") << true << false << 0 << 1;
        // If the popover opened during the fetch, neither is shown.
        QTest::newRow("popover opened during the fetch: neither") << false << true << 0 << 0;
    }

    // The popover flag is set while today's entries are held, so the checks read it as it is when
    // the fetches end.
    void checksAfterTheFetches() {
        QFETCH(bool, timerRuns);
        QFETCH(bool, popoverOpensMeanwhile);
        QFETCH(int, panels);
        QFETCH(int, reminders);
        configure();
        if (timerRuns) {
            m_fixture->clickUp.runningTimer = timerOn(QStringLiteral("t1"), kMondayMorning.addSecs(-300));
        }
        m_fixture->clickUp.hold(FakeClickUpAPI::getTimeEntriesOp);
        auto task = state().refresh();
        QTRY_COMPARE(m_fixture->clickUp.waiting(FakeClickUpAPI::getTimeEntriesOp), 1);
        state().setIsPopoverVisible(popoverOpensMeanwhile);
        m_fixture->clickUp.release(FakeClickUpAPI::getTimeEntriesOp);
        QVERIFY(awaitTask(std::move(task)).finished);

        QCOMPARE(m_fixture->panels.panels.size(), panels);
        QCOMPARE(m_fixture->toasts.activeTimerToasts.size(), reminders);
    }

    // Snoozing the warning for 3600 seconds turns on silent mode until the clock's time plus 3600,
    // stores that end in the settings and posts one notification event.
    void snoozeOfTheWarningEnablesSilentMode() {
        configure();
        refresh();
        QVERIFY(m_fixture->panels.lastOnDismiss);

        // lastOnDismiss is called with the snooze length in seconds.
        m_fixture->panels.lastOnDismiss(3600);
        QTRY_VERIFY(state().silentMode().isActive());
        QTRY_COMPARE(m_fixture->notifications.eventsStartingWith(QStringLiteral("silentMode:")).size(), 1);
        QCOMPARE(m_fixture->settings.silentModeEnd(), std::optional<QDateTime>(kMondayMorning.addSecs(3600)));

        // While it lasts, a refresh closes the alerts instead of showing them.
        const int shown = int(m_fixture->panels.panels.size());
        refresh();
        QCOMPARE(m_fixture->panels.panels.size(), shown);
        QCOMPARE(m_fixture->panels.dismissCount, 1);
    }

    // The periodic refresh starts no second refresh while one is still running; once it has
    // finished, the next tick starts one.
    void overlappingTicksOfThePeriodicRefreshAreDropped() {
        configure();
        m_fixture->clickUp.hold(FakeClickUpAPI::getCurrentTimerOp);
        state().refreshService()->start();
        QTRY_COMPARE(m_fixture->clickUp.waiting(FakeClickUpAPI::getCurrentTimerOp), 1);

        // The tick while the first refresh is held adds no timer call.
        state().refreshService()->tick();
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);

        m_fixture->clickUp.release(FakeClickUpAPI::getCurrentTimerOp);
        QTRY_VERIFY(!state().refreshService()->isRefreshing());
        // After the first refresh has ended, the tick makes the second timer call.
        state().refreshService()->tick();
        QTRY_COMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 2);
        QTRY_VERIFY(!state().refreshService()->isRefreshing());
    }

    // --- silent mode ---

    // Silent mode itself is tested on its own; here: its changes reload the configuration.
    void silentModeChangesReloadTheConfiguration() {
        QSignalSpy activeSpy(&state().silentMode(), &SilentMode::activeChanged);
        QSignalSpy configurationSpy(&state(), &AppState::configurationChanged);
        awaitTask(state().silentMode().enable(4 * 3600));
        QVERIFY(state().silentMode().isActive());
        const QDateTime end = kMondayMorning.addSecs(4 * 3600);
        QCOMPARE(state().configuration().silentModeEnd, std::optional<QDateTime>(end));
        // The event is "silentMode:" followed by the end in ISO form.
        QCOMPARE(m_fixture->notifications.events,
                 QStringList{QStringLiteral("silentMode:") + end.toString(Qt::ISODate)});
        QCOMPARE(configurationSpy.count(), 1);

        awaitTask(state().silentMode().disable());
        QVERIFY(!state().silentMode().isActive());
        QCOMPARE(state().configuration().silentModeEnd, std::nullopt);
        QCOMPARE(configurationSpy.count(), 2);
        QCOMPARE(activeSpy.count(), 2);
    }

    // Silent mode whose end has passed stays active until the next configuration load ends it.
    void passedSilentModeEndsAtTheNextLoad() {
        awaitTask(state().silentMode().enable(60));
        m_fixture->clock().advance(61);
        QVERIFY(state().silentMode().isActive()); // nothing ends it on its own
        // A refresh that skips the fetches still loads the configuration, and that load ends
        // silent mode.
        awaitTask(state().refresh());             // not configured: still loads the configuration
        QVERIFY(!state().silentMode().isActive());
    }

    // --- what the tray and the popover read ---

    void stoppingReloadsTodayWithTheLoadedTeamId() {
        // The team id in the settings changes after the configuration was loaded; the reload after
        // stopping must still use the original team id.
        configure();
        awaitTask(state().loadConfiguration());
        m_fixture->settings.setTeamId(QStringLiteral("changed-since"));
        m_fixture->clickUp.runningTimer = timerOn(QStringLiteral("t1"), kMondayMorning.addSecs(-60));
        state().timerState()->setActiveTimer(m_fixture->clickUp.runningTimer);

        awaitTask(state().timerState()->stopTimer(AppStateFixture::teamId, false));

        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::getTimeEntriesOp).size(), 1);
        QCOMPARE(m_fixture->clickUp.calls(FakeClickUpAPI::getTimeEntriesOp).constFirst().teamId,
                 AppStateFixture::teamId);
    }

    // A 30-minute finished entry plus a running one started 20 minutes before the clock's time
    // give 50 minutes, 3,000,000 ms, with one change signal.
    void totalTimeTodayCountsTheRunningEntryUpToNow() {
        configure();
        m_fixture->clickUp.timeEntries = {
            finishedEntry(QStringLiteral("a"), kMondayMorning.addSecs(-7200), 30),
            runningEntry(QStringLiteral("r"), kMondayMorning.addSecs(-20 * 60))};
        QSignalSpy totalSpy(&state(), &AppState::totalTimeTodayChanged);
        refresh();
        QCOMPARE(state().totalTimeToday(), double(50 * 60 * 1000));
        QCOMPARE(totalSpy.count(), 1);
    }

    // isLoading is true while any fetch is held and false once all have ended; two signals, one
    // for each change.
    void isLoadingFollowsTheFetches() {
        configure();
        QSignalSpy loadingSpy(&state(), &AppState::isLoadingChanged);
        m_fixture->clickUp.hold(FakeClickUpAPI::getCurrentTimerOp);
        m_fixture->clickUp.hold(FakeClickUpAPI::getTimeEntriesOp);
        auto task = state().refresh();
        QTRY_COMPARE(m_fixture->clickUp.waiting(FakeClickUpAPI::getTimeEntriesOp), 1);
        QVERIFY(state().isLoading());

        m_fixture->clickUp.release(FakeClickUpAPI::getCurrentTimerOp);
        QTRY_VERIFY(!state().timerState()->isLoading());
        // The timer has finished, yet today's entries alone keep the root state loading.
        QVERIFY(state().isLoading()); // today's entries are still loading

        m_fixture->clickUp.release(FakeClickUpAPI::getTimeEntriesOp);
        QVERIFY(awaitTask(std::move(task)).finished);
        QVERIFY(!state().isLoading());
        QCOMPARE(loadingSpy.count(), 2);
    }

    // Setting the same value again emits nothing: true, true, false gives two signals.
    void popoverFlagNotifiesOnlyOnChange() {
        QSignalSpy spy(&state(), &AppState::isPopoverVisibleChanged);
        state().setIsPopoverVisible(true);
        state().setIsPopoverVisible(true);
        state().setIsPopoverVisible(false);
        QCOMPARE(spy.count(), 2);
    }
};

PENDLOW_TEST_MAIN(AppStateTest)
#include "tst_AppState.moc"
