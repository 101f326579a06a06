#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QString>

// A secret as the Secret Service hands it over, the D-Bus structure (oayays): the session it is
// encoded for, the encoding's parameters, the value and its content type.
struct SecretServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;

    // The D-Bus signature of a GetSecrets reply: item → secret.
    static constexpr const char* secretsByItemSignature = "a{o(oayays)}";
};

// A GetSecrets reply: the secret of each item asked for.
using SecretServiceSecrets = QMap<QDBusObjectPath, SecretServiceSecret>;

QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret);
const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret);

Q_DECLARE_METATYPE(SecretServiceSecret)
Q_DECLARE_METATYPE(SecretServiceSecrets)
