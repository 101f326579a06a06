#pragma once

#include "support/TestMain.h"

#include <QString>

#include <functional>

// A FIFO that no program writes, standing where a reader expects a file (another program may leave one
// there). Opening it the blocking way waits for a writer for good. readEndsWithin() runs a read on a
// thread of its own and waits for its end up to a bound; when the read is still stuck then, it lets
// the stuck open through (a writer opens the FIFO and closes it at once), so that the thread ends and
// the test fails instead of hanging the suite.
class UnwrittenFifo {
public:
    // Makes the FIFO (and its folders) at the path; the running test fails where it cannot.
    explicit UnwrittenFifo(QString path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    const QString& path() const { return m_path; }

    // Whether `read` returned within the bound.
    bool readEndsWithin(const std::function<void()>& read, int boundMs = testsupport::hangMs) const;

private:
    QString m_path;
};
