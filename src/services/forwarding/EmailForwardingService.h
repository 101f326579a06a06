#pragma once

#include "core/HttpReply.h"
#include "core/RequestLimits.h"
#include "services/forwarding/ForwardingClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class EmailSource;
class SecretStore;
class QNetworkAccessManager;
class SettingsStore;

// Sends the e-mail the user has open (subject and link, from the capture) to the n8n webhook stored
// under "n8nEndpoint" and hands back the address of the ClickUp task the webhook's flow reports.
// Reads the settings and the shared key (secret "n8n-shared-key") anew on every call.
//
// The exchange: one JSON POST, bounded to postTimeout, with "X-Webhook-Key" when a shared key is
// stored (trimmed; a key with a control character inside is never sent). There is no ping first: an
// n8n webhook answers only its own method. The endpoint is read trimmed. Redirects are not followed.
// Certificates are verified; a certificate that does not verify is accepted only when its SHA-256 is
// the pinned one (setting "n8nPinnedCertificateSha256") for the endpoint's host, and one that differs
// from a pin fails as certificateChanged.
//
// Replies: 2xx with {"success": true, "taskUrl": ...} gives taskUrl; {"success": false, ...} fails
// as rejected with its message; a raw ClickUp task gives its url; an empty body or any other 2xx
// body counts as delivered without a task. Another status fails as httpError with n8n's message (the
// JSON "message" and its "hint", or a plain-text body);
// a server that cannot be reached as unreachable, naming its scheme, host and port; a body over
// maxReplyBytes as invalidResponse. Keys and links never go to the log, the payload's other fields to
// the debug log only; of a reply the log carries the server, the status and the body's size, never
// the webhook's path or query nor the body (n8n's message, which may name the path, is for the user).
//
// One forward at a time: a second call while one runs fails with alreadyForwarding.
class EmailForwardingService : public QObject, public ForwardingClient {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPostTimeout{95'000};
    // A POST fails as timed out when no data moves for this long (within postTimeout).
    static constexpr std::chrono::milliseconds postTransferTimeout{60'000};
    static constexpr qint64 defaultMaxReplyBytes = 1024 * 1024;

    EmailForwardingService(SecretStore& keychain, SettingsStore& settings, EmailSource& capture,
                           QObject* parent = nullptr);
    ~EmailForwardingService() override;

    bool isConfigured() const override;
    QCoro::Task<std::optional<QString>> forwardCurrentEmail() override;
    bool isForwarding() const { return m_isForwarding; }

    // The webhook exchange for the given e-mail.
    QCoro::Task<std::optional<QString>> sendToWebhook(QString subject, QString link);
    // The webhook address as stored, without surrounding whitespace.
    QString endpoint() const;
    // "scheme://host[:port]" of the address: what the log and the messages name.
    static QString serverAddress(const QUrl& url);
    // n8n's explanation in an error body: the "message" text of a JSON object followed by its "hint"
    // when it has one, or a plain-text body (not markup); one line, through serverLine() (secrets
    // masked, at most serverTextLimit characters and a cut mark); else an empty text.
    static QString serverMessage(const QByteArray& body);
    // "<n> bytes": what the log says of a reply body.
    static QString replySize(const QByteArray& body);

    // The POST body: nine text members.
    static QJsonObject payload(const QDateTime& now, const QString& subject, const QString& link,
                               const QString& userKey, const QString& toolsUrl, const QString& teamId);
    // The SHA-256 of a certificate's DER form as a pin compares it: lower-case hex, no separators.
    static QString normalizedPin(const QString& text);

    // Tests shorten these.
    void setPostTimeout(std::chrono::milliseconds timeout) { m_postTimeout = timeout; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    std::chrono::milliseconds postTimeout() const { return m_postTimeout; }

private:
    // Reads the open e-mail from the capture and sends it.
    QCoro::Task<std::optional<QString>> forwardOpenEmail();
    // The POST to the address, with the shared key's header when one is stored.
    QCoro::Task<QNetworkRequest> webhookRequest(QUrl url);
    // The POST body for the e-mail (logged to the debug log without the link).
    QByteArray payloadFor(const QString& subject, const QString& link) const;
    // The task address the reply gives: none for a delivery without one; throws for a failed one.
    static std::optional<QString> taskUrlFrom(const HttpReply& reply, const QUrl& url);
    // The task address in a successful reply's body: n8n's answer or a raw ClickUp task.
    static std::optional<QString> taskUrlFromBody(const QByteArray& body);
    // The shared key fit for a header: none when not stored or blank; throws invalidSharedKey.
    QCoro::Task<std::optional<QByteArray>> readSharedKey();
    // POSTs the body held to the limits (the reply size limit is the service's own); maps time-out,
    // oversize and certificate failures.
    QCoro::Task<HttpReply> exchange(QNetworkRequest request, QByteArray body, RequestLimits limits);

    SecretStore& m_keychain;
    SettingsStore& m_settings;
    EmailSource& m_capture;
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_postTimeout = defaultPostTimeout;
    qint64 m_maxReplyBytes = defaultMaxReplyBytes;
    bool m_isForwarding = false;
};
