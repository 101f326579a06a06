/*
 * Wraps the keychain's write and delete so that neither throws. Each one catches any failure, logs
 * it under the keychain category with the action and the key, and returns the failure's
 * description, or none when the call succeeded.
 */
#include "ui/settings/SecretWrite.h"

#include "core/Error.h"
#include "core/Log.h"
#include "platform/secrets/SecretStore.h"

namespace {

std::optional<QString> logged(const QString& action, const QString& key, std::exception_ptr error) {
    // An empty pointer means the call succeeded, so nothing is logged.
    if (!error) {
        return std::nullopt;
    }
    const QString text = Error::describe(error);
    Log::error(action + QStringLiteral(" \"") + key + QStringLiteral("\" failed: ") + text,
               Log::Category::keychain);
    return text;
}

} // namespace

QCoro::Task<std::optional<QString>> SecretWrite::store(SecretStore& keychain, QString value, QString key) {
    std::exception_ptr failure;
    try {
        co_await keychain.setValue(value, key);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return logged(QStringLiteral("Storing"), key, failure);
}

QCoro::Task<std::optional<QString>> SecretWrite::remove(SecretStore& keychain, QString key) {
    std::exception_ptr failure;
    try {
        co_await keychain.deleteValue(key);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return logged(QStringLiteral("Removing"), key, failure);
}
