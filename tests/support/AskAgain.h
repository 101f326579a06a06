#pragma once

#include "support/TestMain.h"

#include <functional>

namespace testsupport {
// The bound of a wait on a window manager, which a loaded machine may hold up for many seconds.
inline constexpr int windowManagerWaitMs = 60000;

// Waits until `holds` is true, calling `askAgain` every askEveryMs meanwhile: a window manager on a
// loaded machine may drop or defer a request (to map, to activate), and asking once more costs nothing
// when it was only slow. The caller asks the first time. False when it never held within timeoutMs.
bool waitAskingAgain(const std::function<bool()>& holds, const std::function<void()>& askAgain,
                     int askEveryMs = 2000, int timeoutMs = windowManagerWaitMs);
} // namespace testsupport
