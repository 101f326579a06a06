// The secret store as the refresh uses it, over a scripted Secret Service: values held in memory
// instead of a round trip every refresh, whitespace trimmed from what is read, and a cancelled
// unlock prompt that is not shown again at every refresh but only once the user opens the popover,
// which says why nothing loads meanwhile; and refreshes that pile up behind an open unlock prompt send
// one refresh's requests once it is answered.
#include "support/AppStateFixture.h"
#include "support/FakeClickUpServer.h"
#include "support/FakeSecretStore.h"
#include "support/TaskAwait.h"
#include "support/TestMain.h"

#include "platform/secrets/KeychainItem.h"
#include "services/AppConfiguration.h"
#include "services/TimerRefreshScheduler.h"
#include "services/clickup/ClickUpAPIService.h"
#include "ui/menubar/MenuBarView.h"
#include "ui/menubar/TimerStatusView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimerEvent>

#include <memory>

namespace {
const QDateTime kMondayMorning(QDate(2026, 3, 2), QTime(10, 0));

QString heapText(const char* text) {
    return QString::fromUtf8(QByteArray(text));
}

// What the event loop does when the refresh schedule's timer is due: a period is over.
void periodElapses(const TimerRefreshScheduler& scheduler) {
    auto* timer = const_cast<QTimer*>(scheduler.refreshTimer());
    QTimerEvent due(timer->timerId());
    QCoreApplication::sendEvent(timer, &due);
}
} // namespace

class SecretStoreAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStateFixture> m_fixture;

    std::unique_ptr<AppState> makeState(SecretStore& keychain) {
        return makeState(keychain, m_fixture->clickUp);
    }

    std::unique_ptr<AppState> makeState(SecretStore& keychain, ClickUpClient& clickUp) {
        return std::make_unique<AppState>(clickUp, m_fixture->tools, keychain, m_fixture->settings,
                                          m_fixture->notifications, m_fixture->toasts, m_fixture->panels);
    }

    static void refresh(AppState& state) { QVERIFY(awaitTask(state.refresh()).finished); }

    static QString idleTitle(const TimerStatusView& view) {
        const auto* title = view.findChild<QLabel*>(QStringLiteral("noTimerTitle"));
        return title ? title->text() : QString();
    }

private Q_SLOTS:
    void init() {
        m_fixture = std::make_unique<AppStateFixture>(kMondayMorning);
        m_fixture->settings.setTeamId(AppStateFixture::teamId);
    }

    void cleanup() { m_fixture.reset(); }

    void whitespaceAroundASecretIsTrimmed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("trailing newline") << "pk_81234567_ABC\n"
                                          << "pk_81234567_ABC";
        QTest::newRow("CR LF") << "pk_81234567_ABC\r\n"
                               << "pk_81234567_ABC";
        QTest::newRow("blanks and tabs around") << " \tpk_81234567_ABC  "
                                                << "pk_81234567_ABC";
        QTest::newRow("inner blank kept") << "pk_8123 4567"
                                          << "pk_8123 4567";
        QTest::newRow("only whitespace") << " \n"
                                         << "";
    }

    void whitespaceAroundASecretIsTrimmed() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        FakeSecretStore store;
        store.values.insert(KeychainItem::clickUpAPIToken, stored);
        const auto configuration = awaitTask(AppConfiguration::load(store, m_fixture->settings));
        QCOMPARE(configuration.value->clickUpToken, std::optional<QString>(read));
        // A token pasted with a line break counts as set: the refresh goes ahead.
        QCOMPARE(configuration.value->isClickUpConfigured(), !read.isEmpty());
    }

    // A secret found is read from the store once, then from memory until this store writes; one
    // missing is looked up again at every refresh, so a token stored meanwhile by another program
    // (secret-tool, Seahorse, a restored keyring) is picked up.
    void secretsFoundAreHeldAndMissingOnesLookedUpAgain() {
        // With a Tools address and user key, the refresh asks for the Tools token too.
        m_fixture->settings.setToolsUrl(QStringLiteral("https://tools.example.com/"));
        m_fixture->settings.setUserKey(QStringLiteral("user-key"));
        FakeSecretStore store;
        store.values.insert(KeychainItem::clickUpAPIToken, heapText("pk_81234567_HELD"));
        const std::unique_ptr<AppState> state = makeState(store);
        for (int i = 0; i < 3; ++i) {
            refresh(*state);
        }
        // The token once, the absent Tools token at each refresh.
        QCOMPARE(store.reads(), 1 + 3);
        QCOMPARE(state->configuration().clickUpToken, std::optional(QStringLiteral("pk_81234567_HELD")));

        // What the settings window or the sign-in writes through the store is read back at once.
        const QString newToken = heapText("pk_81234567_NEW");
        QVERIFY(!awaitTask(store.setValue(newToken, KeychainItem::clickUpAPIToken)).failed());
        refresh(*state);
        QCOMPARE(state->configuration().clickUpToken, std::optional(newToken));
        QVERIFY(!awaitTask(store.deleteValue(KeychainItem::clickUpAPIToken)).failed());
        store.values.remove(KeychainItem::clickUpAPIToken); // as the Secret Service has it now
        refresh(*state);
        QCOMPARE(state->configuration().clickUpToken, std::nullopt);

        // Stored behind the application's back: found at the next refresh.
        store.values.insert(KeychainItem::toolsWSToken, heapText("ws-stored-elsewhere"));
        store.values.insert(KeychainItem::clickUpAPIToken, heapText("pk_81234567_OUTSIDE"));
        refresh(*state);
        QCOMPARE(state->configuration().toolsWSToken, std::optional(QStringLiteral("ws-stored-elsewhere")));
        QCOMPARE(state->configuration().clickUpToken, std::optional(QStringLiteral("pk_81234567_OUTSIDE")));
    }

    void cancelledUnlockIsNotAskedAgainAtEveryRefresh_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("title");
        QTest::newRow("unlock prompt cancelled") << int(FakeSecretStore::Outcome::cancelled)
                                                 << int(SecretStore::Access::locked) << "Keyring Locked";
        QTest::newRow("no Secret Service") << int(FakeSecretStore::Outcome::unavailable)
                                           << int(SecretStore::Access::unavailable) << "No Keyring";
    }

    void cancelledUnlockIsNotAskedAgainAtEveryRefresh() {
        QFETCH(int, answer);
        QFETCH(int, access);
        QFETCH(QString, title);
        FakeSecretStore store;
        store.answer = FakeSecretStore::Outcome(answer);
        store.values.insert(KeychainItem::clickUpAPIToken, heapText("pk_81234567_LOCKED"));
        const std::unique_ptr<AppState> state = makeState(store);
        TimerStatusView view(*state->timerState(), *state->worklogState());
        MenuBarView::bindTimerStatusView(view, *state);
        QCOMPARE(idleTitle(view), QStringLiteral("No Timer Running"));

        for (int i = 0; i < 5; ++i) {
            refresh(*state);
        }
        // One prompt, the first read; the other reads of that refresh and of the later ones are
        // answered without asking.
        QCOMPARE(store.reads(), 1);
        QCOMPARE(int(state->keychainAccess()), access);
        QCOMPARE(idleTitle(view), title);
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 0);

        // Opening the popover lets the store ask once more.
        state->setIsPopoverVisible(true);
        refresh(*state);
        refresh(*state);
        QCOMPARE(store.reads(), 2);

        // This time the user unlocks it: everything loads and the popover says so no more.
        store.answer = FakeSecretStore::Outcome::found;
        state->setIsPopoverVisible(false);
        state->setIsPopoverVisible(true);
        refresh(*state);
        QCOMPARE(store.reads(), 3); // the token; without a Tools address the Tools token is not asked
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
        QCOMPARE(idleTitle(view), QStringLiteral("No Timer Running"));
        QCOMPARE(m_fixture->clickUp.callCount(FakeClickUpAPI::getCurrentTimerOp), 1);
    }

    // While a read waits on the unlock prompt, the refreshes that come meanwhile (each superseding
    // the last) share it, and a read of another item waits its turn: the store is asked once. The
    // Cancel answers them all, the waiting read included, without going to the store again.
    void readsWhileThePromptIsUpShareItsAnswer() {
        FakeSecretStore store;
        store.values.insert(KeychainItem::clickUpAPIToken, heapText("pk_81234567_LOCKED"));
        store.holdReads = true;
        const std::unique_ptr<AppState> state = makeState(store);
        QCoro::Task<> first = state->refresh();
        QCoro::Task<> second = state->refresh();
        QCoro::Task<> third = state->refresh();
        QCoro::Task<std::optional<QString>> other = store.getValue(KeychainItem::toolsAccessToken);
        QCOMPARE(store.reads(), 1);
        QCOMPARE(store.readsWaiting(), 1);

        store.answer = FakeSecretStore::Outcome::cancelled;
        store.releaseReads();
        for (QCoro::Task<>* refresh : {&first, &second, &third}) {
            QVERIFY(awaitTask(std::move(*refresh)).finished);
        }
        const auto otherRead = awaitTask(std::move(other));
        QVERIFY(otherRead.finished);
        QCOMPARE(*otherRead.value, std::nullopt);
        QCOMPARE(store.reads(), 1);
        QCOMPARE(state->keychainAccess(), SecretStore::Access::locked);

        // Unlocked once the popover opens: the reads queued meanwhile get what the store holds.
        store.answer = FakeSecretStore::Outcome::found;
        state->setIsPopoverVisible(true);
        QCoro::Task<> afterOpening = state->refresh();
        QCoro::Task<std::optional<QString>> token = store.getValue(KeychainItem::clickUpAPIToken);
        QCOMPARE(store.reads(), 2);
        store.holdReads = false;
        store.releaseReads();
        QVERIFY(awaitTask(std::move(afterOpening)).finished);
        QCOMPARE(*awaitTask(std::move(token)).value, std::optional(QStringLiteral("pk_81234567_LOCKED")));
        QCOMPARE(state->keychainAccess(), SecretStore::Access::available);
    }

    // Saving the settings writes through the store: that counts as the user's go-ahead too.
    void aWriteLiftsTheHold() {
        FakeSecretStore store;
        store.answer = FakeSecretStore::Outcome::cancelled;
        QCOMPARE(*awaitTask(store.getValue(KeychainItem::toolsWSToken)).value, std::nullopt);
        QCOMPARE(store.access(), SecretStore::Access::locked);
        QVERIFY(!awaitTask(store.setValue(heapText("ws-0123456789"), KeychainItem::toolsWSToken)).failed());
        QCOMPARE(store.access(), SecretStore::Access::available);
        QCOMPARE(*awaitTask(store.getValue(KeychainItem::toolsWSToken)).value,
                 std::optional(QStringLiteral("ws-0123456789")));
        QVERIFY(!awaitTask(store.deleteValue(KeychainItem::toolsWSToken)).failed());
    }

    // The schedule keeps ticking while the keyring's unlock prompt is up, each period's refresh
    // superseding the last and waiting on the one read. Once the user unlocks, exactly one refresh
    // reaches ClickUp (one current-timer and one entry-list request), however many periods the prompt
    // was open: the overtaken ones end without sending anything.
    void oneRefreshAfterAnUnlock_data() {
        QTest::addColumn<int>("periods");
        QTest::newRow("prompt open one period") << 1;
        QTest::newRow("prompt open twelve periods") << 12;
    }

    void oneRefreshAfterAnUnlock() {
        QFETCH(int, periods);
        FakeClickUpServer server;
        FakeSecretStore store;
        store.values.insert(KeychainItem::clickUpAPIToken, heapText("pk_81234567_PROMPTED"));
        store.holdReads = true;
        ClickUpAPIService client(store, server.apiUrl());
        // A period far beyond the test: its ticks are the test's own.
        m_fixture->settings.setTimerReminderInterval(600);
        const std::unique_ptr<AppState> state = makeState(store, client);
        TimerRefreshScheduler& scheduler = *state->refreshService();

        scheduler.start();
        QTRY_COMPARE(store.readsWaiting(), 1);
        for (int period = 0; period < periods; ++period) {
            m_fixture->clock().advance(600);
            periodElapses(scheduler);
        }
        QCOMPARE(store.reads(), 1);
        QVERIFY(server.http().requests().isEmpty());

        store.releaseReads();
        QTRY_VERIFY(!scheduler.isRefreshing());
        const QString team = QStringLiteral("/api/v2/team/%1/time_entries").arg(AppStateFixture::teamId);
        QCOMPARE(server.http().requests("GET", team + QStringLiteral("/current")).size(), 1);
        QCOMPARE(server.http().requests("GET", team).size(), 1);
        QCOMPARE(server.http().requests().size(), 2);
        QCOMPARE(store.reads(), 1);
    }
};

PENDLOW_TEST_MAIN(SecretStoreAccessTest)
#include "tst_SecretStoreAccess.moc"
