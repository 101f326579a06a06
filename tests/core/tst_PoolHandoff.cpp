// The application goes while pool work is handed back to it: the resumption the global pool's work
// posts as the application waits for that pool is dropped with the application's event queue, and the
// work of a private pool that ends after the application is gone posts nothing. Neither coroutine is
// resumed, nothing stays pending, and nothing hangs (a queued call whose destruction posted an event
// would deadlock on the event queue's lock here). Not a QtTest: the test owns the application, so that
// it can destroy it; the exit status tells, and the sanitizer build sees any touch of what is gone.
#include "support/OwnedCoroutine.h"
#include "support/TestData.h"

#include "core/PoolAwaiter.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
OwnedCoroutine awaitWork(std::function<QString()> work, QThreadPool* pool, QString* got) {
    PoolAwaiter<QString> awaiter(std::move(work), pool);
    *got = co_await awaiter;
}

std::function<QString()> behindGate(QSemaphore* gate, QString name) {
    return [gate, name] {
        gate->acquire();
        return name;
    };
}

int failures = 0;

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}
} // namespace

int main(int argc, char* argv[]) {
    QThreadPool writer;
    QSemaphore globalGate;
    QSemaphore writerGate;
    QString fromGlobal;
    QString fromWriter;
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    OwnedCoroutine onGlobal = awaitWork(behindGate(&globalGate, onHeap(u"global")), nullptr, &fromGlobal);
    OwnedCoroutine onWriter = awaitWork(behindGate(&writerGate, onHeap(u"writer")), &writer, &fromWriter);
    check(PoolHandoff::pending() == 2, "both works are pending");

    // The application waits for the global pool as it goes; that work ends meanwhile.
    globalGate.release();
    app.reset();
    // The private pool's work ends once the application is gone.
    writerGate.release();
    writer.waitForDone();

    check(fromGlobal.isEmpty() && !onGlobal.finished(), "the global pool's work resumed nothing");
    check(fromWriter.isEmpty() && !onWriter.finished(), "the private pool's work resumed nothing");
    check(PoolHandoff::pending() == 0, "no handoff is pending");
    if (failures == 0) {
        std::puts("PASS");
    }
    return failures == 0 ? 0 : 1;
}
