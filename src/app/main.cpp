#include "app/PendlowApp.h"
#include "app/ProcessEnd.h"
#include "core/AppPaths.h"
#include "core/Log.h"
#include "core/PrivateFile.h"
#include "platform/process/HeapTrim.h"
#include "platform/process/InstanceLock.h"
#include "platform/process/TerminationSignals.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // SIGTERM, SIGINT and SIGHUP (the session's terminal or login going away) quit the event loop
    // normally, so the usage day is saved first. Caught from the first moment: one that comes while the
    // application is being built waits and quits the event loop as soon as it runs.
    TerminationSignals::install({SIGTERM, SIGINT, SIGHUP});
    // A large block (a browser's session file read on a pool thread) goes back to the system when it
    // is freed, not into the heap for good.
    HeapTrim::keepLargeBlocksMapped();
    // Qt's xcb backend flushes its backing stores through MIT-SHM, and the X server answers every such
    // flush with a completion event, so each repaint of the tray icon (once a second with a running
    // timer) woke the process a second time just to read that answer. Plain PutImage requests of a
    // tray icon's few pixels cost nothing noticeable and are not answered. A value the user set wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pendlow"));
    QApplication::setDesktopFileName(QStringLiteral("pendlow"));
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, &QCoreApplication::quit);

    // One Pendlow per data folder (normally one per user): two would record usage into the same day
    // file. The lock lives in the data folder itself, so every start that would write there meets it,
    // whatever its session's runtime folder.
    const QString dataRoot = AppPaths::dataRoot();
    if (!PrivateFile::ensureFolder(dataRoot)) {
        Log::console(
            QStringLiteral("Pendlow cannot create its data folder %1; this start ends here.").arg(dataRoot),
            Log::Stream::standardError);
        return 1;
    }
    // A kernel lock on the open file: released when the process ends, however it ends, and never
    // flushed to the disk (no wait before the tray icon). What a crashed holder left is taken over.
    InstanceLock instanceLock(dataRoot + QStringLiteral("/pendlow.lock"));
    const InstanceLock::Outcome locked = instanceLock.tryLock();
    if (locked == InstanceLock::Outcome::heldElsewhere) {
        Log::console(QStringLiteral("Pendlow is already running (process %1); this start ends here.")
                         .arg(instanceLock.holder()),
                     Log::Stream::standardError);
        return 0;
    }
    if (locked == InstanceLock::Outcome::unavailable) {
        // A read-only data folder: no instance can write there, so none is kept out; the saves say why.
        Log::console(QStringLiteral("Pendlow cannot lock its data folder %1 (%2); it runs without the lock.")
                         .arg(dataRoot, instanceLock.errorString()),
                     Log::Stream::standardError);
    }

    int status = 0;
    {
        PendlowApp pendlow;
        pendlow.launch();
        status = app.exec();
    }
    // The application's objects are gone (the usage storage waited for its writes); what they handed to
    // the pools ends now, while the application still takes the resumptions back: nothing of it is left
    // queued when the application goes, and a read that cannot end does not hold the process.
    return ProcessEnd::afterQuit(status);
}
