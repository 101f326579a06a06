#pragma once

#include <QByteArray>
#include <QString>

// One process at a time on a lock file: a kernel lock (flock) on the open file, which the kernel
// releases the moment the process ends, however it ends (a crash or SIGKILL leaves nothing stale to
// clean up), and which costs no write to the disk. The holder writes its process id into the file (a
// plain write, never flushed) so that a refused start can name it. The file stays in place after the
// holder ends; the lock, not the file, says whether someone holds it, so whatever a former holder
// left there is taken over. A lock file written by QLockFile (the id on its first line, then its own
// lines) reads the same, and a QLockFile holder keeps a flock on it too, which this lock respects.
class InstanceLock {
public:
    enum class Outcome {
        // This process holds the lock until it ends or the object goes.
        held,
        // Another open of the file holds it, normally another process: holder() names it.
        heldElsewhere,
        // The file cannot be opened for writing (a read-only folder) or locked: errorString() says why.
        unavailable,
    };

    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting. Allocates nothing, so that a child process may call it between
    // fork and exec.
    Outcome tryLock();
    // The process id the file names after tryLock() gave heldElsewhere; 0 when it names none.
    qint64 holder() const { return m_holder; }
    // Why tryLock() gave unavailable.
    QString errorString() const;

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
    qint64 m_holder = 0;
};
