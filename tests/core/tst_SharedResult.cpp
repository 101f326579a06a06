// One result that several coroutines wait for: set once, from a pool thread or this one, and every
// waiter resumes from this thread's events with it; later settings change nothing; a waiter destroyed
// while it waits is never resumed; the drain at the application's end fails what is still unset and
// does not wait for work that cannot end. Nothing here waits on the clock: work waits on gates the test
// opens.
#include "support/OwnedCoroutine.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/PoolAwaiter.h"
#include "core/SharedResult.h"
#include "core/WorkAbandoned.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
using TextResult = SharedResult<QString>;

// What a waiter got: "value:<text>", "failed:<why>", or empty while it waits; and on which thread.
struct Got {
    QString text;
    const QThread* thread = nullptr;
};

// Awaits the pool work, its value landing in *got.
OwnedCoroutine awaitWork(PoolAwaiter<QString>* work, QString* got) {
    *got = co_await *work;
}

OwnedCoroutine waitFor(std::shared_ptr<TextResult> result, Got* got) {
    const Attempt<QString> outcome = co_await result->wait();
    got->thread = QThread::currentThread();
    got->text = outcome ? u"value:"_s + outcome.value() : u"failed:"_s + outcome.description();
}
} // namespace

class SharedResultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Set from a pool thread with one to three waiters: each resumes on this thread, from its events,
    // with the first setting; the second changes nothing.
    void everyWaiterGetsTheFirstSetting_data() {
        QTest::addColumn<int>("waiters");
        QTest::addColumn<bool>("fails");
        for (int waiters = 1; waiters <= 3; ++waiters) {
            QTest::addRow("%d waiting, a value", waiters) << waiters << false;
            QTest::addRow("%d waiting, a failure", waiters) << waiters << true;
        }
    }
    void everyWaiterGetsTheFirstSetting() {
        QFETCH(int, waiters);
        QFETCH(bool, fails);
        const std::shared_ptr<TextResult> result = TextResult::make();
        std::vector<Got> got(static_cast<size_t>(waiters));
        std::vector<OwnedCoroutine> waiting;
        for (int i = 0; i < waiters; ++i) {
            waiting.push_back(waitFor(result, &got[size_t(i)]));
        }
        QCOMPARE(PoolHandoff::pending(), waiters);
        QSemaphore set;
        bool setAgain = true;
        QThreadPool::globalInstance()->start([result, fails, &set, &setAgain] {
            if (fails) {
                result->setFailure(std::make_exception_ptr(std::runtime_error("unreadable")));
            } else {
                result->setValue(onHeap(u"plan"));
            }
            setAgain = result->setValue(onHeap(u"later"));
            set.release();
        });
        QVERIFY(set.tryAcquire(1, 10000));
        QVERIFY(!setAgain);
        QVERIFY(got[0].text.isEmpty()); // not before this thread's events run
        QTRY_COMPARE(PoolHandoff::pending(), 0);
        for (const Got& each : got) {
            QCOMPARE(each.text, fails ? u"failed:unreadable"_s : u"value:plan"_s);
            QCOMPARE(each.thread, QThread::currentThread());
        }
        // A waiter that comes after the setting goes on at once.
        Got late;
        const OwnedCoroutine lateWaiter = waitFor(result, &late);
        QVERIFY(lateWaiter.finished());
        QCOMPARE(late.text, got[0].text);
    }

    // A waiter destroyed while it waits is not resumed once the result is set; the others are.
    void destroyedWaiterIsForgotten() {
        const std::shared_ptr<TextResult> result = TextResult::make();
        Got first;
        Got second;
        OwnedCoroutine gone = waitFor(result, &first);
        const OwnedCoroutine stays = waitFor(result, &second);
        gone.destroy();
        QVERIFY(result->setValue(onHeap(u"plan")));
        QTRY_COMPARE(second.text, u"value:plan"_s);
        QCoreApplication::sendPostedEvents();
        QVERIFY(first.text.isEmpty());
        QCOMPARE(PoolHandoff::pending(), 0);
    }

    // The application ends while work that sets the result cannot end, beside pool work that can:
    // the drain fails the unset result (its waiters resume with WorkAbandoned), delivers the other
    // work's value, and gives up on what still runs once its patience has passed, without waiting for it.
    void drainFailsWhatIsUnsetAndWaitsForNothingElse() {
        const std::shared_ptr<TextResult> result = TextResult::make();
        Got got;
        const OwnedCoroutine waiting = waitFor(result, &got);
        QSemaphore blocked;
        QString delivered;
        std::function<QString()> quick = [] { return onHeap(u"quick"); };
        std::function<QString()> stuck = [&blocked] {
            blocked.acquire();
            return onHeap(u"stuck");
        };
        PoolAwaiter<QString> quickWork(std::move(quick));
        const OwnedCoroutine quickWaiter = awaitWork(&quickWork, &delivered);
        QString never;
        PoolAwaiter<QString> stuckWork(std::move(stuck));
        const OwnedCoroutine stuckWaiter = awaitWork(&stuckWork, &never);

        // However long the quick work takes to come back, each drain ends after its patience.
        QTRY_VERIFY_WITH_TIMEOUT(!PoolHandoff::drain(std::chrono::milliseconds(20)) && !delivered.isEmpty(),
                                 20000);
        QCOMPARE(got.text, u"failed:the work's owner is gone"_s);
        QCOMPARE(delivered, u"quick"_s);
        QVERIFY(never.isEmpty());
        QCOMPARE(PoolHandoff::pending(), 1); // the stuck work's handoff
        blocked.release();
        QVERIFY(PoolHandoff::drain(std::chrono::seconds(60)));
        QCOMPARE(never, u"stuck"_s);
    }
};

PENDLOW_TEST_MAIN(SharedResultTest)
#include "tst_SharedResult.moc"
