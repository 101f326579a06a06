/*
 * Runs one forward of the open e-mail for the user interface and reports the outcome through
 * finished, as a message and a success flag. Each path through forwardCurrentEmail emits finished
 * exactly once. On success with a usable task address, the page opener is called after
 * taskOpenDelayMs.
 */
#include "services/forwarding/EmailForwarder.h"

#include "core/Attempt.h"
#include "core/Error.h"
#include "core/Log.h"
#include "services/forwarding/EmailForwardingError.h"
#include "services/forwarding/ForwardingClient.h"

#include <QTimer>

#include <optional>

namespace {
constexpr auto category = Log::Category::api;

// Rethrows the captured failure to recover its type. An std::exception goes to the overload taking
// the error; anything else is logged with Error::describe's text.
void logFailure(std::exception_ptr failure) {
    const QString message = QStringLiteral("Email forwarding failed");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        Log::error(message, category, error);
    } catch (...) {
        Log::error(message + QStringLiteral(": ") + Error::describe(failure), category);
    }
}
} // namespace

EmailForwarder::EmailForwarder(PageOpener openPage, QObject* parent)
    : QObject(parent)
    , m_openPage(std::move(openPage)) {}

QCoro::Task<> EmailForwarder::forwardCurrentEmail() {
    if (!m_service) {
        // Wraps the error in an exception_ptr so that logging and the reported text take the same
        // route as failures coming from the service.
        const std::exception_ptr failure = std::make_exception_ptr(EmailForwardingError::notConfigured());
        logFailure(failure);
        emit finished(Error::describe(failure), false);
        co_return;
    }
    const Attempt<std::optional<QString>> forwarded =
        co_await attempt(this, m_service->forwardCurrentEmail());
    if (!forwarded) {
        logFailure(forwarded.failure());
        emit finished(forwarded.description(), false);
        co_return;
    }
    const std::optional<QString>& taskUrl = forwarded.value();
    Log::info(QStringLiteral("Email forwarded successfully to n8n"), category);
    // An empty address is treated like no address. The forward still counts as a success.
    if (!taskUrl || taskUrl->isEmpty()) {
        Log::info(QStringLiteral("No task URL returned from n8n"), category);
        emit finished(QStringLiteral("Email sent to n8n"), true);
        co_return;
    }
    const QUrl url(*taskUrl, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // A reply address that is not an absolute http or https URL with a host still reports success,
    // since the e-mail was delivered; only the page is not opened.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        // Only web addresses are opened: the webhook's reply is outside input.
        Log::error(QStringLiteral("Invalid task URL format"), category);
        emit finished(QStringLiteral("Email sent to n8n"), true);
        co_return;
    }
    Log::info(QStringLiteral("🌐 Opening ClickUp task in browser: ") + *taskUrl, category);
    emit finished(QStringLiteral("Email sent to n8n; opening the ClickUp task"), true);
    // The task opens through the page opener, in the in-app browser.
    QTimer::singleShot(taskOpenDelayMs, this, [this, url] {
        if (m_openPage) {
            m_openPage(url, QStringLiteral("ClickUp Task"));
        }
    });
}
