#include "support/UnwrittenFifo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnwrittenFifo::UnwrittenFifo(QString path)
    : m_path(std::move(path)) {
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    QVERIFY2(::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0, qPrintable(m_path));
}

UnwrittenFifo::~UnwrittenFifo() {
    QFile::remove(m_path);
}

bool UnwrittenFifo::readEndsWithin(const std::function<void()>& read, int boundMs) const {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::thread reader([&] {
        read();
        const std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    const bool inTime = changed.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return ended; });
    lock.unlock();
    // A read stuck in its open: a writer that comes and goes lets it through, to an empty FIFO. A read
    // that opens the FIFO more than once is let through each time.
    const QByteArray name = QFile::encodeName(m_path);
    QElapsedTimer releasing;
    releasing.start();
    for (;;) {
        {
            const std::lock_guard check(mutex);
            if (ended) {
                break;
            }
        }
        if (releasing.elapsed() > boundMs) {
            qFatal("a read of the FIFO %s stays stuck after its writers came and went", name.constData());
        }
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
        QThread::msleep(10);
    }
    reader.join();
    return inTime;
}
