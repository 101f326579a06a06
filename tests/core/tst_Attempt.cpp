// A service's coroutine awaits its work through attempt() or owned(): it gets the value or the failure
// without a try/catch of its own, and once its object is destroyed mid-wait it ends right there, along
// with whoever awaits it, without a word in the log. Time here is driven by hand: a gate the test opens.
#include "support/LogCapture.h"
#include "support/TaskAwait.h"
#include "support/TestData.h"
#include "support/TestMain.h"

#include "core/Attempt.h"
#include "core/PrivateFileError.h"

#include <QCoroSignal>
#include <QObject>

#include <memory>
#include <stdexcept>

namespace {
// Work that waits until the test opens the gate, then returns the name it was given or fails.
class Gate : public QObject {
    Q_OBJECT
public:
    void open(bool fail = false) { Q_EMIT opened(fail); }
Q_SIGNALS:
    void opened(bool fail);
};

QCoro::Task<QString> nameAfter(Gate* gate, QString name) {
    const bool fail = co_await qCoro(gate, &Gate::opened);
    if (fail) {
        throw PrivateFileError(PrivateFileError::Kind::tooLarge, name);
    }
    co_return name;
}

QCoro::Task<> valueDropped(QCoro::Task<QString> task) {
    co_await std::move(task);
}

// An object that awaits work on its own behalf and records how far it got.
class Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(int* steps)
        : m_steps(steps) {}

    QCoro::Task<QString> fetch(Gate* gate, QString name) {
        const Attempt<QString> result = co_await attempt(this, nameAfter(gate, std::move(name)));
        ++*m_steps; // only while the worker lives
        if (!result) {
            m_failure = result.description();
            co_return QString();
        }
        co_return result.value();
    }
    QCoro::Task<QString> fetchOrThrow(Gate* gate, QString name) {
        QString value = co_await owned(this, nameAfter(gate, std::move(name)));
        ++*m_steps;
        co_return value;
    }
    // Awaits another worker's work: when that one is gone, this one ends too.
    QCoro::Task<> relay(Worker* other, Gate* gate, QString name) {
        const QString value = co_await owned(this, other->fetch(gate, std::move(name)));
        ++*m_steps;
        m_relayed = value;
    }

    QString failure() const { return m_failure; }
    QString relayed() const { return m_relayed; }

private:
    int* m_steps;
    QString m_failure;
    QString m_relayed;
};

// Awaits a worker's work the way code that turns every standard failure into a text would.
QCoro::Task<QString> describingFailures(Worker* worker, Gate* gate, QString name, int* handled) {
    try {
        QString value = co_await worker->fetchOrThrow(gate, std::move(name));
        co_return value;
    } catch (const std::exception& error) {
        ++*handled;
        co_return Error::describe(error);
    }
}
} // namespace

class AttemptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handsBackTheValueOrTheFailure_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("returns") << false;
        QTest::newRow("throws") << true;
    }

    void handsBackTheValueOrTheFailure() {
        QFETCH(bool, fail);
        Gate gate;
        int steps = 0;
        Worker worker(&steps);
        const QString name = onHeap(u"plan.json");
        QCoro::Task<QString> task = worker.fetch(&gate, name);
        gate.open(fail);
        const TaskOutcome<QString> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.failed());
        QCOMPARE(steps, 1);
        QCOMPARE(*outcome.value, fail ? QString() : name);
        QCOMPARE(worker.failure(),
                 fail ? PrivateFileError(PrivateFileError::Kind::tooLarge, name).description() : QString());
    }

    void ownedPassesTheFailureOn() {
        Gate gate;
        int steps = 0;
        Worker worker(&steps);
        QCoro::Task<QString> task = worker.fetchOrThrow(&gate, onHeap(u"plan.json"));
        gate.open(true);
        const TaskOutcome<QString> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.errorAs<PrivateFileError>().has_value());
        QCOMPARE(steps, 0);
    }

    void attemptKnowsTheFailuresType() {
        Gate gate;
        QCoro::Task<Attempt<QString>> task = attempt(&gate, nameAfter(&gate, onHeap(u"plan.json")));
        gate.open(true);
        const TaskOutcome<Attempt<QString>> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.value.has_value());
        QVERIFY(!*outcome.value);
        QVERIFY(outcome.value->failureAs<PrivateFileError>().has_value());
        QVERIFY(!outcome.value->failureAs<std::runtime_error>().has_value());
    }

    // The worker dies while its work waits: the code after the await never runs, the task ends with
    // WorkAbandoned, and the helpers that start detached work or hand outcomes to views stay silent.
    void endsTheWorkOnceTheOwnerIsGone_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("the work returns") << false;
        QTest::newRow("the work fails") << true;
    }

    void endsTheWorkOnceTheOwnerIsGone() {
        QFETCH(bool, fail);
        LogCapture log;
        Gate gate;
        int steps = 0;
        auto awaited = std::make_unique<Worker>(&steps);
        auto detached = std::make_unique<Worker>(&steps);
        auto handed = std::make_unique<Worker>(&steps);
        QObject view;
        int viewCalls = 0;

        QCoro::Task<QString> task = awaited->fetch(&gate, onHeap(u"plan.json"));
        runDetached(valueDropped(detached->fetchOrThrow(&gate, onHeap(u"plan.json"))),
                    QStringLiteral("Fetching failed"), Log::Category::timer);
        whenDone(
            handed->fetch(&gate, onHeap(u"plan.json")), &view, [&](const QString&) { ++viewCalls; },
            [&](const QString&) { ++viewCalls; });
        awaited.reset();
        detached.reset();
        handed.reset();
        gate.open(fail);

        const TaskOutcome<QString> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.errorAs<WorkAbandoned>().has_value());
        QCoreApplication::processEvents();
        QCOMPARE(steps, 0);
        QCOMPARE(viewCalls, 0);
        QCOMPARE(log.lines(), QStringList());
    }

    // A worker awaiting another's work ends too when the other one is gone, though it lives itself.
    void anAbandonedWorkEndsThoseAwaitingIt() {
        Gate gate;
        int steps = 0;
        Worker relay(&steps);
        auto source = std::make_unique<Worker>(&steps);
        QCoro::Task<> task = relay.relay(source.get(), &gate, onHeap(u"plan.json"));
        source.reset();
        gate.open();
        const TaskOutcome<void> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.errorAs<WorkAbandoned>().has_value());
        QCOMPARE(steps, 0);
        QCOMPARE(relay.relayed(), QString());
    }

    // WorkAbandoned is no std::exception: a handler of the standard failures takes the work's own failure
    // but lets the abandonment pass, so nothing after it runs for a dead object; Error::describe still
    // names it.
    void aStandardHandlerLetsTheAbandonmentPass_data() {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("the owner lives, the work fails") << false;
        QTest::newRow("the owner is gone") << true;
    }

    void aStandardHandlerLetsTheAbandonmentPass() {
        QFETCH(bool, ownerGone);
        Gate gate;
        int steps = 0;
        int handled = 0;
        auto worker = std::make_unique<Worker>(&steps);
        QCoro::Task<QString> task = describingFailures(worker.get(), &gate, onHeap(u"plan.json"), &handled);
        if (ownerGone) {
            worker.reset();
        }
        gate.open(true);

        const TaskOutcome<QString> outcome = awaitTask(std::move(task));
        QVERIFY(outcome.finished);
        QCOMPARE(steps, 0);
        QCOMPARE(handled, ownerGone ? 0 : 1);
        QCOMPARE(outcome.errorAs<WorkAbandoned>().has_value(), ownerGone);
        if (ownerGone) {
            QCOMPARE(outcome.errorDescription(), QStringLiteral("the work's owner is gone"));
        } else {
            QVERIFY(outcome.value->contains(QStringLiteral("plan.json")));
        }
    }

    void aCallbackRunsOnlyWhileItsObjectLives() {
        auto object = std::make_unique<QObject>();
        int runs = 0;
        const auto callback = whileAliveCallback(object.get(), [&runs](QObject&, int times) -> QCoro::Task<> {
            runs += times;
            co_return;
        });
        QVERIFY(awaitTask(callback(2)).finished);
        object.reset();
        QVERIFY(awaitTask(callback(3)).finished);
        QCOMPARE(runs, 2);
    }
};

PENDLOW_TEST_MAIN(AttemptTest)
#include "tst_Attempt.moc"
