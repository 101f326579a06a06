#include "services/AppConfiguration.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"

namespace {
QCoro::Task<std::optional<QString>> readSecret(SecretStore& keychainService, QString key) {
    try {
        co_return co_await keychainService.getValue(key);
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("Reading '%1' failed").arg(key), Log::Category::keychain, error);
    }
    co_return std::nullopt;
}
} // namespace

bool AppConfiguration::isClickUpConfigured() const {
    return clickUpToken && !clickUpToken->isEmpty() && !teamId.isEmpty();
}

bool AppConfiguration::isToolsConfigured() const {
    return toolsWSToken && !toolsWSToken->isEmpty() && !toolsUrl.isEmpty() && !userKey.isEmpty();
}

QCoro::Task<AppConfiguration> AppConfiguration::load(SecretStore& keychainService,
                                                     const SettingsStore& settingsStore) {
    AppConfiguration configuration;
    configuration.clickUpToken = co_await readSecret(keychainService, KeychainItem::clickUpAPIToken);
    configuration.teamId = settingsStore.teamId();
    configuration.toolsUrl = settingsStore.toolsUrl();
    configuration.userKey = settingsStore.userKey();
    // Without an address and a user key the Tools token configures nothing, and it is then mostly
    // absent: the store does not hold an absent item, so each refresh would ask the Secret Service for
    // it again over D-Bus (a round trip through two D-Bus clients, a dozen wake-ups a minute).
    if (!configuration.toolsUrl.isEmpty() && !configuration.userKey.isEmpty()) {
        configuration.toolsWSToken = co_await readSecret(keychainService, KeychainItem::toolsWSToken);
    }
    configuration.silentModeEnd = settingsStore.silentModeEnd();
    configuration.lightMode = settingsStore.lightMode();
    configuration.disableTimerWarning = settingsStore.disableTimerWarning();
    co_return configuration;
}
