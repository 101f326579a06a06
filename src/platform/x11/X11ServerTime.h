#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

// Turns the X server's timestamps (milliseconds on the server's own clock, 32 bits, wrapping after
// about 49.7 days) into milliseconds since 1970 on the application's Clock. The offset between the
// two comes from a round trip: a request stamped by the server between the moment it was sent and the
// moment its answer arrived. Every event read tightens it (an event cannot have happened after it was
// read), and a new round trip replaces it when it is more precise, when the two clocks have moved
// apart (the wall clock was set, the machine slept, the clocks drifted).
class X11ServerTime {
public:
    // A measurement not confirmed for this long, or an event read later than this after it happened,
    // asks for a new round trip (needsRoundTrip).
    static constexpr qint64 refreshAfterMs = 60 * 1000;
    static constexpr qint64 lateEventMs = 1000;

    // A round trip: sent at sentAtMs, stamped serverTime by the server, answered at receivedAtMs.
    void addRoundTrip(uint32_t serverTime, qint64 sentAtMs, qint64 receivedAtMs);
    // An event stamped serverTime was read at readAtMs.
    void addEvent(uint32_t serverTime, qint64 readAtMs);
    // Whether a round trip should be made before the next translation.
    bool needsRoundTrip(qint64 nowMs) const;
    // The server time as milliseconds since 1970 on the Clock; none before the first round trip.
    std::optional<qint64> toClockMs(uint32_t serverTime) const;

private:
    struct Measurement {
        uint32_t serverTime = 0;
        qint64 clockMs = 0; // the Clock's time at serverTime
        qint64 roundTripMs = 0;
        qint64 takenAtMs = 0;
    };

    std::optional<Measurement> m_measurement;
    bool m_lateEventSeen = false;
};
