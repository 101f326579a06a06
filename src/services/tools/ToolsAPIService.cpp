/*
 * Fetches the personal planning from the Tools web service. getPersonalPlanning checks the address
 * and credential and builds the form request. exchangePlanning then sends it, checks the reply and
 * decodes the tasks; webServiceError detects the errors Moodle returns with status 200. Failures
 * leave getPersonalPlanning as an APIError, and m_limits bounds each request.
 */
#include "services/tools/ToolsAPIService.h"

#include "core/DecodingError.h"
#include "core/HttpReply.h"
#include "core/JsonReader.h"
#include "core/Log.h"
#include "core/OversizedReplyError.h"
#include "core/ServerText.h"
#include "services/clickup/APIError.h"
#include "services/tools/FormEncoding.h"
#include "services/tools/ToolsAddress.h"
#include "services/tools/ToolsPlanningResponse.h"

#include <QJsonObject>
#include <QNetworkReply>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
void debug(const QString& message) {
    Log::debug(message, Log::Category::api);
}

// Moodle reports a failed web-service call with status 200 and a body such as
// {"exception": "moodle_exception", "errorcode": "invalidtoken", "message": "Invalid token"}.
// Gives the message of such a reply (or its error code), none for any other reply.
std::optional<QString> webServiceError(const QJsonValue& reply) {
    // A reply that is not an object gives an empty object here, so it counts as no error.
    const QJsonObject object = reply.toObject();
    const QJsonValue exception = object.value("exception"_L1);
    const QJsonValue errorCode = object.value("errorcode"_L1);
    if ((exception.isUndefined() || exception.isNull()) && (errorCode.isUndefined() || errorCode.isNull())) {
        return std::nullopt;
    }
    // The first non-empty string wins, in this order: {"errorcode": "invalidtoken", "exception":
    // "moodle_exception"} without a message gives "invalidtoken".
    for (const QJsonValue& text : {object.value("message"_L1), errorCode, exception}) {
        if (text.isString() && !text.toString().isEmpty()) {
            return text.toString();
        }
    }
    // Reached when an error key is present but none of the three values holds text.
    return u"The web service reported an error"_s;
}

// Steps after the request is built; every failure leaves as an APIError.
QCoro::Task<PersonalPlanning> exchangePlanning(QNetworkAccessManager& network, QNetworkRequest request,
                                               QByteArray body, RequestLimits limits) {
    // The limits are applied to the reply before it is awaited, so the deadline and the inactivity
    // limit cover the whole exchange.
    const HttpReply reply = co_await HttpReply::receive(limits.apply(network.post(request, body)));

    if (const std::optional<QString> text = serverText(reply.body)) {
        debug(u"Raw response: "_s + *text);
    }
    if (!reply.isSuccess()) {
        // A reply with no status reports 0.
        throw APIError::httpError(reply.status.value_or(0), std::nullopt);
    }
    const JsonReader json = JsonReader::parse(reply.body);
    // Checked before the planning is decoded, since such a reply has status 200 and carries no
    // planning.
    if (const std::optional<QString> message = webServiceError(json.value())) {
        debug(u"Web service error: "_s + *message);
        throw APIError::requestFailed(*message);
    }

    const auto response = ToolsPlanningResponse::fromJson(json);
    debug(u"Data field length: %1"_s.arg(response.data ? response.data->size() : 0));
    PersonalPlanning planning{response.parseTasks(), response.xbarVersion};
    Log::info(u"Parsed %1 planning tasks"_s.arg(planning.tasks.size()), Log::Category::api);
    co_return planning;
}
} // namespace

ToolsAPIService::ToolsAPIService(QObject* parent)
    : QObject(parent) {}

ToolsAPIService::~ToolsAPIService() {
    // QNetworkAccessManager parents its replies, so this finds every request still running.
    // Aborting ends each one with an error instead of leaving it pending.
    const QList<QNetworkReply*> pending = m_network.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : pending) {
        reply->abort();
    }
}

void ToolsAPIService::setRequestTimeout(int milliseconds) {
    m_limits.deadline = std::chrono::milliseconds(milliseconds);
    // Keeps the inactivity limit no longer than the deadline: a 10 s timeout with the 60 s default
    // makes both limits 10 s.
    m_limits.inactivity = std::min(m_limits.inactivity, m_limits.deadline);
}

QUrl ToolsAPIService::planningUrl(const QString& toolsUrl) {
    const std::optional<QUrl> url = toolsAddress(toolsUrl, u"webservice/rest/server.php"_s);
    if (!url) {
        Log::error(u"Invalid URL!"_s, Log::Category::api);
        // Tells a plain http address apart from one that is otherwise unusable, so the user gets
        // the https message.
        if (isInsecureToolsAddress(toolsUrl)) {
            throw APIError::requestFailed(toolsAddressNeedsHttps);
        }
        throw APIError::invalidURL();
    }
    return *url;
}

QCoro::Task<PersonalPlanning> ToolsAPIService::getPersonalPlanning(QString toolsUrl, QString userKey,
                                                                   ToolsCredential credential) {
    debug(u"Starting getPersonalPlanning()"_s);
    // The key identifies the user to the server: a server that echoes it must not get it logged.
    Log::registerSecret(userKey);
    debug(u"URL="_s + toolsUrl + u", userKey="_s + Log::redacted(userKey));

    // Throws before any header or body is built, so nothing is sent for a bad address.
    QNetworkRequest request(planningUrl(toolsUrl));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));

    QList<QPair<QString, QString>> fields;
    const bool personal = credential.kind == ToolsCredential::Kind::personal;
    // A personal token goes in the Authorization header and the form gets no wstoken; a
    // web-service token goes in the form instead.
    if (personal) {
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + credential.token.toUtf8());
    } else {
        if (credential.token.isEmpty()) {
            Log::error(u"Missing WS Token!"_s, Log::Category::api);
            // Thrown before any request is sent.
            throw APIError::missingWSToken();
        }
        fields.append({u"wstoken"_s, credential.token});
    }
    fields.append({u"wsfunction"_s, planningFunction});
    fields.append({u"moodlewsrestformat"_s, u"json"_s});
    fields.append({u"userkey"_s, userKey});
    const QByteArray body = encodeForm(fields);
    debug(personal ? u"Using personal token authentication"_s : u"Using legacy WS token authentication"_s);

    try {
        // Failures thrown inside exchangePlanning surface at this co_await, so the handlers below
        // see them.
        co_return co_await exchangePlanning(m_network, request, body, m_limits);
    } catch (const APIError&) {
        throw;
    } catch (const OversizedReplyError&) {
        throw APIError::invalidResponse();
    } catch (const DecodingError& error) {
        throw APIError::decodingError(error);
    } catch (const std::exception& error) {
        throw APIError::networkError(error);
    } catch (...) {
        throw APIError::networkError(u"Unknown error"_s);
    }
}
