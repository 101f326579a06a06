/*
 * Builds the forwarding failures and turns each one into text. Named factories fix the Kind and
 * fill only the fields that kind uses: a status and server text for HTTP errors, server text for
 * rejections, problems and a certificate hash for certificate failures, and a server address and
 * network reason when the server is unreachable. description() renders the full text for the user.
 * logDescription() leaves out the server's own words for httpError and rejected, and otherwise
 * reuses description().
 */
#include "services/forwarding/EmailForwardingError.h"

#include "core/ServerText.h"

using namespace Qt::StringLiterals;

EmailForwardingError::EmailForwardingError(Kind kind, int statusCode, QString message, QString sha256)
    : m_kind(kind)
    , m_statusCode(statusCode)
    , m_message(std::move(message))
    , m_certificateSha256(std::move(sha256)) {}

EmailForwardingError EmailForwardingError::notConfigured() {
    return EmailForwardingError(Kind::notConfigured);
}

EmailForwardingError EmailForwardingError::noEmailSelected() {
    return EmailForwardingError(Kind::noEmailSelected);
}

EmailForwardingError EmailForwardingError::failedToGetLink() {
    return EmailForwardingError(Kind::failedToGetLink);
}

EmailForwardingError EmailForwardingError::invalidEndpoint() {
    return EmailForwardingError(Kind::invalidEndpoint);
}

EmailForwardingError EmailForwardingError::invalidResponse() {
    return EmailForwardingError(Kind::invalidResponse);
}

EmailForwardingError EmailForwardingError::timeout() {
    return EmailForwardingError(Kind::timeout);
}

EmailForwardingError EmailForwardingError::httpError(int statusCode, QString message) {
    // The server's text passes through serverLine before it is stored, so description() and
    // message() both see the same reduced form. Certificate problems and network reasons are
    // stored as given.
    return EmailForwardingError(Kind::httpError, statusCode, serverLine(message));
}

EmailForwardingError EmailForwardingError::rejected(QString message) {
    return EmailForwardingError(Kind::rejected, 0, serverLine(message));
}

EmailForwardingError EmailForwardingError::certificateRejected(QString problems, QString sha256) {
    return EmailForwardingError(Kind::certificateRejected, 0, std::move(problems), std::move(sha256));
}

EmailForwardingError EmailForwardingError::invalidSharedKey() {
    return EmailForwardingError(Kind::invalidSharedKey);
}

EmailForwardingError EmailForwardingError::alreadyForwarding() {
    return EmailForwardingError(Kind::alreadyForwarding);
}

EmailForwardingError EmailForwardingError::certificateChanged(QString problems, QString sha256) {
    return EmailForwardingError(Kind::certificateChanged, 0, std::move(problems), std::move(sha256));
}

EmailForwardingError EmailForwardingError::unreachable(QString server, QString reason) {
    // The server is set after construction because the constructor takes no server argument; for
    // every other kind m_server stays empty.
    EmailForwardingError error(Kind::unreachable, 0, std::move(reason));
    error.m_server = std::move(server);
    return error;
}

// Example: status 500 with message "boom" logs "n8n webhook error (HTTP 500)", while description()
// adds ": boom".
QString EmailForwardingError::logDescription() const {
    switch (m_kind) {
    case Kind::httpError:
        return u"n8n webhook error (HTTP "_s + QString::number(m_statusCode) + u")"_s;
    case Kind::rejected:
        return u"n8n could not process the email."_s;
    default:
        return description();
    }
}

QString EmailForwardingError::description() const {
    switch (m_kind) {
    case Kind::notConfigured:
        return u"n8n endpoint not configured. Please configure in Settings."_s;
    case Kind::noEmailSelected:
        return u"No email window found. Open an email in your mail client and try again."_s;
    case Kind::failedToGetLink:
        return u"Could not get shareable link. Copy the email's link (http or https) and try again."_s;
    case Kind::invalidEndpoint:
        return u"Invalid n8n endpoint URL."_s;
    case Kind::invalidResponse:
        return u"Invalid response from n8n webhook."_s;
    case Kind::timeout:
        return u"Request timed out. n8n may be slow or unreachable."_s;
    case Kind::httpError: {
        QString text = u"n8n webhook error (HTTP "_s + QString::number(m_statusCode) + u")"_s;
        if (!m_message.isEmpty()) {
            text += u": "_s + m_message;
        }
        // Examples: for 401 with "Authorization data is wrong!", the text already ends in '!', so
        // only the hint follows. For 403 with no message, the text ends in ')', so a period is
        // added first: "(HTTP 403). Check the shared key…".
        if (m_statusCode == 401 || m_statusCode == 403) {
            // n8n's header authentication refused the key sent (or its absence).
            if (!text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?')) {
                text += u'.';
            }
            text += u" Check the shared key in the n8n settings."_s;
        }
        return text;
    }
    case Kind::rejected:
        // With no message the bare sentence is used, so the text never ends in a dangling colon.
        return m_message.isEmpty() ? u"n8n could not process the email."_s
                                   : u"n8n could not process the email: "_s + m_message;
    case Kind::certificateRejected:
        return u"The n8n server's certificate was not accepted: "_s + m_message;
    case Kind::invalidSharedKey:
        return u"The n8n shared key holds a line break or another control character. Enter it again in Settings."_s;
    case Kind::alreadyForwarding:
        return u"An email is being forwarded already."_s;
    case Kind::certificateChanged:
        return u"The n8n server's certificate differs from the one trusted before: "_s + m_message;
    case Kind::unreachable:
        return u"Could not reach n8n at "_s + m_server + u": "_s + m_message;
    }
    // Every listed Kind returns inside the switch; this empty text is only what a value outside
    // the enumerators yields.
    return QString();
}
