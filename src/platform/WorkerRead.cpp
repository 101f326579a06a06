#include "platform/WorkerRead.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QEvent>

#include <atomic>

namespace {
std::atomic<int> awaitingReads{0};
// Each round delivers what the round before queued; a read's result reaches its coroutine in a few.
// The bound ends the wait should a coroutine keep starting reads.
constexpr int maxRounds = 1000;
} // namespace

WorkerRead::Awaiting::Awaiting() {
    ++awaitingReads;
}

WorkerRead::Awaiting::~Awaiting() {
    --awaitingReads;
}

int WorkerRead::awaitingCount() {
    return awaitingReads;
}

void WorkerRead::finishAll() {
    QThreadPool::globalInstance()->waitForDone();
    if (awaitingReads == 0) {
        return;
    }
    for (int round = 0; round < maxRounds && awaitingReads > 0; ++round) {
        QCoreApplication::sendPostedEvents();
        QThreadPool::globalInstance()->waitForDone();
    }
    // The watchers that resumed the coroutines go through deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QCoro::Task<BrowserTab> WorkerRead::tab(std::function<BrowserTab()> read) {
    const Awaiting awaiting;
    QFuture<BrowserTab> future = start(std::move(read));
    const BrowserTab tab = co_await future;
    co_return tab;
}
