// The Timesheet page against a loopback Tools server (web service and sign-in API) and the
// session's real secret store: what it shows from an empty store, Test with what the fields hold
// (success and each kind of failure), the Save sequence, a Save the settings store can keep for the
// session alone, a failing secret write, the session texts, the sign-in check, a sign-in through the
// coordinator (success, cancelled, failed) and the sign-out.
#include "support/FakeClickUpAPI.h"
#include "support/FakeFloatingAlertService.h"
#include "support/FakeHttpServer.h"
#include "support/FakeNotificationService.h"
#include "support/FakeToastAlertService.h"
#include "support/InMemoryKeychain.h"
#include "support/SettingsPageWindow.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/KeychainService.h"
#include "platform/web/WebAuthenticationError.h"
#include "platform/web/WebAuthenticationSession.h"
#include "services/AppState.h"
#include "services/clickup/APIError.h"
#include "services/tools/ToolsAPIService.h"
#include "services/tools/ToolsAccount.h"
#include "services/tools/ToolsAuthService.h"
#include "services/tools/ToolsLoginCoordinator.h"
#include "ui/settings/SavedConfirmation.h"
#include "ui/settings/SettingsResultLabel.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/ToolsSettingsTab.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeZone>
#include <QUrlQuery>

#include <chrono>
#include <memory>

namespace {
// The web-service path that Test and the planning fetch post to; the Rig answers it with a
// planning reply, and tests count the POSTs made to it to see whether a request was sent.
const QString servicePath = QStringLiteral("/tools/webservice/rest/server.php");
// The sign-in API path. GET answers the user info, and POST answers token refreshes and the
// sign-out, so tests count POSTs here to tell whether a refresh or a revoke happened.
const QString authPath = QStringLiteral("/tools/admin/tool/brisvane/auth_api.php");

// The process id in the store name gives each running test process its own secret store, so the
// items cleared before and after each test belong to this run alone.
QString storeName() {
    return QStringLiteral("com.brisvane.Pendlow.tools-settings-test-%1")
        .arg(QCoreApplication::applicationPid());
}

// A planning reply of `count` tasks in the web service's format.
QByteArray planningReply(int count) {
    // The tasks are serialized to JSON text and then stored as a string under "data". The reply is
    // JSON inside JSON, which is what the page must unpack: a count of 5 gives "Found 5 planning
    // tasks".
    QJsonArray tasks;
    for (int i = 0; i < count; ++i) {
        tasks.append(QJsonObject{{"name", QStringLiteral("Client - Task %1").arg(i)},
                                 {"clickuptaskid", QStringLiteral("86t%1").arg(i)},
                                 {"status", "in progress"}});
    }
    return QJsonDocument(QJsonObject{{"data", QString::fromUtf8(QJsonDocument(tasks).toJson())},
                                     {"xbarversion", "2.4.1"}})
        .toJson();
}

// Builds a user-info reply with a fixed name and address. The value given goes in as "userkey".
QByteArray userInfo(const QString& userKey) {
    QJsonObject user{{"sub", 42},           {"username", "jdoe"}, {"email", "jane@example.com"},
                     {"firstname", "Jane"}, {"lastname", "Doe"},  {"fullname", "Jane Doe"}};
    // An empty key leaves "userkey" out of the reply, so the page has no key to fill the user-key
    // field with.
    if (!userKey.isEmpty()) {
        user.insert("userkey", userKey);
    }
    return QJsonDocument(user).toJson();
}

// A sign-in window that answers at once with the callback its answer gives for the state sent, or
// throws.
class StandInSession : public WebAuthenticationSession {
public:
    using Answer = std::function<QUrl(const QString& sentState)>;

    explicit StandInSession(Answer answer)
        : m_answer(std::move(answer)) {}

    // Reads the state query item from the login address and hands it to the answer. The answer can
    // then put that same state into the callback it returns.
    QCoro::Task<QUrl> authenticate(QUrl loginUrl, QString) override {
        // The answer is copied into the coroutine frame before the suspension, so the call after
        // the sleep uses the frame's own copy.
        const Answer answer = m_answer;
        const QString state = QUrlQuery(loginUrl).queryItemValue(QStringLiteral("state"));
        // The short sleep makes the sign-in end after click() has returned. The checks right after
        // the click need it still running: logging in, button disabled, progress shown.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return answer(state);
    }

private:
    Answer m_answer;
};

// Members are built in declaration order, not in the order of the initializer list. Each service
// is declared after everything it is given, and the tab is declared last because its actions call
// into state. Reordering the declarations would pass unbuilt objects to constructors.
struct Rig {
    explicit Rig(SecretStore& secrets)
        : keychain(secrets)
        , auth(secrets, settings)
        , tools(secrets, settings, auth, toolsService)
        , state(clickUp, tools, secrets, settings, notifications, toasts, panels)
        , tab(secrets, settings, auth,
              ToolsSettingsTab::Actions{.reloadConfiguration = [this] { return state.loadConfiguration(); },
                                        .fetchPlanning = [this] { return state.fetchPlanning(); }}) {
        // These are the default answers: three planning tasks, user info without a user key, and
        // an empty JSON object for auth POSTs. Tests route the same method and path again to
        // change an answer.
        server.route("POST", servicePath, FakeHttpServer::Response::json(planningReply(3)));
        server.route("GET", authPath, FakeHttpServer::Response::json(userInfo(QString())));
        server.route("POST", authPath, FakeHttpServer::Response::json("{}"));
    }

    // This is the fake server's address with "/tools/" appended, the base that both paths above
    // sit under. Tests type it or store it as the Tools address.
    QString toolsUrl() const { return server.baseUrl().toString() + QStringLiteral("/tools/"); }
    QLineEdit* field(const char* name) const { return tab.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const {
        return tab.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QLabel* label(const char* name) const { return tab.findChild<QLabel*>(QString::fromLatin1(name)); }
    QWidget* row(const char* name) const { return tab.findChild<QWidget*>(QString::fromLatin1(name)); }
    // Finds the first result label of its type, without a name. This relies on the page having a
    // single one.
    SettingsResultLabel* result() const { return tab.findChild<SettingsResultLabel*>(); }
    SavedConfirmation* saved() const { return tab.findChild<SavedConfirmation*>(); }

    // Loads the stored values and the sign-in into the page and waits for the load to end.
    void load() {
        QSignalSpy finished(&tab, &ToolsSettingsTab::loadFinished);
        tab.load();
        if (finished.isEmpty()) {
            // wait() is called only if the signal has not come yet, because it waits for a further
            // emission. A QVERIFY failure here returns only from this helper, not from the test.
            QVERIFY(finished.wait(10000));
        }
    }
    // Checks the sign-in again and waits for the check to end.
    void checkLoginStatus() {
        QSignalSpy checked(&tab, &ToolsSettingsTab::loginStatusChecked);
        tab.checkLoginStatus();
        if (checked.isEmpty()) {
            QVERIFY(checked.wait(10000));
        }
    }
    void fill(const QString& url, const QString& token, const QString& userKey) {
        field("toolsUrlField")->setText(url);
        field("wsTokenField")->setText(token);
        field("userKeyField")->setText(userKey);
    }
    // Works like load(). The spy exists before the click, so a finish signalled inside click() is
    // caught. waits only when nothing was caught, since wait() looks for a new emission and would
    // time out otherwise.
    void press(const char* name, void (ToolsSettingsTab::*finished)()) {
        QSignalSpy spy(&tab, finished);
        button(name)->click();
        // A failure found before any request ends within the click.
        if (spy.isEmpty()) {
            QVERIFY(spy.wait(10000));
        }
    }
    // A failed read and an absent item both come back as nullopt. Only a successful read passes
    // its inner optional through.
    std::optional<QString> secret(const QString& item) {
        const TaskOutcome<std::optional<QString>> read = awaitTask(keychain.getValue(item));
        return read.value ? *read.value : std::nullopt;
    }
    // Stores an access token and a refresh token, plus the server address. The expiry is now in
    // seconds plus the given offset: 3600 puts it one hour ahead.
    void signInWithStoredTokens(double expiresInSeconds) {
        QVERIFY(!awaitTask(keychain.setValue(onHeap(u"access-1"), KeychainItem::toolsAccessToken)).failed());
        QVERIFY(
            !awaitTask(keychain.setValue(onHeap(u"refresh-1"), KeychainItem::toolsRefreshToken)).failed());
        settings.setToolsUrl(toolsUrl());
        settings.setToolsTokenExpiry(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + expiresInSeconds);
    }
    // The row is shown within the page (the page itself is not on screen).
    static bool shown(const QWidget* widget) { return !widget->isHidden(); }

    // A reference that the Rig does not own. The test's KeychainService or a local
    // InMemoryKeychain must outlive the Rig.
    SecretStore& keychain;
    FakeHttpServer server;
    TestSettings settings;
    ToolsAuthService auth;
    ToolsAPIService toolsService;
    ToolsAccount tools;
    FakeClickUpAPI clickUp;
    FakeNotificationService notifications;
    FakeToastAlertService toasts;
    FakeFloatingAlertService panels;
    AppState state;
    ToolsSettingsTab tab;
};
} // namespace

class ToolsSettingsTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<KeychainService> m_keychain;

    // Deletes all three Tools items. Each deletion must succeed even when the item is missing,
    // which is the usual case on a fresh store.
    void clearStore() {
        for (const QString& item :
             {KeychainItem::toolsWSToken, KeychainItem::toolsAccessToken, KeychainItem::toolsRefreshToken}) {
            QVERIFY(!awaitTask(m_keychain->deleteValue(item)).failed());
        }
    }

private Q_SLOTS:
    // A fresh store handle per test, cleared first, so tokens left by an earlier or interrupted
    // run do not change what load() shows.
    void init() {
        m_keychain = std::make_unique<KeychainService>(storeName());
        clearStore();
    }

    void cleanup() {
        clearStore();
        m_keychain.reset();
    }

    // From an empty store the fields show the defaults. Test stays disabled until both the token
    // and the user key hold text. Sign-in needs a non-empty address, and loading sends no request.
    void emptyStoreShowsTheDefaultsAndNoSignIn() {
        Rig rig(*m_keychain);
        QCOMPARE(rig.tab.label(), QStringLiteral("Timesheet"));
        rig.load();
        QCOMPARE(rig.field("toolsUrlField")->text(), ToolsSettingsTab::defaultToolsUrl);
        QCOMPARE(rig.field("userKeyField")->text(), ToolsSettingsTab::defaultUserKey);
        QCOMPARE(rig.field("wsTokenField")->text(), QString());
        QCOMPARE(rig.field("wsTokenField")->echoMode(), QLineEdit::Password);
        QVERIFY(!rig.button("testButton")->isEnabled());
        rig.field("wsTokenField")->setText(QStringLiteral("ws"));
        QVERIFY(!rig.button("testButton")->isEnabled()); // no user key yet
        rig.field("userKeyField")->setText(QStringLiteral("key"));
        QVERIFY(rig.button("testButton")->isEnabled());
        QVERIFY(rig.shown(rig.row("loggedOutRow")));
        QVERIFY(!rig.shown(rig.row("loggedInRow")));
        QVERIFY(rig.button("loginButton")->isEnabled());
        rig.field("toolsUrlField")->clear();
        QVERIFY(!rig.button("loginButton")->isEnabled());
        QVERIFY(rig.server.requests().isEmpty());
    }

    // Test asks the server the fields name, with the fields' token and key (trimmed), whatever is
    // stored, and stores nothing.
    void connectionTest_data() {
        // An empty "shown" means the exact text is not checked, only that some message appears.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tasks") << planningReply(5) << 200 << true
                               << QStringLiteral("Connected! Found 5 planning tasks");
        QTest::newRow("no tasks") << planningReply(0) << 200 << true
                                  << QStringLiteral("Connected! Found 0 planning tasks");
        QTest::newRow("web-service error")
            << QByteArray(
                   R"({"exception":"moodle_exception","errorcode":"invalidtoken","message":"Invalid token"})")
            << 200 << false << APIError::requestFailed(QStringLiteral("Invalid token")).description();
        QTest::newRow("server error")
            << QByteArray("{}") << 500 << false << APIError::httpError(500, std::nullopt).description();
        // A body that is not JSON at all; only the failure and a non-empty message are required.
        QTest::newRow("not a planning reply") << QByteArray("<html>") << 200 << false << QString();
    }

    void connectionTest() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QString, shown);
        Rig rig(*m_keychain);
        // Re-routing the service path replaces the default three-task reply with this row's body
        // and status.
        rig.server.route("POST", servicePath, FakeHttpServer::Response::json(reply, status));
        // The stored address and key differ from the typed ones. So the one request reaching the
        // fake server, and its form values, can only have come from the fields.
        rig.settings.setToolsUrl(QStringLiteral("https://stored.invalid/"));
        rig.settings.setUserKey(onHeap(u"stored-key"));
        rig.load();
        // The leading and trailing whitespace and the tab must be trimmed away: " ws-typed " is
        // sent as "ws-typed".
        rig.fill(rig.toolsUrl(), QStringLiteral(" ws-typed "), QStringLiteral("key-typed\t"));
        rig.press("testButton", &ToolsSettingsTab::testFinished);

        QCOMPARE(rig.result()->isSuccess(), success);
        if (!shown.isEmpty()) {
            QCOMPARE(rig.result()->message(), shown);
        } else {
            QVERIFY(!rig.result()->message().isEmpty());
        }
        QVERIFY(rig.button("testButton")->isEnabled());
        const QList<FakeHttpServer::Request> asked = rig.server.requests("POST", servicePath);
        QCOMPARE(asked.size(), 1);
        const QUrlQuery form = asked.constFirst().formBody();
        QCOMPARE(form.queryItemValue(QStringLiteral("wstoken")), QStringLiteral("ws-typed"));
        QCOMPARE(form.queryItemValue(QStringLiteral("userkey")), QStringLiteral("key-typed"));
        // After Test the stored address, key and token are unchanged, and no token was written.
        QCOMPARE(rig.settings.toolsUrl(), QStringLiteral("https://stored.invalid/"));
        QCOMPARE(rig.settings.userKey(), QStringLiteral("stored-key"));
        QCOMPARE(rig.secret(KeychainItem::toolsWSToken), std::optional<QString>());
    }

    void testOfAnUnusableAddressFails() {
        Rig rig(*m_keychain);
        rig.load();
        rig.fill(QStringLiteral("http://tools.example.com/"), QStringLiteral("ws"), QStringLiteral("key"));
        rig.press("testButton", &ToolsSettingsTab::testFinished);
        QVERIFY(!rig.result()->isSuccess());
        QVERIFY(rig.result()->message().contains(QStringLiteral("https://")));
        QVERIFY(rig.server.requests().isEmpty());
    }

    void saveStoresTheFieldsAndFetchesThePlanning() {
        Rig rig(*m_keychain);
        rig.load();
        // Save trims as Test does: "\tws-new " is stored as "ws-new" and " key-new " as "key-new".
        rig.fill(rig.toolsUrl(), QStringLiteral("\tws-new "), QStringLiteral(" key-new "));
        rig.press("saveButton", &ToolsSettingsTab::saveFinished);

        QCOMPARE(rig.secret(KeychainItem::toolsWSToken), std::optional<QString>(QStringLiteral("ws-new")));
        QCOMPARE(rig.settings.toolsUrl(), rig.toolsUrl());
        QCOMPARE(rig.settings.userKey(), QStringLiteral("key-new"));
        QVERIFY(rig.state.configuration().isToolsConfigured());
        QVERIFY(!rig.saved()->isHidden());
        QVERIFY(rig.button("saveButton")->isEnabled());
        // The planning was fetched with what was saved.
        QTRY_COMPARE(rig.server.requests("POST", servicePath).size(), 1);
        const QUrlQuery form = rig.server.requests("POST", servicePath).constFirst().formBody();
        QCOMPARE(form.queryItemValue(QStringLiteral("wstoken")), QStringLiteral("ws-new"));
        QCOMPARE(form.queryItemValue(QStringLiteral("userkey")), QStringLiteral("key-new"));
    }

    // The settings file cannot be written (a link to /dev/null in its place): Save keeps the address and
    // the user key for the session alone and says so where "Saved" stands, whole in the settings window
    // at its opening size, while the red line above the tabs says why.
    void aSaveKeptForTheSessionAloneSaysSo() {
        Rig rig(*m_keychain);
        // With the settings file linked to the null device, writes cannot land in a file. Save
        // must report that the values are kept for this session only.
        rig.settings.linkToNullDevice();
        const std::shared_ptr<SettingsWindow> window = showPageInSettingsWindow(&rig.tab, &rig.settings);
        // QVERIFY inside the helper returns only from the helper, so its failure is checked here
        // before using the window.
        QVERIFY(!QTest::currentTestFailed());
        rig.load();
        rig.fill(rig.toolsUrl(), onHeap(u"ws-kept"), onHeap(u"key-kept"));
        rig.press("saveButton", &ToolsSettingsTab::saveFinished);
        QCOMPARE(rig.settings.userKey(), QStringLiteral("key-kept"));
        // Returns the list of ways the session-only notice falls short; the list is empty when it
        // is shown whole.
        const QStringList faults = keptForTheSessionNotSaid(*window, *rig.saved(), rig.settings);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // An empty token field on Save leaves the stored token as it was. The address and key are
    // still saved.
    void saveWithAnEmptyTokenKeepsTheStoredOne() {
        QVERIFY(!awaitTask(m_keychain->setValue(onHeap(u"ws-kept"), KeychainItem::toolsWSToken)).failed());
        Rig rig(*m_keychain);
        rig.load();
        QCOMPARE(rig.field("wsTokenField")->text(), QStringLiteral("ws-kept"));
        rig.fill(rig.toolsUrl(), QString(), QStringLiteral("key"));
        rig.press("saveButton", &ToolsSettingsTab::saveFinished);
        QCOMPARE(rig.secret(KeychainItem::toolsWSToken), std::optional<QString>(QStringLiteral("ws-kept")));
        QCOMPARE(rig.settings.toolsUrl(), rig.toolsUrl());
        QCOMPARE(rig.settings.userKey(), QStringLiteral("key"));
    }

    void failingSecretWriteIsShownAndStopsTheSave() {
        InMemoryKeychain memory;
        // The next secret write fails, and the expected message ends with the same 3.
        memory.failNextSet(3);
        Rig rig(memory);
        rig.load();
        rig.fill(rig.toolsUrl(), QStringLiteral("ws-new"), QStringLiteral("key-new"));
        rig.press("saveButton", &ToolsSettingsTab::saveFinished);
        QCOMPARE(rig.result()->message(), QStringLiteral("Failed to save to Keychain: 3"));
        QVERIFY(!rig.result()->isSuccess());
        QVERIFY(rig.saved()->isHidden());
        QVERIFY(rig.button("saveButton")->isEnabled());
        // The secret write comes first in Save. Its failure leaves the address and key unwritten
        // and fetches nothing.
        QVERIFY(!rig.settings.contains(QStringLiteral("toolsUrl")));
        QVERIFY(!rig.settings.contains(QStringLiteral("userKey")));
        QVERIFY(rig.server.requests().isEmpty());
    }

    void sessionExpiryText_data() {
        QTest::addColumn<double>("secondsAhead");
        QTest::addColumn<QString>("text"); // "-" for none
        // Minutes are rounded down: 30 s shows 0 minutes and 3599 s shows 59.
        QTest::newRow("30 s") << 30.0 << QStringLiteral("Session expires in 0 minutes");
        QTest::newRow("59 min 59 s") << 3599.0 << QStringLiteral("Session expires in 59 minutes");
        // Up to 60 minutes the text stays in minutes: 3630 s is 60 whole minutes.
        QTest::newRow("60 min 30 s") << 3630.0 << QStringLiteral("Session expires in 60 minutes");
        // Past 60 minutes it switches to hours and minutes: 3690 s is 61 minutes, shown as 1h 1m.
        QTest::newRow("61 min 30 s") << 3690.0 << QStringLiteral("Session expires in 1h 1m");
        QTest::newRow("119 min 59 s") << 7199.0 << QStringLiteral("Session expires in 1h 59m");
        QTest::newRow("a day") << 86400.0 << QStringLiteral("Session expires in 24h 0m");
        // An expiry at or before now says expired, not a negative count.
        QTest::newRow("now") << 0.0 << QStringLiteral("Session expired (will refresh automatically)");
        QTest::newRow("past") << -90.0 << QStringLiteral("Session expired (will refresh automatically)");
    }

    void sessionExpiryText() {
        QFETCH(double, secondsAhead);
        QFETCH(QString, text);
        // A fixed now keeps the texts independent of the clock.
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
        const double expiry = double(now.toSecsSinceEpoch()) + secondsAhead;
        QCOMPARE(ToolsSettingsTab::sessionExpiryText(expiry, now), std::optional<QString>(text));
        // No stored expiry gives no text.
        QCOMPARE(ToolsSettingsTab::sessionExpiryText(0, now), std::nullopt);
        QCOMPARE(ToolsSettingsTab::sessionExpiryText(-5, now), std::nullopt);
    }

    // A hand-edited "toolsTokenExpiry" that names no moment a session could end at (not a number, or
    // one whose minutes from now no integer holds, past the year 9999) is no expiry known, the same to
    // the page and to the token manager: the page shows no session line, and the next token asked for
    // is refreshed first, as with no expiry stored. A normal one beside them still shows its line and
    // its token is used as it is.
    void handEditedExpiry_data() {
        QTest::addColumn<QString>("stored"); // as written in Pendlow.conf
        QTest::addColumn<QString>("text");   // empty: no session line, and a refresh
        // Each of these is either non-finite, too large for the minutes count, or not a number.
        // Each must act like no stored expiry: no line, and a refresh.
        for (const char* unknown : {"inf", "-inf", "nan", "1e30", "5.6e20", "soon"}) {
            QTest::newRow(unknown) << QString::fromLatin1(unknown) << QString();
        }
        // The placeholder is replaced in the test by now plus 7830 s, which is 2 h 10 min 30 s and
        // shows as "2h 10m".
        QTest::newRow("normal") << "<2 h 10 min 30 s ahead>"
                                << "Session expires in 2h 10m";
    }

    void handEditedExpiry() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        Rig rig(*m_keychain);
        rig.signInWithStoredTokens(3600);
        if (stored.startsWith(u'<')) {
            // Written with three decimals as text, as a hand edit would leave it.
            stored = QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + 7830, 'f', 3);
        }
        rig.settings.setValue(QStringLiteral("toolsTokenExpiry"), stored);
        rig.load();
        QVERIFY(rig.tab.isDashboardLoggedIn());
        QCOMPARE(rig.label("sessionExpiryLabel")->isHidden(), text.isEmpty());
        QCOMPARE(rig.label("sessionExpiryLabel")->text(), text);

        // From here an auth POST answers with the fixture's tokens, so a refresh returns the
        // fixture's access token instead of "access-1".
        rig.server.route("POST", authPath,
                         FakeHttpServer::Response::json(fixtureOf("services/tools", "token_reply.json")));
        // Counting requests before the token call isolates the refresh: one new request when the
        // expiry is unknown, none when it is normal.
        const qsizetype before = rig.server.requests().size();
        const auto token = awaitTask(rig.auth.getValidAccessToken());
        QVERIFY2(!token.failed(), qPrintable(token.errorDescription()));
        QCOMPARE(*token.value,
                 text.isEmpty() ? QStringLiteral("access-2&x=y+z") : QStringLiteral("access-1"));
        QCOMPARE(rig.server.requests().size() - before, text.isEmpty() ? 1 : 0);
    }

    // With a stored sign-in the page shows the user and the session, and fills an empty user key.
    void storedSignInShowsTheUserAndFillsAnEmptyUserKey() {
        Rig rig(*m_keychain);
        // This user info carries a key, which the page copies into the empty field and into the
        // settings.
        rig.server.route("GET", authPath,
                         FakeHttpServer::Response::json(userInfo(QStringLiteral("key-from-server"))));
        // That is 2 h 10 min 30 s ahead; minutes round down, so it shows "2h 10m".
        rig.signInWithStoredTokens(2 * 3600 + 10 * 60 + 30);
        rig.load();
        QVERIFY(rig.tab.isDashboardLoggedIn());
        QVERIFY(rig.shown(rig.row("loggedInRow")));
        QVERIFY(!rig.shown(rig.row("loggedOutRow")));
        QCOMPARE(rig.label("dashboardUserLabel")->text(), QStringLiteral("Logged in as Jane Doe"));
        QCOMPARE(rig.label("sessionExpiryLabel")->text(), QStringLiteral("Session expires in 2h 10m"));
        QCOMPARE(rig.field("userKeyField")->text(), QStringLiteral("key-from-server"));
        QCOMPARE(rig.settings.userKey(), QStringLiteral("key-from-server"));

        // A key in the field stays.
        rig.field("userKeyField")->setText(QStringLiteral("typed-key"));
        // Checking the sign-in again with text already in the field must leave the typed key in
        // place.
        rig.checkLoginStatus();
        QCOMPARE(rig.field("userKeyField")->text(), QStringLiteral("typed-key"));
    }

    void signInWithoutExpiryOrUserInfoStillShowsLoggedIn() {
        Rig rig(*m_keychain);
        // User info fails with 500. An expiry of 0 means none is known, so the token is refreshed
        // first, and that refresh fails too.
        rig.server.route("GET", authPath, FakeHttpServer::Response::json("{}", 500));
        rig.signInWithStoredTokens(3600);
        rig.settings.setToolsTokenExpiry(0);
        // The expired token's refresh fails too: the user info cannot be read.
        rig.server.route("POST", authPath, FakeHttpServer::Response::json("{}", 500));
        // Stored tokens alone still show the signed-in row. The name is left out of the user line
        // and the session line is hidden.
        rig.load();
        QVERIFY(rig.shown(rig.row("loggedInRow")));
        QCOMPARE(rig.label("dashboardUserLabel")->text(), QStringLiteral("Logged in"));
        QVERIFY(rig.label("sessionExpiryLabel")->isHidden());
    }

    void signInThroughTheCoordinator_data() {
        QTest::addColumn<QString>("outcome"); // "success", "cancelled", "failed"
        QTest::addColumn<QString>("errorLine");
        QTest::newRow("success") << "success" << QString();
        QTest::newRow("cancelled") << "cancelled" << QString();
        QTest::newRow("failed") << "failed" << QStringLiteral("Authentication failed: access_denied");
    }

    void signInThroughTheCoordinator() {
        QFETCH(QString, outcome);
        QFETCH(QString, errorLine);
        Rig rig(*m_keychain);
        rig.server.route("GET", authPath, FakeHttpServer::Response::json(userInfo(QString())));
        rig.tab.loginCoordinator().setSessionFactory(
            [outcome]() -> std::unique_ptr<WebAuthenticationSession> {
                return std::make_unique<StandInSession>([outcome](const QString& state) -> QUrl {
                    if (outcome == u"cancelled") {
                        // Cancelling throws. The page returns to signed out, with no error line.
                        throw WebAuthenticationError::cancelled();
                    }
                    // The failed case answers with an error in the callback, shown as
                    // "Authentication failed: access_denied".
                    const QString query =
                        outcome == u"success"
                            ? QStringLiteral("access_token=AT1&refresh_token=RT1&expires_in=3600")
                            : QStringLiteral("error=access_denied");
                    return QUrl(QStringLiteral("pendlow://auth/callback?") + query +
                                QStringLiteral("&state=") + state);
                });
            });
        rig.load();
        // Only the field holds the address. The check after the click shows that starting the
        // sign-in stored it first.
        rig.field("toolsUrlField")->setText(rig.toolsUrl());
        QSignalSpy finished(&rig.tab, &ToolsSettingsTab::loginFinished);
        rig.button("loginButton")->click();
        QVERIFY(rig.tab.isLoggingIn());
        QVERIFY(!rig.button("loginButton")->isEnabled());
        QVERIFY(!rig.row("loginProgress")->isHidden());
        // The sign-in builds its address from the stored one.
        QCOMPARE(rig.settings.toolsUrl(), rig.toolsUrl());
        QVERIFY(finished.wait(10000));

        QVERIFY(!rig.tab.isLoggingIn());
        QVERIFY(rig.row("loginProgress")->isHidden());
        if (outcome == u"success") {
            QVERIFY(rig.shown(rig.row("loggedInRow")));
            QCOMPARE(rig.label("dashboardUserLabel")->text(), QStringLiteral("Logged in as Jane Doe"));
            // expires_in=3600 lands a little under an hour after the check. Minutes round down, so
            // 3599.x s shows 59 minutes.
            QCOMPARE(rig.label("sessionExpiryLabel")->text(),
                     QStringLiteral("Session expires in 59 minutes"));
            return;
        }
        QVERIFY(rig.shown(rig.row("loggedOutRow")));
        QVERIFY(rig.button("loginButton")->isEnabled());
        // The error line is shown only for the failed case; a cancelled sign-in keeps it hidden.
        QCOMPARE(rig.label("loginErrorLabel")->isHidden(), errorLine.isEmpty());
        if (!errorLine.isEmpty()) {
            QCOMPARE(rig.label("loginErrorLabel")->text(), errorLine);
        }
    }

    void logoutRevokesAndShowsNotLoggedIn() {
        Rig rig(*m_keychain);
        rig.signInWithStoredTokens(3600);
        rig.load();
        QVERIFY(rig.shown(rig.row("loggedInRow")));
        QSignalSpy checked(&rig.tab, &ToolsSettingsTab::loginStatusChecked);
        // Sign-out ends by checking the sign-in again, so loginStatusChecked marks its end.
        rig.button("logoutButton")->click();
        QVERIFY(checked.wait(10000));
        QVERIFY(!rig.tab.isDashboardLoggedIn());
        QVERIFY(rig.shown(rig.row("loggedOutRow")));
        QVERIFY(rig.label("sessionExpiryLabel")->text().isEmpty());
        // Exactly one auth POST is made, the revoke. Afterwards the access token is deleted and
        // the stored expiry is reset to 0.
        QCOMPARE(rig.server.requests("POST", authPath).size(), 1);
        QCOMPARE(rig.secret(KeychainItem::toolsAccessToken), std::optional<QString>());
        QCOMPARE(rig.settings.toolsTokenExpiry(), 0.0);
    }
};

PENDLOW_TEST_MAIN(ToolsSettingsTabTest)
#include "tst_ToolsSettingsTab.moc"
