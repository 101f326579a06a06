/*
 * Checks an appcast feed for a newer release, either on the user's request or from a single-shot
 * background timer. Both kinds of check go through runCheck: it marks the updater busy, stops the
 * timer and awaits fetchFeed. It then parses the feed and compares the newest display version with
 * the running one. It reports to the delegate and, for a user's check, shows an alert. finishCycle
 * ends every check: it clears the busy flag, re-arms the timer for 24 hours once started, and
 * tells the delegate. The shared m_alive flag is captured before each suspension, so code that
 * resumes after the destructor touches nothing of the updater's.
 */
#include "platform/updates/AppcastUpdater.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/RequestLimits.h"
#include "core/SettingsFileService.h"
#include "platform/updates/AppcastParser.h"
#include "platform/updates/VersionNumber.h"

#include <QCoroNetworkReply>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

const QString AppcastUpdater::lastCheckTimeKey = QStringLiteral("SULastCheckTime");

namespace {
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}
} // namespace

AppcastUpdater::AppcastUpdater(QUrl feedUrl, QString currentVersion, SettingsFileService& settings,
                               QObject* parent)
    : QObject(parent)
    , m_feedUrl(std::move(feedUrl))
    , m_currentVersion(std::move(currentVersion))
    , m_settings(settings)
    , m_presenter(&UpdateAlert::showMessageBox) {
    // Single-shot because finishCycle re-arms it after each check; its interval changes between
    // the first delay and the full 24 hours.
    m_backgroundTimer.setSingleShot(true);
    connect(&m_backgroundTimer, &QTimer::timeout, this, &AppcastUpdater::checkForUpdatesInBackground);
}

AppcastUpdater::~AppcastUpdater() {
    // A check still waiting for the feed ends now: it resumes, sees that the updater is going and
    // returns without touching it (instead of staying suspended for good).
    *m_alive = false;
    // m_reply is a QPointer, so a reply that has already been deleted reads as null here.
    if (m_reply) {
        m_reply->abort();
    }
}

void AppcastUpdater::setDelegate(UpdateListener* delegate) {
    m_delegate = delegate;
}

void AppcastUpdater::setAlertPresenter(UpdateAlert::Presenter presenter) {
    // An empty presenter falls back to the message box, so present() can always call m_presenter.
    m_presenter = presenter ? std::move(presenter) : UpdateAlert::Presenter(&UpdateAlert::showMessageBox);
}

void AppcastUpdater::setTransferTimeout(std::chrono::milliseconds timeout) {
    m_transferTimeout = timeout;
}

void AppcastUpdater::startUpdater() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_backgroundTimer.start(nextBackgroundCheckDelay());
}

std::chrono::milliseconds AppcastUpdater::nextBackgroundCheckDelay() const {
    // recordCheckTime stores ISO text, but a QDateTime value is also read. Anything else parses to
    // an invalid date, which counts as never checked.
    const QVariant stored = m_settings.value(lastCheckTimeKey);
    const QDateTime last = stored.metaType().id() == QMetaType::QDateTime
                               ? stored.toDateTime()
                               : QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    if (!last.isValid()) {
        return firstBackgroundCheckDelay;
    }
    // Example: a check 20 hours ago gives 24h − 20h = 4h, inside the bounds. A check 30 hours ago
    // gives −6h, which is raised to the one-minute floor.
    const std::chrono::milliseconds sinceLast{last.msecsTo(Clock::now())};
    // A last check in the future (the clock was set back) waits one full interval from now.
    return std::clamp(backgroundCheckInterval - sinceLast, firstBackgroundCheckDelay,
                      backgroundCheckInterval);
}

std::optional<std::chrono::milliseconds> AppcastUpdater::plannedBackgroundCheckDelay() const {
    // The timer is inactive before startUpdater and while a check runs, because runCheck stops it.
    if (!m_backgroundTimer.isActive()) {
        return std::nullopt;
    }
    // This is the interval the timer was started with, not the time remaining.
    return m_backgroundTimer.intervalAsDuration();
}

void AppcastUpdater::checkForUpdates() {
    if (m_checking) {
        Log::warning(QStringLiteral("Update check ignored: another check is running."),
                     Log::Category::general);
        return;
    }
    runCheck(UpdateCheck::userInitiated);
}

void AppcastUpdater::checkForUpdatesInBackground() {
    if (m_checking) {
        // The running check reschedules the next one when it ends.
        return;
    }
    runCheck(UpdateCheck::background);
}

void AppcastUpdater::setChecking(bool checking) {
    // The signal fires only on a real change and carries the inverse of m_checking.
    if (m_checking != checking) {
        m_checking = checking;
        Q_EMIT canCheckForUpdatesChanged(!checking);
    }
}

void AppcastUpdater::recordCheckTime() {
    const QDateTime now = Clock::now();
    // Converting to an offset-from-UTC time gives the ISO text an explicit offset, which
    // nextBackgroundCheckDelay reads back with Qt::ISODateWithMs.
    m_settings.setValue(lastCheckTimeKey,
                        now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs));
}

QCoro::Task<QByteArray> AppcastUpdater::fetchFeed() {
    QNetworkRequest request(m_feedUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Pendlow/%1").arg(m_currentVersion));
    request.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, text/xml;q=0.9, */*;q=0.1");
    // Always asks the server rather than the cache, so a cached copy of the feed cannot hide a new
    // release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    // Copied before the suspension: the updater may be destroyed while the request runs, but this
    // copy stays readable.
    const std::shared_ptr<const bool> alive = m_alive;
    // The feed's own size check below names its error; the limits add the deadline.
    RequestLimits limits;
    limits.inactivity = m_transferTimeout;
    limits.maxBodyBytes = std::numeric_limits<qint64>::max();
    QNetworkReply* reply = limits.apply(m_network.get(request));
    // Kept so the destructor can abort the request that is still running.
    m_reply = reply;
    auto tooLarge = std::make_shared<bool>(false);
    // Tests both the bytes received and the announced total. A declared size above 4 MiB (4194304
    // bytes) therefore aborts at the first progress report. The flag is shared so that the
    // coroutine sees what the lambda set.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > maximumFeedSize || total > maximumFeedSize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    co_await reply;
    if (!*alive) {
        // Aborted by the destructor; the reply goes with the updater's network access.
        throw UpdateError::networkError(QStringLiteral("The updater was closed"));
    }
    // From here on, every exit, including the throws below, hands the reply to deleteLater.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    m_reply = nullptr;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested first: the size abort also ends the reply as canceled, which the next test would
    // report as timedOut.
    if (*tooLarge) {
        throw UpdateError::feedTooLarge();
    }
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        throw UpdateError::timedOut();
    }
    // A status such as 404 becomes httpError(404) rather than the network layer's message. A reply
    // without any HTTP answer has status 0 and passes on to the generic test.
    if (status >= 300) {
        throw UpdateError::httpError(status);
    }
    if (reply->error() != QNetworkReply::NoError) {
        throw UpdateError::networkError(reply->errorString());
    }
    co_return reply->readAll();
}

QCoro::Task<> AppcastUpdater::runCheck(UpdateCheck check) {
    const std::shared_ptr<const bool> alive = m_alive;
    // Stopping the timer keeps a background check from firing mid-check and makes
    // plannedBackgroundCheckDelay report none.
    setChecking(true);
    m_backgroundTimer.stop();
    std::optional<AppcastItem> newer;
    std::optional<UpdateError> failure;
    try {
        const QByteArray feed = co_await fetchFeed();
        if (!*alive) {
            co_return;
        }
        const std::optional<AppcastItem> newest =
            AppcastParser::newestItem(AppcastParser::parse(feed, m_feedUrl));
        // Only a strictly higher version counts. Example: a newest "1.2.0" against a running
        // "1.2.0-beta" compares as 1, because a release ranks above its pre-release.
        if (newest && VersionNumber::compare(newest->displayVersionString, m_currentVersion) > 0) {
            newer = newest;
        }
    } catch (const UpdateError& error) {
        failure = error;
    } catch (const std::exception& error) {
        // Any other standard exception becomes a networkError carrying the text that
        // Error::describe gives.
        failure = UpdateError::networkError(Error::describe(error));
    }
    if (!*alive) {
        co_return;
    }
    // Failures are recorded too, so the next start waits the full interval after a failed check as
    // well.
    recordCheckTime();

    if (failure) {
        if (check == UpdateCheck::background) {
            Log::error(QStringLiteral("Background update check failed"), Log::Category::general, *failure);
        }
        if (m_delegate) {
            m_delegate->updaterDidAbortWithError(*failure);
        }
        // The delegate callback may have destroyed the updater, so the flag is tested again before
        // touching members.
        if (*alive) {
            finishCycle(check, failure);
        }
        co_return;
    }
    if (newer) {
        if (m_delegate) {
            m_delegate->updaterDidFindValidUpdate(*newer);
        }
        // For a user's check the cycle stays open, with m_checking still true, until the alert is
        // answered.
        if (*alive && check == UpdateCheck::userInitiated) {
            presentUpdate(*newer); // finishes the cycle once answered
        } else if (*alive) {
            finishCycle(check, std::nullopt);
        }
        co_return;
    }
    Log::info(QStringLiteral("No update: %1 is the newest version.").arg(m_currentVersion),
              Log::Category::general);
    // Finished before the alert, so an up-to-date check ends at once; the alert's answer is empty
    // and does nothing.
    finishCycle(check, std::nullopt);
    if (*alive && check == UpdateCheck::userInitiated) {
        presentUpToDate();
    }
}

void AppcastUpdater::finishCycle(UpdateCheck check, const std::optional<UpdateError>& error) {
    setChecking(false);
    // Checks made before startUpdater do not start the background schedule.
    if (m_started) {
        m_backgroundTimer.start(backgroundCheckInterval);
    }
    // The delegate is told last, after the busy flag is cleared, so it may start a new check from
    // its callback.
    if (m_delegate) {
        m_delegate->updaterDidFinishUpdateCycle(check, error);
    }
}

void AppcastUpdater::present(const UpdateAlert& alert, UpdateAlert::Answer answer) {
    m_presenter(alert, std::move(answer));
}

void AppcastUpdater::presentUpdate(const AppcastItem& item) {
    UpdateAlert alert;
    alert.title = QStringLiteral("Update Available");
    alert.style = UpdateAlert::Style::informational;
    alert.message = QStringLiteral("Pendlow %1 is available; you are running version %2.")
                        .arg(item.displayVersionString, m_currentVersion);
    // Without a web address the alert keeps UpdateAlert's single "OK" button. canOpen is then
    // false, so any answer only finishes the cycle.
    const bool canOpen = isWebAddress(item.downloadPage);
    if (canOpen) {
        alert.message += QStringLiteral("\nOpen the download page to get the new version.");
        alert.buttons = {QStringLiteral("Open Download Page"), QStringLiteral("Later")};
    } else {
        Log::warning(QStringLiteral("The update names no web page to download it from."),
                     Log::Category::general);
    }
    // The answer may arrive after the updater is gone; the QPointer then reads as null.
    QPointer<AppcastUpdater> self(this);
    const QUrl page = item.downloadPage;
    present(alert, [self, page, canOpen](int button) {
        // Button 0 is "Open Download Page". "Later" and closing the box both give index 1 and open
        // nothing.
        if (canOpen && button == 0 && !QDesktopServices::openUrl(page)) {
            Log::warning(QStringLiteral("Could not open the download page ") +
                             page.toString(QUrl::RemoveUserInfo),
                         Log::Category::general);
        }
        if (self) {
            self->finishCycle(UpdateCheck::userInitiated, std::nullopt);
        }
    });
}

void AppcastUpdater::presentUpToDate() {
    UpdateAlert alert;
    alert.title = QStringLiteral("Pendlow Is Up to Date");
    alert.message = QStringLiteral("Version %1 is the newest version available.").arg(m_currentVersion);
    alert.style = UpdateAlert::Style::informational;
    present(alert, {});
}
