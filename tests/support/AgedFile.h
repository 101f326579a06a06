#pragma once

#include <QByteArray>
#include <QString>

// A file written as a browser leaves it: its folders made, its bytes written, and its modification time
// set secondsAgo in the past, so that "newest first" and "unchanged since" have something to go by.
struct AgedFile {
    // Fails the running test where the file cannot be written or dated.
    static void write(const QString& path, const QByteArray& bytes, int secondsAgo);
};
