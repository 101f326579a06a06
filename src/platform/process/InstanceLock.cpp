#include "platform/process/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// A holder writes its id right after it takes the lock: a start that finds the lock taken in that
// moment reads the former holder's id (or none) and looks again, this many times 2 ms apart.
constexpr int holderReadAttempts = 50;
constexpr long holderReadPauseNs = 2'000'000;

bool isRunning(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The decimal digits at the start of the file; 0 when there are none.
qint64 leadingNumber(int fd) {
    char text[32];
    const ssize_t length = ::pread(fd, text, sizeof text, 0);
    qint64 number = 0;
    for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9' && number < 100'000'000'000; ++i) {
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// The running process the file names, waiting out a holder that has not written its id yet; else
// whatever number the file names (0 for none).
qint64 holderNamedIn(int fd) {
    qint64 pid = 0;
    for (int attempt = 0; attempt < holderReadAttempts; ++attempt) {
        pid = leadingNumber(fd);
        if (isRunning(pid)) {
            return pid;
        }
        const timespec pause{0, holderReadPauseNs};
        ::nanosleep(&pause, nullptr);
    }
    return pid;
}
} // namespace

InstanceLock::InstanceLock(const QString& path)
    : m_path(QFile::encodeName(path)) {}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

InstanceLock::Outcome InstanceLock::tryLock() {
    if (m_fd >= 0) {
        return Outcome::held;
    }
    m_holder = 0;
    const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        m_error = errno;
        return Outcome::unavailable;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        m_error = errno;
        if (m_error == EWOULDBLOCK) {
            m_holder = holderNamedIn(fd);
        }
        ::close(fd);
        return m_error == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::unavailable;
    }
    m_fd = fd;
    m_error = 0;
    // The id, then the file cut after it: a reader meanwhile sees the former text or ours, never a
    // file emptied in between.
    char text[24];
    int length = 0;
    for (qint64 pid = ::getpid(); pid > 0; pid /= 10) {
        text[length++] = char('0' + pid % 10);
    }
    for (int i = 0; i < length / 2; ++i) {
        std::swap(text[i], text[length - 1 - i]);
    }
    text[length++] = '\n';
    // Without the id the lock still holds; a refused start then names no process.
    if (::pwrite(m_fd, text, size_t(length), 0) == length) {
        [[maybe_unused]] const int cut = ::ftruncate(m_fd, length);
    }
    return Outcome::held;
}

QString InstanceLock::errorString() const {
    return m_error == 0 ? QString() : qt_error_string(m_error);
}
