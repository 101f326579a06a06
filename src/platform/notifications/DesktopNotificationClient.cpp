/*
 * Talks to the freedesktop notification server over D-Bus. Method calls go through call, a
 * coroutine that sends asynchronously and turns any reply that is not a method reply into a
 * DesktopNotificationError. serverInformation, capabilities, notify and closeNotification each
 * build their arguments and unpack the reply. The server's NotificationClosed and ActionInvoked
 * signals are relayed as Qt signals, and a watcher reports changes of the service's owner.
 * closeNotificationNow is the one call that blocks.
 */
#include "platform/notifications/DesktopNotificationClient.h"

#include "platform/notifications/DesktopNotificationError.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString getServerInformation = QStringLiteral("GetServerInformation");
const QString getCapabilities = QStringLiteral("GetCapabilities");
const QString notifyMethod = QStringLiteral("Notify");
const QString closeNotificationMethod = QStringLiteral("CloseNotification");
} // namespace

DesktopNotificationClient::DesktopNotificationClient(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_watcher(serviceName, m_connection, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DesktopNotificationClient::serverChanged);
    // The slot signatures must match the D-Bus signals' argument types (two uints; a uint and a
    // string), or the signals are not delivered.
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                         SLOT(onNotificationClosed(uint, uint)));
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
}

void DesktopNotificationClient::onNotificationClosed(uint id, uint reason) {
    emit notificationClosed(id, reason);
}

void DesktopNotificationClient::onActionInvoked(uint id, const QString& actionKey) {
    emit actionInvoked(id, actionKey);
}

QCoro::Task<QDBusMessage> DesktopNotificationClient::call(QString method, QVariantList arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
    message.setArguments(arguments);
    // callTimeoutMs bounds the wait. A timeout arrives as an error message, which is thrown below.
    const QDBusPendingCall pending = m_connection.asyncCall(message, callTimeoutMs);
    // Only locals from here on: the client may be gone when the reply arrives.
    const QDBusMessage reply = co_await pending;
    // Server errors and timeouts both end here and are thrown with the D-Bus error name and text.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw DesktopNotificationError(reply.errorName(), reply.errorMessage());
    }
    co_return reply;
}

QCoro::Task<DesktopNotificationClient::ServerInformation> DesktopNotificationClient::serverInformation() {
    QVariantList noArguments;
    const QDBusMessage reply = co_await call(getServerInformation, std::move(noArguments));
    const QVariantList values = reply.arguments();
    // value() gives empty strings for missing arguments instead of failing. The order is name,
    // vendor, version and spec version, as GetServerInformation returns them.
    co_return ServerInformation{values.value(0).toString(), values.value(1).toString(),
                                values.value(2).toString(), values.value(3).toString()};
}

QCoro::Task<QStringList> DesktopNotificationClient::capabilities() {
    QVariantList noArguments;
    const QDBusMessage reply = co_await call(getCapabilities, std::move(noArguments));
    co_return reply.arguments().value(0).toStringList();
}

QCoro::Task<uint> DesktopNotificationClient::notify(DesktopNotification notification) {
    QVariantList arguments;
    // Order and types follow Notify's signature. replacesId must stay a uint and expireTimeout an
    // int, or the server rejects the call.
    arguments << notification.appName << notification.replacesId << notification.appIcon
              << notification.summary << notification.body << notification.actions << notification.hints
              << notification.expireTimeout;
    const QDBusMessage reply = co_await call(notifyMethod, std::move(arguments));
    // This is the server's id for the notification, the one closeNotification and the relayed
    // signals use; it is 0 when the reply holds no argument.
    co_return reply.arguments().value(0).toUInt();
}

bool DesktopNotificationClient::closeNotificationNow(uint id, int timeoutMs) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, closeNotificationMethod);
    message << id;
    // Unlike closeNotification, this waits in place for up to timeoutMs and reports failure as
    // false instead of throwing.
    const QDBusMessage reply = m_connection.call(message, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<> DesktopNotificationClient::closeNotification(uint id) {
    QVariantList arguments;
    arguments << id;
    // The reply carries nothing, and a failure reaches whoever awaits the task as a
    // DesktopNotificationError.
    co_await call(closeNotificationMethod, std::move(arguments));
}
