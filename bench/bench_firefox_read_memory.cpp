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
#include "tools/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <lz4.h>
#include <malloc.h>

#include <cstdio>
#include <random>

namespace {
constexpr long long peakTargetKilobytes = 24 * 1024;
constexpr long long afterTargetKilobytes = 1024;

// Base64 text of random bytes: what a favicon or a serialised page state looks like to a compressor.
QByteArray randomBase64(std::mt19937& random, int characters) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray text(characters, Qt::Uninitialized);
    for (char& ch : text) {
        ch = alphabet[random() % 64];
    }
    return text;
}

QByteArray entry(std::mt19937& random, int tab, int step) {
    const QByteArray url = "https://site" + QByteArray::number(tab % 97) + ".example.org/path/" +
                           QByteArray::number(tab) + "/" + QByteArray::number(step) +
                           "?q=" + QByteArray::number(quint64(random()), 16);
    return "{\"url\":\"" + url + "\",\"title\":\"Page " + QByteArray::number(tab) + "." +
           QByteArray::number(step) +
           " \\u2014 a title of some length\",\"cacheKey\":0,\"ID\":" + QByteArray::number(tab * 10 + step) +
           ",\"docshellUUID\":\"{" + QByteArray::number(quint64(random()), 16) +
           "-7c8d-4e2f-9a1b-3c4d5e6f7a8b}\",\"referrerInfo\":\"" + randomBase64(random, 120) +
           "\",\"originalURI\":\"" + url +
           "\",\"resultPrincipalURI\":null,\"hasUserInteraction\":true,\"triggeringPrincipal_base64\":"
           "\"{\\\"3\\\":{}}\",\"docIdentifier\":" +
           QByteArray::number(tab * 10 + step) + ",\"persist\":true}";
}

QByteArray tab(std::mt19937& random, int number) {
    QByteArray text = "{\"entries\":[";
    for (int step = 1; step <= 4; ++step) {
        text += (step > 1 ? "," : "") + entry(random, number, step);
    }
    return text + "],\"requestedIndex\":0,\"lastAccessed\":" + QByteArray::number(1700000000000LL + number) +
           ",\"scroll\":{\"scroll\":\"0,1234\"},\"formdata\":{\"id\":{\"comment\":\"" +
           QByteArray("A comment typed into the page, kept by the session. ").repeated(9) +
           "\"}},\"hidden\":false,\"searchMode\":null,\"userContextId\":0,\"attributes\":{},\"index\":4,"
           "\"image\":\"data:image/png;base64," +
           randomBase64(random, 4550) + "\"}";
}

// The session: windows of 1,000, 300 and 200 tabs, the second one selected, its 150th tab in front.
QByteArray session(std::mt19937& random, int tabCount) {
    const int sizes[] = {tabCount * 2 / 3, tabCount / 5, tabCount - tabCount * 2 / 3 - tabCount / 5};
    QByteArray text = "{\"version\":[\"sessionrestore\",1],\"windows\":[";
    int number = 0;
    for (int window = 0; window < 3; ++window) {
        text += window > 0 ? ",{\"tabs\":[" : "{\"tabs\":[";
        for (int i = 0; i < sizes[window]; ++i) {
            text += (i > 0 ? "," : "") + tab(random, number++);
        }
        text += "],\"selected\":" + QByteArray::number(sizes[window] / 2) +
                ",\"_closedTabs\":[],\"busy\":false,\"width\":1600,\"height\":1000,\"sizemode\":\"normal\"}";
    }
    return text + "],\"selectedWindow\":2,\"_closedWindows\":[],\"session\":{\"lastUpdate\":1700000000000}}";
}

QByteArray mozLz4(const QByteArray& json) {
    QByteArray file("mozLz40", 8);
    for (int shift = 0; shift < 32; shift += 8) {
        file.append(char((quint32(json.size()) >> shift) & 0xff));
    }
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int written =
        LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    file.append(block.constData(), written);
    return file;
}

// A Firefox folder whose default profile holds that session file.
QString firefoxFolder(const QString& root, const QByteArray& file) {
    const QString folder = root + QStringLiteral("/firefox");
    QDir().mkpath(folder + QStringLiteral("/p.default/sessionstore-backups"));
    QFile ini(folder + QStringLiteral("/profiles.ini"));
    QFile session(folder + QStringLiteral("/p.default/sessionstore-backups/recovery.jsonlz4"));
    if (!ini.open(QIODevice::WriteOnly) || !session.open(QIODevice::WriteOnly)) {
        return {};
    }
    ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    session.write(file);
    return folder;
}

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
    std::mt19937 random(42);
    QString heavy;
    QString small;
    qsizetype jsonBytes = 0;
    qsizetype fileBytes = 0;
    {
        const QByteArray json = session(random, 1500);
        const QByteArray file = mozLz4(json);
        jsonBytes = json.size();
        fileBytes = file.size();
        heavy = firefoxFolder(root.path() + QStringLiteral("/heavy"), file);
        small = firefoxFolder(root.path() + QStringLiteral("/small"), mozLz4(session(random, 6)));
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
