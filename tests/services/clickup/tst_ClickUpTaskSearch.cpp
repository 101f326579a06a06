// The task search: matching, the status filter and the limit, the per-team cache and its lifetime,
// the five task pages gathered in page order however they come back, and the diagnostic lines.
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/OutputCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "platform/secrets/KeychainItem.h"
#include "services/clickup/APIError.h"
#include "services/clickup/ClickUpAPIService.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>

using namespace std::chrono_literals;

namespace {
// Default team for `Rig::search` and `Rig::fetches`. It is built with `onHeap`, like the other
// strings handed to the service.
const QString team = onHeap(u"9001");
// Start time of the fake clock. Cache ages are measured from it by `clock.advance(seconds)`, so an
// advance of 301 makes the first listing 301 s old.
const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));

// Builds one task object in the listing's JSON shape. The status is nested as `{"status": …,
// "color": …}` and is left out when empty, as for 86mno. `parent` is added only when non-empty,
// which is what makes 86stu a subtask.
QJsonObject task(const QString& id, const QString& name, const QString& status = {},
                 const QString& parent = {}) {
    QJsonObject json{{"id", id}, {"name", name}};
    if (!status.isEmpty()) {
        json.insert("status", QJsonObject{{"status", status}, {"color", "#d3d3d3"}});
    }
    if (!parent.isEmpty()) {
        json.insert("parent", parent);
    }
    return json;
}

// Wraps tasks in `{"tasks": [...]}` as compact JSON. `page({})` is a page with zero tasks, which
// the search takes as the end of the listing.
QByteArray page(const QJsonArray& tasks) {
    return QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact);
}

// One team's listing as the test server serves it, page by page.
struct PageAnswer {
    // An unset page answers with an empty listing and status 200. A rig with no pages filled
    // therefore serves an empty team.
    QByteArray body = page({});
    int status = 200;
    // Milliseconds the fake server waits before answering. `pagesInPageOrder` uses it to make
    // pages come back out of page order.
    int delayMs = 0;
    // When set, the server never answers the request. It stands for the `-2` sizes in
    // `pagesInPageOrder`.
    bool hang = false;
};

// Reads the `page` query item. A request without one gives an empty string, which `toInt` turns
// into 0.
QString pageNumber(const FakeHttpServer::Request& request) {
    return request.query.queryItemValue(QStringLiteral("page"));
}

// Per-test fixture. Members are built in declaration order, and `service` needs `keychain` and
// `server.baseUrl()`, so it must stay declared after both.
struct Rig {
    FakeClock clock{start};
    FakeHttpServer server;
    InMemoryKeychain keychain;
    ClickUpAPIService service{keychain, server.baseUrl()};
    // One answer per page number the service asks for, sized to its page count. The five-entry
    // rows in `pagesInPageOrder` fill every slot.
    QList<PageAnswer> pages = QList<PageAnswer>(ClickUpAPIService::taskPageCount);

    Rig() {
        // A token is stored so the service has one to read from the keychain it was given.
        keychain.putItem(KeychainItem::clickUpAPIToken, onHeap(u"pk_1_TOKEN"));
        // Every request, whatever the team in its path, is answered from `pages` by page number.
        // `QList::value` returns a default `PageAnswer` (empty, 200) for a number outside the
        // list.
        server.setFallback([this](const FakeHttpServer::Request& request) {
            // The answer is copied when the request arrives. A test can change `pages` between
            // searches, as `failedFetchLeavesTheCache` does, and later fetches see the change.
            const PageAnswer answer = pages.value(pageNumber(request).toInt());
            FakeHttpServer::Response response = FakeHttpServer::Response::json(answer.body, answer.status);
            response.delayMs = answer.delayMs;
            response.hang = answer.hang;
            return response;
        });
    }

    // How many times the team's listing was fetched: each fetch asks for page 0 once.
    int fetches(const QString& teamId = team) const {
        int count = 0;
        for (const auto& request :
             server.requests("GET", QStringLiteral("/team/") + teamId + QStringLiteral("/task"))) {
            // Only page 0 is counted, so a five-page fetch adds one, not five.
            count += pageNumber(request) == QLatin1String("0") ? 1 : 0;
        }
        return count;
    }

    TaskOutcome<QList<ClickUpSearchResult>> search(const QString& query, int limit = 20,
                                                   const QString& teamId = team) {
        // Runs the service's search to completion and hands back its value or its error. Defaults
        // are limit 20 and the default team.
        return awaitTask(service.searchTasks(teamId, query, limit));
    }
};

QString idsOf(const QList<ClickUpSearchResult>& results) {
    QStringList ids;
    for (const ClickUpSearchResult& result : results) {
        ids.append(result.id);
    }
    // Ids joined by commas. An empty result gives `""`, which the data rows use for "nothing
    // returned".
    return ids.join(u',');
}

// A fixed listing on page 0: statuses of every kind, a task without status and a subtask.
QByteArray mixedPage() {
    return page({
        task("86abc", "Write Quarterly Report", "in progress"),
        task("86def", "report review", "Closed"),
        task("REP-9", "Plan sprint", "open"),
        task("86ghi", "Archive old reports", "ARCHIVED"),
        task("86jkl", "Reporting backlog", "BackLog"),
        task("86mno", "Report card"),
        task("86pqr", "Reports not closed", "not closed"),
        task("86stu", "Subtask report", "to do", "86abc"),
    });
}
} // namespace

class ClickUpTaskSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matching_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("ids");

        // Worked case: "REPORT" matches names and ids case-insensitively, hitting abc, def, ghi,
        // jkl, mno, pqr and stu. The filter then drops Closed, ARCHIVED and BackLog. "not closed"
        // survives, so a status is compared whole, not as a substring.
        QTest::newRow("upper-case query, closed/archived/backlog dropped")
            << "REPORT" << 20 << "86abc,86mno,86pqr,86stu";
        // REP-9 matches through its id alone, since its name "Plan sprint" has no "rep".
        QTest::newRow("name or id, in listing order") << "rep" << 20 << "86abc,REP-9,86mno,86pqr,86stu";
        // Case-insensitive id match: "86A" hits only 86abc, and no name contains "86a".
        QTest::newRow("id only") << "86A" << 20 << "86abc";
        // A whitespace query is not treated as empty. Every name has a space, so every shown task
        // matches, and the status filter leaves five.
        QTest::newRow("one space matches names with spaces") << " " << 500 << "86abc,REP-9,86mno,86pqr,86stu";
        // The limit is applied after filtering and keeps listing order, so 1 keeps 86abc.
        QTest::newRow("limit 1 of several") << "report" << 1 << "86abc";
        QTest::newRow("limit 0") << "report" << 0 << "";
        // Zero and negative limits both return nothing, without failing.
        QTest::newRow("negative limit") << "report" << -3 << "";
        QTest::newRow("no match") << "invoice" << 20 << "";
        // Only 86ghi has "archive", and its status hides it, so a match can still yield an empty
        // result.
        QTest::newRow("only hidden tasks match") << "archive" << 20 << "";
    }

    void matching() {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QString, ids);

        // A fresh rig per row keeps the cache from leaking between rows.
        Rig rig;
        rig.pages[0].body = mixedPage();
        const auto outcome = rig.search(query, limit);
        // On failure the message shows the search's error description.
        QVERIFY2(outcome.finished && !outcome.failed(), qPrintable(outcome.errorDescription()));
        QCOMPARE(idsOf(*outcome.value), ids);
    }

    void emptyQueryAsksNothing() {
        Rig rig;
        // A null query returns an empty list without fetching even page 0.
        const auto outcome = rig.search(QString());
        QVERIFY(outcome.finished && !outcome.failed());
        QVERIFY(outcome.value->isEmpty());
        QCOMPARE(rig.server.requestCount(), 0);
    }

    // A team's listing serves searches for 300 seconds (300 itself included); a clock set back does
    // not keep it.
    void cacheLifetime_data() {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("fetchesAgain");
        QTest::addColumn<QString>("line");

        // The headline reports the cache's task count and its age in whole seconds.
        QTest::newRow("at once") << 0 << false << "🚀 Using cached tasks (1 tasks, age: 0s)";
        QTest::newRow("299 s") << 299 << false << "🚀 Using cached tasks (1 tasks, age: 299s)";
        QTest::newRow("300 s") << 300 << false << "🚀 Using cached tasks (1 tasks, age: 300s)";
        QTest::newRow("301 s") << 301 << true << "📥 Fetching tasks from API (cache stale)...";
        // A clock moved back 60 s makes the age negative, and the entry counts as stale.
        QTest::newRow("clock set back") << -60 << true << "📥 Fetching tasks from API (cache stale)...";
    }

    void cacheLifetime() {
        QFETCH(int, ageSeconds);
        QFETCH(bool, fetchesAgain);
        QFETCH(QString, line);

        Rig rig;
        // Fills the cache: one task named "Report", one page-0 fetch.
        rig.pages[0].body = page({task("t1", "Report")});
        QVERIFY(!rig.search("rep").failed());
        QCOMPARE(rig.fetches(), 1);

        rig.clock.advance(ageSeconds);
        // Created after the first search, so only the second search's lines are captured.
        OutputCapture output;
        const auto outcome = rig.search("rep");
        const QStringList lines = output.text().split(u'\n');
        QVERIFY(!outcome.failed());
        QCOMPARE(idsOf(*outcome.value), QStringLiteral("t1"));
        // A second page-0 request is what proves a refetch happened.
        QCOMPARE(rig.fetches(), fetchesAgain ? 2 : 1);
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
    }

    // An empty listing is cached like any other.
    void emptyTeamIsCachedToo() {
        Rig rig;
        // No pages are set, so every page is empty and the result is an empty list.
        QVERIFY(rig.search("rep").value->isEmpty());
        rig.clock.advance(10);
        QVERIFY(rig.search("rep").value->isEmpty());
        // Ten seconds later, the empty listing is served from the cache with no second fetch.
        QCOMPARE(rig.fetches(), 1);
    }

    void cacheIsPerTeam() {
        Rig rig;
        rig.pages[0].body = page({task("t1", "Report")});
        QVERIFY(!rig.search("rep").failed());
        // Team "other" gets the same pages from the fallback but still fetches on its own.
        QVERIFY(!rig.search("rep", 20, "other").failed());
        QVERIFY(!rig.search("rep").failed());
        // The first team's entry survived the other team's fetch, so entries are kept per team id.
        QCOMPARE(rig.fetches(), 1);
        QCOMPARE(rig.fetches("other"), 1);
    }

    // A failed fetch stores nothing and keeps what was there: an empty cache stays empty, a stale
    // entry stays stale.
    void failedFetchLeavesTheCache() {
        Rig rig;
        // A 401 with a JSON `err` field. The expected `APIError` carries that field's text.
        rig.pages[0] = PageAnswer{"{\"err\":\"Token invalid\"}", 401};
        const auto failed = rig.search("rep");
        QVERIFY(failed.errorAs<APIError>() == APIError::httpError(401, QStringLiteral("Token invalid")));

        // A body alone means status 200.
        rig.pages[0] = PageAnswer{page({task("t1", "Report")})};
        {
            OutputCapture output;
            QVERIFY(!rig.search("rep").failed());
            // "cache empty" after the 401 shows the failed fetch stored nothing.
            QVERIFY(output.text().contains("📥 Fetching tasks from API (cache empty)...\n"));
        }

        // Past the 300 s lifetime, so the next search must fetch, and that fetch fails with 500.
        rig.clock.advance(301);
        rig.pages[0].status = 500;
        QCOMPARE(rig.search("rep").errorAs<APIError>()->statusCode(), 500);

        rig.pages[0].status = 200;
        OutputCapture output;
        const auto outcome = rig.search("rep");
        // Still "stale" and not "empty": the failed fetch neither removed nor refreshed the old
        // entry.
        QVERIFY(output.text().contains("📥 Fetching tasks from API (cache stale)...\n"));
        QCOMPARE(idsOf(*outcome.value), QStringLiteral("t1"));
        // Four fetches in order: the 401, the success, the 500 and the final success.
        QCOMPARE(rig.fetches(), 4);
    }

    // The pages come back in any order; the listing is pages 0..k-1 where page k is the first empty
    // one, and a page still outstanding below an empty one is waited for.
    void pagesInPageOrder_data() {
        QTest::addColumn<QList<int>>("sizes"); // tasks per page; -1 fails with 500; -2 never answers
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<QString>("expected"); // task ids, or "failed"

        // Page 0 answers last (400 ms) and page 4 first, yet results come out in page order.
        QTest::newRow("all full, slowest first")
            << QList<int>{2, 2, 2, 2, 2} << QList<int>{400, 300, 200, 100, 0}
            << "p0-0,p0-1,p1-0,p1-1,p2-0,p2-1,p3-0,p3-1,p4-0,p4-1";
        // Pages 2–4 are empty and answer at once. The listing ends at page 2, but it still waits
        // 300 ms for page 0 and 200 ms for page 1.
        QTest::newRow("empty page back before lower pages")
            << QList<int>{1, 1, 0, 0, 0} << QList<int>{300, 200, 0, 0, 0} << "p0-0,p1-0";
        // Pages 2–4 bring tasks before page 1 turns out empty at 300 ms. Their tasks are dropped
        // as beyond the end.
        QTest::newRow("higher pages back before the empty page")
            << QList<int>{1, 0, 2, 2, 2} << QList<int>{0, 300, 0, 0, 0} << "p0-0";
        // An empty page 0 ends the listing at once, whatever later pages hold.
        QTest::newRow("first page empty") << QList<int>{0, 1, 1, 1, 1} << QList<int>{200, 0, 0, 0, 0} << "";
        // Page 1 is known empty at once, so page 3's 500 at 400 ms lies beyond the end and does
        // not fail the search.
        QTest::newRow("failure after the listing ended is ignored")
            << QList<int>{1, 0, 1, -1, 1} << QList<int>{0, 0, 0, 400, 0} << "p0-0";
        // Page 2 fails while page 0 is still out and no empty page below 2 is known, so the whole
        // search fails.
        QTest::newRow("failure while a lower page is out fails")
            << QList<int>{1, 1, -1, 0, 0} << QList<int>{300, 0, 0, 0, 0} << "failed";
        // Page 2's failure comes before the delayed empty page 1 is known, and it fails the
        // search.
        QTest::newRow("failure before the empty page is known fails")
            << QList<int>{1, 0, -1, 0, 0} << QList<int>{300, 300, 0, 0, 0} << "failed";
        // Pages 2–4 never answer. Page 1 is empty, so the search ends without them.
        QTest::newRow("silent pages beyond the end are not waited for")
            << QList<int>{1, 0, -2, -2, -2} << QList<int>{0, 0, 0, 0, 0} << "p0-0";
    }

    void pagesInPageOrder() {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, delays);
        QFETCH(QString, expected);

        Rig rig;
        // Far beyond the wait: a search that waited for a silent page would not end within it.
        rig.service.setTransferTimeout(120s);
        for (int number = 0; number < sizes.size(); ++number) {
            QJsonArray tasks;
            // For negative sizes this loop never runs, so failing and hanging pages carry an empty
            // body.
            for (int i = 0; i < sizes[number]; ++i) {
                // Ids read `p<page>-<index>` (page 1's first task is `p1-0`), named "Task p1-0",
                // so the query "task" matches every task.
                const QString id = QStringLiteral("p%1-%2").arg(number).arg(i);
                tasks.append(task(id, QStringLiteral("Task ") + id));
            }
            rig.pages[number] =
                PageAnswer{page(tasks), sizes[number] == -1 ? 500 : 200, delays[number], sizes[number] == -2};
        }
        QElapsedTimer elapsed;
        elapsed.start();
        // A limit of 500 keeps truncation out of the picture.
        const auto outcome = rig.search("task", 500);
        QVERIFY(outcome.finished);
        // Ending before `hangMs` shows no silent page was awaited.
        QVERIFY(elapsed.elapsed() < testsupport::hangMs);
        if (expected == QLatin1String("failed")) {
            // A failed row must surface the 500 from the failing page.
            QCOMPARE(outcome.errorAs<APIError>()->statusCode(), 500);
        } else {
            QVERIFY2(!outcome.failed(), qPrintable(outcome.errorDescription()));
            QCOMPARE(idsOf(*outcome.value), expected);
        }
    }

    // The diagnostic lines on standard output, headlines word for word.
    void diagnosticLines() {
        Rig rig;
        // Page 0 holds a closed task and a subtask (with a parent). Page 1 holds one task. Page 2
        // keeps its empty default, hence "Page 2: 0 tasks" and "3 pages".
        rig.pages[0].body = page({task("86a", "Report", "closed"), task("86b", "Sub report", "open", "86x")});
        rig.pages[1].body = page({task("86c", "Report draft")});

        QStringList lines;
        {
            OutputCapture output;
            QVERIFY(!rig.search("REPORT").failed());
            lines = output.text().split(u'\n');
        }
        // Worked numbers: all three names contain "report" (3 matched), 86b is the one subtask,
        // 86a is closed (1 filtered out), and 3 − 1 leaves 2 returned.
        const QStringList headlines{
            "📥 Fetching tasks from API (cache empty)...",
            "  📄 Page 0: 2 tasks",
            "  📄 Page 1: 1 tasks",
            "  📄 Page 2: 0 tasks",
            "  ✅ Total: 3 tasks from 3 pages",
            "💾 Cached 3 tasks for future searches",
            "🔍 Query: 'REPORT'",
            "📊 Found 1 tasks that ARE subtasks (have parent field):",
            "📋 Found 3 tasks matching query 'REPORT':",
            "🔎 Query matched 3 tasks",
            "⚠️ Filtered out 1 tasks due to status (closed/archived/backlog)",
            "✅ Returning 2 filtered results",
        };
        for (const QString& headline : headlines) {
            QVERIFY2(lines.contains(headline), qPrintable(headline + "\n---\n" + lines.join(u'\n')));
        }
        // The fetch time varies between runs, so only its form is checked: milliseconds with two
        // decimals.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return QRegularExpression(QStringLiteral("^⏱️  Fetch took \\d+\\.\\d\\dms$"))
                .match(line)
                .hasMatch();
        }));

        rig.clock.advance(42);
        OutputCapture output;
        QVERIFY(!rig.search("draft").failed());
        // `startsWith` requires the cache line to be the first thing a cached search prints.
        QVERIFY(output.text().startsWith("🚀 Using cached tasks (3 tasks, age: 42s)\n"));
    }
};

PENDLOW_TEST_MAIN(ClickUpTaskSearchTest)
#include "tst_ClickUpTaskSearch.moc"
