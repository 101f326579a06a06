// The n8n forwarding client against loopback servers: the ping and the POST it sends, the shared key,
// every reply and its outcome, the bounds, the certificate checks and what stays out of the log.
#include "support/ClosedPort.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"
#include "support/TestSettings.h"

#include "core/ServerText.h"
#include "core/TransportError.h"
#include "platform/secrets/KeychainItem.h"
#include "services/forwarding/EmailForwarder.h"
#include "services/forwarding/EmailForwardingError.h"
#include "services/forwarding/EmailForwardingService.h"
#include "services/forwarding/EmailSource.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTimeZone>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Every test points its client at this path on its loopback server, and the assertions on the log
// and on error messages check that it never leaks. Only the request target carries it.
const QString hookPath = QStringLiteral("/webhook/7f3c-mail");

// Subject and link as the capture gives them; none for "not found".
class FakeCapture : public EmailSource {
public:
    // These values come back unchanged in the POST body, as the "subject" member of the expected
    // JSON shows.
    std::optional<QString> subject = QString::fromUtf8(QByteArray("Quarterly budget ") + "review");
    std::optional<QString> link = QString::fromUtf8(QByteArray("https://mail.example.com/m/") + "a1b2");
    // With the default values a forward calls the source twice, once for the subject and once for
    // the link. A test that stops earlier sees a smaller count.
    int calls = 0;

    std::optional<QString> getEmailSubject() override {
        ++calls;
        return subject;
    }
    std::optional<QString> getEmailLink() override {
        ++calls;
        return link;
    }
};

// One client with its stores, pointed at a server.
struct Rig {
    // Declared before the service so these stores exist when it is built from references to them.
    // Members are destroyed in reverse order, so the stores also outlive the service.
    TestSettings settings;
    InMemoryKeychain keychain;
    FakeCapture capture;
    // Built from references to the three members above. Each Rig therefore has its own settings,
    // keychain and capture.
    EmailForwardingService service{keychain, settings, capture};

    // Keeps the server's scheme, host and port and replaces the path with hookPath. The stored
    // endpoint therefore always matches the routes the tests register.
    explicit Rig(const QUrl& base) {
        QUrl endpoint = base;
        endpoint.setPath(hookPath);
        settings.setN8nEndpoint(endpoint.toString());
    }

    // Runs one forward to completion. The returned TaskOutcome holds either the optional task URL
    // or the error, which tests read through failed(), errorAs and errorDescription.
    TaskOutcome<std::optional<QString>> forward() { return awaitTask(service.forwardCurrentEmail()); }
};

// A JSON success reply whose message is `size` 'x' characters. The framing adds 29 bytes, so size
// 0 gives a 29-byte body and 10 MiB gives 10,485,789 bytes.
QByteArray bigBody(qsizetype size) {
    return "{\"success\":true,\"message\":\"" + QByteArray(size, 'x') + "\"}";
}
} // namespace

// QtTest runs each slot in declaration order. Each name_data slot fills the rows that its matching
// slot then reads with QFETCH, one run per row.
class EmailForwardingServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsOnePostWithNineMembers();
    void sharedKeyHeader_data();
    void sharedKeyHeader();
    void replies_data();
    void replies();
    void postBoundedAndOversizedReplies_data();
    void postBoundedAndOversizedReplies();
    void failuresBeforeAnythingIsSent_data();
    void failuresBeforeAnythingIsSent();
    void unreachableServerIsNamed();
    void secondForwardWhileOneRunsIsRefused();
    void aServiceGoneMidForwardEndsItsWork();
    void payloadAndRepliesStayOutOfTheDefaultLog();
    void aLongPlainTextMessageIsOneBoundedLine();
    void logsNameServerStatusAndSizeOnly_data();
    void logsNameServerStatusAndSizeOnly();
    void certificates_data();
    void certificates();
};

// The frozen clock reads 10:05:00.789 at an offset of +3600 s. The body must send 09:05:00Z, so
// the time is converted to UTC and the milliseconds are dropped.
void EmailForwardingServiceTest::sendsOnePostWithNineMembers() {
    FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(10, 5, 0, 789), QTimeZone(3600)));
    FakeHttpServer server;
    // As n8n answers a method its webhook was not made for.
    server.route("HEAD", hookPath,
                 FakeHttpServer::Response::json(j("{'code':404,'message':'This webhook is not registered for "
                                                  "HEAD requests. Did you mean to make a POST request?'}"),
                                                404));
    // A task URL in the reply becomes the forward's value.
    server.route(
        "POST", hookPath,
        FakeHttpServer::Response::json(j("{'success':true,'taskUrl':'https://app.clickup.com/t/86abc'}")));
    // Rig sets the endpoint from the server's base URL.
    Rig rig(server.baseUrl());
    // Pasted with a blank and a line break after it.
    rig.settings.setN8nEndpoint(rig.settings.n8nEndpoint() + QStringLiteral(" \n"));
    QVERIFY(rig.service.isConfigured());
    rig.settings.setUserKey(QStringLiteral("uk-42"));
    // The capture starts here, so it holds only what the forward logs, at debug level and above.
    LogCapture log(LogCapture::Verbosity::debug);
    // An empty team ID is still sent, as an empty string under clickUpTeamId, rather than being
    // left out of the body.
    rig.settings.setTeamId(QString()); // stored empty: sent empty

    // The forward reads the keychain too, but this rig stores no shared key there.
    const auto outcome = rig.forward();
    QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
    QCOMPARE(outcome.value->value_or(QString()), QStringLiteral("https://app.clickup.com/t/86abc"));

    // One POST, no ping: n8n would log every HEAD as an unknown webhook.
    const auto requests = server.requests();
    // Only one request reaches the server, although a HEAD route exists. The forward therefore
    // sends no preliminary request.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].target, hookPath);
    QCOMPARE(requests[0].header("content-type"), QByteArray("application/json"));
    // With no shared key stored, the request carries no key header at all.
    QVERIFY(!requests[0].headers.contains("x-webhook-key"));
    QVERIFY(log.lines(Log::Level::error).isEmpty());
    // Even the debug log names the server only: the webhook's path is its secret.
    QVERIFY(!log.lines().join(u'\n').contains(hookPath));
    // The server part of the address is logged, which lets a user tell which n8n was contacted
    // without exposing the path.
    QVERIFY(log.contains(QStringLiteral("Server: ") + server.baseUrl().toString()));

    // The body parses as a JSON object. Comparing it with `expected` checks every member name and
    // value, and the size check pins the count at nine.
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    const QJsonObject expected{
        {QStringLiteral("timestamp"), QStringLiteral("2025-03-04T09:05:00Z")},
        {QStringLiteral("subject"), QStringLiteral("Quarterly budget review")},
        {QStringLiteral("link"), QStringLiteral("https://mail.example.com/m/a1b2")},
        {QStringLiteral("body"), QStringLiteral("Email content available via shareable link")},
        {QStringLiteral("from"), QStringLiteral("Spark Desktop")},
        {QStringLiteral("to"), QStringLiteral("n8n Webhook")},
        {QStringLiteral("userKey"), QStringLiteral("uk-42")},
        // Never stored: the built-in default, as the Timesheet tab shows it.
        {QStringLiteral("toolsUrl"), SettingsStore::defaultToolsUrl},
        {QStringLiteral("clickUpTeamId"), QString()}};
    QCOMPARE(body, expected);
    QCOMPARE(body.size(), 9);
    // The forwarding flag is cleared once the forward has finished.
    QVERIFY(!rig.service.isForwarding());
}

// A key that is absent, empty or only whitespace sends no header. Otherwise surrounding whitespace
// is trimmed, so " s3cr3t-key\r\n" is sent as "s3cr3t-key".
void EmailForwardingServiceTest::sharedKeyHeader_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QByteArray>("header"); // empty: no header

    QTest::newRow("none stored") << std::optional<QString>() << QByteArray();
    QTest::newRow("empty") << std::optional<QString>(QString()) << QByteArray();
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("  \n")) << QByteArray();
    QTest::newRow("plain") << std::optional<QString>(QStringLiteral("s3cr3t-key"))
                           << QByteArray("s3cr3t-key");
    QTest::newRow("pasted with a line break")
        << std::optional<QString>(QStringLiteral(" s3cr3t-key\r\n")) << QByteArray("s3cr3t-key");
}

// The key comes from the keychain, and the header value must equal the trimmed key or be missing.
void EmailForwardingServiceTest::sharedKeyHeader() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(QByteArray, header);
    FakeHttpServer server;
    // The HEAD route exists only to be ignored. The request count of one below shows that the
    // forward sends the POST alone.
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route("POST", hookPath, FakeHttpServer::Response::json(j("{'success':true}")));
    Rig rig(server.baseUrl());
    // An empty optional leaves the keychain without the item at all, which is a different case
    // from a stored empty string.
    if (stored) {
        rig.keychain.putItem(KeychainItem::n8nSharedKey, *stored);
    }

    const auto outcome = rig.forward();
    QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 1);
    // Each request is checked both for the header's presence and for its exact value, so an empty
    // header would fail the first comparison.
    for (const auto& request : requests) {
        QCOMPARE(request.headers.contains("x-webhook-key"), !header.isEmpty());
        QCOMPARE(request.header("x-webhook-key"), header);
    }
}

// How each reply maps to an outcome. On 2xx only "success": false is an error, and a task URL
// comes from taskUrl with success true or from a raw task's url. On other statuses the message is
// the reply's message, hint or plain text, bounded, and 401/403 add the shared-key hint.
void EmailForwardingServiceTest::replies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QPair<QByteArray, QByteArray>>>("headers");
    QTest::addColumn<QString>("taskUrl"); // empty: none
    QTest::addColumn<QString>("error");   // empty: success

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QTest::newRow("task created")
        << 200 << j("{'success':true,'taskId':'86a','taskUrl':'https://app.clickup.com/t/86a'}") << Headers()
        << "https://app.clickup.com/t/86a"
        << "";
    QTest::newRow("success without task")
        << 200 << j("{'success':true,'message':'queued'}") << Headers() << ""
        << "";
    // taskUrl alone is not enough. Without "success": true the forward succeeds with no URL.
    QTest::newRow("taskUrl without success")
        << 200 << j("{'taskUrl':'https://app.clickup.com/t/1'}") << Headers() << ""
        << "";
    QTest::newRow("raw task") << 201
                              << j("{'id':'86b','name':'Budget','url':'https://app.clickup.com/t/86b'}")
                              << Headers() << "https://app.clickup.com/t/86b"
                              << "";
    // A reply with id, name and url is taken as a raw task, and its url is used in preference to
    // its taskUrl member.
    QTest::newRow("raw task with taskUrl, no success")
        << 200 << j("{'id':'86c','name':'B','url':'https://app.clickup.com/t/86c','taskUrl':'x'}")
        << Headers() << "https://app.clickup.com/t/86c"
        << "";
    // Empty, HTML and non-JSON bodies on a 2xx reply all count as a delivery with no task URL.
    QTest::newRow("empty body") << 200 << QByteArray() << Headers() << ""
                                << "";
    QTest::newRow("html") << 200 << QByteArray("<html><body>Workflow started</body></html>") << Headers()
                          << ""
                          << "";
    QTest::newRow("garbage") << 200 << QByteArray("\x01\xff{{not json") << Headers() << ""
                             << "";
    // With "success": false the message is shown and the taskUrl in the same reply is ignored.
    QTest::newRow("success false with message and task")
        << 200 << j("{'success':false,'message':'List not found','taskUrl':'https://app.clickup.com/t/9'}")
        << Headers() << ""
        << "n8n could not process the email: List not found";
    QTest::newRow("success false bare") << 200 << j("{'success':false}") << Headers() << ""
                                        << "n8n could not process the email.";
    QTest::newRow("n8n's default reply") << 200 << j("{'message':'Workflow was started'}") << Headers() << ""
                                         << "";
    // A JSON message on an error status follows the status after a colon.
    QTest::newRow("500 with body") << 500 << j("{'message':'Workflow could not be started!'}") << Headers()
                                   << ""
                                   << "n8n webhook error (HTTP 500): Workflow could not be started!";
    // n8n 2.8's header authentication refuses a wrong or missing key in plain text.
    QTest::newRow("403 header auth, plain text")
        << 403 << QByteArray("Authorization data is wrong!") << Headers() << ""
        << "n8n webhook error (HTTP 403): Authorization data is wrong! Check the shared key in the n8n "
           "settings.";
    // With no body the hint follows the status directly. With "Forbidden" a full stop is added
    // before it. The plain text "...wrong!" already ends a sentence, so only a space is added.
    QTest::newRow("401 without a body")
        << 401 << QByteArray() << Headers() << ""
        << "n8n webhook error (HTTP 401). Check the shared key in the n8n settings.";
    QTest::newRow("403 with a JSON message")
        << 403 << j("{'code':403,'message':'Forbidden'}") << Headers() << ""
        << "n8n webhook error (HTTP 403): Forbidden. Check the shared key in the n8n settings.";
    // n8n's 404 says why with its hint: a workflow that is not active (production URL), or a test URL
    // not listening. The hint follows the message, within the same bound.
    QTest::newRow("404 inactive workflow")
        << 404
        << j("{'code':404,'message':'The requested webhook \\\"7f3c-mail\\\" is not registered.',"
             "'hint':'The workflow must be active for a production URL to run successfully. You can activate "
             "the workflow using the toggle in the top-right of the editor.'}")
        << Headers() << ""
        << "n8n webhook error (HTTP 404): The requested webhook \"7f3c-mail\" is not registered. The "
           "workflow "
           "must be active for a production URL to run successfully. You can activate the workflow using "
           "the toggle in the top-right of the editor.";
    QTest::newRow("404 test URL not listening")
        << 404
        << QByteArray(
               R"x({"code":404,"message":"The requested webhook \"7f3c-mail\" is not registered.",)x"
               R"x("hint":"Click the 'Execute workflow' button on the canvas, then try again. (In test )x"
               R"x(mode, the webhook only works for one call after you click this button)"})x")
        << Headers() << ""
        << "n8n webhook error (HTTP 404): The requested webhook \"7f3c-mail\" is not registered. Click the "
           "'Execute workflow' button on the canvas, then try again. (In test mode, the webhook only works "
           "for one call after you click this button)";
    // "Not registered. " takes 16 of the serverTextLimit characters, so the hint keeps
    // serverTextLimit minus 16 'h' characters before serverTextCutMark.
    QTest::newRow("404 with a long hint, cut")
        << 404
        << QByteArray("{\"code\":404,\"message\":\"Not registered.\",\"hint\":\"" + QByteArray(5000, 'h') +
                      "\"}")
        << Headers() << ""
        << QStringLiteral("n8n webhook error (HTTP 404): Not registered. ") +
               QString(serverTextLimit - QStringLiteral("Not registered. ").size(), u'h') + serverTextCutMark;
    // Trailing CR and LF are trimmed from plain text.
    QTest::newRow("404 plain text") << 404 << QByteArray("not registered\r\n") << Headers() << ""
                                    << "n8n webhook error (HTTP 404): not registered";
    // Line breaks and the indentation after them collapse to single spaces, and the trailing
    // newline is dropped.
    QTest::newRow("plain text on several lines")
        << 500 << QByteArray("Workflow failed:\n  node \"Create task\"\n") << Headers() << ""
        << "n8n webhook error (HTTP 500): Workflow failed: node \"Create task\"";
    // HTML, JSON without a message, and bytes that are not UTF-8 all give the status alone.
    QTest::newRow("a proxy's error page")
        << 502 << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << Headers() << ""
        << "n8n webhook error (HTTP 502)";
    QTest::newRow("JSON without a message") << 500 << j("{'code':500}") << Headers() << ""
                                            << "n8n webhook error (HTTP 500)";
    QTest::newRow("not UTF-8") << 500 << QByteArray("\xff\xfe\x00garbage") << Headers() << ""
                               << "n8n webhook error (HTTP 500)";
    // The redirect is not followed: the 302 itself becomes the error, and the row's single POST
    // check in replies() confirms it.
    QTest::newRow("redirect to another host")
        << 302 << QByteArray() << Headers{{"Location", "https://collector.invalid/steal"}} << ""
        << "n8n webhook error (HTTP 302)";
}

// Every row is served on the POST route only, with the row's extra headers appended to the
// response.
void EmailForwardingServiceTest::replies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(Headers, headers);
    QFETCH(QString, taskUrl);
    QFETCH(QString, error);
    FakeHttpServer server;
    FakeHttpServer::Response response = FakeHttpServer::Response::text(body, status);
    response.headers += headers;
    server.route("POST", hookPath, response);
    Rig rig(server.baseUrl());
    LogCapture log;

    const auto outcome = rig.forward();
    // An empty expected error marks a row that must succeed.
    if (error.isEmpty()) {
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->value_or(QString()), taskUrl);
        // A delivered e-mail is no error, whatever the flow answered.
        QVERIFY2(log.lines(Log::Level::error).isEmpty(), qPrintable(log.lines().join(u'\n')));
    } else {
        // Failures must surface as EmailForwardingError, not as a transport or other error type.
        QVERIFY(outcome.errorAs<EmailForwardingError>());
        QCOMPARE(outcome.errorDescription(), error);
    }
    // Exactly one POST for every row, including the redirect, so nothing retries or follows a
    // Location header.
    QCOMPARE(server.requests("POST", hookPath).size(), 1);
}

// The hanging row must end in the timeout message. The 10 MiB row must be refused as an invalid
// response, so a reply body has a size bound.
void EmailForwardingServiceTest::postBoundedAndOversizedReplies_data() {
    QTest::addColumn<bool>("hang");
    QTest::addColumn<qsizetype>("bodySize");
    QTest::addColumn<QString>("error");

    QTest::newRow("no answer") << true << qsizetype(0)
                               << "Request timed out. n8n may be slow or unreachable.";
    QTest::newRow("10 MB body") << false << qsizetype(10 * 1024 * 1024)
                                << "Invalid response from n8n webhook.";
}

void EmailForwardingServiceTest::postBoundedAndOversizedReplies() {
    QFETCH(bool, hang);
    QFETCH(qsizetype, bodySize);
    QFETCH(QString, error);
    FakeHttpServer server;
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    FakeHttpServer::Response response = FakeHttpServer::Response::json(bigBody(bodySize));
    response.hang = hang;
    server.route("POST", hookPath, response);
    Rig rig(server.baseUrl());
    // The short timeout lets the hanging row finish quickly. The oversized row gets 20 s so that
    // its failure comes from the size bound, not from the timer.
    rig.service.setPostTimeout(400ms);
    if (!hang) {
        rig.service.setPostTimeout(20s);
    }

    const auto outcome = rig.forward();
    QCOMPARE(outcome.errorDescription(), error);
    // Both kinds of failure leave the service free for the next forward.
    QVERIFY(!rig.service.isForwarding());
}

// The checks run in this order: the endpoint's presence, then the subject, then the link, then the
// URL's validity. captureCalls shows it. No endpoint makes 0 calls, a missing subject stops after
// 1, and a missing link or a bad URL stops after 2.
void EmailForwardingServiceTest::failuresBeforeAnythingIsSent_data() {
    QTest::addColumn<QString>("endpoint"); // "<server>" for the loopback server
    QTest::addColumn<bool>("subject");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("captureCalls");

    QTest::newRow("no endpoint") << "" << true << true
                                 << "n8n endpoint not configured. Please configure in Settings." << 0;
    QTest::newRow("no e-mail window")
        << "<server>" << false << true
        << "No email window found. Open an email in your mail client and try again." << 1;
    QTest::newRow("no link")
        << "<server>" << true << false
        << "Could not get shareable link. Copy the email's link (http or https) and try again." << 2;
    // An unparsable address and a non-http scheme give the same message, after both captures.
    QTest::newRow("not an address") << "n8n webhook" << true << true << "Invalid n8n endpoint URL." << 2;
    QTest::newRow("not http") << "ftp://127.0.0.1/hook" << true << true << "Invalid n8n endpoint URL." << 2;
}

void EmailForwardingServiceTest::failuresBeforeAnythingIsSent() {
    QFETCH(QString, endpoint);
    QFETCH(bool, subject);
    QFETCH(bool, link);
    QFETCH(QString, error);
    QFETCH(int, captureCalls);
    FakeHttpServer server;
    Rig rig(server.baseUrl());
    // The endpoint Rig built is replaced in every row except the "<server>" rows, including with
    // the empty string.
    if (endpoint != QStringLiteral("<server>")) {
        rig.settings.setN8nEndpoint(endpoint);
    }
    if (!subject) {
        rig.capture.subject.reset();
    }
    if (!link) {
        rig.capture.link.reset();
    }

    // isConfigured only checks that an endpoint is stored, so it holds even for the invalid
    // endpoints.
    QCOMPARE(rig.service.isConfigured(), !endpoint.isEmpty());
    const auto outcome = rig.forward();
    QVERIFY(outcome.errorAs<EmailForwardingError>());
    QCOMPARE(outcome.errorDescription(), error);
    QCOMPARE(rig.capture.calls, captureCalls);
    // None of these failures sends anything to the server.
    QCOMPARE(server.requestCount(), 0);
}

void EmailForwardingServiceTest::unreachableServerIsNamed() {
    // Nothing listens on this port, so a connection attempt is refused.
    const quint16 port = closedPort();
    Rig rig(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    // A key whose inner line break survives trimming is refused as invalidSharedKey.
    rig.keychain.putItem(KeychainItem::n8nSharedKey, QStringLiteral("key\nX-Injected: 1"));
    const auto invalidKey = rig.forward();
    QCOMPARE(invalidKey.errorAs<EmailForwardingError>()->kind(),
             EmailForwardingError::Kind::invalidSharedKey);

    // A stopped n8n: the message names n8n and the server, not the webhook's path.
    rig.keychain.removeItem(KeychainItem::n8nSharedKey);
    // Without a key the forward goes on to connect and fails with the unreachable kind.
    const auto refused = rig.forward();
    const auto error = refused.errorAs<EmailForwardingError>();
    QVERIFY2(error, qPrintable(refused.errorDescription()));
    QCOMPARE(error->kind(), EmailForwardingError::Kind::unreachable);
    // The message shows scheme, host and port followed by the socket's reason, with no path.
    QCOMPARE(error->description(),
             QStringLiteral("Could not reach n8n at http://127.0.0.1:%1: Connection refused").arg(port));
    QVERIFY(!rig.service.isForwarding());
}

// The first forward is started without awaiting it. The 300 ms delay keeps it in flight while the
// second one is tried.
void EmailForwardingServiceTest::secondForwardWhileOneRunsIsRefused() {
    FakeHttpServer server;
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    FakeHttpServer::Response slow = FakeHttpServer::Response::json(j("{'success':true}"));
    slow.delayMs = 300;
    server.route("POST", hookPath, slow);
    Rig rig(server.baseUrl());

    // Shared with the lambda, so the result survives for as long as either holder needs it.
    auto first = std::make_shared<TaskOutcome<std::optional<QString>>>();
    QCoro::connect(rig.service.forwardCurrentEmail(), this, [first](const std::optional<QString>& value) {
        first->value = value;
        first->finished = true;
    });
    // The flag is already set when forwardCurrentEmail returns, before any reply, so a second call
    // right after it sees it.
    QVERIFY(rig.service.isForwarding());
    const auto second = rig.forward();
    // The refused forward sends nothing, since only one POST reaches the server once the first has
    // finished.
    QCOMPARE(second.errorAs<EmailForwardingError>()->kind(), EmailForwardingError::Kind::alreadyForwarding);
    QTRY_VERIFY(first->finished);
    QCOMPARE(server.requests("POST", hookPath).size(), 1);

    // Once the first forward is done the flag is clear, and a new forward succeeds.
    const auto third = rig.forward();
    QVERIFY2(!third.failed(), qPrintable(third.errorDescription()));
}

// The service is destroyed while the webhook answers: it ends its request as it goes, so the forward
// fails there and then, and nothing resumes once the service is gone.
void EmailForwardingServiceTest::aServiceGoneMidForwardEndsItsWork() {
    FakeHttpServer server;
    // Answers long after the test has ended the service: the reply never decides the outcome.
    FakeHttpServer::Response slow = FakeHttpServer::Response::json(j("{'success':true}"));
    slow.delayMs = 20000;
    server.route("POST", hookPath, slow);
    // Heap-held so the test can destroy the service while the request is still open.
    auto rig = std::make_unique<Rig>(server.baseUrl());
    rig->keychain.putItem(KeychainItem::n8nSharedKey, onHeap(u"shared-key"));

    QCoro::Task<std::optional<QString>> running = rig->service.forwardCurrentEmail();
    // Waits up to 60 s for the POST to reach the server, so the service is destroyed mid-request
    // and not before sending.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests("POST", hookPath).size(), 1, 60000);
    // Destroys the service and its stores together. The task still has to finish, and it must
    // finish as a failure.
    rig.reset();
    const auto outcome = awaitTask(std::move(running));
    QVERIFY(outcome.finished);
    QVERIFY(outcome.failed());
}

// The user-facing description may carry the reply's text, but the log at its configured level
// carries none of the reply, the keys, the subject, the link or the path.
void EmailForwardingServiceTest::payloadAndRepliesStayOutOfTheDefaultLog() {
    FakeHttpServer server;
    server.route("POST", hookPath, FakeHttpServer::Response::text("reply-secret-7781", 500));
    Rig rig(server.baseUrl());
    rig.settings.setUserKey(QStringLiteral("userkey-5521"));
    rig.keychain.putItem(KeychainItem::n8nSharedKey, QStringLiteral("shared-9931"));
    rig.capture.subject = QStringLiteral("subject-3317");
    rig.capture.link = QStringLiteral("https://mail.example.com/link-6613");

    const QStringList secrets{QStringLiteral("reply-secret-7781"), QStringLiteral("userkey-5521"),
                              QStringLiteral("shared-9931"),       QStringLiteral("subject-3317"),
                              QStringLiteral("link-6613"),         hookPath};
    {
        LogCapture log(LogCapture::Verbosity::asSet);
        // The user reads n8n's words; the log does not.
        QCOMPARE(rig.forward().errorDescription(),
                 QStringLiteral("n8n webhook error (HTTP 500): reply-secret-7781"));
        QVERIFY(log.contains(QStringLiteral("n8n webhook error: HTTP 500")));
        // Checks that the server's path and the webhook path never appear together in the log.
        QVERIFY(!log.lines().join(u'\n').contains(server.baseUrl().path() + hookPath));
        for (const QString& secret : secrets) {
            QVERIFY2(!log.lines().join(u'\n').contains(secret), qPrintable(secret));
        }
    }
    // With debug logging on, the keys still stay out.
    LogCapture debugLog(LogCapture::Verbosity::debug);
    // At debug level the subject may be logged, while the shared key, the user key and the link
    // still must not.
    rig.forward();
    const QString all = debugLog.lines().join(u'\n');
    QVERIFY(all.contains(QStringLiteral("subject-3317")));
    QVERIFY(!all.contains(QStringLiteral("shared-9931")));
    QVERIFY(!all.contains(QStringLiteral("userkey-5521")));
    QVERIFY(!all.contains(QStringLiteral("link-6613")));
}

void EmailForwardingServiceTest::aLongPlainTextMessageIsOneBoundedLine() {
    FakeHttpServer server;
    const QByteArray text = "Refused\n" + QByteArray(2000, 'x') + "\nend";
    server.route("POST", hookPath, FakeHttpServer::Response::text(text, 403));
    Rig rig(server.baseUrl());
    const QString prefix = QStringLiteral("n8n webhook error (HTTP 403): Refused xxx");
    // (The cut text ends without a full stop, so one comes before the hint.)
    const QString hint = QStringLiteral(". Check the shared key in the n8n settings.");
    // Line breaks become spaces. The text is cut before "end", and the shared-key hint follows the
    // cut mark.
    const QString shown = rig.forward().errorDescription();
    QVERIFY2(shown.startsWith(prefix) && shown.endsWith(hint), qPrintable(shown));
    QVERIFY(!shown.contains(u'\n'));
    QVERIFY(!shown.contains(QStringLiteral("end")));
    // At most serverTextLimit characters of n8n's, marked as cut.
    const QString message =
        shown.mid(QStringLiteral("n8n webhook error (HTTP 403): ").size()).chopped(hint.size());
    QVERIFY2(message.startsWith(QStringLiteral("Refused x")), qPrintable(message));
    QVERIFY2(message.size() <= serverTextLimit + serverTextCutMark.size(), qPrintable(message));
    QVERIFY2(message.contains(serverTextCutMark), qPrintable(message));
}

// errorLine is an arg() template: %1 becomes the server's base URL and %2 the body's byte count.
void EmailForwardingServiceTest::logsNameServerStatusAndSizeOnly_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("errorLine"); // empty: none at error level
    // A misspelt path: n8n's message names it.
    const QByteArray unknown = j("{'code':404,'message':'The requested webhook \\\"POST 7f3c-mail\\\" is not "
                                 "registered.','hint':'Click the Execute workflow button on the canvas.'}");
    QTest::newRow("misspelt path, debug off")
        << 404 << unknown << false << "n8n webhook error: HTTP 404 from %1 (%2 bytes)";
    QTest::newRow("misspelt path, debug on")
        << 404 << unknown << true << "n8n webhook error: HTTP 404 from %1 (%2 bytes)";
    QTest::newRow("wrong key") << 403 << QByteArray("Authorization data is wrong!") << true
                               << "n8n webhook error: HTTP 403 from %1 (%2 bytes)";
    // A flow that answers with what it received, the address's query among it.
    const QByteArray echo =
        j("{'success':true,'query':{'token':'q-5521-token'},'webhookUrl':'/webhook/7f3c-mail"
          "?token=q-5521-token'}");
    QTest::newRow("echoing flow") << 200 << echo << true << "";
}

// Of a reply the log keeps the server, the status and the body's size: never the webhook's path, its
// query or the body, at any level, also where the failure is logged by the forward's caller.
void EmailForwardingServiceTest::logsNameServerStatusAndSizeOnly() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, debug);
    QFETCH(QString, errorLine);
    FakeHttpServer server;
    server.route("POST", hookPath, FakeHttpServer::Response::text(body, status));
    Rig rig(server.baseUrl());
    // The query is added to the stored endpoint. It must reach the server intact while staying out
    // of every log line.
    rig.settings.setN8nEndpoint(rig.settings.n8nEndpoint() + QStringLiteral("?token=q-5521-token"));
    EmailForwarder forwarder(EmailForwarder::PageOpener{});
    forwarder.setService(&rig.service);
    // Debug is switched off globally first, so only the row's capture verbosity decides whether
    // debug lines are captured.
    Log::setDebugEnabled(false);
    LogCapture log(debug ? LogCapture::Verbosity::debug : LogCapture::Verbosity::asSet);

    // The finished signal carries the message as its first argument and success as its second.
    // Success means a status below 300.
    QSignalSpy finished(&forwarder, &EmailForwarder::finished);
    awaitTask(forwarder.forwardCurrentEmail());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][1].toBool(), status < 300);
    QCOMPARE(server.requests("POST", hookPath).size(), 1);
    QCOMPARE(server.requests("POST", hookPath)[0].query.queryItemValue(QStringLiteral("token")),
             QStringLiteral("q-5521-token"));

    const QString all = log.lines().join(u'\n');
    // None of these terms may appear in any captured line, whatever the level.
    for (const QString& kept : {QStringLiteral("7f3c-mail"), QStringLiteral("q-5521"),
                                QStringLiteral("token"), QStringLiteral("not registered"),
                                QStringLiteral("Authorization data"), QStringLiteral("webhookUrl")}) {
        QVERIFY2(!all.contains(kept), qPrintable(kept + QStringLiteral(" in:\n") + all));
    }
    const QStringList errors = log.lines(Log::Level::error);
    if (errorLine.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    } else {
        // For example "n8n webhook error: HTTP 403 from <base URL> (28 bytes)" for the 28-byte
        // "Authorization data is wrong!".
        const QString expected = errorLine.arg(server.baseUrl().toString()).arg(body.size());
        QVERIFY2(errors.contains(QStringLiteral("[API] ") + expected), qPrintable(errors.join(u'\n')));
        // The caller's line names the status, without n8n's words.
        QVERIFY2(
            errors.contains(
                QStringLiteral("[API] Email forwarding failed: n8n webhook error (HTTP %1)").arg(status)),
            qPrintable(errors.join(u'\n')));
        // n8n's message still reaches the user.
        QVERIFY2(finished[0][0].toString().contains(status == 404
                                                        ? QStringLiteral("is not registered")
                                                        : QStringLiteral("Authorization data is wrong!")),
                 qPrintable(finished[0][0].toString()));
    }
    // On 2xx with debug on, the body's size is logged. The `status >= 300` term lets error rows
    // pass this check whatever they log.
    if (debug) {
        QVERIFY2(log.contains(QStringLiteral("Response body: %1 bytes").arg(body.size())) || status >= 300,
                 qPrintable(all));
    }
}

// A pin is the certificate's SHA-256 as hex. Colon-separated upper-case hex matches too, so case
// and colons are not significant. An unpinned or differently pinned certificate is refused, each
// with its own opening words.
void EmailForwardingServiceTest::certificates_data() {
    QTest::addColumn<QString>("pin"); // "<presented>" for the server's own certificate
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusal"); // the start of the message when refused

    const QString firstSeen = QStringLiteral("The n8n server's certificate was not accepted: ");
    QTest::newRow("nothing pinned") << "" << false << firstSeen;
    QTest::newRow("this certificate pinned") << "<presented>" << true << "";
    QTest::newRow("pinned with colons, upper case") << "<presented:colons>" << true << "";
    QTest::newRow("another certificate pinned")
        << QString(64, u'a') << false << "The n8n server's certificate differs from the one trusted before: ";
}

void EmailForwardingServiceTest::certificates() {
    QFETCH(QString, pin);
    QFETCH(bool, accepted);
    QFETCH(QString, refusal);
    // Both files are test fixtures, and the server below presents this self-signed certificate.
    const QSslCertificate certificate(fixture(QStringLiteral("self-signed.pem")), QSsl::Pem);
    const QSslKey key(fixture(QStringLiteral("self-signed.key")), QSsl::Rsa, QSsl::Pem);
    QVERIFY(!certificate.isNull());
    QVERIFY(!key.isNull());
    // Lower-case hex without separators. This is the form the refusal's certificateSha256 must
    // report.
    const QByteArray sha256 = certificate.digest(QCryptographicHash::Sha256).toHex();
    FakeHttpServer server(certificate, key);
    server.route("HEAD", hookPath, FakeHttpServer::Response::empty(200));
    server.route(
        "POST", hookPath,
        FakeHttpServer::Response::json(j("{'success':true,'taskUrl':'https://app.clickup.com/t/tls'}")));
    Rig rig(server.baseUrl());
    // "<presented>" pins the digest in that same form, and "<presented:colons>" pins it with
    // colons and in upper case.
    if (pin == QStringLiteral("<presented>")) {
        rig.settings.setN8nPinnedCertificateSha256(QString::fromLatin1(sha256));
    } else if (pin == QStringLiteral("<presented:colons>")) {
        rig.settings.setN8nPinnedCertificateSha256(
            QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
    } else {
        rig.settings.setN8nPinnedCertificateSha256(pin);
    }

    const auto outcome = rig.forward();
    if (accepted) {
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(outcome.value->value_or(QString()), QStringLiteral("https://app.clickup.com/t/tls"));
        QCOMPARE(server.requests("POST", hookPath).size(), 1);
    } else {
        const auto error = outcome.errorAs<EmailForwardingError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        QVERIFY2(error->description().startsWith(refusal), qPrintable(error->description()));
        QVERIFY2(error->description().contains(QStringLiteral("self-signed")),
                 qPrintable(error->description()));
        // Even when refused, the error reports the digest of the certificate the server presented.
        QCOMPARE(error->certificateSha256(), QString::fromLatin1(sha256));
        // A refused certificate stops the connection before any HTTP request reaches the server.
        QCOMPARE(server.requestCount(), 0);
    }
}

PENDLOW_TEST_MAIN(EmailForwardingServiceTest)
#include "tst_EmailForwardingService.moc"
