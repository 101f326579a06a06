// The Tools sign-in: what the callback's query gives (tokens, lifetime, the server's error, the
// state that must match the one sent), how the sign-in window's ends are reported, storing the
// tokens and reading the user's details, what never reaches the log, and one sign-in through the
// real pendlow-web window against a loopback login page.
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"
#include "support/WebHelperPath.h"
#include "support/WebHelperWait.h"

#include "core/SettingsFileService.h"
#include "platform/secrets/KeychainError.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/web/WebAuthenticationError.h"
#include "platform/web/WebAuthenticationSession.h"
#include "services/tools/AuthError.h"
#include "services/tools/ToolsAuthService.h"
#include "services/tools/ToolsLoginCoordinator.h"

#include <QCoroTimer>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>
#include <memory>

namespace {
// Fixed time the fake clock starts at; every expected token expiry is this time in seconds since
// the epoch plus the lifetime in seconds, so a row expecting 7200 expects this time's seconds plus
// 7200.
const QDateTime kNow(QDate(2026, 3, 2), QTime(12, 0));
// Path the coordinator's login address must have under the Tools address set in init; the
// web-helper test also routes this path to act as the login page.
const QString kLoginPath = QStringLiteral("/tools/admin/tool/brisvane/view/auth_popup.php");
// Endpoint the user's details are read from; init answers every GET on it with the userinfo
// fixture, and userInfoRequests counts only GETs here whose action item is userinfo.
const QString kApiPath = QStringLiteral("/tools/admin/tool/brisvane/auth_api.php");

// "pendlow://auth/callback?" and the query, "{state}" standing for the state that was sent.
QUrl callbackFor(const QString& query, const QString& sentState) {
    // The placeholder is replaced textually, so a row can put the sent state anywhere in the
    // query, or wrap it in other text to make a near-miss.
    QString text = query;
    text.replace(QStringLiteral("{state}"), sentState);
    // fromEncoded keeps the row's percent-escapes as written, so "a%2Bb" reaches the coordinator
    // still escaped and the decoding checked by the rows is the coordinator's own.
    return QUrl::fromEncoded(QStringLiteral("pendlow").toUtf8() + "://auth/callback?" + text.toUtf8());
}

// A sign-in window that answers at once (after a short wait, as a window would) with what its
// answer gives for the state it was sent, or throws what the answer throws.
class StandInSession : public WebAuthenticationSession {
public:
    using Answer = std::function<QUrl(const QString& sentState)>;

    // loginUrls points at the test's own list, which outlives every session the factory makes; the
    // session does not own it.
    StandInSession(Answer answer, int delayMs, QList<QUrl>* loginUrls)
        : m_answer(std::move(answer))
        , m_delayMs(delayMs)
        , m_loginUrls(loginUrls) {}

    // Resolves with the URL the answer builds for the state found in the login address, or fails
    // with whatever the answer throws, after the configured wait.
    QCoro::Task<QUrl> authenticate(QUrl loginUrl, QString callbackScheme) override {
        // A coordinator that passes any other scheme gets a start failure before anything is
        // recorded, so a recorded login address also shows that the scheme was right.
        if (callbackScheme != QStringLiteral("pendlow")) {
            throw WebAuthenticationError::startFailed(QStringLiteral("wrong scheme"));
        }
        // Recorded before the wait, so a session that is later replaced still leaves its login
        // address, and tests can compare the states each sign-in sent.
        m_loginUrls->append(loginUrl);
        // Nothing of this object is used after the wait: a replaced session is gone by then.
        const Answer answer = m_answer;
        // The state is read from the login address the coordinator built; if the address carries
        // none, the answer receives an empty string.
        const QString state = QUrlQuery(loginUrl).queryItemValue(QStringLiteral("state"));
        // The wait makes the answer arrive only after login has suspended, and a longer delay lets
        // a second sign-in start while the first is still waiting.
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
        co_return answer(state);
    }

private:
    Answer m_answer;
    int m_delayMs;
    QList<QUrl>* m_loginUrls;
};

// Result of one completion path: how often it was called, and the failure of the last call, where
// null means success.
struct Outcome {
    int calls = 0;
    std::exception_ptr failure;

    // Gives the text the data rows compare against: "success" for a null failure, otherwise the
    // error's own description.
    QString description() const { return failure ? Error::describe(failure) : QStringLiteral("success"); }
};
} // namespace

// Each test function gets fresh objects from init, so no stored token, setting or recorded request
// carries over between functions or data rows.
class ToolsLoginCoordinatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Loopback HTTP server standing in for the Tools site; it records every request so tests can
    // count them and read their headers.
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<InMemoryKeychain> m_keychain;
    std::unique_ptr<ToolsAuthService> m_auth;
    std::unique_ptr<ToolsLoginCoordinator> m_coordinator;
    // Every login address a StandInSession was asked to open, in the order the sessions were
    // asked.
    QList<QUrl> m_loginUrls;
    Outcome m_outcome;

    // Both the stored completion handler and login's own completion are given recorders writing to
    // the same Outcome, so the call count totals both paths; the two are told apart only in
    // howTheWindowEnds.
    ToolsLoginCoordinator::CompletionHandler recorder() {
        return [this](std::exception_ptr failure) {
            ++m_outcome.calls;
            m_outcome.failure = failure;
        };
    }

    // Every session the coordinator makes from now on answers with the same function after the
    // same delay; five milliseconds unless a test asks otherwise.
    void answerWith(StandInSession::Answer answer, int delayMs = 5) {
        m_coordinator->setSessionFactory([this, answer, delayMs] {
            return std::make_unique<StandInSession>(answer, delayMs, &m_loginUrls);
        });
    }

    // Runs one whole sign-in and requires exactly one report in total, whether it came through the
    // stored handler or through login's completion.
    void signIn() {
        m_coordinator->setCompletionHandler(recorder());
        QVERIFY(awaitTask(m_coordinator->login(recorder())).finished);
        QCOMPARE(m_outcome.calls, 1);
    }

    // A true comparison adds one and a false one adds zero, so the sum is the number of userinfo
    // reads.
    int userInfoRequests() const {
        int count = 0;
        for (const FakeHttpServer::Request& request : m_server->requests("GET", kApiPath)) {
            count += request.query.queryItemValue(QStringLiteral("action")) == QStringLiteral("userinfo");
        }
        return count;
    }

private Q_SLOTS:
    // The Tools address is the server's base plus "/tools/", which puts the login and API paths
    // under it; the user key starts as "key-before" so a successful details read shows as a
    // changed key.
    void init() {
        m_clock = std::make_unique<FakeClock>(kNow);
        m_server = std::make_unique<FakeHttpServer>();
        // Default answer for every API GET; a test can route the path again to make the details
        // read fail.
        m_server->route("GET", kApiPath,
                        FakeHttpServer::Response::json(fixture(QStringLiteral("userinfo.json"))));
        m_settings = std::make_unique<TestSettings>();
        m_settings->setToolsUrl(m_server->baseUrl().toString() + QStringLiteral("/tools/"));
        m_settings->setUserKey(QStringLiteral("key-before"));
        m_keychain = std::make_unique<InMemoryKeychain>();
        m_auth = std::make_unique<ToolsAuthService>(*m_keychain, *m_settings);
        m_coordinator = std::make_unique<ToolsLoginCoordinator>(*m_auth);
        m_loginUrls.clear();
        m_outcome = {};
    }

    // The coordinator is dropped first because it holds a reference to the auth service, which in
    // turn was built on the keychain and settings that init replaces next time.
    void cleanup() {
        m_coordinator.reset();
        m_auth.reset();
        m_clock.reset();
    }

    // Two hundred states must each be 32 ASCII letters or digits, and the set must end with 200
    // members, so no two of them repeat.
    void generatedStates() {
        const QRegularExpression form(QStringLiteral("^[a-zA-Z0-9]{32}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString state = ToolsLoginCoordinator::generateState();
            QVERIFY2(form.match(state).hasMatch(), qPrintable(state));
            seen.insert(state);
        }
        QCOMPARE(seen.size(), 200);
    }

    // Queries use "{state}" for the state the coordinator sent; rows that store nothing give "-"
    // as the token, and their lifetime of 0 is never read.
    void callbacks_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("accessToken"); // stored; "-" for nothing stored
        QTest::addColumn<qint64>("expiresIn");
        // Without expires_in the stored lifetime is 3600 seconds.
        QTest::newRow("tokens, no lifetime") << "access_token=AT1&refresh_token=RT1&state={state}"
                                             << "success"
                                             << "AT1" << qint64(3600);
        // Item order does not matter, and a readable expires_in is used as given.
        QTest::newRow("tokens and lifetime")
            << "state={state}&access_token=AT1&refresh_token=RT1&expires_in=7200"
            << "success"
            << "AT1" << qint64(7200);
        // A lifetime that is not a number falls back to 3600 instead of failing the sign-in.
        QTest::newRow("unreadable lifetime")
            << "access_token=AT1&refresh_token=RT1&expires_in=abc&state={state}"
            << "success"
            << "AT1" << qint64(3600);
        // An empty value also falls back to 3600.
        QTest::newRow("empty lifetime") << "access_token=AT1&refresh_token=RT1&expires_in=&state={state}"
                                        << "success"
                                        << "AT1" << qint64(3600);
        // "%20" decodes to a blank, giving " 60"; the leading blank makes the value unreadable, so
        // 3600 is used and not 60.
        QTest::newRow("lifetime with a blank")
            << "access_token=AT1&refresh_token=RT1&expires_in=%2060&state={state}"
            << "success"
            << "AT1" << qint64(3600);
        // A negative lifetime is stored as given, an expiry five seconds before the clock's time;
        // because -5 is not above 60, callbacks does not check the details read for this row.
        QTest::newRow("negative lifetime") << "access_token=AT1&refresh_token=RT1&expires_in=-5&state={state}"
                                           << "success"
                                           << "AT1" << qint64(-5);
        // Beyond what a time in milliseconds can hold: taken as the longest lifetime.
        QTest::newRow("huge lifetime")
            << "access_token=AT1&refresh_token=RT1&expires_in=9300000000000000&state={state}"
            << "success"
            << "AT1" << ToolsAuthService::maxExpiresIn;
        // The escapes decode to "+", "/" and "=", while a literal "+" stays a plus and does not
        // become a blank, giving "a+b/=+c".
        QTest::newRow("encoded characters kept, plus stays plus")
            << "access_token=a%2Bb%2F%3D+c&refresh_token=RT1&state={state}"
            << "success"
            << "a+b/=+c" << qint64(3600);
        // Present but empty tokens still count as a sign-in; the empty string is what gets stored.
        QTest::newRow("empty tokens count") << "access_token=&refresh_token=&state={state}"
                                            << "success"
                                            << "" << qint64(3600);
        // When an item repeats, the first value wins: AT1 is stored, not AT2.
        QTest::newRow("first of repeated items")
            << "access_token=AT1&access_token=AT2&refresh_token=RT1&state={state}"
            << "success"
            << "AT1" << qint64(3600);
        // When both tokens are present, an error item alongside them is ignored.
        QTest::newRow("tokens win over an error")
            << "error=server_error&access_token=AT1&refresh_token=RT1&state={state}"
            << "success"
            << "AT1" << qint64(3600);
        // Without a refresh token nothing is stored and no details are read.
        QTest::newRow("only an access token") << "access_token=AT1&state={state}"
                                              << "Authentication failed: Missing tokens in callback"
                                              << "-" << qint64(0);
        // An item with no "=" counts as missing, even though its name is present.
        QTest::newRow("a token item without a value") << "access_token&refresh_token=RT1&state={state}"
                                                      << "Authentication failed: Missing tokens in callback"
                                                      << "-" << qint64(0);
        // With no description the server's error code itself is reported.
        QTest::newRow("server error") << "error=access_denied&state={state}"
                                      << "Authentication failed: access_denied"
                                      << "-" << qint64(0);
        // The decoded description is preferred over the error code.
        QTest::newRow("server error with description")
            << "error=access_denied&error_description=User%20said%20no&state={state}"
            << "Authentication failed: User said no"
            << "-" << qint64(0);
        // An error item with no value is not treated as a server error; the missing-token message
        // is reported instead.
        QTest::newRow("error item without a value") << "error&state={state}"
                                                    << "Authentication failed: Missing tokens in callback"
                                                    << "-" << qint64(0);
        // One message for all three state rows: valid tokens are refused whenever the state is not
        // exactly the one sent.
        const QString mismatch = QStringLiteral(
            "Authentication failed: The sign-in answer does not belong to this sign-in (state mismatch)");
        // The tokens are complete, yet a different state keeps them out of the keychain.
        QTest::newRow("another state")
            << "access_token=AT1&refresh_token=RT1&state=forged" << mismatch << "-" << qint64(0);
        // An absent state is refused just like a different one.
        QTest::newRow("no state") << "access_token=AT1&refresh_token=RT1" << mismatch << "-" << qint64(0);
        // The sent state with a letter in front contains the right state but is not equal to it,
        // so the comparison must be exact.
        QTest::newRow("state in another case")
            << "access_token=AT1&refresh_token=RT1&state=X{state}" << mismatch << "-" << qint64(0);
    }

    // One callback per row: runs a sign-in, then checks the report, the login address, that the
    // session and handler were cleared, and what was stored and read.
    void callbacks() {
        QFETCH(QString, query);
        QFETCH(QString, outcome);
        QFETCH(QString, accessToken);
        QFETCH(qint64, expiresIn);
        // The query is captured by value because the answer runs later, inside the session.
        answerWith([query](const QString& state) { return callbackFor(query, state); });
        signIn();

        QCOMPARE(m_outcome.description(), outcome);
        QCOMPARE(m_loginUrls.size(), 1);
        QCOMPARE(m_loginUrls.constFirst().path(), kLoginPath);
        // Whatever the callback held, the coordinator ends with no session and no handler; a
        // window that could not open is the one case that leaves them.
        QVERIFY(!m_coordinator->authSession());
        QVERIFY(!m_coordinator->hasCompletionHandler());
        if (accessToken == QStringLiteral("-")) {
            QVERIFY(m_keychain->items().isEmpty());
            QCOMPARE(userInfoRequests(), 0);
            return;
        }
        // Compares against the decoded token, so the encoded-characters row expects "a+b/=+c".
        QCOMPARE(m_keychain->item(KeychainItem::toolsAccessToken), std::optional<QString>(accessToken));
        QVERIFY(m_keychain->item(KeychainItem::toolsRefreshToken));
        // The expiry is stored as seconds since the epoch by the fake clock plus the row's
        // lifetime, and is compared as a double.
        QCOMPARE(m_settings->toolsTokenExpiry(), double(kNow.toSecsSinceEpoch() + expiresIn));
        if (expiresIn > 60) {
            // The user's details were read with the new token and set the user key.
            QCOMPARE(userInfoRequests(), 1);
            // (The loopback server trims header values.)
            QCOMPARE(m_server->requests("GET", kApiPath).constLast().header("Authorization"),
                     ("Bearer " + accessToken.toUtf8()).trimmed());
            // The fixture's user key replaced "key-before", which happens only if the details read
            // succeeded.
            QCOMPARE(m_settings->userKey(), QStringLiteral("key-from-userinfo"));
        }
    }

    // The callback that completed one sign-in is handed to the coordinator a second time and must
    // be refused without storing anything.
    void aStateServesOneCallback() {
        QUrl callback;
        // The exact callback URL is kept by reference so the very same URL can be replayed
        // afterwards.
        answerWith([&callback](const QString& state) {
            callback = callbackFor(QStringLiteral("access_token=AT1&refresh_token=RT1&state={state}"), state);
            return callback;
        });
        signIn();
        QCOMPARE(m_outcome.description(), QStringLiteral("success"));

        // The same callback again (replayed): refused.
        m_keychain->removeItem(KeychainItem::toolsAccessToken);
        m_keychain->removeItem(KeychainItem::toolsRefreshToken);
        m_outcome = {};
        // A fresh handler is needed because the completed sign-in cleared the previous one.
        m_coordinator->setCompletionHandler(recorder());
        awaitTask(m_coordinator->handleCallback(callback, nullptr));
        QCOMPARE(m_outcome.calls, 1);
        QVERIFY(m_outcome.failure);
        // The failure is rethrown to learn its type; anything other than an AuthError gives an
        // empty optional, so the check below also checks the type.
        const auto error = [&] {
            try {
                std::rethrow_exception(m_outcome.failure);
            } catch (const AuthError& e) {
                return std::optional<AuthError>(e);
            } catch (...) {
                return std::optional<AuthError>();
            }
        }();
        QVERIFY(error);
        QCOMPARE(error->kind(), AuthError::Kind::authenticationFailed);
        QVERIFY(m_keychain->items().isEmpty());
    }

    // The Kind is stored as an int and converted back inside the test function.
    void howTheWindowEnds_data() {
        QTest::addColumn<int>("ending"); // WebAuthenticationError::Kind
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("throughCompletion");
        // Closing the window is reported through the stored handler, not through login's
        // completion.
        QTest::newRow("closed by the user")
            << int(WebAuthenticationError::Kind::cancelled) << "Authentication was cancelled" << false;
        // A window that went away is reported with the detail it gave.
        QTest::newRow("went away") << int(WebAuthenticationError::Kind::failed)
                                   << "The sign-in window ended unexpectedly: it crashed" << false;
        // A window that could not open is reported through login's completion with a fixed
        // message; the detail "no helper" does not appear in it.
        QTest::newRow("could not open")
            << int(WebAuthenticationError::Kind::startFailed)
            << "Authentication failed: Failed to start authentication session" << true;
    }

    void howTheWindowEnds() {
        QFETCH(int, ending);
        QFETCH(QString, reported);
        QFETCH(bool, throughCompletion);
        // The answer never returns a URL: every kind ends in a throw.
        answerWith([ending](const QString&) -> QUrl {
            switch (WebAuthenticationError::Kind(ending)) {
            case WebAuthenticationError::Kind::cancelled:
                throw WebAuthenticationError::cancelled();
            case WebAuthenticationError::Kind::failed:
                throw WebAuthenticationError::failed(QStringLiteral("it crashed"));
            case WebAuthenticationError::Kind::startFailed:
                break;
            }
            // The start-failure case leaves the switch and is thrown here, so the lambda throws on
            // every path.
            throw WebAuthenticationError::startFailed(QStringLiteral("no helper"));
        });
        // The handler and the completion record into separate Outcomes so the test can tell which
        // path reported.
        Outcome handlerOutcome;
        m_coordinator->setCompletionHandler([&handlerOutcome](std::exception_ptr failure) {
            ++handlerOutcome.calls;
            handlerOutcome.failure = failure;
        });
        Outcome completionOutcome;
        awaitTask(m_coordinator->login([&completionOutcome](std::exception_ptr failure) {
            ++completionOutcome.calls;
            completionOutcome.failure = failure;
        }));

        // For a start failure the completion must be the path used; for the other two endings it
        // is the handler.
        const Outcome& used = throughCompletion ? completionOutcome : handlerOutcome;
        const Outcome& unused = throughCompletion ? handlerOutcome : completionOutcome;
        QCOMPARE(used.calls, 1);
        QCOMPARE(unused.calls, 0);
        QCOMPARE(used.description(), reported);
        // A window that could not open leaves the session and the handler as they were.
        QCOMPARE(m_coordinator->authSession() != nullptr, throughCompletion);
        QCOMPARE(m_coordinator->hasCompletionHandler(), throughCompletion);
        QVERIFY(m_keychain->items().isEmpty());
    }

    // With no Tools address there is no login address to open: the sign-in fails at once and no
    // session is ever made.
    void noUsableLoginAddress() {
        m_settings->setToolsUrl(QString());
        bool sessionMade = false;
        m_coordinator->setSessionFactory([&sessionMade] {
            sessionMade = true;
            return std::make_unique<WebAuthenticationSession>();
        });
        signIn();
        QCOMPARE(m_outcome.description(), QStringLiteral("Invalid authentication URL"));
        QVERIFY(!sessionMade);
    }

    void theKeychainRefusesTheTokens() {
        // Only the next store fails, so the first token store of this sign-in is refused.
        m_keychain->failNextSet();
        answerWith([](const QString& state) {
            return callbackFor(QStringLiteral("access_token=AT1&refresh_token=RT1&state={state}"), state);
        });
        LogCapture log;
        signIn();
        QVERIFY(m_outcome.failure);
        // The failure must be the keychain's own error, passed on unchanged; the description is
        // printed if it is not.
        const auto error = [&] {
            try {
                std::rethrow_exception(m_outcome.failure);
            } catch (const KeychainError& e) {
                return true;
            } catch (...) {
                return false;
            }
        }();
        QVERIFY2(error, qPrintable(m_outcome.description()));
        QVERIFY(log.contains(QStringLiteral("[API] Failed to store tokens: ")));
        // The details are read only after the tokens are stored, so a failed store prevents the
        // request.
        QCOMPARE(userInfoRequests(), 0); // the user's details are not read
        QVERIFY(!m_keychain->item(KeychainItem::toolsAccessToken));
    }

    // A failing details request does not undo the sign-in: it still reports success, and the user
    // key keeps its earlier value.
    void unreadableUserDetailsStillSignIn() {
        m_server->route("GET", kApiPath, FakeHttpServer::Response::json("{}", 500));
        answerWith([](const QString& state) {
            return callbackFor(QStringLiteral("access_token=AT1&refresh_token=RT1&state={state}"), state);
        });
        signIn();
        QCOMPARE(m_outcome.description(), QStringLiteral("success"));
        QCOMPARE(userInfoRequests(), 1);
        QCOMPARE(m_settings->userKey(), QStringLiteral("key-before"));
    }

    // Two sign-ins overlap; the second replaces the first, and only one report may arrive for both
    // together.
    void aNewSignInReplacesTheOneUnderWay() {
        int made = 0;
        m_coordinator->setSessionFactory([this, &made] {
            // The first window answers late; by then the second sign-in has replaced it.
            const int delay = made++ == 0 ? 300 : 5;
            return std::make_unique<StandInSession>(
                [](const QString& state) {
                    return callbackFor(QStringLiteral("access_token=AT1&refresh_token=RT1&state={state}"),
                                       state);
                },
                delay, &m_loginUrls);
        });
        m_coordinator->setCompletionHandler(recorder());
        auto first = m_coordinator->login(recorder());
        auto second = m_coordinator->login(recorder());
        // The second task is awaited first because it finishes first; the first is awaited only so
        // it also completes before the checks.
        QVERIFY(awaitTask(std::move(second)).finished);
        QVERIFY(awaitTask(std::move(first)).finished);
        // One call in total across the stored handler and both login completions, so the replaced
        // sign-in reports nothing.
        QCOMPARE(m_outcome.calls, 1);
        QCOMPARE(m_outcome.description(), QStringLiteral("success"));
        // Each sign-in sent a state of its own.
        QCOMPARE(m_loginUrls.size(), 2);
        // Different states in the two login addresses mean a late answer from the replaced window
        // cannot match the sign-in now under way.
        QVERIFY(QUrlQuery(m_loginUrls[0]).queryItemValue("state") !=
                QUrlQuery(m_loginUrls[1]).queryItemValue("state"));
    }

    // Debug logging is captured so that every log line, the most detailed ones included, is
    // searched for the tokens and the callback path.
    void tokensAndTheCallbackStayOutOfTheLog() {
        // Three-letter tokens are too short for the log's masking: only not logging them keeps them out.
        LogCapture log(LogCapture::Verbosity::debug);
        answerWith([](const QString& state) {
            return callbackFor(QStringLiteral("access_token=Zq7&refresh_token=Xk9&state={state}"), state);
        });
        signIn();
        QCOMPARE(m_outcome.description(), QStringLiteral("success"));
        // The success line shows that the capture did see the sign-in's log lines, so finding no
        // tokens is meaningful.
        QVERIFY(log.contains(QStringLiteral("[API] Authentication successful")));
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("Zq7")) && !line.contains(QStringLiteral("Xk9")) &&
                         !line.contains(QStringLiteral("auth/callback")),
                     qPrintable(line));
        }
    }

    // A real WebAuthenticationSession runs the built helper against the loopback login page;
    // everything from the login address to the details read goes through real code.
    void signInThroughTheWebHelper() {
        // The test cannot run without the built helper program on disk.
        QVERIFY(QFile::exists(builtWebHelper()));
        prepareWebHelperEnvironment();
        // The login page sends the browser on to the callback with the state it was given.
        m_server->route("GET", kLoginPath, [](const FakeHttpServer::Request& request) {
            const QString state = request.query.queryItemValue(QStringLiteral("state"));
            FakeHttpServer::Response response;
            response.status = 302;
            const QString location =
                QStringLiteral("pendlow") +
                QStringLiteral("://auth/callback?access_token=AT.e2e%2B1&refresh_token=RT.e2e") +
                QStringLiteral("&expires_in=1800&state=") + state;
            response.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
            return response;
        });
        m_coordinator->setSessionFactory([] {
            auto session = std::make_unique<WebAuthenticationSession>();
            session->setHelperProgram(builtWebHelper());
            return session;
        });
        m_coordinator->setCompletionHandler(recorder());
        // A longer wait than the other tests use, since a real helper process has to start and
        // load the page.
        QVERIFY(awaitTask(m_coordinator->login(recorder()), webHelperWaitMs(30000)).finished);

        QCOMPARE(m_outcome.calls, 1);
        QCOMPARE(m_outcome.description(), QStringLiteral("success"));
        const QList<FakeHttpServer::Request> logins = m_server->requests("GET", kLoginPath);
        QCOMPARE(logins.size(), 1);
        // The login address must carry the client name the server expects, besides the state.
        QCOMPARE(logins.constFirst().query.queryItemValue(QStringLiteral("client_name")),
                 QStringLiteral("Pendlow"));
        // The state sent has the 32 characters generatedStates checks for.
        QCOMPARE(logins.constFirst().query.queryItemValue(QStringLiteral("state")).size(), 32);
        QCOMPARE(m_keychain->item(KeychainItem::toolsAccessToken),
                 std::optional<QString>(QStringLiteral("AT.e2e+1")));
        QCOMPARE(m_keychain->item(KeychainItem::toolsRefreshToken),
                 std::optional<QString>(QStringLiteral("RT.e2e")));
        // The redirect's lifetime of 1800 seconds is used, not the 3600 default.
        QCOMPARE(m_settings->toolsTokenExpiry(), double(kNow.toSecsSinceEpoch() + 1800));
        QCOMPARE(userInfoRequests(), 1);
        // The header carries the decoded token exactly, since this token has no trailing blank for
        // the server to trim.
        QCOMPARE(m_server->requests("GET", kApiPath).constLast().header("Authorization"),
                 QByteArray("Bearer AT.e2e+1"));
        QCOMPARE(m_settings->userKey(), QStringLiteral("key-from-userinfo"));
    }
};

PENDLOW_TEST_MAIN(ToolsLoginCoordinatorTest)
#include "tst_ToolsLoginCoordinator.moc"
