// pendlow-quit-with-reads <Firefox session file>: builds the whole application with fake services, starts
// reads of Firefox's session files that cannot end yet (profiles.ini is a FIFO that a writer thread fills
// only when told; the profile holds the given session file, whose tab ends the address tests there),
// quits the event loop as the Quit button and SIGTERM do, lets the reads end while no event loop runs,
// and tears everything down: the read results are then queued with nobody to take them, and the
// application object must still go. Prints "ended" just before main returns; the caller checks that the
// process then exits, and exits with 0.
#include "support/AppRig.h"
#include "support/TestMain.h"

#include "app/PendlowApp.h"
#include "core/PoolHandoff.h"
#include "services/usage/BrowserUrlProbe.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int waitMs = 60000;

int fail(const char* what) {
    std::fprintf(stderr, "pendlow-quit-with-reads: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
    testsupport::prepareTestProcess();
    QApplication app(argc, argv);
    if (argc != 2) {
        return fail("usage: pendlow-quit-with-reads <Firefox session file>");
    }
    QTemporaryDir home;
    const QString firefox = home.path() + QStringLiteral("/.mozilla/firefox");
    const QString backups = firefox + QStringLiteral("/p.default/sessionstore-backups");
    const QByteArray ini = QFile::encodeName(firefox + QStringLiteral("/profiles.ini"));
    if (!QDir().mkpath(backups) ||
        !QFile::copy(QFile::decodeName(argv[1]), backups + QStringLiteral("/recovery.jsonlz4")) ||
        ::mkfifo(ini.constData(), 0600) != 0) {
        return fail("cannot make the Firefox profile");
    }
    qputenv("HOME", QFile::encodeName(home.path()));

    // The writer's open() returns once a read has opened the FIFO; the first read then waits for its
    // bytes until released. Later openings (a read looks at the file more than once) get them at once.
    QSemaphore opened;
    QSemaphore release;
    std::atomic<bool> stop = false;
    std::signal(SIGPIPE, SIG_IGN); // a reader that went early costs the writer nothing
    std::thread writer([&] {
        for (bool first = true; !stop; first = false) {
            const int fd = ::open(ini.constData(), O_WRONLY | O_CLOEXEC);
            if (first) {
                opened.release();
                release.acquire();
            }
            const char text[] = "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n";
            [[maybe_unused]] const ssize_t written = ::write(fd, text, sizeof(text) - 1);
            ::close(fd);
        }
    });
    // Ends the writer: a reader of our own lets its last opening through.
    const auto stopWriter = [&] {
        stop = true;
        release.release();
        const int reader = ::open(ini.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        ::close(reader);
    };

    int status = 0;
    {
        AppRig rig;
        std::unique_ptr<PendlowApp> pendlow = rig.makeApp();
        // Two address tests: the first one's read of the Firefox files runs, the second one's question
        // waits for it.
        QCoro::Task<BrowserUrlProbeResult> first = pendlow->browserUrlProbe()->run();
        QCoro::Task<BrowserUrlProbeResult> second = pendlow->browserUrlProbe()->run();
        if (!opened.tryAcquire(1, waitMs)) {
            status = fail("no read opened the FIFO");
        }
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        QApplication::exec();
        // The first question awaits its read, the second one waits for it.
        if (PoolHandoff::pending() < 2) {
            status = fail("no coroutine awaits a read at the quit");
        }
        // The read ends now, with no event loop to deliver its result.
        release.release();
        pendlow.reset();
        if (PoolHandoff::pending() != 0) {
            status = fail("coroutines still await reads after the application went");
        }
    }
    stopWriter();
    std::printf("ended\n");
    std::fflush(stdout);
    return status;
}
