/*
 * Marshals a secret to and from the D-Bus structure (oayays), writing and reading its four fields
 * in the signature's order; reading in any other order would misread the structure.
 */
#include "platform/secrets/SecretServiceSecret.h"

QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}
