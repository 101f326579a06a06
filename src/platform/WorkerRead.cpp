#include "platform/WorkerRead.h"

#include <QCoroFuture>

QCoro::Task<BrowserTab> WorkerRead::tab(std::function<BrowserTab()> read) {
    QFuture<BrowserTab> future = start(std::move(read));
    const BrowserTab tab = co_await future;
    co_return tab;
}
