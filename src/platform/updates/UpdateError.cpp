/*
 * Builds update errors from one factory per kind, each filling only the field its kind uses: the
 * status code for httpError and the detail for networkError and invalidFeed, with zero or empty
 * otherwise. description and recoverySuggestion turn the kind into user-facing text.
 */
#include "platform/updates/UpdateError.h"

UpdateError::UpdateError(Kind kind, int statusCode, QString detail)
    : m_kind(kind)
    , m_statusCode(statusCode)
    , m_detail(std::move(detail)) {}

UpdateError UpdateError::networkError(const QString& detail) {
    return UpdateError(Kind::networkError, 0, detail);
}

UpdateError UpdateError::httpError(int statusCode) {
    return UpdateError(Kind::httpError, statusCode, {});
}

UpdateError UpdateError::timedOut() {
    return UpdateError(Kind::timedOut, 0, {});
}

UpdateError UpdateError::invalidFeed(const QString& detail) {
    return UpdateError(Kind::invalidFeed, 0, detail);
}

UpdateError UpdateError::feedTooLarge() {
    return UpdateError(Kind::feedTooLarge, 0, {});
}

QString UpdateError::description() const {
    switch (m_kind) {
    case Kind::networkError:
        return QStringLiteral("The update server could not be reached: %1").arg(m_detail);
    case Kind::httpError:
        // Example: httpError(503) reads "The update server answered with HTTP status 503."
        return QStringLiteral("The update server answered with HTTP status %1.").arg(m_statusCode);
    case Kind::timedOut:
        return QStringLiteral("The update server did not answer in time.");
    case Kind::invalidFeed:
        return QStringLiteral("The update information could not be read: %1").arg(m_detail);
    case Kind::feedTooLarge:
        return QStringLiteral("The update information is larger than expected.");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

QString UpdateError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::networkError:
    case Kind::timedOut:
        return QStringLiteral("Check your network connection and try again.");
    case Kind::httpError:
        return QStringLiteral("Please try again later.");
    case Kind::invalidFeed:
    case Kind::feedTooLarge:
        // Nothing the user does helps with a bad or oversized feed, so the suggestion is empty.
        return {};
    }
    return {};
}
