/*
 * Polls a condition in slices and repeats a request between slices until the condition holds or a
 * deadline passes.
 */
#include "support/AskAgain.h"

#include <QDeadlineTimer>

namespace testsupport {
bool waitAskingAgain(const std::function<bool()>& holds, const std::function<void()>& askAgain,
                     int askEveryMs, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Each slice lasts askEveryMs or the time left, whichever is shorter: 2000 against 60000 gives
    // at most 30 slices.
    while (!QTest::qWaitFor(holds, int(qMin<qint64>(askEveryMs, deadline.remainingTime())))) {
        if (deadline.hasExpired()) {
            return false;
        }
        askAgain();
    }
    return true;
}
} // namespace testsupport
