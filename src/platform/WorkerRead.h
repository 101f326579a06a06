#pragma once

#include "platform/BrowserTab.h"

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

// Runs a browser source's file reading on a pool thread, so that no file is read on the GUI thread,
// and resumes the caller with its tab there.
//
// A read's result reaches its caller through events of the GUI thread. At the application's end
// finishAll() runs them, so that nothing of a read is left for the application object's own clean-up.
class WorkerRead {
public:
    static QCoro::Task<BrowserTab> tab(std::function<BrowserTab()> read);

    // Held by a coroutine for as long as it awaits a read (a named local before its first co_await),
    // so that finishAll() knows whom to wait for.
    class Awaiting {
    public:
        Awaiting();
        ~Awaiting();
        Awaiting(const Awaiting&) = delete;
        Awaiting& operator=(const Awaiting&) = delete;
    };

    // Waits for the pool's work, then delivers this thread's events (read results, the coroutines
    // resumed by them, the reads those start) until no coroutine awaits a read any more, and deletes
    // what the resumed coroutines left for deletion. For the owner of the readers to call once they
    // stopped asking, before the application object goes; GUI thread.
    static void finishAll();
    // How many coroutines await a read (tests).
    static int awaitingCount();

    // Starts the reading on a pool thread; its result arrives through the future.
    template <typename T>
    static QFuture<T> start(std::function<T()> read) {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        QThreadPool::globalInstance()->start([promise, read = std::move(read)] {
            promise->addResult(read());
            promise->finish();
        });
        return future;
    }
};
