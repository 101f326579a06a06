// Writes a heavy day of app usage for today into the usage folder of the data folder in use
// ($XDG_DATA_HOME/Pendlow/usage): the synthetic day of bench_usage (2,000 sessions, 20,000 window
// captures, back to back from 07:00), moved to today's date, as the application reads it at its start.
//   pendlow-heavy-day [sessions] [captures]
#include "services/usage/AppUsageStorageService.h"
#include "support/SyntheticUsageDay.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int sessionCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int captureCount = argc > 2 ? std::atoi(argv[2]) : 20000;
    const QDate today = QDate::currentDate();
    const qint64 days = syntheticusage::day().daysTo(today);
    QList<AppUsageSession> sessions = syntheticusage::sessions(sessionCount, captureCount);
    for (AppUsageSession& session : sessions) {
        session.startTime = session.startTime.addDays(days);
        if (session.endTime) {
            session.endTime = session.endTime->addDays(days);
        }
        for (WindowTitleCapture& capture : session.windowCaptures) {
            capture.capturedAt = capture.capturedAt.addDays(days);
        }
    }
    AppUsageStorageService storage;
    storage.save(sessions, today);
    std::printf("%lld sessions written for %s\n", static_cast<long long>(sessions.size()),
                qPrintable(today.toString(Qt::ISODate)));
    return 0;
}
