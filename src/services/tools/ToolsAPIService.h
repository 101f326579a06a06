#pragma once

#include "core/RequestLimits.h"
#include "services/tools/PersonalPlanning.h"
#include "services/tools/ToolsCredential.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

// The Tools server's web service (Moodle REST): the personal planning, fetched with one form POST to
// "<toolsUrl>webservice/rest/server.php" calling "tool_brisvane_get_planning_personal" for a user key.
// It keeps nothing between calls: each call is given the address, the user key and the credential
// (ToolsAccount gives the stored ones, the Timesheet page's connection test the ones typed).
//
// Failures: invalidURL (unusable address), requestFailed with toolsAddressNeedsHttps (a plain http
// address off this computer), missingWSToken (an empty web-service token), networkError (no HTTP
// answer), httpError (status outside 200-299, no message), invalidResponse (a reply above the size
// limit), decodingError (a reply that is no planning reply), requestFailed with the server's message
// (a web-service error, which Moodle sends with status 200); all of them before anything is sent
// where they can be. A planning text that holds no valid task list is no error: it gives no tasks.
class ToolsAPIService : public QObject {
    Q_OBJECT

public:
    static inline const QString planningFunction = QStringLiteral("tool_brisvane_get_planning_personal");

    explicit ToolsAPIService(QObject* parent = nullptr);
    // A request still under way ends now, as a failure, so its caller does not wait for good.
    ~ToolsAPIService() override;

    // The address the planning call goes to for a "toolsUrl" setting; throws invalidURL, or
    // requestFailed with toolsAddressNeedsHttps, for an address no request may go to.
    static QUrl planningUrl(const QString& toolsUrl);

    // The planning of the user with the key, from the Tools server at toolsUrl.
    QCoro::Task<PersonalPlanning> getPersonalPlanning(QString toolsUrl, QString userKey,
                                                      ToolsCredential credential);

    // Each request fails as timed out after this long, or earlier when no data moves for
    // RequestLimits::defaultInactivity (60 s unless a test shortens it).
    void setRequestTimeout(int milliseconds);
    void setRequestLimits(const RequestLimits& limits) { m_limits = limits; }

private:
    QNetworkAccessManager m_network;
    RequestLimits m_limits;
};
