// pendlow-quit-with-reads <Firefox session file> <released|held>: builds the whole application with fake
// services over a Firefox profile holding the given session file, and starts two address tests, whose
// reads of the session files cannot start yet: every thread of the global pool is taken by work that
// waits until told. Then it quits the event loop as the Quit button and SIGTERM do, and tears everything
// down. "released": the pool's threads are let go once the event loop has stopped, so the reads run
// while no event loop takes their results; "held": they are never let go, so the reads never even
// start. Either way the application object must go, and the process must end as pendlow's main ends it
// (ProcessEnd::afterQuit). Prints "ended" just before that last step; exits with 0.
#include "support/AppRig.h"
#include "support/TestMain.h"

#include "app/PendlowApp.h"
#include "app/ProcessEnd.h"
#include "core/PoolHandoff.h"
#include "services/usage/BrowserUrlProbe.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
int fail(const char* what) {
    std::fprintf(stderr, "pendlow-quit-with-reads: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char* argv[]) {
    testsupport::prepareTestProcess();
    QApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[2], "released") != 0 && std::strcmp(argv[2], "held") != 0)) {
        return fail("usage: pendlow-quit-with-reads <Firefox session file> <released|held>");
    }
    const bool released = std::strcmp(argv[2], "released") == 0;
    QTemporaryDir home;
    const QString firefox = home.path() + QStringLiteral("/.mozilla/firefox");
    const QString backups = firefox + QStringLiteral("/p.default/sessionstore-backups");
    QFile ini(firefox + QStringLiteral("/profiles.ini"));
    if (!QDir().mkpath(backups) ||
        !QFile::copy(QFile::decodeName(argv[1]), backups + QStringLiteral("/recovery.jsonlz4")) ||
        !ini.open(QIODevice::WriteOnly) ||
        ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n") < 0) {
        return fail("cannot make the Firefox profile");
    }
    ini.close();
    qputenv("HOME", QFile::encodeName(home.path()));

    // Every thread of the global pool waits until let go.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore taken;
    QSemaphore letGo;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([&taken, &letGo] {
            taken.release();
            letGo.acquire();
        });
    }
    if (!taken.tryAcquire(threads, 60000)) {
        return fail("the pool's threads were not all taken");
    }

    int status = 0;
    {
        AppRig rig;
        std::unique_ptr<PendlowApp> pendlow = rig.makeApp();
        // Two address tests: the first one starts a read of the Firefox files, the second one's question
        // waits for it; the read waits for a thread of the pool.
        QCoro::Task<BrowserUrlProbeResult> first = pendlow->browserUrlProbe()->run();
        QCoro::Task<BrowserUrlProbeResult> second = pendlow->browserUrlProbe()->run();
        if (PoolHandoff::pending() < 2) {
            status = fail("no question waits for a read at the quit");
        }
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        QApplication::exec();
        if (released) {
            letGo.release(threads); // the reads run now, with no event loop to deliver their results
        }
        pendlow.reset();
        if (PoolHandoff::pending() != 0) {
            status = fail("questions still wait for reads after the application went");
        }
    }
    std::printf("ended\n");
    std::fflush(stdout);
    return ProcessEnd::afterQuit(status);
}
