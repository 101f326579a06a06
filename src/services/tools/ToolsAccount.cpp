/*
 * Gathers the stored address, the user key and a credential for each planning request, and hands
 * them to ToolsAPIService.
 */
#include "services/tools/ToolsAccount.h"

#include "core/Attempt.h"
#include "core/SettingsStore.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/tools/ToolsAPIService.h"
#include "services/tools/ToolsCredential.h"
#include "services/tools/ToolsSignIn.h"

ToolsAccount::ToolsAccount(SecretStore& keychain, SettingsStore& settings, ToolsSignIn& auth,
                           ToolsAPIService& api, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_settings(settings)
    , m_auth(auth)
    , m_api(api) {}

QCoro::Task<PersonalPlanning> ToolsAccount::getPersonalPlanning() {
    QString toolsUrl = m_settings.toolsUrl();
    QString userKey = m_settings.userKey();
    // No sign-in is asked (nor refreshed) for an address no request may go to.
    ToolsAPIService::planningUrl(toolsUrl);

    ToolsCredential credential;
    // With a sign-in, getValidAccessToken may refresh the access token before returning it.
    const bool signedIn = co_await owned(this, m_auth.isAuthenticated());
    if (signedIn) {
        QString accessToken = co_await owned(this, m_auth.getValidAccessToken());
        credential = ToolsCredential::personal(std::move(accessToken));
    } else {
        const std::optional<QString> wsToken =
            co_await owned(this, m_keychain.getValue(KeychainItem::toolsWSToken));
        // A missing token becomes an empty string, which ToolsAPIService rejects as missingWSToken
        // before sending.
        credential = ToolsCredential::webService(wsToken.value_or(QString()));
    }
    co_return co_await m_api.getPersonalPlanning(std::move(toolsUrl), std::move(userKey),
                                                 std::move(credential));
}
