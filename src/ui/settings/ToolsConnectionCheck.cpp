/*
 * Sends one request for the personal planning through a new client with a request time limit and a
 * web-service credential made from the token, and returns the planning or throws the client's
 * failure.
 */
#include "ui/settings/ToolsConnectionCheck.h"

#include "services/tools/ToolsAPIService.h"
#include "services/tools/ToolsCredential.h"

QCoro::Task<PersonalPlanning> ToolsConnectionCheck::run(QString toolsUrl, QString userKey, QString wsToken) {
    ToolsAPIService client;
    client.setRequestTimeout(requestTimeoutMs);
    ToolsCredential credential = ToolsCredential::webService(std::move(wsToken));
    co_return co_await client.getPersonalPlanning(std::move(toolsUrl), std::move(userKey),
                                                  std::move(credential));
}
