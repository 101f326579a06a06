// One process at a time on a lock file: a second one is refused and told who holds it, the lock goes
// with its holder however the holder ends (SIGKILL included), and whatever a former holder left in the
// file is taken over.
#include "support/TestMain.h"

#include "platform/process/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray ownLine() {
    return QByteArray::number(qint64(::getpid())) + '\n';
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A process of its own that takes the lock, then holds it until it is let go or killed. The lock object
// is made before the fork: an InstanceLock's child allocates nothing.
class Holder {
public:
    explicit Holder(const QString& path) {
        InstanceLock lock(path);
        start([&lock] { return lock.tryLock(); });
    }
    // The same with the QLockFile a former version held.
    explicit Holder(QLockFile& formerLock) {
        start([&formerLock] {
            return formerLock.tryLock(0) ? InstanceLock::Outcome::held : InstanceLock::Outcome::heldElsewhere;
        });
    }
    ~Holder() {
        if (m_pid > 0) {
            end(SIGKILL);
        }
        if (m_release >= 0) {
            ::close(m_release);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    qint64 pid() const { return m_pid; }
    InstanceLock::Outcome outcome() const { return m_outcome; }

    // Ends the process: lets it go (0) or sends it the signal. Its wait status.
    int end(int signalNumber = 0) {
        if (signalNumber == 0) {
            ::close(m_release);
            m_release = -1;
        } else {
            ::kill(pid_t(m_pid), signalNumber);
        }
        int status = -1;
        while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    template <typename TakeLock>
    void start(TakeLock takeLock) {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char outcome = char(takeLock());
            [[maybe_unused]] const auto written = ::write(ready[1], &outcome, 1);
            char byte = 0;
            // Until the test lets it go, or ends.
            while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char outcome = -1;
        if (m_pid > 0 && ::read(ready[0], &outcome, 1) == 1) {
            m_outcome = InstanceLock::Outcome(outcome);
        }
        ::close(ready[0]);
    }

    qint64 m_pid = -1;
    int m_release = -1;
    // A child that never answered counts as unavailable.
    InstanceLock::Outcome m_outcome = InstanceLock::Outcome::unavailable;
};
} // namespace

class InstanceLockTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString lockPath() const { return m_folder.filePath(QStringLiteral("pendlow.lock")); }

private Q_SLOTS:
    void init() { QFile::remove(lockPath()); }

    void refusesASecondProcessAndNamesTheHolder() {
        Holder holder(lockPath());
        QCOMPARE(holder.outcome(), InstanceLock::Outcome::held);
        QCOMPARE(contentOf(lockPath()), QByteArray::number(holder.pid()) + '\n');

        InstanceLock second(lockPath());
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::heldElsewhere);
        QCOMPARE(second.holder(), holder.pid());
        // Refused, the second leaves the holder's file as it was.
        QCOMPARE(contentOf(lockPath()), QByteArray::number(holder.pid()) + '\n');

        // The holder ends normally: the lock goes with it, and the next one takes it.
        const int status = holder.end();
        QVERIFY(WIFEXITED(status));
        QCOMPARE(second.tryLock(), InstanceLock::Outcome::held);
        QCOMPARE(contentOf(lockPath()), ownLine());
    }

    void takesOverFromAHolderKilledHard() {
        {
            Holder holder(lockPath());
            QCOMPARE(holder.outcome(), InstanceLock::Outcome::held);
            const int status = holder.end(SIGKILL);
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGKILL);
        }
        // The killed holder's id is still in the file: nothing cleaned up after it.
        InstanceLock next(lockPath());
        QCOMPARE(next.tryLock(), InstanceLock::Outcome::held);
        QCOMPARE(contentOf(lockPath()), ownLine());

        // And now this process is the holder another one is told of.
        Holder refused(lockPath());
        QCOMPARE(refused.outcome(), InstanceLock::Outcome::heldElsewhere);
    }

    void releasedWhenTheObjectGoes() {
        InstanceLock other(lockPath());
        {
            InstanceLock first(lockPath());
            QCOMPARE(first.tryLock(), InstanceLock::Outcome::held);
            QCOMPARE(first.tryLock(), InstanceLock::Outcome::held);
            // A second open of the file is kept out even in the same process.
            QCOMPARE(other.tryLock(), InstanceLock::Outcome::heldElsewhere);
            QCOMPARE(other.holder(), qint64(::getpid()));
        }
        QCOMPARE(other.tryLock(), InstanceLock::Outcome::held);
    }

    // A former version held a QLockFile on the same path: while it runs, it is respected and named;
    // the file its killed holder left is taken over.
    void respectsAndTakesOverAFormerVersionsLock() {
        QLockFile formerLock(lockPath());
        Holder former(formerLock);
        QCOMPARE(former.outcome(), InstanceLock::Outcome::held);
        InstanceLock lock(lockPath());
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::heldElsewhere);
        QCOMPARE(lock.holder(), former.pid());

        const QByteArray formerLine = QByteArray::number(former.pid()) + '\n';
        former.end(SIGKILL);
        QVERIFY(contentOf(lockPath()).startsWith(formerLine));
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::held);
        QCOMPARE(contentOf(lockPath()), ownLine());
    }

    void takesOverWhatAFormerHolderLeft_data() {
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("the id of a running process that holds nothing")
            << QByteArray::number(qint64(::getppid())) + '\n';
        QTest::newRow("a longer id than ours") << QByteArray("987654321098\n");
        QTest::newRow("an empty file") << QByteArray();
        QTest::newRow("no number") << QByteArray("\xff\x00garbage\n", 10);
    }
    void takesOverWhatAFormerHolderLeft() {
        QFETCH(QByteArray, left);
        QFile file(lockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(left), left.size());
        file.close();

        InstanceLock lock(lockPath());
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::held);
        QCOMPARE(contentOf(lockPath()), ownLine());
    }

    void unavailableWhereNoFileCanBeWritten_data() {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("a missing folder") << QStringLiteral("missing/pendlow.lock");
        QTest::newRow("a folder in the file's place") << QStringLiteral("taken");
    }
    void unavailableWhereNoFileCanBeWritten() {
        QFETCH(QString, relativePath);
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("taken")));
        InstanceLock lock(m_folder.filePath(relativePath));
        QCOMPARE(lock.tryLock(), InstanceLock::Outcome::unavailable);
        QVERIFY(!lock.errorString().isEmpty());
        QCOMPARE(lock.holder(), qint64(0));
    }
};

PENDLOW_TEST_MAIN(InstanceLockTest)
#include "tst_InstanceLock.moc"
