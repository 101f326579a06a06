/*
 * Builds ClickUp API addresses from a base address and path segments, reads the API token from the
 * secret store for each request, and sends requests through a QNetworkAccessManager owned by the
 * sender. Each send path runs requireToken, then requireUrl, then send, so a missing token fails
 * before a bad address and nothing goes out until both succeed. exchange returns the raw reply for
 * callers that inspect it; requestBody and genericBody form the generic path that turns every
 * failure into an APIError; sendEach hands unfinished replies to the caller. Pending replies are
 * children of the manager, which is how abortPending finds them.
 */
#include "services/clickup/ClickUpSender.h"

#include "core/Attempt.h"
#include "core/Log.h"
#include "core/OversizedReplyError.h"
#include "core/ServerText.h"
#include "platform/secrets/KeychainItem.h"
#include "platform/secrets/SecretStore.h"
#include "services/clickup/APIError.h"
#include "services/clickup/ClickUpErrorResponse.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr auto apiLog = Log::Category::api;

struct DeleteLater {
    // Defers deletion to the event loop instead of deleting the reply at once.
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A token goes into a header line as it is, so one holding a line break could add headers of its own.
bool isSendableToken(const QString& token) {
    // Empty text and any character below U+0020 or equal to U+007F are refused, so a token such as
    // "abc\r\nX: y" never reaches a header.
    return !token.isEmpty() && std::none_of(token.cbegin(), token.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}
} // namespace

ClickUpSender::ClickUpSender(SecretStore& keychain, QUrl baseUrl, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_baseUrl(std::move(baseUrl))
    , m_network(new QNetworkAccessManager(this)) {}

ClickUpSender::~ClickUpSender() {
    abortPending();
}

void ClickUpSender::abortPending() {
    // Requests still under way end now, as failures, so that the calls awaiting them finish instead
    // of waiting for good on replies that go with the client.
    const QList<QNetworkReply*> pending = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : pending) {
        reply->abort();
    }
}

// --- addresses and token

ClickUpSender::Path ClickUpSender::teamPath(const QString& teamId, const QStringList& below,
                                            QUrlQuery query) {
    return Path{QStringList{u"team"_s, teamId} + below, std::move(query)};
}

std::optional<QUrl> ClickUpSender::urlFor(const Path& path) const {
    const QString scheme = m_baseUrl.scheme();
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s)) {
        return std::nullopt;
    }
    QString encodedPath = m_baseUrl.path(QUrl::FullyEncoded);
    // Trailing slashes are dropped so that joining never doubles them: a base path "/api/v2/" plus
    // the segments team and 42 gives "/api/v2/team/42".
    while (encodedPath.endsWith(u'/')) {
        encodedPath.chop(1);
    }
    for (const QString& segment : path.segments) {
        // A dot segment would address another resource once the path is normalised.
        if (segment == u"."_s || segment == u".."_s) {
            return std::nullopt;
        }
        // Each segment is percent-encoded, so a "/" inside an id becomes %2F, but dots are left as
        // they are, which is why whole dot segments are refused first.
        encodedPath += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    QUrl url = m_baseUrl;
    url.setPath(encodedPath, QUrl::StrictMode);
    // The base address's own query is replaced, or cleared when the path has none, and its
    // fragment is cleared, so only the base's scheme, authority and path prefix carry over.
    if (path.query.isEmpty()) {
        url.setQuery(QString());
    } else {
        url.setQuery(path.query);
    }
    url.setFragment(QString());
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QUrl ClickUpSender::requireUrl(const Path& path) const {
    if (auto url = urlFor(path)) {
        return *url;
    }
    throw APIError::invalidURL();
}

QCoro::Task<std::optional<QString>> ClickUpSender::readToken() {
    // The read is tied to the sender through owned; an absent or empty value counts as no token.
    std::optional<QString> token = co_await owned(this, m_keychain.getValue(KeychainItem::clickUpAPIToken));
    if (!token || token->isEmpty()) {
        co_return std::nullopt;
    }
    if (!isSendableToken(*token)) {
        Log::warning(u"The stored ClickUp token holds a line break or another control character; "
                     u"it is not sent"_s,
                     apiLog);
        co_return std::nullopt;
    }
    co_return token;
}

QCoro::Task<QString> ClickUpSender::requireToken() {
    std::optional<QString> token = co_await readToken();
    if (!token) {
        throw APIError::invalidToken();
    }
    co_return *token;
}

// --- sending

QNetworkReply* ClickUpSender::send(HTTPMethod method, const QUrl& url, const QString& token, bool acceptJson,
                                   const std::optional<QJsonObject>& body) {
    QNetworkRequest request(url);
    // Never follow a redirect to another origin: the token would go along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The token is sent as the whole header value, with no scheme prefix.
    request.setRawHeader("Authorization", token.toUtf8());
    if (acceptJson) {
        request.setRawHeader("Accept", "application/json");
    }
    QByteArray data;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        data = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QByteArray verb;
    switch (method) {
    case HTTPMethod::get:
        verb = "GET";
        break;
    case HTTPMethod::post:
        verb = "POST";
        break;
    case HTTPMethod::put:
        verb = "PUT";
        break;
    case HTTPMethod::del:
        verb = "DELETE";
        break;
    }
    // The sender's current limits are applied to each reply as it is created, so a later setLimits
    // does not affect requests already sent.
    return m_limits.apply(m_network->sendCustomRequest(request, verb, data));
}

QCoro::Task<QNetworkReply*> ClickUpSender::sendWithToken(HTTPMethod method, Path path, bool acceptJson,
                                                         std::optional<QJsonObject> body,
                                                         BeforeSending beforeSending) {
    // The token is read before the address is formed, so when both are missing the error is
    // invalidToken.
    const QString token = co_await requireToken();
    const QUrl url = requireUrl(path);
    if (beforeSending) {
        beforeSending(url);
    }
    co_return send(method, url, token, acceptJson, body);
}

QCoro::Task<HttpReply> ClickUpSender::exchange(HTTPMethod method, Path path, std::optional<QJsonObject> body,
                                               BeforeSending beforeSending) {
    QNetworkReply* const reply =
        co_await sendWithToken(method, std::move(path), false, std::move(body), std::move(beforeSending));
    try {
        co_return co_await HttpReply::receive(reply);
    } catch (const OversizedReplyError&) {
        throw APIError::invalidResponse();
    }
}

QCoro::Task<HttpReply> ClickUpSender::exchange(HTTPMethod method, Path path,
                                               std::optional<QJsonObject> body) {
    return exchange(method, std::move(path), std::move(body), BeforeSending());
}

QCoro::Task<QList<QNetworkReply*>> ClickUpSender::sendEach(HTTPMethod method, QList<Path> paths) {
    const QString token = co_await requireToken();
    QList<QUrl> urls;
    // Every address is formed before the first send, so one bad path fails the whole call with
    // invalidURL and nothing is sent.
    for (const Path& path : std::as_const(paths)) {
        urls.append(requireUrl(path));
    }
    QList<QNetworkReply*> replies;
    for (const QUrl& url : std::as_const(urls)) {
        replies.append(send(method, url, token, true, std::nullopt));
    }
    co_return replies;
}

QCoro::Task<QByteArray> ClickUpSender::requestBody(Path path, HTTPMethod method,
                                                   std::optional<QJsonObject> body) {
    BeforeSending untraced;
    // The unique_ptr releases the reply through deleteLater on every exit, including a throw from
    // genericBody.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        co_await sendWithToken(method, std::move(path), true, std::move(body), std::move(untraced)));
    co_await reply.get();
    co_return genericBody(*reply);
}

QByteArray ClickUpSender::genericBody(QNetworkReply& reply) {
    HttpReply raw;
    try {
        raw = HttpReply::read(reply);
    } catch (const OversizedReplyError&) {
        throw APIError::invalidResponse();
    } catch (const std::exception& error) {
        throw APIError::networkError(error);
    }
    // A reply that carries no HTTP status is invalidResponse, even when reading it succeeded.
    if (!raw.status) {
        throw APIError::invalidResponse();
    }
    if (!raw.isSuccess()) {
        throw APIError::httpError(*raw.status, ClickUpErrorResponse::messageOf(raw.body));
    }
    return raw.body;
}

void ClickUpSender::failDecoding(const QByteArray& body, const DecodingError& error) {
    // Logs the raw body as server text, or "nil" when serverText gives none, before throwing
    // decodingError.
    Log::error(u"Failed to decode response. Raw JSON: "_s + serverText(body).value_or(u"nil"_s), apiLog);
    Log::error(u"Decoding error details: "_s + error.description(), apiLog);
    throw APIError::decodingError(error);
}
