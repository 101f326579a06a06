// The secret store as the refresh reads it, against a real gnome-keyring and its unlock prompt: a
// token stored by another program after a first miss is found at the next refresh, also one stored
// by secret-tool without QtKeychain's "type" attribute; a locked keyring whose unlock prompt the user
// cancels is the locked state (the popover says so, in the timer's box and in the planning, later
// refreshes neither ask again nor log, opening the popover asks once more); while the prompt is up,
// the refreshes that come and go share its one read, so a Cancel is the end of it at any refresh
// period; an item that does not exist in a locked keyring is merely missing.
//
// The prompt is the daemon's: either gcr-prompter on the test display, answered with keys as the
// user would, or the test's own stand-in for it on the bus (FakeSystemPrompter), which counts the
// prompts and cancels each after a time on the test's clock, so that a minute of refreshes runs in
// steps the test drives.
//
// What this machine's QtKeychain (over libsecret) answers, measured here: a read of an item in a
// locked collection shows the unlock prompt and waits for it; cancelled, the read fails with
// EntryNotFound ("Entry not found") and the item is still listed as locked by SearchItems. A read of
// an item that is not there fails with the same code at once, without a prompt, locked or not.
//
// Locking a keyring would disturb every other test of the session, so each such case runs in a
// child process on a session bus and gnome-keyring of its own.
#include "support/AppStateFixture.h"
#include "support/FakeSystemPrompter.h"
#include "support/LogCapture.h"
#include "support/OwnKeyringSession.h"
#include "support/PromptAnswer.h"
#include "support/SecretTool.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/KeychainService.h"
#include "services/TimerRefreshScheduler.h"
#include "ui/kit/SectionMessage.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/PlanningSection.h"
#include "ui/menubar/TimerStatusView.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QTimerEvent>

#include <memory>

namespace {
const QDateTime kMondayMorning(QDate(2026, 3, 2), QTime(10, 0));

// The store of the application, counting the reads that go to the Secret Service.
class ReadCountingKeychain : public KeychainService {
public:
    using KeychainService::KeychainService;

    int reads() const { return m_reads; }

protected:
    QCoro::Task<StoreRead> readFromStore(QString key) override {
        ++m_reads;
        return KeychainService::readFromStore(std::move(key));
    }

private:
    int m_reads = 0;
};

// What the event loop does when the schedule's timer is due.
void periodElapses(const TimerRefreshScheduler& scheduler) {
    auto* timer = const_cast<QTimer*>(scheduler.refreshTimer());
    QTimerEvent due(timer->timerId());
    QCoreApplication::sendEvent(timer, &due);
}

} // namespace

class KeyringLockedTest : public QObject {
    Q_OBJECT

    // A service name of this process's own keeps its items apart from the application's.
    const QString m_service =
        QStringLiteral("com.brisvane.Pendlow.test-%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<AppStateFixture> m_fixture;
    std::unique_ptr<ReadCountingKeychain> m_keychain;

    std::unique_ptr<AppState> makeState() {
        return std::make_unique<AppState>(m_fixture->clickUp, m_fixture->tools, *m_keychain,
                                          m_fixture->settings, m_fixture->notifications, m_fixture->toasts,
                                          m_fixture->panels);
    }

    static QString idleTitle(const TimerStatusView& view) {
        const auto* title = view.findChild<QLabel*>(QStringLiteral("noTimerTitle"));
        return title ? title->text() : QString();
    }

    static void refresh(AppState& state) {
        QVERIFY2(awaitTask(state.refresh(), 10000).finished, "the refresh waited (for an unlock prompt?)");
    }

private Q_SLOTS:
    // The string map (a{ss}) is not registered here: the keychain sends one itself and must register
    // it, and this test's own calls, made after a keychain exists, fail when it does not.

    void init() {
        m_fixture = std::make_unique<AppStateFixture>(kMondayMorning);
        m_fixture->settings.setTeamId(AppStateFixture::teamId);
        m_keychain = std::make_unique<ReadCountingKeychain>(m_service);
    }

    void cleanup() {
        m_keychain.reset();
        m_fixture.reset();
    }

    void tokenStoredElsewhereAfterAMissIsFoundAtTheNextRefresh() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        const std::unique_ptr<AppState> state = makeState();
        refresh(*state);
        QVERIFY(!state->configuration().isClickUpConfigured());

        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken,
                                                    onHeap("pk_81234567_OUTSIDE\n")));
        refresh(*state);
        QCOMPARE(state->configuration().clickUpToken, std::optional(QStringLiteral("pk_81234567_OUTSIDE")));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
    }

    void cancelledUnlockIsTheLockedStateUntilThePopoverOpens() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken,
                                                    onHeap("pk_81234567_LOCKED")));
        QVERIFY(OwnKeyringSession::lockDefaultCollection());
        const std::unique_ptr<AppState> state = makeState();
        TimerStatusView view(*state->timerState(), *state->worklogState());
        MenuBarView::bindTimerStatusView(view, *state);
        LogCapture log;

        {
            // The first read shows the unlock prompt; the user cancels it.
            PromptAnswer cancel(PromptAnswer::Answer::cancel);
            refresh(*state);
            QVERIFY2(cancel.answered(), "no unlock prompt to cancel");
        }
        QVERIFY(OwnKeyringSession::isDefaultCollectionLocked());
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
        QCOMPARE(idleTitle(view), QStringLiteral("Keyring Locked"));
        QVERIFY(!state->configuration().isClickUpConfigured());

        // Later refreshes end at once (no prompt holds them) and write nothing to the log.
        log.clear();
        for (int i = 0; i < 3; ++i) {
            refresh(*state);
        }
        QCOMPARE(log.lines(), QStringList());
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 0);

        // Opening the popover asks once more; this time the user unlocks and everything loads.
        state->setIsPopoverVisible(true);
        {
            PromptAnswer unlock(PromptAnswer::Answer::unlock);
            refresh(*state);
            QVERIFY2(unlock.answered(), "no unlock prompt after the popover opened");
        }
        QVERIFY(!OwnKeyringSession::isDefaultCollectionLocked());
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
        QCOMPARE(state->configuration().clickUpToken, std::optional(QStringLiteral("pk_81234567_LOCKED")));
        QCOMPARE(idleTitle(view), QStringLiteral("No Timer Running"));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
    }

    // The Tools address and user key are set and the Tools token is in the keyring, which is locked; the
    // user cancels its unlock prompt. The planning says that the keyring is locked and what to do, not
    // "Configure Tools"; unlocked once the popover opens, the planning is configured again.
    void planningSaysTheKeyringIsLocked() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken,
                                                    onHeap("pk_81234567_LOCKED")));
        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::toolsWSToken,
                                                    onHeap("ws_81234567_LOCKED")));
        m_fixture->settings.setToolsUrl(onHeap(u"https://tools.example.com/"));
        m_fixture->settings.setUserKey(onHeap(u"user-key"));
        QVERIFY(OwnKeyringSession::lockDefaultCollection());
        const std::unique_ptr<AppState> state = makeState();
        PlanningSection section(*state->planningState(), *state->searchState(), state->avatarImages(),
                                MenuBarView::taskActions(*state));
        MenuBarView::bindPlanningSection(section, *state);
        const auto said = [&section] {
            QStringList texts;
            for (const SectionMessage* message : section.findChildren<SectionMessage*>()) {
                texts << message->text();
            }
            return texts;
        };

        {
            PromptAnswer cancel(PromptAnswer::Answer::cancel);
            refresh(*state);
            QVERIFY2(cancel.answered(), "no unlock prompt to cancel");
        }
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
        QCOMPARE(said(), QStringList{PlanningSection::keyringLockedHint});

        state->setIsPopoverVisible(true);
        {
            PromptAnswer unlock(PromptAnswer::Answer::unlock);
            refresh(*state);
            QVERIFY2(unlock.answered(), "no unlock prompt after the popover opened");
        }
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
        QVERIFY(state->configuration().isToolsConfigured());
        QVERIFY(!said().contains(PlanningSection::keyringLockedHint));
        QVERIFY(!said().contains(PlanningSection::configureHint));
    }

    // A token stored with secret-tool (or Seahorse) carries the service and the item name but not
    // QtKeychain's "type": it is found all the same, and the refresh goes ahead with it.
    void tokenStoredBySecretToolIsFound() {
        QVERIFY(SecretTool::store(m_service, KeychainItem::clickUpAPIToken, onHeap("pk_81234567_TOOL\n")));
        const std::unique_ptr<AppState> state = makeState();
        refresh(*state);
        QVERIFY(SecretTool::clear(m_service, KeychainItem::clickUpAPIToken));
        QCOMPARE(state->configuration().clickUpToken, std::optional(QStringLiteral("pk_81234567_TOOL")));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
    }

    // The schedule refreshes every period while the unlock prompt is up, each run superseding the one
    // that waits on it; the user cancels each prompt after a while. The refreshes share the one read
    // that waits, so the Cancel ends it: one prompt over the whole span, none after it, and nothing
    // in the log, until the popover opens and asks once more. Time is the test's clock: it steps a
    // second at a time, fires the schedule's timer when a period has passed and lets the prompter
    // cancel; between steps it waits until nothing is under way but a prompt shown.
    void oneUnlockPromptWhileRefreshesComeAndGo_data() {
        QTest::addColumn<int>("setting"); // "timerReminderInterval"; 0: the default
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("bySecretTool");
        QTest::newRow("5-s period, each prompt cancelled after 12 s") << 5 << 5 << 12 << 45 << false;
        QTest::newRow("default 60-s period, the prompt open 150 s") << 0 << 60 << 150 << 300 << false;
        QTest::newRow("item stored by secret-tool, 5-s period, 12 s") << 5 << 5 << 12 << 45 << true;
    }

    void oneUnlockPromptWhileRefreshesComeAndGo() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        QFETCH(int, setting);
        QFETCH(int, period);
        QFETCH(int, cancelAfter);
        QFETCH(int, span);
        QFETCH(bool, bySecretTool);
        FakeSystemPrompter prompter(QDBusConnection::sessionBus(), std::chrono::seconds(cancelAfter));
        QVERIFY(prompter.isRegistered());
        const QString token = onHeap("pk_81234567_PROMPT");
        QVERIFY(bySecretTool
                    ? SecretTool::store(m_service, KeychainItem::clickUpAPIToken, token)
                    : OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken, token));
        QVERIFY(OwnKeyringSession::lockDefaultCollection());
        m_fixture->settings.setTimerReminderInterval(setting);
        const std::unique_ptr<AppState> state = makeState();
        TimerStatusView view(*state->timerState(), *state->worklogState());
        MenuBarView::bindTimerStatusView(view, *state);
        TimerRefreshScheduler& scheduler = *state->refreshService();
        FakeClock& clock = m_fixture->clock();
        const auto settle = [&] {
            return QTest::qWaitFor(
                [&] {
                    prompter.answerDue();
                    return prompter.isShowing() || !scheduler.isRefreshing();
                },
                30000);
        };

        scheduler.start();
        QVERIFY2(QTest::qWaitFor([&] { return prompter.prompts() == 1; }, 30000), "no unlock prompt");
        LogCapture log;
        for (int second = 1; second <= span; ++second) {
            clock.advance(1);
            if (second % period == 0) {
                periodElapses(scheduler);
            }
            QVERIFY2(settle(), qPrintable(QStringLiteral("a refresh still waits at %1 s").arg(second)));
            if (second == cancelAfter + 1) {
                QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
                log.clear(); // what the read logged when the Cancel came
            }
        }
        QCOMPARE(prompter.prompts(), 1);
        QCOMPARE(m_keychain->reads(), 1);
        QCOMPARE(prompter.callersWaiting(), 0);
        QCOMPARE(log.lines(), QStringList());
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
        QCOMPARE(idleTitle(view), QStringLiteral("Keyring Locked"));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 0);
        QVERIFY(OwnKeyringSession::isDefaultCollectionLocked());

        // Opening the popover asks again, once; cancelled, it is the locked state again.
        state->setIsPopoverVisible(true);
        scheduler.start();
        QVERIFY2(QTest::qWaitFor([&] { return prompter.prompts() == 2; }, 30000),
                 "no unlock prompt after the popover opened");
        for (int second = 1; second <= cancelAfter + 2 * period; ++second) {
            clock.advance(1);
            if (second % period == 0) {
                periodElapses(scheduler);
            }
            QVERIFY(settle());
        }
        QCOMPARE(prompter.prompts(), 2);
        QCOMPARE(m_keychain->reads(), 2);
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);
    }

    // The keyring locks (a screen lock, Seahorse) while the token is held in memory: the absent
    // Tools token is just absent, nothing is locked from the application's view, and no prompt shows.
    void itemMissingFromALockedKeyringIsMissing() {
        if (OwnKeyringSession::ranInOwnSession()) {
            return;
        }
        QVERIFY(OwnKeyringSession::storeFromOutside(m_service, KeychainItem::clickUpAPIToken,
                                                    onHeap("pk_81234567_HELD")));
        const std::unique_ptr<AppState> state = makeState();
        TimerStatusView view(*state->timerState(), *state->worklogState());
        MenuBarView::bindTimerStatusView(view, *state);
        refresh(*state);
        QVERIFY(state->configuration().isClickUpConfigured());

        QVERIFY(OwnKeyringSession::lockDefaultCollection());
        refresh(*state);
        refresh(*state);
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
        QCOMPARE(state->configuration().toolsWSToken, std::nullopt);
        QCOMPARE(idleTitle(view), QStringLiteral("No Timer Running"));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 3);
        QVERIFY(OwnKeyringSession::isDefaultCollectionLocked());
    }
};

PENDLOW_TEST_MAIN(KeyringLockedTest)
#include "tst_KeyringLocked.moc"
