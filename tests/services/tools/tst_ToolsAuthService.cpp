// The personal Tools sign-in: login address, token expiry, single-flight refresh, keeping the stored
// set coherent, user details and sign-out, against a loopback token API.
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "core/DecodingError.h"
#include "core/Log.h"
#include "platform/secrets/KeychainError.h"
#include "platform/secrets/KeychainItem.h"
#include "services/clickup/APIError.h"
#include "services/tools/AuthError.h"
#include "services/tools/ToolsAuthService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <memory>

// Registers AuthError::Kind with Qt's meta-type system so values of it can be held in a QVariant.
Q_DECLARE_METATYPE(AuthError::Kind)

namespace {
// Fixed instant that the fake clock starts from and that every expected expiry is computed from,
// so stored expiries can be compared exactly rather than within a tolerance.
const QDateTime pinnedNow(QDate(2026, 3, 2), QTime(12, 0));
// Every action goes to this one script and differs only in the "action" query item, which is why
// actionRequests matches on both the path and that item.
const QString apiPath = QStringLiteral("/tools/admin/tool/brisvane/auth_api.php");

// For example, route("token") gives apiPath followed by "?action=token", the same path-and-query
// form the fake server's routes are keyed by.
QString route(const char* action) {
    return apiPath + QStringLiteral("?action=") + QLatin1String(action);
}

// Seconds since the epoch as a double, the unit setToolsTokenExpiry stores; signIn with 3600
// stores nowSeconds() + 3600.
double nowSeconds() {
    return double(pinnedNow.toMSecsSinceEpoch()) / 1000.0;
}

// A token reply with the given tokens.
QByteArray tokenReply(const QString& access, const QString& refresh, qint64 expiresIn = 3600) {
    // QJsonDocument::toJson writes indented JSON, so the lifetime appears as "expires_in":
    // followed by a space and the number; hugeLifetimeInAReplyIsClamped replaces exactly that
    // text.
    return QJsonDocument(QJsonObject{{"access_token", access},
                                     {"refresh_token", refresh},
                                     {"token_type", "Bearer"},
                                     {"expires_in", expiresIn},
                                     {"refresh_expires_in", 86400},
                                     {"scope", "planning"}})
        .toJson();
}

// An in-memory keychain that refuses to write one item.
class RefusingKeychain : public InMemoryKeychain {
public:
    // Key whose writes are refused; tests set it to one KeychainItem name and clear it to let
    // writes through again.
    QString refusedKey;

    // Throws before delegating, so a refused item keeps whatever value it held before the call,
    // while every other key is written normally.
    QCoro::Task<> setValue(QString value, QString key) override {
        if (key == refusedKey) {
            throw KeychainError::saveFailed(7);
        }
        co_await InMemoryKeychain::setValue(value, key);
    }
};

// Three token requests started together; each result is the token or the error's description.
QCoro::Task<QStringList> threeCallers(ToolsAuthService& auth) {
    // Turns a failure into its description so all three outcomes, successes and errors alike, can
    // be compared as one string list.
    auto describe = [](QCoro::Task<QString> task) -> QCoro::Task<QString> {
        try {
            co_return co_await std::move(task);
        } catch (const std::exception& error) {
            co_return Error::describe(error);
        }
    };
    // Tasks start at once, so all three ask before any refresh is answered.
    auto first = describe(auth.getValidAccessToken());
    auto second = describe(auth.getValidAccessToken());
    auto third = describe(auth.getValidAccessToken());
    QStringList results;
    // All three tasks are already running, so the order they are awaited in only fixes the order
    // of the results, not the order of the requests.
    results << co_await std::move(first) << co_await std::move(second) << co_await std::move(third);
    co_return results;
}
} // namespace

// Each test slot gets a fresh server, keychain, settings, service and clock from init, so no
// stored token or recorded request carries over between rows.
class ToolsAuthServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> m_server;
    // Held as RefusingKeychain rather than the base type so any test can make one item's write
    // fail.
    std::unique_ptr<RefusingKeychain> m_keychain;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<ToolsAuthService> m_auth;
    // Tests move it forward with advance to reach a later expiry without waiting.
    std::unique_ptr<FakeClock> m_clock;

    // The service's base address; its requests then land on apiPath, which starts with /tools/.
    QString toolsUrl() const { return m_server->baseUrl().toString() + QStringLiteral("/tools/"); }

    // Filters everything the server recorded by path and action, so tests can count refreshes or
    // read a request's headers and body.
    QList<FakeHttpServer::Request> actionRequests(const QString& action) const {
        QList<FakeHttpServer::Request> matching;
        for (const auto& request : m_server->requests()) {
            if (request.path == apiPath && request.query.queryItemValue("action") == action) {
                matching.append(request);
            }
        }
        return matching;
    }

    // Signed in with the given tokens, the access token expiring `expiresIn` seconds from now.
    void signIn(const QString& access, const QString& refresh, double expiresIn = 3600) {
        // Writes the keychain and expiry directly instead of going through storeTokens, so setting
        // up a sign-in sends no request and logs nothing from the service.
        m_keychain->putItem(KeychainItem::toolsAccessToken, access);
        m_keychain->putItem(KeychainItem::toolsRefreshToken, refresh);
        // An expiresIn of 0 stores an expiry equal to now, which refreshesNearExpiry shows is
        // close enough to trigger a refresh.
        m_settings->setToolsTokenExpiry(nowSeconds() + expiresIn);
    }

    // withoutSignInThereIsNoToken shows this needs both tokens present, and
    // emptyTokensStillCountAsSignIn that empty values still count.
    bool isSignedIn() { return *awaitTask(m_auth->isAuthenticated()).value; }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        m_keychain = std::make_unique<RefusingKeychain>();
        m_settings = std::make_unique<TestSettings>();
        // The address must be in the settings before the service is built, since the service is
        // given the settings here.
        m_settings->setToolsUrl(toolsUrl());
        m_auth = std::make_unique<ToolsAuthService>(*m_keychain, *m_settings);
        // Bounds each request's wait, so rows where the connection drops still finish.
        m_auth->setRequestTimeout(3000);
        m_clock = std::make_unique<FakeClock>(pinnedNow);
        // Default token reply for tests that refresh without their own route; its access token
        // "access-2&x=y+z" and user key "key-from-token" are what those tests expect.
        m_server->route("POST", route("token"), FakeHttpServer::Response::json(fixture("token_reply.json")));
    }

    void cleanup() {
        m_auth.reset();
        m_clock.reset();
    }

    // Rows check the login page address built from a base, with an optional state appended last.
    void buildsLoginAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<QString>("expected");

        const QString page =
            QStringLiteral("https://tools.example.com/admin/tool/brisvane/view/auth_popup.php"
                           "?client_name=Pendlow&redirect_uri=pendlow://auth/callback");
        QTest::newRow("with state") << "https://tools.example.com/" << std::optional<QString>("Ab12")
                                    << page + QStringLiteral("&state=Ab12");
        QTest::newRow("without state") << "https://tools.example.com/" << std::optional<QString>() << page;
        // "a&b=c+d" must become "a%26b%3Dc%2Bd": unencoded, the & would start a new query item and
        // the + could be read as a space.
        QTest::newRow("state is encoded") << "https://tools.example.com/" << std::optional<QString>("a&b=c+d")
                                          << page + QStringLiteral("&state=a%26b%3Dc%2Bd");
        // An empty base and a non-web scheme both give no address; an empty expected string marks
        // that case.
        QTest::newRow("no address") << "" << std::optional<QString>("x") << QString();
        QTest::newRow("not a web address") << "file:///tmp/" << std::optional<QString>("x") << QString();
    }

    void buildsLoginAddress() {
        QFETCH(QString, base);
        QFETCH(std::optional<QString>, state);
        QFETCH(QString, expected);
        m_settings->setToolsUrl(base);
        const std::optional<QUrl> url = m_auth->authorizationURL(state);
        // A URL is present exactly when the row expects one.
        QCOMPARE(url.has_value(), !expected.isEmpty());
        if (url) {
            // FullyEncoded shows the percent-encoding the request would carry, so the state's
            // escapes can be compared as text.
            QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
        }
    }

    // Whether a token request refreshes first, by the expiry's distance from now.
    void refreshesNearExpiry_data() {
        // The cut-off is 60 s: an expiry at most 60 s ahead refreshes first, 61 s ahead is used as
        // is.
        QTest::addColumn<std::optional<double>>("expiresIn");
        QTest::addColumn<bool>("refreshes");

        QTest::newRow("no expiry stored") << std::optional<double>() << true;
        QTest::newRow("in the past") << std::optional<double>(-5) << true;
        QTest::newRow("30 s ahead") << std::optional<double>(30) << true;
        QTest::newRow("exactly 60 s ahead") << std::optional<double>(60) << true;
        QTest::newRow("61 s ahead") << std::optional<double>(61) << false;
        QTest::newRow("an hour ahead") << std::optional<double>(3600) << false;
    }

    void refreshesNearExpiry() {
        QFETCH(std::optional<double>, expiresIn);
        QFETCH(bool, refreshes);
        // For the row with no expiry this stores now + 0, which the next step overwrites.
        signIn("access-1", "refresh-1", expiresIn.value_or(0));
        if (!expiresIn) {
            // The absent case is written as 0, the value the getter returns once the key is
            // removed (see failedRefresh); that lies long before pinnedNow, so it refreshes.
            m_settings->setToolsTokenExpiry(0);
        }

        const auto outcome = awaitTask(m_auth->getValidAccessToken());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        // A refresh hands back the fixture's token, whose & and + show it is returned unaltered;
        // otherwise the stored token comes back.
        QCOMPARE(*outcome.value, refreshes ? QStringLiteral("access-2&x=y+z") : QStringLiteral("access-1"));
        // Exactly one token request when refreshing and none otherwise, so a fresh token never
        // costs a round trip.
        QCOMPARE(actionRequests("token").size(), refreshes ? 1 : 0);
    }

    // Expiry 10 s ahead is inside the 60 s margin, so the first token request refreshes.
    void refreshStoresTheNewSet() {
        signIn("access-1", "refresh-1", 10);
        // A prior key, so the check below shows the token reply's user key replaces it.
        m_settings->setUserKey("old-key");

        const auto outcome = awaitTask(m_auth->getValidAccessToken());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));

        const auto requests = actionRequests("token");
        QCOMPARE(requests.size(), 1);
        // The refresh is sent as a JSON body with a refresh_token grant, not as form fields.
        QCOMPARE(requests[0].header("content-type"), QByteArray("application/json"));
        QCOMPARE(requests[0].jsonBody(),
                 (QVariantMap{{"grant_type", "refresh_token"}, {"refresh_token", "refresh-1"}}));
        QCOMPARE(m_keychain->item(KeychainItem::toolsAccessToken), QStringLiteral("access-2&x=y+z"));
        QCOMPARE(m_keychain->item(KeychainItem::toolsRefreshToken), QStringLiteral("refresh-2"));
        // The new expiry is now plus the reply's lifetime, 3600 s for the fixture, so the set is
        // stored as a whole.
        QCOMPARE(m_settings->toolsTokenExpiry(), nowSeconds() + 3600);
        QCOMPARE(m_settings->userKey(), QStringLiteral("key-from-token"));
    }

    // The token reply names its user's id "id", the userinfo reply "sub": one decoder reads both.
    void bothRepliesGiveTheSameUser() {
        // The userinfo fixture names the same user with "sub" and a different user key.
        m_server->route("GET", route("userinfo"), FakeHttpServer::Response::json(fixture("userinfo.json")));
        signIn("access-1", "refresh-1", 0);

        const auto refreshed = awaitTask(m_auth->refreshTokens());
        QVERIFY2(!refreshed.failed(), qPrintable(refreshed.errorDescription()));
        const auto fetched = awaitTask(m_auth->fetchUserInfo());
        QVERIFY2(!fetched.failed(), qPrintable(fetched.errorDescription()));
        // The user embedded in the token reply, read by the same decoder as the userinfo reply.
        UserInfoResponse fromToken = *refreshed.value->user;
        QCOMPARE(fromToken.userkey, std::optional<QString>(QStringLiteral("key-from-token")));
        // Only the user key differs between the two fixtures, so it is copied across before
        // comparing the whole struct.
        fromToken.userkey = fetched.value->userkey;
        QCOMPARE(fromToken, *fetched.value);
        QCOMPARE(fromToken.id, 42);
    }

    // A token reply whose user key is empty must not overwrite a key already stored.
    void emptyUserKeyInReplyLeavesSetting() {
        QJsonObject reply = QJsonDocument::fromJson(fixture("token_reply.json")).object();
        QJsonObject user = reply.value("user").toObject();
        // Edits only the user's key inside the fixture, keeping every other field as the fixture
        // has it.
        user.insert("userkey", "");
        reply.insert("user", user);
        m_server->route("POST", route("token"),
                        FakeHttpServer::Response::json(QJsonDocument(reply).toJson()));
        signIn("access-1", "refresh-1", 0);
        m_settings->setUserKey("old-key");

        QVERIFY(!awaitTask(m_auth->refreshTokens()).failed());
        QCOMPARE(m_settings->userKey(), QStringLiteral("old-key"));
    }

    // Empty stored values still count as signed in; with expiry an hour ahead the empty access
    // token is returned without a refresh.
    void emptyTokensStillCountAsSignIn() {
        signIn("", "", 3600);
        QVERIFY(isSignedIn());
        QCOMPARE(*awaitTask(m_auth->getValidAccessToken()).value, QString());
    }

    // Any missing token means signed out: even with a refresh token present, no refresh is tried.
    void withoutSignInThereIsNoToken_data() {
        QTest::addColumn<bool>("hasAccessToken");
        QTest::addColumn<bool>("hasRefreshToken");
        QTest::newRow("neither") << false << false;
        QTest::newRow("access token only") << true << false;
        QTest::newRow("refresh token only") << false << true;
    }

    void withoutSignInThereIsNoToken() {
        QFETCH(bool, hasAccessToken);
        QFETCH(bool, hasRefreshToken);
        if (hasAccessToken) {
            m_keychain->putItem(KeychainItem::toolsAccessToken, "access-1");
        }
        if (hasRefreshToken) {
            m_keychain->putItem(KeychainItem::toolsRefreshToken, "refresh-1");
        }
        QVERIFY(!isSignedIn());
        const auto outcome = awaitTask(m_auth->getValidAccessToken());
        // The error is noAccessToken in every row, including the one that holds a refresh token.
        QCOMPARE(outcome.errorAs<AuthError>(), AuthError::noAccessToken());
        // No request at all, so a lone refresh token never triggers a refresh.
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Callers that find the token expired together share one refresh, and its outcome.
    void concurrentCallersShareOneRefresh_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::newRow("refreshed") << 200 << "access-2";
        QTest::newRow("refused") << 500 << AuthError::refreshFailed().description();
    }

    void concurrentCallersShareOneRefresh() {
        QFETCH(int, status);
        QFETCH(QString, result);
        // The server rotates refresh tokens: a spent one is answered 401, which signs the user out.
        QString current = "refresh-1";
        int generation = 1;
        m_server->route("POST", route("token"), [&](const FakeHttpServer::Request& request) {
            FakeHttpServer::Response response;
            // A second refresh sent with the spent "refresh-1" would get 401 and sign the user
            // out, which the request count and the isSignedIn check below would catch.
            if (request.jsonBody().value("refresh_token").toString() != current) {
                response = FakeHttpServer::Response::json("{}", 401);
            } else if (status != 200) {
                response = FakeHttpServer::Response::json("{}", status);
            } else {
                ++generation;
                current = QStringLiteral("refresh-%1").arg(generation);
                response = FakeHttpServer::Response::json(
                    tokenReply(QStringLiteral("access-%1").arg(generation), current));
            }
            // The 100 ms delay keeps the first refresh pending while the other two callers ask for
            // a token.
            response.delayMs = 100;
            return response;
        });
        signIn("access-1", "refresh-1", 0);

        const auto outcome = awaitTask(threeCallers(*m_auth));
        QVERIFY(outcome.finished);
        // All three callers get the same result, from one shared refresh.
        QCOMPARE(*outcome.value, (QStringList{result, result, result}));
        QCOMPARE(actionRequests("token").size(), 1);
        // A 500 leaves the sign-in in place, and a successful shared refresh never spends the old
        // token twice.
        QVERIFY(isSignedIn());

        if (status == 200) {
            // The next expiry refreshes again, with the rotated token.
            m_clock->advance(3600);
            // Advancing 3600 s puts now at the stored expiry (tokenReply's default lifetime),
            // inside the 60 s margin, so it refreshes with "refresh-2" and the handler answers
            // "access-3".
            QCOMPARE(*awaitTask(m_auth->getValidAccessToken()).value, QStringLiteral("access-3"));
            QCOMPARE(actionRequests("token").size(), 2);
        }
    }

    // Rows pair each way a refresh can fail with the error raised and whether the stored sign-in
    // survives; only 401 signs out.
    void failedRefresh_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("signsOut");

        QTest::newRow("401 signs out")
            << 401 << QByteArray("{}") << false << AuthError::refreshFailed().description() << true;
        QTest::newRow("500 keeps the sign-in")
            << 500 << QByteArray("{}") << false << AuthError::refreshFailed().description() << false;
        // Replacing "scope" renames the key to "x", so the reply lacks a required field and fails
        // to decode.
        QTest::newRow("reply without scope") << 200 << QByteArray(tokenReply("a", "r")).replace("scope", "x")
                                             << false << QString("DecodingError") << false;
        // With drop set the server closes the connection without answering, which surfaces as a
        // network APIError.
        QTest::newRow("connection dropped") << 200 << QByteArray() << true << QString("APIError") << false;
    }

    void failedRefresh() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, error);
        QFETCH(bool, signsOut);
        FakeHttpServer::Response response = FakeHttpServer::Response::json(body, status);
        response.drop = drop;
        m_server->route("POST", route("token"), response);
        signIn("access-1", "refresh-1", 0);
        // An expiry distinct from 0 and from now, so the kept-sign-in branch can see that a failed
        // refresh leaves it untouched.
        m_settings->setToolsTokenExpiry(nowSeconds() - 10);

        const auto outcome = awaitTask(m_auth->getValidAccessToken());
        QVERIFY(outcome.failed());
        // Decoding and network rows check the error type; the others compare the description.
        if (error == QLatin1String("DecodingError")) {
            QVERIFY(outcome.errorAs<DecodingError>());
        } else if (error == QLatin1String("APIError")) {
            QCOMPARE(outcome.errorAs<APIError>()->kind(), APIError::Kind::networkError);
        } else {
            QCOMPARE(outcome.errorDescription(), error);
        }

        QCOMPARE(isSignedIn(), !signsOut);
        if (signsOut) {
            QVERIFY(m_keychain->items().isEmpty());
            // The expiry goes with the tokens: removed, not kept as 0.
            QVERIFY(!m_settings->contains(QStringLiteral("toolsTokenExpiry")));
            // Reads the settings file itself, so the key is shown to be gone from disk as well as
            // from the in-memory view.
            QFile file(m_settings->fileName());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("toolsTokenExpiry"), qPrintable(m_settings->fileName()));
            // Once removed, the expiry reads back as 0.
            QCOMPARE(m_settings->toolsTokenExpiry(), 0.0);
        } else {
            // Any failure other than 401 keeps the old tokens and their expiry exactly as they
            // were.
            QCOMPARE(m_keychain->item(KeychainItem::toolsAccessToken), QStringLiteral("access-1"));
            QCOMPARE(m_keychain->item(KeychainItem::toolsRefreshToken), QStringLiteral("refresh-1"));
            QCOMPARE(m_settings->toolsTokenExpiry(), nowSeconds() - 10);
        }
    }

    // A token reply's lifetime beyond what the clock can hold is taken as the longest one.
    void hugeLifetimeInAReplyIsClamped_data() {
        // Rows give the reply's raw lifetime text and the lifetime expected to be stored; 1e16 is
        // a JSON double, the other values are whole numbers.
        QTest::addColumn<QByteArray>("expiresIn");
        QTest::addColumn<double>("lifetime");
        // ToolsAuthService::maxExpiresIn as a double, to match the settings value compared
        // against.
        const double most = double(ToolsAuthService::maxExpiresIn);
        QTest::newRow("1e16") << QByteArray("1e16") << most;
        QTest::newRow("9.2e18") << QByteArray("9200000000000000000") << most;
        // A huge negative lifetime clamps to -maxExpiresIn rather than overflowing, so the token
        // is simply taken as long expired.
        QTest::newRow("-9.2e18") << QByteArray("-9200000000000000000") << -most;
        QTest::newRow("a day") << QByteArray("86400") << 86400.0;
    }

    void hugeLifetimeInAReplyIsClamped() {
        QFETCH(QByteArray, expiresIn);
        QFETCH(double, lifetime);
        // 7 is only a marker that the text replacement finds and swaps for the row's raw lifetime.
        m_server->route("POST", route("token"),
                        FakeHttpServer::Response::json(
                            tokenReply("access-2", "refresh-2", 7)
                                .replace("\"expires_in\": 7", "\"expires_in\": " + expiresIn)));
        // Expiry 10 s ahead forces the refresh that reads the edited reply.
        signIn("access-1", "refresh-1", 10);
        LogCapture log(LogCapture::Verbosity::debug);

        QCOMPARE(*awaitTask(m_auth->getValidAccessToken()).value, QStringLiteral("access-2"));
        QCOMPARE(m_settings->toolsTokenExpiry(), nowSeconds() + lifetime);
        // The store still logs its expiry when the lifetime was clamped.
        QVERIFY(log.contains(QStringLiteral("Tokens stored, expires at: ")));
    }

    // Only an access token is stored, so refreshTokens fails with noRefreshToken before sending
    // anything.
    void refreshWithoutRefreshToken() {
        m_keychain->putItem(KeychainItem::toolsAccessToken, "access-1");
        QCOMPARE(awaitTask(m_auth->refreshTokens()).errorAs<AuthError>(), AuthError::noRefreshToken());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A keychain that refuses one write never leaves a set whose expiry vouches for the wrong token.
    void refusedWriteKeepsACoherentSet_data() {
        // Rows name the refused keychain item and the set expected afterwards.
        QTest::addColumn<QString>("refusedKey");
        QTest::addColumn<QString>("accessAfter");
        QTest::addColumn<QString>("refreshAfter");
        QTest::addColumn<double>("expiryAfter");

        QTest::newRow("refresh token refused: old set stays") << KeychainItem::toolsRefreshToken << "access-1"
                                                              << "refresh-1" << nowSeconds() + 30;
        // Refusing the access token keeps the new refresh token, but the expiry drops to 0 so the
        // old access token is never handed out as if it were fresh.
        QTest::newRow("access token refused: new refresh token, refresh before use")
            << KeychainItem::toolsAccessToken << "access-1"
            << "refresh-2" << 0.0;
    }

    void refusedWriteKeepsACoherentSet() {
        QFETCH(QString, refusedKey);
        QFETCH(QString, accessAfter);
        QFETCH(QString, refreshAfter);
        QFETCH(double, expiryAfter);
        signIn("access-1", "refresh-1", 30);
        m_keychain->refusedKey = refusedKey;

        // The keychain error reaches the caller rather than being reported as an auth failure.
        QVERIFY(awaitTask(m_auth->getValidAccessToken()).errorAs<KeychainError>());
        QCOMPARE(m_keychain->item(KeychainItem::toolsAccessToken), accessAfter);
        QCOMPARE(m_keychain->item(KeychainItem::toolsRefreshToken), refreshAfter);
        QCOMPARE(m_settings->toolsTokenExpiry(), expiryAfter);

        // Once the keychain works again, the next request refreshes with the stored refresh token.
        m_keychain->refusedKey.clear();
        m_server->route("POST", route("token"),
                        FakeHttpServer::Response::json(tokenReply("access-3", "refresh-3")));
        // Both rows refresh next: now+30 is inside the 60 s margin and 0 lies in the past, so the
        // answer is the newly routed "access-3".
        QCOMPARE(*awaitTask(m_auth->getValidAccessToken()).value, QStringLiteral("access-3"));
        // The refresh uses whichever refresh token survived the refused write.
        QCOMPARE(actionRequests("token").last().jsonBody().value("refresh_token").toString(), refreshAfter);
    }

    // A refused access-token write during storeTokens leaves no item at all, not even the refresh
    // token.
    void refusedCallbackStoreLeavesNoHalfSignIn() {
        m_keychain->refusedKey = KeychainItem::toolsAccessToken;
        QVERIFY(awaitTask(m_auth->storeTokens("access-1", "refresh-1", 3600)).errorAs<KeychainError>());
        QVERIFY(m_keychain->items().isEmpty());
        QVERIFY(!isSignedIn());
    }

    // Rows give the lifetime passed to storeTokens, the lifetime actually stored, and whether the
    // next token request must refresh.
    void callbackStoreSetsExpiry_data() {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<qint64>("lifetime"); // as stored
        QTest::addColumn<bool>("refreshesFirst");
        constexpr qint64 most = ToolsAuthService::maxExpiresIn;
        QTest::newRow("an hour") << qint64(3600) << qint64(3600) << false;
        QTest::newRow("already expired") << qint64(-5) << qint64(-5) << true;
        // Beyond what a time in milliseconds can hold: taken as the longest lifetime.
        QTest::newRow("9.3e15 s") << qint64(9'300'000'000'000'000) << most << false;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << most << false;
        // The most negative value clamps to -maxExpiresIn, which counts as already expired.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << -most << true;
    }

    void callbackStoreSetsExpiry() {
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, lifetime);
        QFETCH(bool, refreshesFirst);
        // storeTokens carries no user, so the stored key must survive it.
        m_settings->setUserKey("kept");
        QVERIFY(!awaitTask(m_auth->storeTokens("access-1", "refresh-1", expiresIn)).failed());
        QVERIFY(isSignedIn());
        QCOMPARE(m_settings->toolsTokenExpiry(), nowSeconds() + double(lifetime));
        QCOMPARE(m_settings->userKey(), QStringLiteral("kept"));
        // Expired lifetimes refresh through the default token route; the others hand back the
        // token just stored.
        QCOMPARE(*awaitTask(m_auth->getValidAccessToken()).value,
                 refreshesFirst ? QStringLiteral("access-2&x=y+z") : QStringLiteral("access-1"));
    }

    // Expiry an hour ahead, so no refresh happens and the request carries the stored access token.
    void fetchesUserInfo() {
        m_server->route("GET", route("userinfo"), FakeHttpServer::Response::json(fixture("userinfo.json")));
        signIn("access-1", "refresh-1");

        const auto outcome = awaitTask(m_auth->fetchUserInfo());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->fullname, QStringLiteral("Jane Doe"));
        QCOMPARE(outcome.value->id, 42);
        // The userinfo reply's key replaces the stored one.
        QCOMPARE(m_settings->userKey(), QStringLiteral("key-from-userinfo"));
        const auto requests = actionRequests("userinfo");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer access-1"));
    }

    // Server errors and 401 both become invalidResponse; a reply without a full name fails to
    // decode, marked by an empty expected string.
    void userInfoFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("server error")
            << 500 << QByteArray("{}") << AuthError::invalidResponse().description();
        QTest::newRow("unauthorised")
            << 401 << QByteArray("{}") << AuthError::invalidResponse().description();
        QTest::newRow("no full name") << 200
                                      << QByteArray(R"({"sub":1,"username":"u","email":"e",)"
                                                    R"("firstname":"f","lastname":"l"})")
                                      << QString();
    }

    void userInfoFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server->route("GET", route("userinfo"), FakeHttpServer::Response::json(body, status));
        signIn("access-1", "refresh-1");
        m_settings->setUserKey("kept");

        const auto outcome = awaitTask(m_auth->fetchUserInfo());
        if (error.isEmpty()) {
            QVERIFY(outcome.errorAs<DecodingError>());
        } else {
            QCOMPARE(outcome.errorDescription(), error);
        }
        // Failed fetches keep the stored key and the sign-in.
        QCOMPARE(m_settings->userKey(), QStringLiteral("kept"));
        QVERIFY(isSignedIn());
    }

    // Rows cover a revoke that is answered, one whose connection drops, and signing out with
    // nothing stored.
    void logoutRevokesAndClears_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("revoked") << true << true;
        QTest::newRow("server unreachable") << true << false;
        QTest::newRow("nothing to revoke") << false << true;
    }

    void logoutRevokesAndClears() {
        QFETCH(bool, signedIn);
        QFETCH(bool, serverAnswers);
        FakeHttpServer::Response revoke = FakeHttpServer::Response::json("{}");
        // Dropping the connection makes revoke fail, which must not stop the local sign-out.
        revoke.drop = !serverAnswers;
        m_server->route("POST", route("revoke"), revoke);
        if (signedIn) {
            signIn("access-1", "refresh-1");
        }

        const auto outcome = awaitTask(m_auth->logout());
        // Logout succeeds even when revoke fails, as long as the local items are deleted.
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QVERIFY(m_keychain->items().isEmpty());
        QCOMPARE(m_settings->toolsTokenExpiry(), 0.0);
        // Qt sends a request once more when the connection drops before any answer.
        const auto requests = actionRequests("revoke");
        QCOMPARE(requests.isEmpty(), !signedIn);
        if (signedIn) {
            // Revoke sends the access token, not the refresh token.
            QCOMPARE(requests[0].jsonBody(), (QVariantMap{{"token", "access-1"}}));
        }
    }

    void logoutReportsKeychainFailure() {
        m_server->route("POST", route("revoke"), FakeHttpServer::Response::json("{}"));
        signIn("access-1", "refresh-1");
        // The service's first keychain delete fails, so logout reports a KeychainError even though
        // revoke was answered.
        m_keychain->failNextDelete();
        QVERIFY(awaitTask(m_auth->logout()).errorAs<KeychainError>());
    }

    // A sign-out while a refresh waits for the server is not undone by the refresh's reply.
    void logoutDuringRefreshStaysSignedOut() {
        // The 300 ms delay keeps the refresh waiting while the whole logout completes.
        FakeHttpServer::Response slow = FakeHttpServer::Response::json(tokenReply("access-2", "refresh-2"));
        slow.delayMs = 300;
        m_server->route("POST", route("token"), slow);
        m_server->route("POST", route("revoke"), FakeHttpServer::Response::json("{}"));
        signIn("access-1", "refresh-1", 0);

        // Started before logout, so its refresh request is already in flight.
        auto pending = m_auth->getValidAccessToken();
        QVERIFY(!awaitTask(m_auth->logout()).failed());
        // The late reply is rejected with refreshFailed instead of storing its tokens.
        QCOMPARE(awaitTask(std::move(pending)).errorAs<AuthError>(), AuthError::refreshFailed());
        QVERIFY(m_keychain->items().isEmpty());
        QVERIFY(!isSignedIn());
    }

    void secretsStayOutOfTheLog() {
        LogCapture log(LogCapture::Verbosity::debug);
        m_server->route("GET", route("userinfo"), FakeHttpServer::Response::json(fixture("userinfo.json")));
        m_server->route("POST", route("revoke"), FakeHttpServer::Response::json("{}"));
        // Expiry 0 makes fetchUserInfo refresh first, so refresh, userinfo, store and revoke all
        // run and log.
        signIn("access-1-secret", "refresh-1-secret", 0);

        QVERIFY(!awaitTask(m_auth->fetchUserInfo()).failed()); // refreshes first
        QVERIFY(!awaitTask(m_auth->storeTokens("access-3-secret", "refresh-3-secret", 3600)).failed());
        QVERIFY(!awaitTask(m_auth->logout()).failed());

        const QStringList lines = log.lines();
        // At least five lines, so the scan below covers real output rather than passing on an
        // empty log.
        QVERIFY(lines.size() >= 5);
        for (const QString& line : std::as_const(lines)) {
            for (const char* secret :
                 {"access-1-secret", "refresh-1-secret", "access-2", "refresh-2", "access-3-secret",
                  "refresh-3-secret", "key-from-token", "key-from-userinfo"}) {
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
            }
        }
    }
};

PENDLOW_TEST_MAIN(ToolsAuthServiceTest)
#include "tst_ToolsAuthService.moc"
