// The planning call to the Tools web service: both ways of authenticating, the form, and every failure.
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "core/Log.h"
#include "platform/secrets/KeychainItem.h"
#include "services/clickup/APIError.h"
#include "services/tools/AuthError.h"
#include "services/tools/ToolsAPIService.h"
#include "services/tools/ToolsAccount.h"
#include "services/tools/ToolsAuthService.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// Lets APIError::Kind serve as a QTest data column.
Q_DECLARE_METATYPE(APIError::Kind)

namespace {
// Token expiries are computed from this fixed instant, and FakeClock is pinned to it, so whether a
// token is due for refresh does not depend on the real time.
const QDateTime pinnedNow(QDate(2026, 3, 2), QTime(12, 0));
const QString servicePath = QStringLiteral("/tools/webservice/rest/server.php");
const QString tokenRoute = QStringLiteral("/tools/admin/tool/brisvane/auth_api.php?action=token");

// The data field holds the task list as JSON text inside a string, not as a nested object.
QByteArray planningReply() {
    return QJsonDocument(QJsonObject{{"data", QString::fromUtf8(fixture("planning_tasks.json"))},
                                     {"xbarversion", "2.4.1"}})
        .toJson();
}

// A form body read the way a web server reads it: "+" is a blank, "%XX" a byte.
QMultiMap<QString, QString> serverReadForm(const QByteArray& body) {
    // A multimap keeps repeated keys, so a field injected through an unescaped value shows up as
    // an extra entry.
    QMultiMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        // indexOf returns -1 when there is no '='. left(-1) then yields the whole pair as the
        // name, and the value is a null string.
        const qsizetype equals = pair.indexOf('=');
        auto decode = [](QByteArray text) {
            // '+' is turned into a blank before percent-decoding, so an encoded plus stays a plus.
            // For example, "a%2Bb+c" becomes "a%2Bb c" and then "a+b c".
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        fields.insert(decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1)));
    }
    return fields;
}

double nowSeconds() {
    // Expiries are stored as seconds since the epoch, matching what signIn passes to
    // setToolsTokenExpiry.
    return double(pinnedNow.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

// Each test builds a new server, keychain, settings, auth service, API service and account. The
// account is wired to the other four, and the server's routes answer with fixtures unless a test
// replaces them.
class ToolsAPIServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> m_server;
    // Holds the shared web-service token and the personal access and refresh tokens the tests
    // store.
    std::unique_ptr<InMemoryKeychain> m_keychain;
    std::unique_ptr<TestSettings> m_settings;
    // Reads the personal tokens from the keychain and their expiry from settings, and refreshes
    // them through the token route.
    std::unique_ptr<ToolsAuthService> m_auth;
    std::unique_ptr<ToolsAPIService> m_service;
    // The planning as the application fetches it: with the stored account.
    std::unique_ptr<ToolsAccount> m_api;
    std::unique_ptr<FakeClock> m_clock;

    // Stores a personal access token plus refresh token, expiring expiresIn seconds after
    // pinnedNow. An expiry of 0 or 10 seconds leads to a refresh before the call, while 3600 does
    // not.
    void signIn(const QString& access, double expiresIn) {
        m_keychain->putItem(KeychainItem::toolsAccessToken, access);
        m_keychain->putItem(KeychainItem::toolsRefreshToken, "refresh-1");
        m_settings->setToolsTokenExpiry(nowSeconds() + expiresIn);
    }

    QList<FakeHttpServer::Request> planningRequests() const {
        // Only POSTs to the planning path; token-route requests are not included.
        return m_server->requests("POST", servicePath);
    }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<FakeHttpServer>();
        m_keychain = std::make_unique<InMemoryKeychain>();
        m_settings = std::make_unique<TestSettings>();
        // The trailing slash matters: the service path is appended as written, so this yields
        // servicePath on the fake server.
        m_settings->setToolsUrl(m_server->baseUrl().toString() + QStringLiteral("/tools/"));
        m_settings->setUserKey("user-1");
        m_auth = std::make_unique<ToolsAuthService>(*m_keychain, *m_settings);
        m_service = std::make_unique<ToolsAPIService>();
        // Lowered to 300 ms in reportsReplyFailures so the hanging row times out quickly.
        m_service->setRequestTimeout(3000);
        m_api = std::make_unique<ToolsAccount>(*m_keychain, *m_settings, *m_auth, *m_service);
        m_clock = std::make_unique<FakeClock>(pinnedNow);
        m_server->route("POST", servicePath, FakeHttpServer::Response::json(planningReply()));
        // Default token reply, used whenever a personal token is refreshed.
        m_server->route("POST", tokenRoute, FakeHttpServer::Response::json(fixture("token_reply.json")));
    }

    void cleanup() {
        // The account goes first since it holds references to the services, and the services
        // before the stores they use.
        m_api.reset();
        m_service.reset();
        m_auth.reset();
        m_clock.reset();
    }

    // Columns: whether the shared token is stored, the personal token's expiry if signed in, the
    // expected Authorization header, and how many token requests the call should make.
    void authenticates_data() {
        QTest::addColumn<bool>("sharedToken");
        QTest::addColumn<std::optional<double>>("signedInExpiresIn");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("refreshes");

        // With only the shared token there is no Authorization header, and the token travels in
        // the form instead.
        QTest::newRow("shared token") << true << std::optional<double>() << QByteArray() << 0;
        QTest::newRow("personal sign-in")
            << false << std::optional<double>(3600) << QByteArray("Bearer access-1") << 0;
        QTest::newRow("personal sign-in wins over the shared token")
            << true << std::optional<double>(3600) << QByteArray("Bearer access-1") << 0;
        // A token 10 seconds from expiry is refreshed first. The expected header shows the new
        // access token is sent unchanged, form syntax included.
        QTest::newRow("personal token refreshed first")
            << false << std::optional<double>(10) << QByteArray("Bearer access-2&x=y+z") << 1;
    }

    void authenticates() {
        QFETCH(bool, sharedToken);
        QFETCH(std::optional<double>, signedInExpiresIn);
        QFETCH(QByteArray, authorization);
        QFETCH(int, refreshes);
        if (sharedToken) {
            m_keychain->putItem(KeychainItem::toolsWSToken, "ws-1");
        }
        if (signedInExpiresIn) {
            signIn("access-1", *signedInExpiresIn);
        }

        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->tasks.size(), 5);
        QCOMPARE(outcome.value->tasks.at(0).name, QStringLiteral("Acme - Website - Fix login"));
        QCOMPARE(outcome.value->serverVersion, QStringLiteral("2.4.1"));

        // Counts refreshes by the token route's path alone.
        QCOMPARE(m_server->requests("POST", "/tools/admin/tool/brisvane/auth_api.php").size(), refreshes);
        const auto requests = planningRequests();
        QCOMPARE(requests.size(), 1);
        const FakeHttpServer::Request& request = requests[0];
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("authorization"), authorization);
        QMultiMap<QString, QString> expected{{"wsfunction", "tool_brisvane_get_planning_personal"},
                                             {"moodlewsrestformat", "json"},
                                             {"userkey", "user-1"}};
        // A personal bearer token replaces the shared token in the form too, so wstoken is
        // expected only when no header is sent.
        if (authorization.isEmpty()) {
            expected.insert("wstoken", "ws-1");
        }
        // Comparing decoded fields checks what the server would read, not the exact bytes.
        QCOMPARE(serverReadForm(request.body), expected);
    }

    // Tokens and keys holding form syntax reach the server unchanged.
    void encodesFormValues_data() {
        QTest::addColumn<QString>("value");
        // Without escaping, this value would add a second wsfunction field to the form.
        QTest::newRow("ampersand and equals") << "a&wsfunction=evil";
        QTest::newRow("plus") << "a+b";
        QTest::newRow("percent") << "100%25";
        QTest::newRow("blank and non-ASCII") << QString::fromUtf8("J\xC3\xBCrgen Key");
        QTest::newRow("all of them") << "k=1&t+2%3 x";
    }

    void encodesFormValues() {
        QFETCH(QString, value);
        m_keychain->putItem(KeychainItem::toolsWSToken, value);
        m_settings->setUserKey(value);

        QVERIFY(!awaitTask(m_api->getPersonalPlanning()).failed());
        const QByteArray body = planningRequests().value(0).body;
        const QMultiMap<QString, QString> fields = serverReadForm(body);
        // A single value for each key and four fields in all show that no value split into extra
        // fields.
        QCOMPARE(fields.values("userkey"), QStringList{value});
        QCOMPARE(fields.values("wstoken"), QStringList{value});
        QCOMPARE(fields.values("wsfunction"), QStringList{"tool_brisvane_get_planning_personal"});
        QCOMPARE(fields.size(), 4);
    }

    void joinsAddressAsWritten() {
        m_keychain->putItem(KeychainItem::toolsWSToken, "ws-1");
        // Without the trailing slash the path is joined directly onto "/tools", giving
        // "/toolswebservice/...", so no slash is inserted.
        m_settings->setToolsUrl(m_server->baseUrl().toString() + QStringLiteral("/tools"));
        // The reply "{}" has no data field, which counts as an empty planning rather than an
        // error.
        m_server->route("POST", "/toolswebservice/rest/server.php", FakeHttpServer::Response::json("{}"));
        QVERIFY(!awaitTask(m_api->getPersonalPlanning()).failed());
        QCOMPARE(m_server->requests().value(0).path, QStringLiteral("/toolswebservice/rest/server.php"));
    }

    void failsBeforeSending_data() {
        QTest::addColumn<std::optional<QString>>("sharedToken");
        QTest::addColumn<QString>("toolsUrl");
        QTest::addColumn<APIError::Kind>("kind");

        // "server" means the row keeps the fake server's address set in init.
        const QString server = QStringLiteral("server");
        QTest::newRow("no shared token")
            << std::optional<QString>() << server << APIError::Kind::missingWSToken;
        QTest::newRow("empty shared token")
            << std::optional<QString>("") << server << APIError::Kind::missingWSToken;
        // Empty, scheme-less and non-web addresses are each rejected as invalidURL.
        QTest::newRow("no address") << std::optional<QString>("ws-1") << "" << APIError::Kind::invalidURL;
        QTest::newRow("address without scheme")
            << std::optional<QString>("ws-1") << "tools.example.com/" << APIError::Kind::invalidURL;
        QTest::newRow("not a web address")
            << std::optional<QString>("ws-1") << "ftp://127.0.0.1/" << APIError::Kind::invalidURL;
    }

    void failsBeforeSending() {
        QFETCH(std::optional<QString>, sharedToken);
        QFETCH(QString, toolsUrl);
        QFETCH(APIError::Kind, kind);
        if (sharedToken) {
            m_keychain->putItem(KeychainItem::toolsWSToken, *sharedToken);
        }
        if (toolsUrl != QLatin1String("server")) {
            m_settings->setToolsUrl(toolsUrl);
        }
        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        QVERIFY(outcome.errorAs<APIError>());
        QCOMPARE(outcome.errorAs<APIError>()->kind(), kind);
        // No request reached the server, not even a token refresh.
        QCOMPARE(m_server->requestCount(), 0);
    }

    // An address no request may go to fails as such before the sign-in is asked: a personal token due
    // for refresh is not refreshed against it.
    void unusableAddressAsksNoSignIn() {
        // An expiry of 0 makes the token due for refresh, yet the address is checked first, so the
        // token route is never called.
        signIn("access-1", 0);
        m_settings->setToolsUrl(QStringLiteral("tools.example.com/"));
        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        QVERIFY2(outcome.errorAs<APIError>(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.errorAs<APIError>()->kind(), APIError::Kind::invalidURL);
        QCOMPARE(m_server->requestCount(), 0);
    }

    // A personal token that cannot be refreshed ends the call with the sign-in's own error.
    void signInFailurePassesUnwrapped_data() {
        QTest::addColumn<int>("refreshStatus");
        QTest::addColumn<bool>("signedInAfter");
        // A refused refresh (500) keeps the sign-in, while an unauthorised one (401) signs the
        // user out.
        QTest::newRow("refresh refused") << 500 << true;
        QTest::newRow("refresh unauthorised signs out") << 401 << false;
    }

    void signInFailurePassesUnwrapped() {
        QFETCH(int, refreshStatus);
        QFETCH(bool, signedInAfter);
        m_server->route("POST", tokenRoute, FakeHttpServer::Response::json("{}", refreshStatus));
        m_keychain->putItem(KeychainItem::toolsWSToken, "ws-1");
        signIn("access-1", 0);

        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        // The call fails with the sign-in's AuthError itself rather than an APIError, and no
        // planning request is sent.
        QCOMPARE(outcome.errorAs<AuthError>(), AuthError::refreshFailed());
        QVERIFY(planningRequests().isEmpty());

        // After a sign-out the next call falls back to the shared token.
        QCOMPARE(*awaitTask(m_auth->isAuthenticated()).value, signedInAfter);
        if (!signedInAfter) {
            // With the personal sign-in gone, the call uses the shared token ws-1 from the form.
            QVERIFY(!awaitTask(m_api->getPersonalPlanning()).failed());
            QCOMPARE(serverReadForm(planningRequests().value(0).body).value("wstoken"),
                     QStringLiteral("ws-1"));
        }
    }

    void reportsReplyFailures_data() {
        QTest::addColumn<FakeHttpServer::Response>("response");
        QTest::addColumn<APIError>("error");

        // dropped closes the connection without a reply, and hanging never answers, so only the
        // timeout ends the call.
        FakeHttpServer::Response dropped;
        dropped.drop = true;
        FakeHttpServer::Response hanging;
        hanging.hang = true;
        QTest::newRow("service unavailable")
            << FakeHttpServer::Response::text("down", 503) << APIError::httpError(503, std::nullopt);
        QTest::newRow("unauthorised")
            << FakeHttpServer::Response::json("{}", 401) << APIError::httpError(401, std::nullopt);
        // A web-service error in a 200 reply becomes requestFailed with its message, or with its
        // errorcode when there is no message.
        QTest::newRow("web-service error sent with 200")
            << FakeHttpServer::Response::json(fixture("moodle_error.json"))
            << APIError::requestFailed("Invalid token - token not found");
        QTest::newRow("web-service error without message")
            << FakeHttpServer::Response::json(R"({"exception":"x","errorcode":"nopermission"})")
            << APIError::requestFailed("nopermission");
        // Decoding details vary, so for these rows only the kind and a non-empty detail are
        // compared.
        QTest::newRow("not JSON") << FakeHttpServer::Response::text("<html>") << APIError::decodingError("");
        QTest::newRow("data of the wrong type")
            << FakeHttpServer::Response::json(R"({"data":[]})") << APIError::decodingError("");
        QTest::newRow("connection dropped") << dropped << APIError::networkError("Connection closed");
        QTest::newRow("no answer") << hanging << APIError::networkError("The request timed out.");
    }

    void reportsReplyFailures() {
        QFETCH(FakeHttpServer::Response, response);
        QFETCH(APIError, error);
        m_server->route("POST", servicePath, response);
        m_keychain->putItem(KeychainItem::toolsWSToken, "ws-1");
        m_service->setRequestTimeout(300);

        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        const std::optional<APIError> thrown = outcome.errorAs<APIError>();
        QVERIFY2(thrown, qPrintable(outcome.errorDescription()));
        QCOMPARE(thrown->kind(), error.kind());
        if (error.kind() == APIError::Kind::decodingError) {
            QVERIFY(!thrown->detail().isEmpty());
        } else {
            QCOMPARE(*thrown, error);
        }
    }

    void emptyPlanningIsNoError_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("version");
        // With data absent the task list is empty but the version is still read. With data that is
        // not a task list, both are empty.
        QTest::newRow("data absent") << QByteArray(R"({"xbarversion":"2.4.1"})")
                                     << std::optional<QString>("2.4.1");
        QTest::newRow("data not a task list") << QByteArray(R"({"data":"{}"})") << std::optional<QString>();
    }

    void emptyPlanningIsNoError() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, version);
        m_server->route("POST", servicePath, FakeHttpServer::Response::json(body));
        m_keychain->putItem(KeychainItem::toolsWSToken, "ws-1");
        const auto outcome = awaitTask(m_api->getPersonalPlanning());
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(*outcome.value, (PersonalPlanning{{}, version}));
    }

    void secretsStayOutOfTheLog() {
        // Captures every log line down to debug level while the test runs.
        LogCapture log(LogCapture::Verbosity::debug);
        m_settings->setUserKey("user-key-secret");
        m_keychain->putItem(KeychainItem::toolsWSToken, "ws-token-secret");
        QVERIFY(!awaitTask(m_api->getPersonalPlanning()).failed());
        // The second call goes out with a personal bearer token, so both ways of authenticating
        // are logged.
        signIn("access-token-secret", 3600);
        QVERIFY(!awaitTask(m_api->getPersonalPlanning()).failed());

        const QStringList lines = log.lines();
        // Requiring at least four lines keeps an empty log from passing the secret check
        // trivially.
        QVERIFY(lines.size() >= 4);
        for (const QString& line : std::as_const(lines)) {
            for (const char* secret : {"user-key-secret", "ws-token-secret", "access-token-secret"}) {
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
            }
        }
    }
};

PENDLOW_TEST_MAIN(ToolsAPIServiceTest)
#include "tst_ToolsAPIService.moc"
