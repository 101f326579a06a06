#pragma once

#include <QString>

// secret-tool (libsecret-tools), as a user stores and clears a secret with it: the item carries the
// attributes given ("server" and "user" here) and nothing else, unlike QtKeychain's.
struct SecretTool {
    // Stores the value under the service and the item name in the session's default collection.
    static bool store(const QString& service, const QString& key, const QString& value);
    // Removes the items so named.
    static bool clear(const QString& service, const QString& key);
};
