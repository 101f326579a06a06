#include "platform/process/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalSocket[2] = {-1, -1};
// The signals install() caught, whose default actions the instance gives back.
sigset_t caughtSignals;

void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; a full socket already holds a pending wake-up.
    [[maybe_unused]] const auto written = ::write(signalSocket[1], &byte, 1);
}
} // namespace

void TerminationSignals::install(const QList<int>& signalNumbers) {
    if (signalSocket[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0) {
            signalSocket[0] = signalSocket[1] = -1;
            return;
        }
        sigemptyset(&caughtSignals);
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signalNumbers) {
        if (::sigaction(number, &action, nullptr) == 0) {
            sigaddset(&caughtSignals, number);
        }
    }
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    watch();
}

TerminationSignals::TerminationSignals(const QList<int>& signalNumbers, QObject* parent)
    : QObject(parent) {
    install(signalNumbers);
    watch();
}

void TerminationSignals::watch() {
    if (signalSocket[0] < 0) {
        return;
    }
    // A signal caught before this moment left its byte in the socket: the notifier finds it readable
    // on the event loop's first turn.
    m_notifier = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(signalSocket[0], buffer, sizeof buffer) > 0) {
        }
        Q_EMIT received();
    });
}

TerminationSignals::~TerminationSignals() {
    if (signalSocket[0] < 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&caughtSignals, number) == 1) {
            ::sigaction(number, &action, nullptr);
        }
    }
    sigemptyset(&caughtSignals);
}
