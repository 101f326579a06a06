#include "services/usage/WindowTitleCaptureService.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/DetachedTask.h"
#include "core/SettingsStore.h"
#include "platform/x11/FrontAppSource.h"
#include "services/usage/DeepContext.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/UsageConsole.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// The window a capture asks the browser sources about.
BrowserWindow frontWindow(const FrontApplication& application, const QString& title) {
    BrowserWindow window(title);
    window.geometry = application.geometry;
    window.frontSince = application.frontSince;
    window.titleSince = application.titleSince;
    return window;
}

// What an answered title is remembered under: the application and its window.
QString titleKey(const QString& appId, quint32 windowId) {
    return appId + u'\n' + QString::number(windowId);
}

// An answered title as remembered: with the time its window came to the front, so that the window's
// next turn in front is asked about again (the page may have changed its address meanwhile, or the
// answer may be from a visit long ago).
QString answeredTitle(const QString& title, const QDateTime& frontSince) {
    return title + u'\n' + QString::number(frontSince.isValid() ? frontSince.toMSecsSinceEpoch() : -1);
}
} // namespace

WindowTitleCaptureService::WindowTitleCaptureService(FrontAppSource& frontApps, const SettingsStore& settings,
                                                     const PrivacyRedaction& privacy,
                                                     DeepContextSource* deepContext, QObject* parent)
    : QObject(parent)
    , m_frontApps(frontApps)
    , m_settings(settings)
    , m_privacy(privacy)
    , m_deepContext(deepContext) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
        runDetached(captureAndDeliver(), QStringLiteral("Window title capture failed"),
                    Log::Category::accessibility);
    });
    connect(&m_sessionWatch, &QFileSystemWatcher::fileChanged, this,
            &WindowTitleCaptureService::checkWatchedFiles);
    connect(&m_sessionWatch, &QFileSystemWatcher::directoryChanged, this,
            &WindowTitleCaptureService::checkWatchedFiles);
    // Another window came to the front: the waiting one's next turn in front asks again. None in front
    // (a window manager may pass through none between two windows, or on the way to a glance) ends no
    // wait: the window is still the one in front when it comes back.
    connect(&m_frontApps, &FrontAppSource::frontWindowChanged, this, [this](quint32 windowId) {
        if (m_waiting && windowId != 0 && windowId != m_waiting->windowId) {
            stopWatching();
        }
    });
}

void WindowTitleCaptureService::startCapture(Callback onTitleCaptured) {
    if (!m_settings.isWindowTitleTrackingEnabled()) {
        return;
    }
    if (!m_frontApps.canReadWindowTitles()) {
        usageconsole::print(
            QStringLiteral("AccessibilityService: No permission for window title capture - prompting user"));
        return;
    }
    stopCapture();
    m_onTitleCaptured = std::move(onTitleCaptured);
    m_lastTitleByApp.clear();
    usageconsole::print(
        QStringLiteral("AccessibilityService: Cleared title cache for fresh deep context fetch"));
    m_timer.start(m_settings.windowTitleCaptureInterval() * 1000);
    ++m_generation;
    runDetached(captureAndDeliver(), QStringLiteral("Window title capture failed"),
                Log::Category::accessibility);
}

void WindowTitleCaptureService::stopCapture() {
    ++m_generation;
    m_timer.stop();
    stopWatching();
    m_onTitleCaptured = nullptr;
}

void WindowTitleCaptureService::watchFiles(const QString& appId, quint32 windowId, FileStamps stamps) {
    stopWatching();
    // The files themselves (a browser appends to its session file) and their folders (one writes a new
    // file and renames it into place, or starts a new file).
    QStringList paths;
    for (const FileStamp& stamp : stamps) {
        const QFileInfo file(stamp.path);
        if (stamp.size >= 0) {
            paths.append(file.absoluteFilePath());
        }
        if (!paths.contains(file.absolutePath()) && file.dir().exists()) {
            paths.append(file.absolutePath());
        }
    }
    m_waiting = WaitingWindow{appId, windowId, std::move(stamps)};
    if (!paths.isEmpty()) {
        m_sessionWatch.addPaths(paths);
    }
}

void WindowTitleCaptureService::stopWatching() {
    m_waiting.reset();
    const QStringList watched = m_sessionWatch.files() + m_sessionWatch.directories();
    if (!watched.isEmpty()) {
        m_sessionWatch.removePaths(watched);
    }
}

void WindowTitleCaptureService::checkWatchedFiles() {
    if (!m_waiting || !m_onTitleCaptured || FileStamp::again(m_waiting->stamps) == m_waiting->stamps) {
        return;
    }
    // Rewritten: ask again now, while the window is still the one in front; a capture that still finds
    // nothing waits for the next rewrite.
    const WaitingWindow waited = *m_waiting;
    stopWatching();
    const std::optional<FrontWindow> front = m_frontApps.frontmostWindow();
    if (!front) {
        return;
    }
    const FrontApplication application = FrontApplication::from(*front);
    if (application.windowId != waited.windowId || application.appId != waited.appId) {
        return; // it left the front meanwhile: its next activation asks again
    }
    runDetached(captureApplication(application), QStringLiteral("Window title capture failed"),
                Log::Category::accessibility);
}

WindowTitleCapture WindowTitleCaptureService::makeCapture(const QString& title, const QString& appId) const {
    WindowTitleCapture capture;
    capture.id = QUuid::createUuid();
    capture.capturedAt = Clock::now();
    capture.isRedacted = m_privacy.shouldRedactTitle(title, appId);
    capture.title = capture.isRedacted ? QStringLiteral("[Redacted]") : title;
    return capture;
}

QCoro::Task<WindowTitleCapture> WindowTitleCaptureService::withDeepContext(WindowTitleCapture capture,
                                                                           BrowserWindow window,
                                                                           QString appId, quint32 windowId) {
    const QString rawTitle = window.title;
    const QString key = titleKey(appId, windowId);
    // A redacted title keeps nothing that could tell what it was.
    if (capture.isRedacted || !m_deepContext) {
        m_lastTitleByApp.insert(key, answeredTitle(rawTitle, window.frontSince));
        co_return capture;
    }
    const std::optional<DeepContext> context = co_await owned(this, m_deepContext->getContext(appId, window));
    if (!context) {
        // Nothing found: no answer stands in the way of the next capture's question (an answer left
        // from an earlier visit to this window would), and a rewrite of the files asks sooner. The
        // stamps are those the read took before it read, so a rewrite while it ran counts as a change.
        m_lastTitleByApp.remove(key);
        FileStamps stamps = m_deepContext->contextStamps(appId);
        if (!stamps.isEmpty() && m_fileWatchEnabled) {
            watchFiles(appId, windowId, std::move(stamps));
        }
        co_return capture;
    }
    m_lastTitleByApp.insert(key, answeredTitle(rawTitle, window.frontSince));
    if (m_waiting && m_waiting->appId == appId && m_waiting->windowId == windowId) {
        stopWatching();
    }
    if (context->url) {
        if (m_privacy.shouldRedactURL(*context->url)) {
            const QUrl url(*context->url);
            capture.url =
                url.isValid() && !url.host().isEmpty() ? std::optional<QString>(url.host()) : std::nullopt;
        } else {
            capture.url = context->url;
        }
    }
    if (context->emailSubject && !m_privacy.shouldRedactTitle(*context->emailSubject, appId)) {
        capture.emailSubject = context->emailSubject;
    }
    capture.emailSender = context->emailSender;
    capture.emailMailbox = context->emailMailbox;
    co_return capture;
}

QCoro::Task<std::optional<WindowTitleCaptureService::Capture>>
WindowTitleCaptureService::captureWindowTitle() {
    const std::optional<FrontWindow> window = m_frontApps.frontmostWindow();
    if (!window) {
        co_return std::nullopt;
    }
    const FrontApplication application = FrontApplication::from(*window);
    const std::optional<QString> title = m_frontApps.windowTitle(window->windowId);
    if (!title || title->isEmpty()) {
        co_return std::nullopt;
    }
    WindowTitleCapture capture = makeCapture(*title, application.appId);
    const auto last = m_lastTitleByApp.constFind(titleKey(application.appId, window->windowId));
    if (last != m_lastTitleByApp.cend() && *last == answeredTitle(*title, application.frontSince)) {
        co_return std::make_pair(std::move(capture), application.appId);
    }
    BrowserWindow front = frontWindow(application, *title);
    const WindowTitleCapture withContext = co_await withDeepContext(std::move(capture), std::move(front),
                                                                    application.appId, application.windowId);
    co_return std::make_pair(withContext, application.appId);
}

void WindowTitleCaptureService::captureWindowTitle(const FrontApplication& application) {
    if (!m_settings.isWindowTitleTrackingEnabled() || !m_frontApps.canReadWindowTitles() ||
        application.appId.isEmpty()) {
        return;
    }
    runDetached(captureApplication(application), QStringLiteral("Window title capture failed"),
                Log::Category::accessibility);
}

QCoro::Task<> WindowTitleCaptureService::captureApplication(FrontApplication application) {
    const std::optional<QString> title = m_frontApps.windowTitle(application.windowId);
    if (!title || title->isEmpty()) {
        co_return;
    }
    const quint64 generation = m_generation;
    WindowTitleCapture capture = makeCapture(*title, application.appId);
    BrowserWindow front = frontWindow(application, *title);
    const WindowTitleCapture withContext = co_await owned(
        this, withDeepContext(std::move(capture), std::move(front), application.appId, application.windowId));
    co_await deliver(withContext, application.appId, generation);
}

QCoro::Task<> WindowTitleCaptureService::captureAndDeliver() {
    const quint64 generation = m_generation;
    const std::optional<Capture> result = co_await owned(this, captureWindowTitle());
    if (result) {
        co_await deliver(result->first, result->second, generation);
    }
}

QCoro::Task<> WindowTitleCaptureService::deliver(WindowTitleCapture capture, QString appId,
                                                 quint64 generation) {
    // A capture begun before a stop (or a new start) belongs to no one now.
    if (generation != m_generation || !m_onTitleCaptured) {
        co_return;
    }
    // A copy: a stop or a new start meanwhile replaces the callback while this one runs.
    const Callback onTitleCaptured = m_onTitleCaptured;
    co_await onTitleCaptured(capture, appId);
}
