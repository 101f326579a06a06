#include "core/Clock.h"

namespace {
Clock::Source& source() {
    static Clock::Source instance;
    return instance;
}
} // namespace

QDateTime Clock::now() {
    const Source& current = source();
    return current ? current() : QDateTime::currentDateTime();
}

qint64 Clock::nowMSecs() {
    // Without a replaced source, no local time is worked out (no time-zone look-up).
    const Source& current = source();
    return current ? current().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void Clock::setSource(Source newSource) {
    source() = std::move(newSource);
}
