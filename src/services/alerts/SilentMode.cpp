/*
 * Keeps silent mode's active flag in step with the stored end. enable() bounds the seconds and
 * passes now plus them to store(). store() writes the setting, flags silent mode at once, awaits
 * the after-change step, then checks the end against the clock again through update(). Only after
 * that does enable() post the notification.
 */
#include "services/alerts/SilentMode.h"

#include "core/Attempt.h"
#include "core/Clock.h"
#include "core/Observable.h"
#include "core/SettingsStore.h"
#include "services/alerts/Notifier.h"

#include <algorithm>
#include <cmath>

namespace {
// Longest silent mode taken as given (ten years); longer ones are cut to it.
constexpr double longestSilentModeSeconds = 10.0 * 366 * 24 * 3600;
} // namespace

SilentMode::SilentMode(SettingsStore& settings, Notifier& notifications, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_notifications(notifications) {}

std::optional<QDateTime> SilentMode::end() const {
    return m_settings.silentModeEnd();
}

void SilentMode::setActive(bool active) {
    setIfChanged(m_active, active, this, &SilentMode::activeChanged);
}

void SilentMode::update() {
    const std::optional<QDateTime> stored = m_settings.silentModeEnd();
    setActive(stored && Clock::now() < *stored);
}

QCoro::Task<> SilentMode::enable(double seconds) {
    // A NaN or infinite count becomes 0, so the end is now and update() clears the flag; twenty
    // years is cut to 10 × 366 days.
    const double bounded = std::isfinite(seconds)
                               ? std::clamp(seconds, -longestSilentModeSeconds, longestSilentModeSeconds)
                               : 0.0;
    const std::optional<QDateTime> end = Clock::now().addMSecs(qint64(bounded * 1000));
    co_await owned(this, store(end));
    // The setting is read back rather than using end, since the after-change step ran in between;
    // with none stored, nothing is posted.
    if (const std::optional<QDateTime> stored = m_settings.silentModeEnd()) {
        co_await m_notifications.sendSilentModeActivated(*stored);
    }
}

QCoro::Task<> SilentMode::disable() {
    co_await store(std::nullopt);
}

QCoro::Task<> SilentMode::store(std::optional<QDateTime> end) {
    m_settings.setSilentModeEnd(end);
    // Any stored end counts as active here, even one already past; update() corrects that once the
    // step has run.
    setActive(end.has_value());
    emit endChanged();
    if (m_afterChange) {
        co_await owned(this, m_afterChange());
    }
    update();
}
