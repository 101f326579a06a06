#pragma once

#include "services/usage/AppUsageTrackingService.h"

#include <QStringList>

// The addresses of the tracker's current session's window captures, in order; "-" for a capture
// without one.
inline QStringList capturedAddresses(const AppUsageTrackingService& tracker) {
    QStringList urls;
    for (const WindowTitleCapture& capture : tracker.currentSession()->windowCaptures) {
        urls << capture.url.value_or(QStringLiteral("-"));
    }
    return urls;
}
