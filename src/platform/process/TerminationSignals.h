#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns the given termination signals (SIGTERM, SIGINT, ...) into a Qt signal on the event loop, so
// that a process ends its work in order: the tray application saves the usage day, the web helper
// shuts its web engine down (the profile's cookies and storage are written). The handler only
// writes to a socket; received() is emitted on the GUI thread.
//
// Two steps, so that no moment of the start is left to the default action (the process killed
// before it saved anything): install() catches the signals from main's first line on, long before the
// application object exists; a signal caught then waits in the socket. An instance, made once the
// application object exists, watches the socket and reports such a signal on the event loop's first
// turn, then every later one. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Catches these signals from now on. Call it first thing in main, before any thread starts;
    // calling it again adds signals. Where the socket cannot be made, the default actions stay.
    static void install(const QList<int>& signalNumbers);

    // Reports what install() catches. Destroyed, it gives the signals their default actions back.
    explicit TerminationSignals(QObject* parent = nullptr);
    // install(signalNumbers), then as above: for a program whose first moments need no such care.
    explicit TerminationSignals(const QList<int>& signalNumbers, QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received();

private:
    void watch();

    QSocketNotifier* m_notifier = nullptr;
};
