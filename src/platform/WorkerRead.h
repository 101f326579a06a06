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
class WorkerRead {
public:
    static QCoro::Task<BrowserTab> tab(std::function<BrowserTab()> read);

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
