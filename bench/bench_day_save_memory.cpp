// The heavy day's periodic save (bench_usage's synthetic day: 2,000 sessions, 20,000 captures, a day
// file of about 6.6 MB) as the tracker makes it every 300 seconds: the day read from its file when
// tracking starts, then one save on the storage's writer thread, waited for. Prints how far the
// resident memory's high-water mark rose over the moment before the save (VmHWM, reset through
// /proc/self/clear_refs just before it), beside the load; the save at stop, on the calling thread,
// follows as a second figure of the same kind.
// Usage: bench_day_save_memory; exits 1 when the periodic save's rise is above its target.
#include "platform/process/HeapTrim.h"
#include "services/usage/AppUsageStorageService.h"
#include "services/usage/AppUsageTrackingService.h"
#include "services/usage/PrivacyRedaction.h"
#include "services/usage/WindowTitleCaptureService.h"
#include "support/FakeClock.h"
#include "support/FakeFrontAppSource.h"
#include "support/SyntheticUsageDay.h"
#include "support/TestSettings.h"
#include "tools/PeakMemory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {
constexpr long long targetKilobytes = 1024;

// The rise of the high-water mark over the moment before `save`, in kB.
template <typename Save>
long long peakRiseOf(Save&& save) {
    malloc_trim(0);
    peakmemory::resetPeak();
    const long long before = peakmemory::statusKilobytes("VmHWM");
    save();
    return peakmemory::statusKilobytes("VmHWM") - before;
}
} // namespace

int main(int argc, char** argv) {
    // As the application runs: large blocks mapped for them alone.
    HeapTrim::keepLargeBlocksMapped();
    QCoreApplication app(argc, argv);
    // The tracker's console lines go to stdout: the figures go to the stdout this program was given.
    std::FILE* out = fdopen(dup(fileno(stdout)), "w");
    if (!out || !std::freopen("/dev/null", "w", stdout)) {
        return 2;
    }

    QTemporaryDir folder;
    TestSettings settings;
    FakeFrontAppSource front;
    FakeIdleSource idle;
    PrivacyRedaction privacy(settings);
    AppUsageStorageService storage(folder.path() + QStringLiteral("/usage"));
    WindowTitleCaptureService accessibility(front, settings, privacy, nullptr);
    AppUsageTrackingService tracker(storage, front, idle, accessibility, settings);
    const QDate day = syntheticusage::day();
    FakeClock clock(QDateTime(day, QTime(23, 0)));

    storage.save(syntheticusage::sessions(2000, 20000), day);
    const qint64 fileBytes = QFileInfo(storage.filePath(day)).size();
    tracker.startTracking();
    QCoreApplication::processEvents();

    const long long periodic = peakRiseOf([&] {
        tracker.saveDataInBackground();
        storage.waitForWrites();
        QCoreApplication::processEvents();
    });
    const long long atStop = peakRiseOf([&] { tracker.saveData(); });
    tracker.stopTracking();

    std::fprintf(out, "heavy day: %lld sessions, day file %.2f MB\n",
                 static_cast<long long>(tracker.todaySessions().size()), double(fileBytes) / 1e6);
    const bool met = peakmemory::printFigure(out, "day save peak", periodic, targetKilobytes);
    peakmemory::printFigure(out, "day save at stop peak", atStop, targetKilobytes);
    peakmemory::printLoad(out);
    std::fclose(out);
    return met ? 0 : 1;
}
