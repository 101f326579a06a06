/*
 * Builds a settings store whose file lives in a temporary folder of its own.
 */
#include "TestSettings.h"

#include <QFile>
#include <QtGlobal>

TestSettings::TestSettings()
    : SettingsFileService(folder.filePath(QStringLiteral("Pendlow.conf"))) {
    if (!folder.isValid()) {
        qFatal("no temporary folder for the settings: %s", qPrintable(folder.errorString()));
    }
}

void TestSettings::linkToNullDevice() {
    // QFile::link will not replace an existing file, so the old one goes first.
    QFile::remove(fileName());
    if (!QFile::link(QStringLiteral("/dev/null"), fileName())) {
        qFatal("could not link %s to /dev/null", qPrintable(fileName()));
    }
}
