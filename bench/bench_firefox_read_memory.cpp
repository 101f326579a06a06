// A heavy Firefox session read as the address source reads it while Firefox is in front: 1,500 tabs in
// three windows, about 11 MB of JSON, about 8 MB once compressed ("mozLz40", LZ4: the favicons' and
// page states' base64 hardly compress), written as a profile's "sessionstore-backups/recovery.jsonlz4"
// and read through FirefoxSessionStore on a pool thread, after a read of a small session (so that
// neither the thread nor the code's first use is counted). Prints how far the resident memory's
// high-water mark rose over the moment before the read (VmHWM, reset through /proc/self/clear_refs)
// and how much more is resident after it, beside the load.
// Usage: bench_firefox_read_memory; exits 1 when a figure is above its target or the address is wrong.
#include "platform/browsers/FirefoxSessionStore.h"
#include "platform/process/HeapTrim.h"
#include "support/FirefoxSessionSample.h"
#include "tools/PeakMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>

#include <cstdio>

namespace {
constexpr long long peakTargetKilobytes = 24 * 1024;
constexpr long long afterTargetKilobytes = 1024;

// The store's read, on a pool thread as the address source runs it.
BrowserTab readOnPoolThread(const QString& folder) {
    BrowserTab tab;
    QThreadPool::globalInstance()->start(
        [&tab, folder] { tab = FirefoxSessionStore::readActiveTab({folder}, {}); });
    QThreadPool::globalInstance()->waitForDone(-1);
    return tab;
}
} // namespace

int main(int argc, char** argv) {
    // As the application runs: large blocks mapped for them alone.
    HeapTrim::keepLargeBlocksMapped();
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QString heavy;
    QString small;
    qsizetype jsonBytes = 0;
    qsizetype fileBytes = 0;
    {
        const QByteArray json = firefoxsessionsample::json(1500);
        const QByteArray file = firefoxsessionsample::mozLz4(json);
        jsonBytes = json.size();
        fileBytes = file.size();
        heavy = root.path() + QStringLiteral("/heavy");
        small = root.path() + QStringLiteral("/small");
        if (!firefoxsessionsample::writeFirefoxFolder(heavy, file) ||
            !firefoxsessionsample::writeFirefoxFolder(
                small, firefoxsessionsample::mozLz4(firefoxsessionsample::json(6)))) {
            std::fprintf(stderr, "cannot write the Firefox folders\n");
            return 1;
        }
    }
    // Keeps the thread alive between the two reads.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    const bool warmedUp = readOnPoolThread(small).found();

    malloc_trim(0);
    const long long residentBefore = peakmemory::statusKilobytes("VmRSS");
    peakmemory::resetPeak();
    const long long peakBefore = peakmemory::statusKilobytes("VmHWM");
    const BrowserTab tab = readOnPoolThread(heavy);
    const long long peak = peakmemory::statusKilobytes("VmHWM") - peakBefore;
    const long long after = peakmemory::statusKilobytes("VmRSS") - residentBefore;

    const bool right = warmedUp && tab.url.value_or(QString()).contains(QStringLiteral("/path/1149/4?"));
    std::printf("heavy Firefox session: 1500 tabs, %.2f MB of JSON, %.2f MB compressed; front tab %s\n",
                double(jsonBytes) / 1e6, double(fileBytes) / 1e6,
                right ? "read right" : qPrintable(QStringLiteral("WRONG: ") + tab.url.value_or(tab.problem)));
    bool met = peakmemory::printFigure(stdout, "Firefox read peak", peak, peakTargetKilobytes);
    met = peakmemory::printFigure(stdout, "Firefox read after", after, afterTargetKilobytes) && met;
    peakmemory::printLoad(stdout);
    return met && right ? 0 : 1;
}
