#pragma once

#include "services/tools/ToolsClient.h"

#include <QObject>

class SecretStore;
class SettingsStore;
class ToolsAPIService;
class ToolsSignIn;

// The user's Tools account as stored, and the planning fetched with it: the address ("toolsUrl") and
// the user key ("userKey") from the settings, and the credential decided per call: with a personal
// sign-in its access token (refreshed first when needed), otherwise the shared web-service token
// ("tools-ws-token") from the secret store. Everything is read afresh on every call; the request
// itself is ToolsAPIService's, and so are its failures. An unusable address fails before the sign-in
// is asked; the sign-in's own failure leaves unchanged.
class ToolsAccount : public QObject, public ToolsClient {
    Q_OBJECT

public:
    ToolsAccount(SecretStore& keychain, SettingsStore& settings, ToolsSignIn& auth, ToolsAPIService& api,
                 QObject* parent = nullptr);

    QCoro::Task<PersonalPlanning> getPersonalPlanning() override;

private:
    SecretStore& m_keychain;
    SettingsStore& m_settings;
    ToolsSignIn& m_auth;
    ToolsAPIService& m_api;
};
