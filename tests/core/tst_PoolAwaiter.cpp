// Work handed to a pool comes back to the awaiting coroutine on its own thread, as a value or as the
// exception the work threw; a pool of one thread keeps the order; a resumption whose context is gone,
// or whose coroutine is gone, is dropped without touching either; and the drain before quitting
// delivers what is still on its way. Nothing here waits on the clock: the works wait on gates the test
// opens.
#include "support/OwnedCoroutine.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/DetachedTask.h"
#include "core/PoolAwaiter.h"
#include "core/PrivateFileError.h"
#include "core/WorkAbandoned.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace {
// Records the thread it is destroyed on.
class Witness {
public:
    explicit Witness(const QThread** destroyedOn)
        : m_destroyedOn(destroyedOn) {}
    ~Witness() { *m_destroyedOn = QThread::currentThread(); }
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

private:
    const QThread** m_destroyedOn;
};

QCoro::Task<QString> resumedOn(std::function<QString()> work, const QThread** thread) {
    QString value = co_await onPool(std::move(work));
    *thread = QThread::currentThread();
    co_return value;
}

// Awaits the work directly, the value landing in *got.
OwnedCoroutine awaitWork(std::function<QString()> work, QThreadPool* pool, QObject* context, QString* got) {
    PoolAwaiter<QString> awaiter(std::move(work), pool, context);
    *got = co_await awaiter;
}

// Two works one after the other on the global pool, the values joined.
OwnedCoroutine awaitTwoWorks(QString* got) {
    std::function<QString()> first = [] { return onHeap(u"first"); };
    std::function<QString()> second = [] { return onHeap(u"second"); };
    PoolAwaiter<QString> firstWork(std::move(first));
    const QString one = co_await firstWork;
    PoolAwaiter<QString> secondWork(std::move(second));
    const QString two = co_await secondWork;
    *got = one + two;
}

// A work that waits until the gate opens, then returns the name.
std::function<QString()> behindGate(QSemaphore* gate, QString name) {
    return [gate, name] {
        gate->acquire();
        return name;
    };
}

enum class Gone {
    nothing,
    contextWhileRunning,
    contextAsTheWorkEnds,
    contextWithResumptionQueued,
    awaitingCoroutine
};
} // namespace

Q_DECLARE_METATYPE(Gone)

class PoolAwaiterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The work runs on a pool thread and is destroyed there with what it holds; the coroutine resumes
    // on its own thread with the value.
    void handsTheValueBackOnTheAwaitingThread() {
        const QThread* ranOn = nullptr;
        const QThread* destroyedOn = nullptr;
        const QThread* continuedOn = nullptr;
        auto witness = std::make_shared<Witness>(&destroyedOn);
        std::function<QString()> work = [name = onHeap(u"plan.json"), witness = std::move(witness), &ranOn] {
            ranOn = QThread::currentThread();
            return name + QStringLiteral(" read");
        };
        const TaskOutcome<QString> outcome = awaitTask(resumedOn(std::move(work), &continuedOn));
        QCOMPARE(outcome.value, QStringLiteral("plan.json read"));
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QCOMPARE(destroyedOn, ranOn);
        QCOMPARE(continuedOn, QThread::currentThread());
    }

    void rethrowsWhatTheWorkThrew_data() {
        QTest::addColumn<bool>("abandoned");
        QTest::newRow("an error of ours") << false;
        QTest::newRow("WorkAbandoned, no std::exception") << true;
    }

    void rethrowsWhatTheWorkThrew() {
        QFETCH(bool, abandoned);
        std::function<QString()> work = [abandoned, name = onHeap(u"plan.json")]() -> QString {
            if (abandoned) {
                throw WorkAbandoned();
            }
            throw PrivateFileError(PrivateFileError::Kind::tooLarge, name);
        };
        const TaskOutcome<QString> outcome = awaitTask(onPool(std::move(work)));
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.errorAs<WorkAbandoned>().has_value(), abandoned);
        QCOMPARE(outcome.errorAs<PrivateFileError>().has_value(), !abandoned);
        if (!abandoned) {
            QCOMPARE(outcome.errorDescription(), QStringLiteral("plan.json"));
        }
    }

    // The first work holds the pool's one thread until the test opens its gate: the others wait behind
    // it (on a pool of several they would end first) and all come back in the order handed over.
    void aPoolOfOneThreadKeepsTheOrder() {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QSemaphore gate;
        QObject context;
        QList<int> ran;
        QList<int> handedBack;
        QSet<const QThread*> threads;
        constexpr int works = 8;
        for (int i = 0; i < works; ++i) {
            std::function<int()> work = [i, &gate, &ran, &threads] {
                if (i == 0) {
                    gate.acquire();
                }
                ran.append(i);
                threads.insert(QThread::currentThread());
                return i;
            };
            whenDone(
                onPool(std::move(work), &pool), &context,
                [&handedBack](int value) { handedBack.append(value); },
                [](const QString& failure) { QFAIL(qPrintable(failure)); });
        }
        gate.release();
        QTRY_COMPARE(handedBack.size(), works);
        const QList<int> inOrder{0, 1, 2, 3, 4, 5, 6, 7};
        QCOMPARE(ran, inOrder);
        QCOMPARE(handedBack, inOrder);
        QCOMPARE(threads.size(), 1);
    }

    // Once its context or its coroutine is gone the resumption is dropped: the coroutine is not resumed
    // and no handoff stays pending. The sanitizer build sees any touch of what is gone.
    void aResumptionIsDroppedOnceWhatItReturnsToIsGone_data() {
        QTest::addColumn<Gone>("gone");
        QTest::newRow("all there: it resumes") << Gone::nothing;
        QTest::newRow("the context goes while the work runs") << Gone::contextWhileRunning;
        QTest::newRow("the context goes as the work ends (either side of the hand-back)")
            << Gone::contextAsTheWorkEnds;
        QTest::newRow("the context goes with the resumption queued") << Gone::contextWithResumptionQueued;
        QTest::newRow("the awaiting coroutine is destroyed while the work runs") << Gone::awaitingCoroutine;
    }

    void aResumptionIsDroppedOnceWhatItReturnsToIsGone() {
        QFETCH(Gone, gone);
        QThreadPool pool;
        QSemaphore gate;
        auto context = std::make_unique<QObject>();
        QString got;
        const int pendingBefore = PoolHandoff::pending();
        OwnedCoroutine waiting =
            awaitWork(behindGate(&gate, onHeap(u"plan.json")), &pool, context.get(), &got);
        QCOMPARE(PoolHandoff::pending(), pendingBefore + 1);

        if (gone == Gone::contextWhileRunning) {
            context.reset();
        } else if (gone == Gone::awaitingCoroutine) {
            waiting.destroy();
        }
        gate.release();
        if (gone == Gone::contextAsTheWorkEnds) {
            context.reset();
        }
        pool.waitForDone();
        if (gone == Gone::contextWithResumptionQueued) {
            context.reset();
        }
        QCoreApplication::sendPostedEvents();

        QCOMPARE(got, gone == Gone::nothing ? QStringLiteral("plan.json") : QString());
        QCOMPARE(waiting.finished(), gone == Gone::nothing);
        QCOMPARE(PoolHandoff::pending(), pendingBefore);
    }

    // The drain before quitting delivers the resumptions, again for work a resumed coroutine hands over
    // next, without an event loop running (within its patience, here as long as a loaded machine needs).
    void theDrainDeliversWhatIsOnItsWay() {
        QString got;
        OwnedCoroutine waiting = awaitTwoWorks(&got);
        QVERIFY(PoolHandoff::drain(std::chrono::seconds(60)));
        QCOMPARE(got, QStringLiteral("firstsecond"));
        QVERIFY(waiting.finished());
        QCOMPARE(PoolHandoff::pending(), 0);
    }
};

PENDLOW_TEST_MAIN(PoolAwaiterTest)
#include "tst_PoolAwaiter.moc"
