#include "services/usage/AppUsageTrackingService.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/x11/FrontAppSource.h"
#include "platform/x11/IdleSource.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/StoredUsageDay.h"
#include "services/usage/UsageConsole.h"
#include "services/usage/UsageDay.h"
#include "services/usage/WindowTitleCaptureService.h"

#include <QMap>

#include <memory>

using usageconsole::tracking;

AppUsageTrackingService::AppUsageTrackingService(AppUsageStorageService& storage, FrontAppSource& frontApps,
                                                 IdleSource& idle, WindowTitleCaptureService& titleCapture,
                                                 const SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_frontApps(frontApps)
    , m_idle(idle)
    , m_titleCapture(titleCapture)
    , m_settings(settings) {
    m_idleTimer.setInterval(idleCheckIntervalSeconds * 1000);
    m_saveTimer.setInterval(saveIntervalSeconds * 1000);
    connect(&m_idleTimer, &QTimer::timeout, this, &AppUsageTrackingService::checkIdleState);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppUsageTrackingService::saveDataInBackground);
}

AppUsageTrackingService::~AppUsageTrackingService() {
    disconnect(m_activationConnection);
}

QList<AppUsageSession> AppUsageTrackingService::sessionsStartedToday() const {
    return m_todaySessions.sessionsStartedOn(usageday::of(Clock::now()));
}

UsageDayDigest AppUsageTrackingService::todayDigest(qsizetype contextLimit) const {
    return m_todaySessions.digestOfDay(usageday::of(Clock::now()), contextLimit);
}

void AppUsageTrackingService::setTracking(bool tracking) {
    if (m_isTracking != tracking) {
        m_isTracking = tracking;
        Q_EMIT isTrackingChanged();
    }
}

void AppUsageTrackingService::setUserIdle(bool idle) {
    if (m_isUserIdle != idle) {
        m_isUserIdle = idle;
        Q_EMIT isUserIdleChanged();
    }
}

void AppUsageTrackingService::setCurrentClickUpTaskId(const std::optional<QString>& taskId) {
    if (m_currentClickUpTaskId != taskId) {
        m_currentClickUpTaskId = taskId;
        Q_EMIT currentClickUpTaskIdChanged();
    }
}

void AppUsageTrackingService::setTodaySessions(const QList<AppUsageSession>& sessions) {
    m_heldDay = QDate();
    replaceTodaySessions(sessions);
}

void AppUsageTrackingService::replaceTodaySessions(const QList<AppUsageSession>& sessions) {
    // The kept sessions are read back for the comparison only when the counts match.
    if (sessions.size() == m_todaySessions.size() && m_todaySessions.sessions() == sessions) {
        return;
    }
    m_todaySessions = CompactSessionList(sessions);
    Q_EMIT todaySessionsChanged();
}

void AppUsageTrackingService::setCurrentSession(const std::optional<AppUsageSession>& session) {
    if (m_currentSession != session) {
        m_currentSession = session;
        Q_EMIT currentSessionChanged();
    }
}

void AppUsageTrackingService::startTracking() {
    if (m_isTracking) {
        return;
    }
    setTracking(true);

    try {
        const QDate today = usageday::of(Clock::now());
        setTodaySessions(m_storage.load(today));
        m_heldDay = today;
        tracking(QStringLiteral("Loaded %1 sessions from disk").arg(m_todaySessions.size()));
    } catch (const std::exception& error) {
        setTodaySessions({});
        tracking(QStringLiteral("Failed to load sessions: ") + Error::describe(error));
    }

    m_activationConnection =
        connect(&m_frontApps, &FrontAppSource::activated, this, [this](const FrontWindow& window) {
            handleAppActivation(FrontApplication::from(window), window.frontSince);
        });
    m_frontApps.startObserving();
    m_idleTimer.start();
    m_saveTimer.start();
    // The capture service may outlive the tracker: its callback does nothing once the tracker is gone.
    m_titleCapture.startCapture(whileAliveCallback(
        this,
        [](AppUsageTrackingService& tracker, WindowTitleCapture capture, QString appId) -> QCoro::Task<> {
            tracker.handleWindowTitleCapture(capture, appId);
            co_return;
        }));
    if (const std::optional<FrontWindow> front = m_frontApps.frontmostWindow()) {
        handleAppActivation(FrontApplication::from(*front));
    }
    tracking(QStringLiteral("Started tracking"));
}

void AppUsageTrackingService::stopTracking() {
    if (!m_isTracking) {
        return;
    }
    // Nothing may open a session from here on: the observer, the timers and the capture go first.
    disconnect(m_activationConnection);
    m_frontApps.stopObserving();
    m_idleTimer.stop();
    m_saveTimer.stop();
    m_titleCapture.stopCapture();
    endCurrentSession();
    saveData();
    setTracking(false);
    tracking(QStringLiteral("Stopped tracking"));
}

void AppUsageTrackingService::handleAppActivation(const FrontApplication& application,
                                                  const QDateTime& frontSince) {
    if (!m_isTracking) {
        return;
    }
    const QString appId = application.appId.isEmpty() ? QStringLiteral("unknown") : application.appId;
    const QString name = application.name.isEmpty() ? QStringLiteral("Unknown App") : application.name;
    if (m_settings.excludedAppsFromTracking().contains(appId)) {
        return;
    }
    // The switch happened when the window came to the front, however late it is handled here; never
    // in the future, nor before the session it ends began.
    const QDateTime now = Clock::now();
    QDateTime at = frontSince.isValid() && frontSince < now ? frontSince : now;
    if (m_currentSession && at < m_currentSession->startTime) {
        at = m_currentSession->startTime;
    }
    endCurrentSession(at);
    if (m_isUserIdle) {
        return;
    }
    startNewSession(appId, name, at);
    FrontApplication front = application;
    front.appId = appId;
    m_titleCapture.captureWindowTitle(front);
}

void AppUsageTrackingService::startNewSession(const QString& appId, const QString& appName,
                                              const QDateTime& at) {
    AppUsageSession session;
    session.id = QUuid::createUuid();
    session.appId = appId;
    session.appName = appName;
    session.startTime = at;
    session.clickUpTaskId = m_currentClickUpTaskId;
    setCurrentSession(session);
    tracking(QStringLiteral("Started session: ") + appName);
}

void AppUsageTrackingService::endCurrentSession(const QDateTime& at) {
    if (!m_currentSession) {
        return;
    }
    AppUsageSession session = *m_currentSession;
    if (!session.endTime) {
        session.endTime = at.isValid() ? at : Clock::now();
        session.projectContext = session.dominantContext();
    }
    if (session.duration() > 1.0) {
        m_todaySessions.append(session);
        Q_EMIT todaySessionsChanged();
        tracking(QStringLiteral("Ended session: %1 (%2)").arg(session.appName, session.formattedDuration()));
    }
    setCurrentSession(std::nullopt);
}

void AppUsageTrackingService::handleWindowTitleCapture(const WindowTitleCapture& capture,
                                                       const QString& appId) {
    if (!m_currentSession || m_currentSession->appId != appId) {
        return;
    }
    AppUsageSession session = *m_currentSession;
    session.addCapture(capture);
    setCurrentSession(session);
    tracking(QStringLiteral("Captured window title for ") + session.appName);
}

void AppUsageTrackingService::checkIdleState() {
    const double idleSeconds = m_idle.idleSeconds();
    const bool wasIdle = m_isUserIdle;
    setUserIdle(idleSeconds > idleThresholdSeconds);
    if (!wasIdle && m_isUserIdle) {
        endCurrentSession();
        tracking(QStringLiteral("User went idle"));
    } else if (wasIdle && !m_isUserIdle) {
        if (const std::optional<FrontWindow> front = m_frontApps.frontmostWindow()) {
            handleAppActivation(FrontApplication::from(*front));
        }
        tracking(QStringLiteral("User returned from idle"));
    }
}

void AppUsageTrackingService::saveData() {
    save(false);
}

void AppUsageTrackingService::saveDataInBackground() {
    save(true);
}

void AppUsageTrackingService::save(bool todayInBackground) {
    const QDate today = usageday::of(Clock::now());
    const qint64 todayStart = usageday::start(today).toMSecsSinceEpoch();
    // Each session belongs to the file of the day it started. Sessions of earlier days are merged into
    // their day's file and then leave the list; if that fails they stay and are tried again.
    bool earlierSaved = true;
    if (m_todaySessions.hasSessionStartedBefore(todayStart)) {
        earlierSaved = saveEarlierDays(todayStart);
    }
    try {
        // Today's file is written straight from the compact form, without making the records, into
        // the file piece by piece: never whole in memory.
        const QString date = usageday::key(today);
        if (todayInBackground) {
            // The writer thread encodes a copy of the list: it shares the data, and the next session
            // appended here gives this list a copy of its own, so the copy never changes under it.
            auto written = std::make_shared<qsizetype>(0);
            AppUsageStorageService::Encoder encode = [sessions = m_todaySessions, date, todayStart,
                                                      written](const PrivateFile::Sink& write) {
                *written = sessions.writeDayFile(date, write, todayStart);
            };
            // The storage calls it only while its context, this tracker, lives.
            AppUsageStorageService::WriteDone ended =
                [this, written, earlierSaved](const std::optional<UsageStorageError>& error) {
                    if (error) {
                        saveFailed(Error::describe(*error));
                    } else {
                        tracking(QStringLiteral("Saved %1 sessions to disk").arg(*written));
                        if (earlierSaved) {
                            setSaveError({});
                        }
                    }
                };
            m_storage.saveEncodedInBackground(std::move(encode), today, this, std::move(ended));
        } else {
            qsizetype written = 0;
            m_storage.saveEncoded(
                [this, &date, todayStart, &written](const PrivateFile::Sink& write) {
                    written = m_todaySessions.writeDayFile(date, write, todayStart);
                },
                today);
            tracking(QStringLiteral("Saved %1 sessions to disk").arg(written));
            if (earlierSaved) {
                setSaveError({});
            }
        }
    } catch (const std::exception& error) {
        saveFailed(Error::describe(error));
    }
}

bool AppUsageTrackingService::saveEarlierDays(qint64 todayStart) {
    QMap<QDate, QList<AppUsageSession>> earlier;
    QList<AppUsageSession> remaining;
    const QList<AppUsageSession> sessions = m_todaySessions.sessions();
    for (const AppUsageSession& session : sessions) {
        if (session.startTime.isValid() && session.startTime.toMSecsSinceEpoch() >= todayStart) {
            remaining.append(session);
        } else {
            earlier[usageday::of(session.startTime)].append(session);
        }
    }
    QList<AppUsageSession> kept;
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        try {
            QList<AppUsageSession> stored;
            try {
                stored = m_storage.load(it.key());
            } catch (const std::exception&) {
                // The damaged file is moved aside by the save below.
            }
            for (const AppUsageSession& session : it.value()) {
                auto same = std::find_if(stored.begin(), stored.end(),
                                         [&session](const AppUsageSession& s) { return s.id == session.id; });
                if (same != stored.end()) {
                    *same = session;
                } else {
                    stored.append(session);
                }
            }
            m_storage.save(stored, it.key());
            tracking(QStringLiteral("Saved %1 sessions of %2 to disk")
                         .arg(it.value().size())
                         .arg(usageday::key(it.key())));
        } catch (const std::exception& error) {
            saveFailed(Error::describe(error));
            kept.append(it.value());
        }
    }
    const bool allSaved = kept.isEmpty();
    kept.append(remaining);
    // Only sessions of earlier days leave: today's file is still held whole.
    replaceTodaySessions(kept);
    return allSaved;
}

void AppUsageTrackingService::saveFailed(const QString& reason) {
    // Nothing is dropped: today's sessions stay in the list, which every save writes whole, and
    // earlier days' sessions stay until their file is written.
    tracking(QStringLiteral("Failed to save: ") + reason);
    Log::error(QStringLiteral("Usage data could not be saved: ") + reason, Log::Category::appUsage);
    setSaveError(reason);
}

void AppUsageTrackingService::setSaveError(const QString& reason) {
    if (m_saveError != reason) {
        m_saveError = reason;
        Q_EMIT saveErrorChanged();
    }
}

void AppUsageTrackingService::cleanupOldData(int olderThanDays) {
    try {
        m_storage.cleanup(olderThanDays);
        tracking(QStringLiteral("Cleaned up data older than %1 days").arg(olderThanDays));
    } catch (const std::exception& error) {
        tracking(QStringLiteral("Failed to cleanup: ") + Error::describe(error));
    }
}

std::optional<DailyUsageSummary> AppUsageTrackingService::getSummary(QDate day) {
    try {
        return storedusageday::summary(m_storage, day);
    } catch (const std::exception& error) {
        tracking(QStringLiteral("Failed to load summary: ") + Error::describe(error));
        return std::nullopt;
    }
}
