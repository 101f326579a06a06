// A termination signal becomes received() on the event loop, also one that came before anything
// watched for it (the first moments of a start), and the default actions come back when the watcher
// goes. The test process signals itself with SIGUSR1 and SIGUSR2, whose default action would end it.
#include "support/TestMain.h"

#include "platform/process/TerminationSignals.h"

#include <QSignalSpy>

#include <csignal>

namespace {
bool isCaught(int number) {
    struct sigaction current = {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
           current.sa_handler != SIG_IGN;
}
} // namespace

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSignalBeforeTheWatcherIsReportedOnTheLoop() {
        TerminationSignals::install({SIGUSR2});
        QVERIFY(isCaught(SIGUSR2));
        // Caught while nothing watches, as while the application object is being built.
        QCOMPARE(::raise(SIGUSR2), 0);

        TerminationSignals watcher;
        QSignalSpy received(&watcher, &TerminationSignals::received);
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);

        // Every later one too.
        QCOMPARE(::raise(SIGUSR2), 0);
        QTRY_COMPARE(received.count(), 2);
    }

    void theDefaultActionsComeBackWhenTheWatcherGoes() {
        {
            TerminationSignals watcher({SIGUSR1, SIGUSR2});
            QVERIFY(isCaught(SIGUSR1));
            QVERIFY(isCaught(SIGUSR2));
            QSignalSpy received(&watcher, &TerminationSignals::received);
            QCOMPARE(::raise(SIGUSR1), 0);
            QTRY_COMPARE(received.count(), 1);
        }
        QVERIFY(!isCaught(SIGUSR1));
        QVERIFY(!isCaught(SIGUSR2));
    }
};

PENDLOW_TEST_MAIN(TerminationSignalsTest)
#include "tst_TerminationSignals.moc"
