/*
 * Writes the bytes to the path after creating any missing folders, then backdates the file; any
 * step that fails ends the running test.
 */
#include "support/AgedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/time.h>

#include <ctime>

void AgedFile::write(const QString& path, const QByteArray& bytes, int secondsAgo) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const timeval then{std::time(nullptr) - secondsAgo, 0};
    // utimes takes the access time and then the modification time, and both get the same moment.
    const timeval times[2] = {then, then};
    QVERIFY(utimes(QFile::encodeName(path).constData(), times) == 0);
}
