#pragma once

#include <QString>

#include <utility>

// What a web-service call to the Tools server proves its sender with: the personal sign-in's access
// token (sent as "Authorization: Bearer <token>") or the shared web-service token ("tools-ws-token",
// sent as the form field "wstoken").
struct ToolsCredential {
    enum class Kind { personal, webService };

    Kind kind = Kind::webService;
    QString token;

    static ToolsCredential personal(QString accessToken) { return {Kind::personal, std::move(accessToken)}; }
    static ToolsCredential webService(QString wsToken) { return {Kind::webService, std::move(wsToken)}; }
};
