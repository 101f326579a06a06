/*
 * Runs the secret-tool command: store passes the value on standard input, and clear removes items
 * by the same two attributes.
 */
#include "support/SecretTool.h"

#include <QProcess>

bool SecretTool::store(const QString& service, const QString& key, const QString& value) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=x"), QStringLiteral("user"), key,
                QStringLiteral("server"), service});
    // secret-tool store reads the secret from standard input; closing it ends the input.
    tool.write(value.toUtf8());
    tool.closeWriteChannel();
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool SecretTool::clear(const QString& service, const QString& key) {
    // execute blocks until the tool ends; it answers -2 when the tool cannot start and -1 when it
    // crashes, so only 0 passes.
    return QProcess::execute(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("user"),
                                                             key, QStringLiteral("server"), service}) == 0;
}
