/*
 * Runs one personal sign-in from login address to reported outcome. login() draws a random state,
 * asks the sign-in service for the address, opens a session and awaits its callback.
 * handleCallback() consumes the stored state, splits the callback query by hand, checks the state
 * and then either stores the tokens through signIn() or reports why it failed. A generation
 * counter lets a replaced login drop its late result. Each outcome goes through report() to the
 * completion handler; finish() then drops that handler and the session.
 */
#include "services/tools/ToolsLoginCoordinator.h"

#include "core/Attempt.h"
#include "core/Error.h"
#include "core/Log.h"
#include "platform/web/WebAuthenticationError.h"
#include "platform/web/WebAuthenticationSession.h"
#include "services/clickup/ClickUpConversions.h"
#include "services/tools/AuthError.h"
#include "services/tools/ToolsAuthService.h"

#include <QByteArrayList>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {
constexpr auto category = Log::Category::api;
const QString stateAlphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;

// One query item: its name and, when it has "=", its value (both percent-decoded; "+" stays "+").
struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// A piece without "=" gets no value, unlike "x=" which gets an empty one; "error&state=ab" gives
// error with no value and state "ab". Decoding runs after the split of the fully encoded query, so
// an encoded "%26" inside a value never splits it.
QList<QueryItem> queryItems(const QUrl& url) {
    QList<QueryItem> items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    // Splitting an empty array would yield one empty piece, and so one item with an empty name.
    if (query.isEmpty()) {
        return items;
    }
    for (const QByteArray& part : query.split('&')) {
        const qsizetype equals = part.indexOf('=');
        QueryItem item;
        item.name = QUrl::fromPercentEncoding(equals < 0 ? part : part.left(equals));
        if (equals >= 0) {
            item.value = QUrl::fromPercentEncoding(part.mid(equals + 1));
        }
        items.append(item);
    }
    return items;
}

// The first item of that name: none when there is none; an item without a value gives an empty
// optional inside.
std::optional<std::optional<QString>> firstItem(const QList<QueryItem>& items, const QString& name) {
    for (const QueryItem& item : items) {
        if (item.name == name) {
            return item.value;
        }
    }
    return std::nullopt;
}

// Both a missing item and an item without "=" give none here.
std::optional<QString> firstValue(const QList<QueryItem>& items, const QString& name) {
    return firstItem(items, name).value_or(std::nullopt);
}

// Whether the sign-in window ended with a WebAuthenticationError of that kind.
bool isWindowEnding(std::exception_ptr error, WebAuthenticationError::Kind kind) {
    // Rethrowing is how the exception's type is tested; any exception that is not a
    // WebAuthenticationError counts as not of that kind.
    try {
        std::rethrow_exception(error);
    } catch (const WebAuthenticationError& e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}
} // namespace

ToolsLoginCoordinator::ToolsLoginCoordinator(ToolsSignIn& auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth) {}

ToolsLoginCoordinator::~ToolsLoginCoordinator() = default;

QString ToolsLoginCoordinator::generateState() {
    QString state;
    state.reserve(stateLength);
    for (int i = 0; i < stateLength; ++i) {
        // Each character comes from QRandomGenerator::system(), bounded by the 62 characters of
        // the alphabet.
        state.append(stateAlphabet.at(QRandomGenerator::system()->bounded(int(stateAlphabet.size()))));
    }
    return state;
}

void ToolsLoginCoordinator::report(std::exception_ptr failure) {
    if (m_completionHandler) {
        m_completionHandler(failure);
    }
}

void ToolsLoginCoordinator::finish() {
    // Dropping the handler makes any later report() reach no one until a caller sets a new one.
    m_completionHandler = nullptr;
    m_authSession.reset();
}

QCoro::Task<> ToolsLoginCoordinator::login(CompletionHandler completion) {
    const QString state = generateState();
    const std::optional<QUrl> loginUrl = m_auth.authorizationURL(state);
    // This failure comes before any session exists, so it goes to the completion passed in, not to
    // the handler.
    if (!loginUrl) {
        Log::error(u"No usable Tools login address"_s, category);
        if (completion) {
            completion(std::make_exception_ptr(AuthError::invalidURL()));
        }
        co_return;
    }

    // A previous session is released: its window closes and its outcome is dropped below.
    m_authSession = m_sessionFactory ? m_sessionFactory() : std::make_unique<WebAuthenticationSession>();
    WebAuthenticationSession* session = m_authSession.get();
    // A newer login increments the counter during the await below: if the first login got 1 and a
    // second got 2, the first resumes with 1 != 2 and returns without reporting.
    const quint64 generation = ++m_generation;
    m_sentState = state;

    const Attempt<QUrl> callback = co_await attempt(this, session->authenticate(*loginUrl, callbackScheme));
    if (generation != m_generation) {
        co_return;
    }
    const std::exception_ptr error = callback.failure();
    // Unlike the other failures, this path neither calls finish() nor uses the handler: the
    // session and handler stay, the state is cleared and the login's own completion is told.
    if (error && isWindowEnding(error, WebAuthenticationError::Kind::startFailed)) {
        // The session stays stored and the handler set, as after any failed start.
        Log::error(u"Failed to start authentication session: "_s + Error::describe(error), category);
        m_sentState.clear();
        if (completion) {
            completion(std::make_exception_ptr(
                AuthError::authenticationFailed(u"Failed to start authentication session"_s)));
        }
        co_return;
    }
    const std::optional<QUrl> url = callback ? std::optional<QUrl>(callback.value()) : std::nullopt;
    co_await handleCallback(url, error);
}

QCoro::Task<> ToolsLoginCoordinator::handleCallback(std::optional<QUrl> url, std::exception_ptr error) {
    // A state serves one callback.
    const QString sentState = std::exchange(m_sentState, QString());

    if (error) {
        reportWindowFailure(error);
        co_return;
    }
    if (!url || !url->isValid()) {
        Log::error(u"Sign-in ended without a usable callback"_s, category);
        report(std::make_exception_ptr(AuthError::invalidResponse()));
        finish();
        co_return;
    }

    const QList<QueryItem> items = queryItems(*url);
    const std::optional<QString> accessToken = firstValue(items, u"access_token"_s);
    const std::optional<QString> refreshToken = firstValue(items, u"refresh_token"_s);
    // Tokens are registered as secrets before anything is logged, even when the state check then
    // rejects the callback.
    for (const std::optional<QString>& token : {accessToken, refreshToken}) {
        if (token) {
            Log::registerSecret(*token);
        }
    }

    const std::optional<QString> returnedState = firstValue(items, u"state"_s);
    // An empty sent state rejects every callback; a missing "state" item gives none, which never
    // equals a sent state.
    if (sentState.isEmpty() || returnedState != sentState) {
        Log::error(u"Sign-in callback rejected: its state does not match the sign-in's"_s, category);
        report(std::make_exception_ptr(AuthError::authenticationFailed(
            u"The sign-in answer does not belong to this sign-in (state mismatch)"_s)));
        finish();
        co_return;
    }

    if (accessToken && refreshToken) {
        const std::optional<QString> expiresText = firstValue(items, u"expires_in"_s);
        // When parseMilliseconds gives none, defaultExpiresIn (3600) is used.
        const qint64 expiresIn =
            parseMilliseconds(expiresText.value_or(QString())).value_or(defaultExpiresIn);
        // The session is released before storing, so authSession() is null from here on whatever
        // the store does.
        m_authSession.reset();
        co_await signIn(*accessToken, *refreshToken, expiresIn);
        co_return;
    }

    const std::optional<std::optional<QString>> errorItem = firstItem(items, u"error"_s);
    // Only an "error" item with a value counts as a refusal; "error_description" wins over it.
    // "error=denied" gives "denied", adding "error_description=No" gives "No", a bare "error"
    // gives none and so "Missing tokens in callback".
    const std::optional<QString> refusal =
        errorItem && *errorItem ? firstValue(items, u"error_description"_s).value_or(**errorItem)
                                : std::optional<QString>();
    reportMissingTokens(refusal);
}

void ToolsLoginCoordinator::reportWindowFailure(std::exception_ptr error) {
    // A cancel is reported as authenticationCancelled; any other error is passed on unchanged.
    if (isWindowEnding(error, WebAuthenticationError::Kind::cancelled)) {
        Log::info(u"Sign-in cancelled"_s, category);
        report(std::make_exception_ptr(AuthError::authenticationCancelled()));
    } else {
        Log::error(u"Sign-in failed: "_s + Error::describe(error), category);
        report(error);
    }
    finish();
}

QCoro::Task<> ToolsLoginCoordinator::signIn(QString accessToken, QString refreshToken, qint64 expiresIn) {
    // A store failure reports the keychain's error and drops the handler; the session was already
    // released.
    const Attempt<void> stored =
        co_await attempt(this, m_auth.storeTokens(accessToken, refreshToken, expiresIn));
    if (!stored) {
        Log::error(u"Failed to store tokens: "_s + stored.description(), category);
        report(stored.failure());
        m_completionHandler = nullptr;
        co_return;
    }
    // The sign-in stands without the user's details.
    co_await attempt(this, m_auth.fetchUserInfo());
    Log::info(u"Authentication successful"_s, category);
    report(nullptr);
    m_completionHandler = nullptr;
}

void ToolsLoginCoordinator::reportMissingTokens(const std::optional<QString>& refusal) {
    if (refusal) {
        Log::error(u"Sign-in refused by the Tools server"_s, category);
        report(std::make_exception_ptr(AuthError::authenticationFailed(*refusal)));
    } else {
        Log::error(u"Sign-in callback without tokens"_s, category);
        report(std::make_exception_ptr(AuthError::authenticationFailed(u"Missing tokens in callback"_s)));
    }
    finish();
}
