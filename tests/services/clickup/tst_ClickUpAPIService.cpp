// The ClickUp client against a loopback server: the requests each operation sends, how every kind of
// failure reaches the caller, ids that must not change the address, and the token kept out of logs.
#include "support/ClosedPort.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/Log.h"
#include "core/RequestLimits.h"
#include "core/TransportError.h"
#include "core/WorkAbandoned.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/clickup/APIError.h"
#include "services/clickup/ClickUpAPIService.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Values that go into the client's coroutines are made at run time (see onHeap).
const QString token = onHeap(u"pk_4711_Q8ZJ3KX0WB2M9TLR5D7C");
// The team id in every request path, unless a test passes another.
const QString team = onHeap(u"9001");
const QDateTime entryStart = QDateTime::fromMSecsSinceEpoch(1772438400000); // 2026-03-02 08:00 UTC
// 90 minutes is 5400 s, so request bodies must carry duration 5400000 ms, and the entry's end is
// 1772438400000 + 5400000 = 1772443800000.
const QDateTime entryEnd = entryStart.addSecs(90 * 60);

// A start or current reply with timer id te1. The second reply, with te2, lets startTimer tell a
// read of the current timer from the start reply.
const QByteArray timerReply = j("{'data':{'id':'te1','start':'1772438400000',"
                                "'task':{'id':'abc','name':'Write report'}}}");
const QByteArray otherTimerReply = j("{'data':{'id':'te2','start':'1772438400000',"
                                     "'task':{'id':'xyz','name':'Read mail'}}}");
const QByteArray entryJson = j("{'id':'te9','start':'1772438400000','end':'1772443800000',"
                               "'duration':'5400000','task':{'id':'abc','name':'Write report'}}");
// Create and update reply with a single entry under "data"; the listing reply in happyAnswer wraps
// the same entry in an array instead.
const QByteArray entryReply = "{\"data\":" + entryJson + "}";

// The address the client is given: the API lives below a path, as ClickUp's does.
QUrl apiBase(const FakeHttpServer& server) {
    // Only the path is replaced, so scheme, host and the server's random port stay; the client
    // must add its paths below /api/v2 and not at the root.
    QUrl url = server.baseUrl();
    url.setPath(QStringLiteral("/api/v2"));
    return url;
}

// apiPath("9001/time_entries") gives "/api/v2/team/9001/time_entries"; segments are joined as
// given, with no encoding.
QString apiPath(const QString& rest) {
    return QStringLiteral("/api/v2/team/") + rest;
}

// Runs one operation of the client by name, with fixed arguments; its value goes to `result` as text.
QCoro::Task<> call(ClickUpAPIService& service, QString operation, QString* result = nullptr,
                   QString teamId = team, QString id = onHeap(u"te9")) {
    QString text;
    if (operation == QLatin1String("current")) {
        const auto timer = co_await service.getCurrentTimer(teamId);
        text = timer ? timer->id : QStringLiteral("none");
    } else if (operation == QLatin1String("start")) {
        const auto timer = co_await service.startTimer(teamId, id);
        text = timer ? timer->id : QStringLiteral("none");
    } else if (operation == QLatin1String("stop")) {
        co_await service.stopTimer(teamId);
    } else if (operation == QLatin1String("entries")) {
        const auto entries = co_await service.getTimeEntries(teamId, entryStart);
        QStringList ids;
        for (const TimeEntry& entry : entries) {
            ids.append(entry.id);
        }
        text = ids.join(u',');
    } else if (operation == QLatin1String("create")) {
        // The description is the only thing that tells "create" apart from "createPlain".
        std::optional<QString> description = onHeap(u"Notes");
        const TimeEntry entry =
            co_await service.createTimeEntry(teamId, id, entryStart, entryEnd, std::move(description));
        text = entry.id;
    } else if (operation == QLatin1String("createPlain")) {
        const TimeEntry entry =
            co_await service.createTimeEntry(teamId, id, entryStart, entryEnd, std::nullopt);
        text = entry.id;
    } else if (operation == QLatin1String("update")) {
        const TimeEntry entry = co_await service.updateTimeEntry(teamId, id, entryStart, entryEnd);
        text = entry.id;
    } else if (operation == QLatin1String("delete")) {
        co_await service.deleteTimeEntry(teamId, id);
    } else if (operation == QLatin1String("search")) {
        QString query = onHeap(u"report");
        const QList<ClickUpSearchResult> found = co_await service.searchTasks(teamId, std::move(query), 20);
        text = QString::number(found.size());
    } else {
        qFatal("unknown operation %s", qPrintable(operation));
    }
    if (result) {
        *result = text;
    }
}

// Every operation, by the name call() knows it.
const QStringList operations{onHeap(u"current"), onHeap(u"start"),  onHeap(u"stop"),   onHeap(u"entries"),
                             onHeap(u"create"),  onHeap(u"update"), onHeap(u"delete"), onHeap(u"search")};

// The path and method of an operation's own request (for start: the start, not the stop before it).
QPair<QByteArray, QString> mainRequestOf(const QString& operation, const QString& teamSegment = team,
                                         const QString& idSegment = QStringLiteral("te9")) {
    const QString teamRoot = apiPath(teamSegment);
    if (operation == QLatin1String("current")) {
        return {"GET", teamRoot + QStringLiteral("/time_entries/current")};
    }
    if (operation == QLatin1String("start")) {
        return {"POST", teamRoot + QStringLiteral("/time_entries/start")};
    }
    if (operation == QLatin1String("stop")) {
        return {"POST", teamRoot + QStringLiteral("/time_entries/stop")};
    }
    if (operation == QLatin1String("entries")) {
        return {"GET", teamRoot + QStringLiteral("/time_entries")};
    }
    if (operation.startsWith(QLatin1String("create"))) {
        return {"POST", teamRoot + QStringLiteral("/time_entries")};
    }
    if (operation == QLatin1String("update")) {
        return {"PUT", teamRoot + QStringLiteral("/time_entries/") + idSegment};
    }
    if (operation == QLatin1String("delete")) {
        return {"DELETE", teamRoot + QStringLiteral("/time_entries/") + idSegment};
    }
    return {"GET", teamRoot + QStringLiteral("/task")};
}

// Answers every request the way ClickUp answers a successful one.
FakeHttpServer::Response happyAnswer(const FakeHttpServer::Request& request) {
    const QString path = request.path;
    if (path.endsWith(QLatin1String("/time_entries/current")) ||
        path.endsWith(QLatin1String("/time_entries/start")) ||
        path.endsWith(QLatin1String("/time_entries/stop"))) {
        return FakeHttpServer::Response::json(timerReply);
    }
    if (path.endsWith(QLatin1String("/task"))) {
        // Page "0" holds one task and every other page is empty, so a search that pages on until
        // an empty page finds exactly one result.
        const bool firstPage = request.query.queryItemValue(QStringLiteral("page")) == QLatin1String("0");
        return FakeHttpServer::Response::json(
            firstPage ? j("{'tasks':[{'id':'t1','name':'Quarterly report'}]}") : j("{'tasks':[]}"));
    }
    if (request.method == "GET") {
        return FakeHttpServer::Response::json("{\"data\":[" + entryJson + "]}");
    }
    if (request.method == "DELETE") {
        return FakeHttpServer::Response::empty(204);
    }
    return FakeHttpServer::Response::json(entryReply);
}

// Members are built in declaration order, so the server exists and has its address before the
// service is built from it.
struct Rig {
    FakeHttpServer server;
    InMemoryKeychain keychain;
    ClickUpAPIService service;

    explicit Rig(std::optional<QUrl> base = std::nullopt)
        : service(keychain, base.value_or(apiBase(server))) {
        keychain.putItem(KeychainItem::clickUpAPIToken, token);
        server.setFallback(happyAnswer);
        // Three seconds bounds a test against a happy server that failed to answer.
        service.setTransferTimeout(3s);
    }
};

// A body that is not a JSON object gives an empty object; key order does not matter when two
// objects are compared.
QJsonObject jsonObject(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// A secret store that answers a read only once the test opens it, as a slow Secret Service does.
class GatedKeychain : public QObject, public SecretStore {
    Q_OBJECT
public:
    QCoro::Task<std::optional<QString>> getValue(QString) override {
        // Suspends until the opened signal is next emitted.
        co_await qCoro(this, &GatedKeychain::opened);
        co_return std::optional<QString>(onHeap(token));
    }
    QCoro::Task<> setValue(QString, QString) override { co_return; }
    QCoro::Task<> deleteValue(QString) override { co_return; }
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};
} // namespace

class ClickUpAPIServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The request each operation sends: method, address, headers and body.
    void requestsSent_data() {
        // accept true means Accept: application/json is expected; false means no Accept header at
        // all. The result column is call's text.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QByteArray>("body"); // empty: no body and no Content-Type
        QTest::addColumn<QString>("result");

        const QString base = apiPath(team);
        QTest::newRow("current timer")
            << "current" << base + "/time_entries/current" << false << QByteArray() << "te1";
        QTest::newRow("stop") << "stop" << base + "/time_entries/stop" << true << QByteArray() << "";
        // The task id travels in the body as "tid"; the start reply from happyAnswer yields te1.
        QTest::newRow("start") << "start" << base + "/time_entries/start" << false << j("{'tid':'te9'}")
                               << "te1";
        // start_date is entryStart in milliseconds since the epoch.
        QTest::newRow("entries from a start date")
            << "entries" << base + "/time_entries?start_date=1772438400000" << true << QByteArray() << "te9";
        QTest::newRow("create, 90 minutes with a description")
            << "create" << base + "/time_entries" << false
            << j("{'tid':'te9','start':1772438400000,'duration':5400000,'description':'Notes','billable':"
                 "false}")
            << "te9";
        QTest::newRow("create without description")
            << "createPlain" << base + "/time_entries" << false
            << j("{'tid':'te9','start':1772438400000,'duration':5400000,'billable':false}") << "te9";
        QTest::newRow("update") << "update" << base + "/time_entries/te9" << true
                                << j("{'start':1772438400000,'duration':5400000}") << "te9";
        QTest::newRow("delete") << "delete" << base + "/time_entries/te9" << false << QByteArray() << "";
        // One result, because only page 0 holds a task.
        QTest::newRow("search, first page")
            << "search" << base + "/task?page=0&include_closed=true&subtasks=true" << true << QByteArray()
            << "1";
    }

    void requestsSent() {
        QFETCH(QString, operation);
        QFETCH(QString, target);
        QFETCH(bool, accept);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);

        Rig rig;
        QString value;
        // Both finishing and not failing are required; the error's description is shown if either
        // check fails.
        const auto outcome = awaitTask(call(rig.service, operation, &value));
        QVERIFY2(outcome.finished && !outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(value, result);

        const auto sent = rig.server.requests();
        // The request is found by its full target, path and query, because start sends a stop
        // first and a search may ask for more than one page.
        const auto found =
            std::find_if(sent.cbegin(), sent.cend(), [&](const auto& r) { return r.target == target; });
        QVERIFY2(found != sent.cend(), qPrintable(target));
        const FakeHttpServer::Request& request = *found;
        QCOMPARE(request.method, mainRequestOf(operation).first);
        // The Authorization header holds the raw token, with no scheme before it.
        QCOMPARE(request.header("Authorization"), token.toUtf8());
        QCOMPARE(request.header("Accept"), accept ? QByteArray("application/json") : QByteArray());
        QCOMPARE(request.header("Content-Type"),
                 body.isEmpty() ? QByteArray() : QByteArray("application/json"));
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
        } else {
            QCOMPARE(jsonObject(request.body), jsonObject(body));
        }
    }

    // Starting stops what runs first, whatever the stop's outcome; a start reply that cannot be read
    // is answered by reading the current timer.
    void startTimer_data() {
        // stopStatus is the stop request's answer. The sequence lists each request's method and
        // the last segment of its path, in the order sent.
        QTest::addColumn<int>("stopStatus");
        QTest::addColumn<QByteArray>("startReply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("sequence");

        const QStringList stopStart{"POST stop", "POST start"};
        QTest::newRow("timer in the reply") << 200 << timerReply << "te1" << stopStart;
        QTest::newRow("stop fails, start goes ahead") << 500 << timerReply << "te1" << stopStart;
        QTest::newRow("no timer in the reply") << 200 << j("{'data':null}") << "none" << stopStart;
        // The start reply cannot be read, so the client reads the current timer, and the result
        // te2 shows it came from that second request.
        QTest::newRow("unreadable reply reads the current timer")
            << 200 << QByteArray("<html>ok</html>") << "te2"
            << QStringList{"POST stop", "POST start", "GET current"};
    }

    void startTimer() {
        QFETCH(int, stopStatus);
        QFETCH(QByteArray, startReply);
        QFETCH(QString, result);
        QFETCH(QStringList, sequence);

        Rig rig;
        rig.server.route("POST", apiPath(team + "/time_entries/stop"),
                         FakeHttpServer::Response::json(j("{'err':'nothing'}"), stopStatus));
        rig.server.route("POST", apiPath(team + "/time_entries/start"),
                         FakeHttpServer::Response::json(startReply));
        rig.server.route("GET", apiPath(team + "/time_entries/current"),
                         FakeHttpServer::Response::json(otherTimerReply));
        QString value;
        const auto outcome = awaitTask(call(rig.service, "start", &value));
        QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(value, result);
        QStringList sent;
        for (const auto& request : rig.server.requests()) {
            // The last segment of "/api/v2/team/9001/time_entries/stop" is "stop".
            sent.append(QString::fromLatin1(request.method) + u' ' + request.path.section(u'/', -1));
        }
        QCOMPARE(sent, sequence);
    }

    // The list keeps ClickUp's order and leaves out entries whose start is unusable.
    void timeEntriesDropUnconvertibleEntries() {
        // "soon" is no usable start, so x is left out. b stays before a although a starts earlier,
        // which shows the list is not sorted.
        Rig rig;
        rig.server.route(
            "GET", apiPath(team + "/time_entries"),
            FakeHttpServer::Response::json(j("{'data':[{'id':'b','start':'1772438400000','duration':'1'},"
                                             "{'id':'x','start':'soon','duration':'1'},"
                                             "{'id':'a','start':'1772430000000','duration':'1'}]}")));
        QString ids;
        const auto outcome = awaitTask(call(rig.service, "entries", &ids));
        QVERIFY(!outcome.failed());
        QCOMPARE(ids, QStringLiteral("b,a"));
    }

    // Every listing asks ClickUp; an entry changed since the last reply is seen at once, the entries
    // of the same reply again are the same.
    void everyListingAsksAndSeesAChangedEntry() {
        Rig rig;
        const QString path = apiPath(team + "/time_entries");
        // Each call routes the GET again with a new reply, so the next listing can see a changed
        // entry.
        const auto answerWith = [&](const char* id) {
            rig.server.route(
                "GET", path,
                FakeHttpServer::Response::json(j("{'data':[{'id':'") + id +
                                               j("','start':'1772438400000','duration':'1'}]}")));
        };
        QStringList seen;
        // Four replies, a, a, b, a; four requests show that no listing was served from an earlier
        // reply.
        for (const char* id : {"a", "a", "b", "a"}) {
            answerWith(id);
            QString ids;
            const auto outcome = awaitTask(call(rig.service, "entries", &ids));
            QVERIFY(!outcome.failed());
            seen.append(ids);
        }
        QCOMPARE(seen, QStringList({"a", "a", "b", "a"}));
        QCOMPARE(rig.server.requests().size(), 4);
    }

    // How each failure reaches the caller of each operation.
    void failures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>(
            "expected"); // "ok:<result>" or "api:<description>" ("…" at the end: a prefix)

        // Adds one row; the operation name is made a QString, as call expects.
        const auto row = [](const char* name, const char* operation, int status, const QByteArray& body,
                            const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(operation) << status << body << expected;
        };
        // Every call: the message of ClickUp's error body, so one error reads the same everywhere.
        row("stop 401 err", "stop", 401, j("{'err':'Token invalid','ECODE':'OAUTH_019'}"),
            "api:Server error (401): Token invalid");
        row("stop 401 error", "stop", 401, j("{'error':'Not allowed'}"),
            "api:Server error (401): Not allowed");
        row("stop 401 err before error", "stop", 401, j("{'error':'second','err':'first'}"),
            "api:Server error (401): first");
        row("stop 401 empty object", "stop", 401, "{}", "api:Server error (401): Unknown error");
        row("stop 401 not JSON", "stop", 401, "Unauthorized", "api:Server error (401): Unauthorized");
        row("stop 401 err not a string", "stop", 401, j("{'err':42}"),
            "api:Server error (401): {\"err\":42}");
        row("stop 401 no body", "stop", 401, "", "api:Server error: 401");
        row("stop 401 blank body", "stop", 401, " \n", "api:Server error: 401");
        row("stop 401 not UTF-8", "stop", 401, "\xff\xfe\xfd", "api:Server error: 401");
        row("stop 429", "stop", 429, j("{'err':'Rate limit reached'}"),
            "api:Server error (429): Rate limit reached");
        row("entries 401", "entries", 401, j("{'err':'Token invalid','ECODE':'OAUTH_025'}"),
            "api:Server error (401): Token invalid");
        row("entries 500 text", "entries", 500, "upstream failure",
            "api:Server error (500): upstream failure");
        // The "…" at the end is one character and marks a prefix check.
        row("entries 200 not JSON", "entries", 200, "<html></html>", "api:Failed to parse response: …");
        row("entries 200 wrong shape", "entries", 200, j("{'data':[{'id':7}]}"),
            "api:Failed to parse response: …");
        row("update 404", "update", 404, j("{'err':'Time entry not found'}"),
            "api:Server error (404): Time entry not found");
        row("update entry without usable start", "update", 200,
            j("{'data':{'id':'te9','start':'later','duration':'1'}}"),
            "api:Failed to parse response: Failed to parse updated time entry");
        row("search 401", "search", 401, j("{'err':'Token invalid'}"),
            "api:Server error (401): Token invalid");
        row("search 200 not JSON", "search", 200, "nope", "api:Failed to parse response: …");
        // The current-timer read: an unreadable reply is no timer.
        row("current 401 with err", "current", 401, j("{'err':'Token invalid','ECODE':'OAUTH_025'}"),
            "api:Server error (401): Token invalid");
        row("current 500", "current", 500, "boom", "api:Server error (500): boom");
        // Only the current-timer read turns an unreadable 200 reply into no timer; an error status
        // still fails.
        row("current 200 not JSON", "current", 200, "<html></html>", "ok:none");
        row("current 200 no timer", "current", 200, j("{'data':null}"), "ok:none");
        row("start 400", "start", 400, j("{'err':'Bad task','ECODE':'TASK_001'}"),
            "api:Server error (400): Bad task");
        row("start 401", "start", 401, j("{'err':'Token invalid','ECODE':'OAUTH_025'}"),
            "api:Server error (401): Token invalid");
        row("start 401 not UTF-8", "start", 401, "\xff", "api:Server error: 401");
        row("create 400", "create", 400, j("{'err':'Bad'}"), "api:Server error (400): Bad");
        row("create 500 not UTF-8", "create", 500, "\xc3", "api:Server error: 500");
        row("create 200 not JSON", "create", 200, "ok", "api:Failed to parse response: …");
        row("create entry without usable start", "create", 200,
            j("{'data':{'id':'te9','start':'later','duration':'1'}}"),
            "api:Failed to parse response: Failed to parse created time entry");
        // Delete: any 2xx, body ignored.
        row("delete 204", "delete", 204, "", "ok:");
        // A 2xx delete succeeds whatever its body holds.
        row("delete 200 body ignored", "delete", 200, "not JSON", "ok:");
        row("delete 404 with err", "delete", 404, j("{'err':'gone'}"), "api:Server error (404): gone");
    }

    void failures() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        Rig rig;
        // Only the operation's own request is routed. For start, the stop before it still gets the
        // happy answer.
        const auto [method, path] = mainRequestOf(operation);
        rig.server.route(method, path, FakeHttpServer::Response::text(body, status));
        QString value;
        const auto outcome = awaitTask(call(rig.service, operation, &value));
        QVERIFY(outcome.finished);
        if (expected.startsWith(QLatin1String("ok:"))) {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            QCOMPARE(value, expected.mid(3));
            return;
        }
        const auto error = outcome.errorAs<APIError>();
        QVERIFY2(error.has_value(), qPrintable(outcome.errorDescription()));
        const QString description = expected.mid(4);
        // chopped(1) drops the "…". The error must also be longer than the row's text with the "…"
        // included: "Failed to parse response: " is 26 characters, so the row's text is 27, and
        // the error needs at least 28, with two characters of detail.
        if (description.endsWith(u'…')) {
            QVERIFY2(error->description().startsWith(description.chopped(1)),
                     qPrintable(error->description()));
            QVERIFY(error->description().size() > description.size());
        } else {
            QCOMPARE(error->description(), description);
        }
    }

    // A server that cannot be reached, stays silent or hangs up: the generic request wraps the
    // failure as networkError, the others pass it on as it is.
    void transportFailures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("server"); // "refused", "hang", "drop"
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<QString>("description");

        // The description each server behaviour produces: a refused connection, a time-out, a
        // closed connection.
        const QHash<QString, QString> texts{{"refused", "Connection refused"},
                                            {"hang", "The request timed out."},
                                            {"drop", "Connection closed"}};
        for (const QString& server :
             {QStringLiteral("refused"), QStringLiteral("hang"), QStringLiteral("drop")}) {
            for (const QString& operation : operations) {
                // stop, entries, update and search wrap the failure into an APIError of kind
                // networkError with "Network error: " in front; the other four pass the
                // TransportError on unchanged.
                const bool wrapped = QStringList{"stop", "entries", "update", "search"}.contains(operation);
                QTest::addRow("%s %s", qPrintable(operation), qPrintable(server))
                    << operation << server << wrapped << texts.value(server);
            }
        }
    }

    void transportFailures() {
        QFETCH(QString, operation);
        QFETCH(QString, server);
        QFETCH(bool, wrapped);
        QFETCH(QString, description);

        FakeHttpServer fake;
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::clickUpAPIToken, token);
        QUrl base = apiBase(fake);
        if (server == QLatin1String("refused")) {
            // A port that nothing listens on, so the connection is refused.
            base.setPort(closedPort());
        } else {
            FakeHttpServer::Response response;
            response.hang = server == QLatin1String("hang");
            response.drop = server == QLatin1String("drop");
            // hang never answers; drop closes the connection. The response is captured by value,
            // so it outlives this block.
            fake.setFallback([response](const FakeHttpServer::Request&) { return response; });
        }
        ClickUpAPIService service(keychain, base);
        // Short where the time-out is the outcome; elsewhere far beyond the refusal or the drop,
        // which a loaded machine may see late.
        service.setTransferTimeout(server == QLatin1String("hang") ? 300ms : 60s);

        // No result is wanted, only how the call ends.
        const auto outcome = awaitTask(call(service, operation));
        QVERIFY(outcome.finished && outcome.failed());
        if (wrapped) {
            const auto error = outcome.errorAs<APIError>();
            QVERIFY2(error.has_value(), qPrintable(outcome.errorDescription()));
            QCOMPARE(error->kind(), APIError::Kind::networkError);
            QCOMPARE(error->description(), QStringLiteral("Network error: ") + description);
        } else {
            const auto error = outcome.errorAs<TransportError>();
            QVERIFY2(error.has_value(), qPrintable(outcome.errorDescription()));
            QCOMPARE(error->description(), description);
            // Only the hanging server counts as a time-out.
            QCOMPARE(error->isTimeout(), server == QLatin1String("hang"));
        }
    }

    // A client that goes away ends the calls whose requests are out, as failures, at once.
    void destroyedClientEndsItsCalls_data() {
        QTest::addColumn<QString>("operation");
        for (const QString& operation : operations) {
            QTest::newRow(qPrintable(operation)) << operation;
        }
    }

    void destroyedClientEndsItsCalls() {
        QFETCH(QString, operation);

        FakeHttpServer fake;
        FakeHttpServer::Response silent;
        silent.hang = true;
        fake.setFallback([silent](const FakeHttpServer::Request&) { return silent; });
        InMemoryKeychain keychain;
        keychain.putItem(KeychainItem::clickUpAPIToken, token);
        auto service = std::make_unique<ClickUpAPIService>(keychain, apiBase(fake));
        // Limits far beyond the wait, so that only the client's end can end the call.
        RequestLimits limits;
        limits.inactivity = std::chrono::hours(1);
        limits.deadline = std::chrono::hours(1);
        service->setRequestLimits(limits);

        QCoro::Task<> running = call(*service, operation);
        // The request must be out before the client goes away; for start, that is the stop sent
        // first.
        QVERIFY(fake.waitForRequests(1));
        service.reset();
        // The wait is bounded, so a call that never ends shows up as unfinished instead of
        // blocking the run.
        const auto outcome = awaitTask(std::move(running), testsupport::hangMs);
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.failed(), qPrintable(operation));
    }

    // A client that goes away while the token is read ends the call there: nothing is sent, and the
    // call does not go on into the parts of the client that are gone.
    void destroyedWhileReadingTheToken_data() {
        QTest::addColumn<QString>("operation");
        for (const QString& operation : operations) {
            QTest::newRow(qPrintable(operation)) << operation;
        }
    }

    // The client is destroyed while the token read waits. Only then does the read finish, and the
    // call must stop there with WorkAbandoned without reaching the server.
    void destroyedWhileReadingTheToken() {
        QFETCH(QString, operation);

        FakeHttpServer fake;
        fake.setFallback(happyAnswer);
        GatedKeychain keychain;
        auto service = std::make_unique<ClickUpAPIService>(keychain, apiBase(fake));

        QCoro::Task<> running = call(*service, operation);
        service.reset();
        keychain.open();
        // Two seconds is plenty for a call that should end right after the read finishes.
        const auto outcome = awaitTask(std::move(running), 2000);
        QVERIFY2(outcome.errorAs<WorkAbandoned>().has_value(), qPrintable(outcome.errorDescription()));
        QCOMPARE(fake.requestCount(), 0);
    }

    // Without a token that can be sent, nothing is sent.
    void unusableTokenSendsNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("stored"); // null: no item

        for (const QString& operation : operations) {
            // A null string stands for no stored item, so the row only removes it; the empty token
            // and the token with CR LF and a further header line are stored.
            QTest::addRow("%s, no token", qPrintable(operation)) << operation << QString();
            QTest::addRow("%s, empty token", qPrintable(operation)) << operation << QString("");
            QTest::addRow("%s, token with a line break", qPrintable(operation))
                << operation << token + "\r\nX-Injected: 1";
        }
    }

    void unusableTokenSendsNothing() {
        QFETCH(QString, operation);
        QFETCH(QString, stored);

        Rig rig;
        // Rig stored a valid token, so it is removed first.
        rig.keychain.removeItem(KeychainItem::clickUpAPIToken);
        if (!stored.isNull()) {
            rig.keychain.putItem(KeychainItem::clickUpAPIToken, stored);
        }
        const auto outcome = awaitTask(call(rig.service, operation));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY2(error.has_value(), qPrintable(outcome.errorDescription()));
        QCOMPARE(error->kind(), APIError::Kind::invalidToken);
        QCOMPARE(error->description(), QStringLiteral("Please add API Token first in Settings."));
        QCOMPARE(rig.server.requestCount(), 0);
    }

    // The token is read for every call, so a changed token counts from the next request on.
    void tokenIsReadForEveryCall() {
        Rig rig;
        QVERIFY(!awaitTask(call(rig.service, "current")).failed());
        // The last request must carry the new token, so nothing kept the old one.
        rig.keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_new"));
        QVERIFY(!awaitTask(call(rig.service, "current")).failed());
        QCOMPARE(rig.server.requests().last().header("Authorization"), QByteArray("pk_new"));
    }

    // Ids go into the address as one path segment each: "/", "?", "#" and "%" cannot change the request.
    void idsArePercentEncoded_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("teamId");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("target");

        // Holds each character that could end or change a path segment. The encoded form shows
        // each one percent-encoded: "/" as %2F, "?" as %3F, "=" as %3D, "#" as %23, "%" as %25 and
        // the space as %20.
        const QString odd = onHeap(u"a/b?c=d#e%f g");
        const QString encoded = QStringLiteral("a%2Fb%3Fc%3Dd%23e%25f%20g");
        QTest::newRow("team of current") << "current" << odd << "te9"
                                         << "/api/v2/team/" + encoded + "/time_entries/current";
        // "7/../8" stays a single segment, "7%2F..%2F8", so no dot segment is resolved away.
        QTest::newRow("team of entries") << "entries"
                                         << "7/../8"
                                         << "te9"
                                         << "/api/v2/team/7%2F..%2F8/time_entries?start_date=1772438400000";
        QTest::newRow("entry of update")
            << "update" << team << "../te9?x=1" << apiPath(team) + "/time_entries/..%2Fte9%3Fx%3D1";
        QTest::newRow("entry of delete")
            << "delete" << team << odd << apiPath(team) + "/time_entries/" + encoded;
        // The task id of start goes into the body as "tid", unencoded, and the path does not
        // change.
        QTest::newRow("task of start, in the body")
            << "start" << team << odd << apiPath(team) + "/time_entries/start";
        QTest::newRow("team of the search")
            << "search"
            << "7?page=9"
            << "te9"
            << "/api/v2/team/7%3Fpage%3D9/task?page=0&include_closed=true&subtasks=true";
        // A non-ASCII character is encoded as its UTF-8 bytes.
        QTest::newRow("unicode team") << "stop" << QString::fromUtf8("t\xc3\xa9") << "te9"
                                      << "/api/v2/team/t%C3%A9/time_entries/stop";
    }

    void idsArePercentEncoded() {
        QFETCH(QString, operation);
        QFETCH(QString, teamId);
        QFETCH(QString, id);
        QFETCH(QString, target);

        Rig rig;
        // The outcome is not checked; only the targets the server saw matter here.
        awaitTask(call(rig.service, operation, nullptr, teamId, id));
        QStringList targets;
        for (const auto& request : rig.server.requests()) {
            targets.append(request.target);
        }
        QVERIFY2(targets.contains(target), qPrintable(targets.join(u'\n')));
        if (operation == QLatin1String("start")) {
            // The id in the JSON body must be the raw id, as given.
            QCOMPARE(rig.server.requests().last().jsonBody().value("tid").toString(), id);
        }
    }

    // An address that cannot be formed fails with invalidURL before anything is sent (after the token).
    void unformableAddress_data() {
        // "-" stands for an empty QUrl; an empty cell means the test server's own address.
        QTest::addColumn<QString>("base"); // empty: the test server's
        QTest::addColumn<QString>("teamId");
        QTest::addColumn<QString>("id");

        QTest::newRow("no scheme") << "api.clickup.com/api/v2" << team << "te9";
        QTest::newRow("not http") << "ftp://127.0.0.1/api/v2" << team << "te9";
        QTest::newRow("empty") << "-" << team << "te9";
        // "." and ".." as a whole segment are refused, since they would be read as dot segments.
        QTest::newRow("team id ..") << ""
                                    << ".."
                                    << "te9";
        QTest::newRow("team id .") << ""
                                   << "."
                                   << "te9";
        QTest::newRow("entry id ..") << "" << team << "..";
    }

    void unformableAddress() {
        QFETCH(QString, base);
        QFETCH(QString, teamId);
        QFETCH(QString, id);

        for (const QString& operation : operations) {
            // An entry id is only part of the path for update and delete, so the ".." row skips
            // the rest.
            if (id == QLatin1String("..") && operation != QLatin1String("update") &&
                operation != QLatin1String("delete")) {
                continue; // only these two address an entry
            }
            FakeHttpServer server;
            InMemoryKeychain keychain;
            keychain.putItem(KeychainItem::clickUpAPIToken, token);
            const QUrl url = base.isEmpty()               ? apiBase(server)
                             : base == QLatin1String("-") ? QUrl()
                                                          : QUrl(base);
            ClickUpAPIService service(keychain, url);
            const auto outcome = awaitTask(call(service, operation, nullptr, teamId, id));
            const auto error = outcome.errorAs<APIError>();
            QVERIFY2(error.has_value(), qPrintable(operation + ": " + outcome.errorDescription()));
            QCOMPARE(error->kind(), APIError::Kind::invalidURL);
            QCOMPARE(error->description(), QStringLiteral("Invalid URL configuration."));
            // Every case fails before anything goes out, although the token was read.
            QCOMPARE(server.requestCount(), 0);
        }
    }

    // A redirect to another origin is not followed, so the token never leaves for another host.
    void noRedirectToAnotherOrigin() {
        Rig rig;
        FakeHttpServer elsewhere;
        elsewhere.setFallback(happyAnswer);
        // A 302 pointing at a second server on another port, so a different origin.
        FakeHttpServer::Response redirect = FakeHttpServer::Response::empty(302);
        redirect.headers.append(
            {"Location", elsewhere.baseUrl().toString().toUtf8() + "/api/v2/team/9001/time_entries"});
        rig.server.route("GET", apiPath(team + "/time_entries"), redirect);

        const auto outcome = awaitTask(call(rig.service, "entries"));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY2(error.has_value(), qPrintable(outcome.errorDescription()));
        // The refused redirect is reported as networkError, and the second server never sees a
        // request, so the token is not sent there.
        QCOMPARE(error->kind(), APIError::Kind::networkError);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    // Neither the token nor any part of it reaches the log, also with debug logging on.
    void tokenStaysOutOfTheLog() {
        // Debug level, so even the most detailed log lines are checked for the token.
        LogCapture log(LogCapture::Verbosity::debug);

        Rig rig;
        // A 200 reply that is not JSON makes the create fail to parse, so the raw body gets
        // logged.
        rig.server.route("POST", apiPath(team + "/time_entries"),
                         FakeHttpServer::Response::json("broken", 200));
        for (const QString& operation : operations) {
            // Outcomes are not checked; the run is only there to fill the log.
            awaitTask(call(rig.service, operation));
        }
        const QStringList lines = log.lines();

        for (const QString& line : std::as_const(lines)) {
            // No line may hold even the token's first six characters.
            QVERIFY2(!line.contains(token.left(6)), qPrintable(line));
        }
        // Reading the token is logged with a placeholder instead of its value.
        QVERIFY(lines.contains(QStringLiteral("[Timer] Token found: <redacted>")));
        QVERIFY(lines.contains(QStringLiteral("[Timer] Raw JSON was: broken")));
    }
};

PENDLOW_TEST_MAIN(ClickUpAPIServiceTest)
#include "tst_ClickUpAPIService.moc"
