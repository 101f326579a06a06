#pragma once

#include <QObject>

// Tells the questions waiting for a session read (see SessionReads) that it ended and its answer is
// kept: each of them awaits readEnded() with qCoro, and resumes from this thread's events.
class SessionReadEvents : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void readEnded();
};
