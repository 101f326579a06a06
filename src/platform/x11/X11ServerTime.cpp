#include "platform/x11/X11ServerTime.h"

#include <cstdlib>

void X11ServerTime::addRoundTrip(uint32_t serverTime, qint64 sentAtMs, qint64 receivedAtMs) {
    const qint64 roundTrip = qMax<qint64>(receivedAtMs - sentAtMs, 0);
    const Measurement next{serverTime, sentAtMs + roundTrip / 2, roundTrip, receivedAtMs};
    m_lateEventSeen = false;
    if (m_measurement) {
        const Measurement& kept = *m_measurement;
        // Where the kept measurement puts the new one's server time on the Clock.
        const qint64 keptClockMs = *toClockMs(serverTime);
        const bool moreExact = roundTrip <= kept.roundTripMs;
        const bool movedApart = std::llabs(keptClockMs - next.clockMs) > roundTrip + kept.roundTripMs;
        if (!moreExact && !movedApart) {
            m_measurement->takenAtMs = receivedAtMs; // still right: the clocks have not moved apart
            return;
        }
    }
    m_measurement = next;
}

void X11ServerTime::addEvent(uint32_t serverTime, qint64 readAtMs) {
    const std::optional<qint64> happened = toClockMs(serverTime);
    if (!happened) {
        return;
    }
    if (*happened > readAtMs) {
        // Read before it happened: the offset is too large by at least the difference.
        m_measurement->clockMs -= *happened - readAtMs;
    } else if (readAtMs - *happened > lateEventMs) {
        // A busy application, or a wall clock that jumped ahead: a round trip tells which.
        m_lateEventSeen = true;
    }
}

bool X11ServerTime::needsRoundTrip(qint64 nowMs) const {
    return !m_measurement || m_lateEventSeen || nowMs - m_measurement->takenAtMs > refreshAfterMs;
}

std::optional<qint64> X11ServerTime::toClockMs(uint32_t serverTime) const {
    if (!m_measurement) {
        return std::nullopt;
    }
    // The difference as a signed 32-bit number: right across the wrap of the server's clock for
    // times within 24 days of the measurement.
    const auto since = static_cast<int32_t>(serverTime - m_measurement->serverTime);
    return m_measurement->clockMs + since;
}
