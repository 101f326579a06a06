#include "app/ProcessEnd.h"

#include "core/PoolHandoff.h"

#include <QThreadPool>

#include <cstdio>

#include <unistd.h>

int ProcessEnd::afterQuit(int status) {
    const bool delivered = PoolHandoff::drain();
    if (delivered && QThreadPool::globalInstance()->activeThreadCount() == 0) {
        return status;
    }
    // Whatever still runs works on its own copies; nothing of it is to be saved.
    std::fflush(nullptr);
    ::_exit(status);
}
