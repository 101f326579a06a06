/*
 * Starts a session bus of its own (dbus-daemon) and a gnome-keyring-daemon on it, each with its
 * own data and runtime folders, then runs the current test function again in a child process whose
 * environment points at that bus. The constructor fills m_environment and m_ready, which isReady
 * and runChild then read, so a session is only usable after it is built and ready. ranInOwnSession
 * is what a test calls first: in the parent it does all of this and returns true, and in the child
 * it returns false so the test goes on. The static helpers reach the Secret Service on whatever
 * session bus the calling process has, which in the child is the keyring of its own.
 */
#include "support/OwnKeyringSession.h"

#include "platform/secrets/SecretServiceSecret.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QTest>

namespace {
// Only whether this variable is set counts (isChild); the child gets it as "1" from runChild.
const char* const kChildEnv = "PENDLOW_TEST_OWN_KEYRING";
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

// A fresh interface on each call, always on this process's session bus: in the child that bus is
// the session's own.
QDBusInterface secretService() {
    return QDBusInterface(kSecrets, kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                          QDBusConnection::sessionBus());
}

QDBusObjectPath defaultCollection() {
    // The "default" alias answers the default collection's path; a reply without arguments gives a
    // null path, which the callers pass on as it is.
    const QDBusMessage reply = secretService().call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return reply.arguments().isEmpty() ? QDBusObjectPath()
                                       : qdbus_cast<QDBusObjectPath>(reply.arguments().first());
}
} // namespace

OwnKeyringSession::OwnKeyringSession() {
    // Without the temporary folder nothing is started and m_ready stays false, so isReady answers
    // false.
    if (!m_dir.isValid()) {
        return;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    // The XDG base directory specification asks that the runtime folder be readable, writable and
    // searchable by its owner alone.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // --nofork keeps the daemon as this QProcess so the destructor can stop it; --print-address=1
    // writes the bus address as one line on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    // Waits up to 10 s for that address line; without it the session is left not ready.
    if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000)) {
        return;
    }
    // The first line is the address, trimmed of its line break.
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    // The child and the keyring get the system environment with only the bus address and both XDG
    // folders replaced.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    m_keyring.setProcessEnvironment(m_environment);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    m_keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted()) {
        return;
    }
    // --unlock has the daemon read the password from standard input; closing the channel ends that
    // input.
    m_keyring.write(password.toUtf8());
    m_keyring.closeWriteChannel();
    // A named connection to the new bus, since this process's own session bus is still the outer
    // one.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("own-keyring-probe"));
    // Asks up to 200 times, 50 ms apart (about 10 s), until the secrets service is registered on
    // the new bus.
    for (int i = 0; i < 200 && !m_ready; ++i) {
        m_ready = bus.interface() && bus.interface()->isServiceRegistered(kSecrets);
        if (!m_ready) {
            QTest::qWait(50);
        }
    }
    // Drops the probe connection: connectToBus with a name already in use answers the old
    // connection, so a later session in this process would probe the wrong bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("own-keyring-probe"));
}

OwnKeyringSession::~OwnKeyringSession() {
    // The keyring is stopped before the bus it is registered on; each gets 5 s to end on terminate
    // before it is killed.
    for (QProcess* process : {&m_keyring, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
}

bool OwnKeyringSession::isChild() {
    return qEnvironmentVariableIsSet(kChildEnv);
}

bool OwnKeyringSession::ranInOwnSession() {
    if (isChild()) {
        return false;
    }
    OwnKeyringSession session;
    // QVERIFY2 returns from the function it is in; inside the lambda that return stays there, so
    // the failure is recorded and this still returns true.
    [&] { QVERIFY2(session.isReady(), "gnome-keyring did not start on a bus of its own"); }();
    if (session.isReady()) {
        // One data row per child.
        const QString row =
            QTest::currentDataTag() ? QStringLiteral(":%1").arg(QTest::currentDataTag()) : QString();
        [&] { QVERIFY(session.runChild(QString::fromLatin1(QTest::currentTestFunction()) + row)); }();
    }
    return true;
}

bool OwnKeyringSession::runChild(const QString& testFunction) {
    QProcess child;
    QProcessEnvironment environment = m_environment;
    environment.insert(QString::fromLatin1(kChildEnv), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // This same test program with the function name as its only argument, so QtTest runs just that
    // function.
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    // A child still running after 120 s is killed and counts as failed.
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

bool OwnKeyringSession::storeFromOutside(const QString& service, const QString& key, const QString& value) {
    // The secret only: the a{ss} of the attributes is for the code under test to register.
    qDBusRegisterMetaType<SecretServiceSecret>();
    // The "plain" algorithm opens a session without encryption; its reply is the output variant
    // and the session path, hence the two arguments.
    const QDBusMessage opened = secretService().call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                                     QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2) {
        return false;
    }
    // The secret carries the session path, empty parameters, the value as UTF-8 and its content
    // type.
    const SecretServiceSecret secret{qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)),
                                     {},
                                     value.toUtf8(),
                                     QStringLiteral("text/plain")};
    const QMap<QString, QString> attributes{{QStringLiteral("user"), key},
                                            {QStringLiteral("server"), service},
                                            {QStringLiteral("type"), QStringLiteral("plaintext")}};
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("Stored elsewhere")},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    QDBusInterface collection(kSecrets, defaultCollection().path(),
                              QStringLiteral("org.freedesktop.Secret.Collection"),
                              QDBusConnection::sessionBus());
    const QDBusMessage created =
        collection.call(QStringLiteral("CreateItem"), properties, QVariant::fromValue(secret), true);
    return created.type() == QDBusMessage::ReplyMessage;
}

bool OwnKeyringSession::lockDefaultCollection() {
    const QList<QDBusObjectPath> objects{defaultCollection()};
    // Lock takes a list of object paths; only the default collection is in it.
    const QDBusMessage reply = secretService().call(QStringLiteral("Lock"), QVariant::fromValue(objects));
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool OwnKeyringSession::isDefaultCollectionLocked() {
    QDBusInterface properties(kSecrets, defaultCollection().path(),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::sessionBus());
    // Properties.Get answers the value wrapped in a variant, which is unwrapped below; a reply
    // without arguments reads as unlocked.
    const QDBusMessage reply = properties.call(
        QStringLiteral("Get"), QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked"));
    return !reply.arguments().isEmpty() &&
           qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}
