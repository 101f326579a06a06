/*
 * Builds a synthetic Firefox session for tests: json() writes three windows of tabs as one JSON
 * text, frontWindows() gives the titles and screen places expected for the first and third
 * windows, mozLz4() wraps the JSON in the compressed file format, and writeFirefoxFolder() lays
 * out a profile folder around a session file. The generator is seeded with a fixed value and draws
 * in a fixed order, so the same arguments always give the same bytes. windowSizes, selectedTab and
 * windowPlace are shared by json() and frontWindows(), which keeps the expected titles and places
 * in step with the JSON.
 */
#include "support/FirefoxSessionSample.h"

#include <QDir>
#include <QFile>

#include <lz4.h>

#include <array>
#include <random>

namespace {
// Base64 text of random bytes: what a favicon or a serialised page state looks like to a compressor.
QByteArray randomBase64(std::mt19937& random, int characters) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray text(characters, Qt::Uninitialized);
    for (char& ch : text) {
        // The alphabet has 64 characters and 2^32 is a multiple of 64, so random() % 64 picks each
        // one with equal chance.
        ch = alphabet[random() % 64];
    }
    return text;
}

QByteArray pageTitle(int tab, int step) {
    // The dash stays as the JSON escape in these bytes; frontWindows() decodes it to build the
    // title a window shows.
    return "Page " + QByteArray::number(tab) + "." + QByteArray::number(step) +
           " \\u2014 a title of some length";
}

QByteArray entry(std::mt19937& random, int tab, int step, const QByteArray& title) {
    // tab % 97 spreads tabs over 97 host names, e.g. tab 100 lands on site3; the query adds one
    // random draw.
    const QByteArray url = "https://site" + QByteArray::number(tab % 97) + ".example.org/path/" +
                           QByteArray::number(tab) + "/" + QByteArray::number(step) +
                           "?q=" + QByteArray::number(quint64(random()), 16);
    // The ID and docIdentifier are tab * 10 + step, e.g. 42 for tab 4, step 2; each entry makes
    // two more draws and 120 random base64 characters.
    return "{\"url\":\"" + url + "\",\"title\":\"" + title +
           "\",\"cacheKey\":0,\"ID\":" + QByteArray::number(tab * 10 + step) + ",\"docshellUUID\":\"{" +
           QByteArray::number(quint64(random()), 16) + "-7c8d-4e2f-9a1b-3c4d5e6f7a8b}\",\"referrerInfo\":\"" +
           randomBase64(random, 120) + "\",\"originalURI\":\"" + url +
           "\",\"resultPrincipalURI\":null,\"hasUserInteraction\":true,\"triggeringPrincipal_base64\":"
           "\"{\\\"3\\\":{}}\",\"docIdentifier\":" +
           QByteArray::number(tab * 10 + step) + ",\"persist\":true}";
}

// A tab at its fourth entry; `lastTitle` in place of that entry's own title when given.
QByteArray tab(std::mt19937& random, int number, const QByteArray& lastTitle) {
    QByteArray text = "{\"entries\":[";
    for (int step = 1; step <= 4; ++step) {
        // Only the fourth entry takes lastTitle; the tab's index below is 4, matching that entry.
        const QByteArray title = step == 4 && !lastTitle.isEmpty() ? lastTitle : pageTitle(number, step);
        text += (step > 1 ? "," : "") + entry(random, number, step, title);
    }
    // The comment repeated nine times and the 4550-character base64 image make up most of each
    // tab's bytes.
    return text + "],\"requestedIndex\":0,\"lastAccessed\":" + QByteArray::number(1700000000000LL + number) +
           ",\"scroll\":{\"scroll\":\"0,1234\"},\"formdata\":{\"id\":{\"comment\":\"" +
           QByteArray("A comment typed into the page, kept by the session. ").repeated(9) +
           "\"}},\"hidden\":false,\"searchMode\":null,\"userContextId\":0,\"attributes\":{},\"index\":4,"
           "\"image\":\"data:image/png;base64," +
           randomBase64(random, 4550) + "\"}";
}

// Where each window stands on the screen.
QRect windowPlace(int window) {
    // Window 0 at (0,0), window 1 at (340,50), window 2 at (680,100), each 600×700.
    return QRect(340 * window, 50 * window, 600, 700);
}

// The windows' sizes in tabs.
std::array<int, 3> windowSizes(int tabCount) {
    // Integer division, with the third window taking the remainder so the sizes always sum to
    // tabCount: 10 tabs give 6, 2 and 2.
    return {tabCount * 2 / 3, tabCount / 5, tabCount - tabCount * 2 / 3 - tabCount / 5};
}

// The number of the selected tab of a window (counted over the whole session from 0).
int selectedTab(int tabCount, int window) {
    const std::array<int, 3> sizes = windowSizes(tabCount);
    int first = 0;
    for (int i = 0; i < window; ++i) {
        first += sizes[i];
    }
    // For 10 tabs and window 1: first is 6, sizes[1] / 2 is 1, so tab 6, the first tab of that
    // window.
    return first + sizes[window] / 2 - 1; // "selected" counts from 1
}
} // namespace

QByteArray firefoxsessionsample::json(int tabCount, qsizetype longTitleBytes) {
    std::mt19937 random(42);
    const std::array<int, 3> sizes = windowSizes(tabCount);
    // -1 matches no tab number, so without longTitleBytes every tab keeps its own titles.
    const int longTitleTab = longTitleBytes > 0 ? selectedTab(tabCount, 1) : -1;
    QByteArray text = "{\"version\":[\"sessionrestore\",1],\"windows\":[";
    int number = 0;
    for (int window = 0; window < 3; ++window) {
        text += window > 0 ? ",{\"tabs\":[" : "{\"tabs\":[";
        for (int i = 0; i < sizes[window]; ++i) {
            // An empty title tells tab() to use the entry's own title.
            const QByteArray title = number == longTitleTab ? QByteArray(longTitleBytes, 'w') : QByteArray();
            // number runs on across windows, so tab numbers are unique over the session and
            // counted as selectedTab counts them.
            text += (i > 0 ? "," : "") + tab(random, number++, title);
        }
        const QRect place = windowPlace(window);
        // The same sizes[window] / 2 that selectedTab turns into a tab number from 0.
        text += "],\"selected\":" + QByteArray::number(sizes[window] / 2) +
                ",\"_closedTabs\":[],\"busy\":false,\"screenX\":" + QByteArray::number(place.x()) +
                ",\"screenY\":" + QByteArray::number(place.y()) +
                ",\"width\":" + QByteArray::number(place.width()) +
                ",\"height\":" + QByteArray::number(place.height()) + ",\"sizemode\":\"normal\"}";
    }
    return text + "],\"selectedWindow\":2,\"_closedWindows\":[],\"session\":{\"lastUpdate\":1700000000000}}";
}

QList<firefoxsessionsample::FrontWindow> firefoxsessionsample::frontWindows(int tabCount) {
    QList<FrontWindow> windows;
    for (const int window : {0, 2}) {
        // The title as JSON holds it, its escape decoded.
        const QString title = QString::fromUtf8(pageTitle(selectedTab(tabCount, window), 4))
                                  .replace(QStringLiteral("\\u2014"), QStringLiteral("\u2014"));
        windows.append(FrontWindow{title, windowPlace(window)});
    }
    return windows;
}

QByteArray firefoxsessionsample::mozLz4(const QByteArray& json) {
    // Eight bytes: the seven characters of the literal and its terminating zero.
    QByteArray file("mozLz40", 8);
    // The uncompressed size follows as four bytes, lowest first: 300 bytes become 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        file.append(char((quint32(json.size()) >> shift) & 0xff));
    }
    // LZ4_compressBound gives the most a block can need, so the compressor cannot run out of room;
    // only the written bytes are appended.
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int written =
        LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    file.append(block.constData(), written);
    return file;
}

bool firefoxsessionsample::writeFirefoxFolder(const QString& folder, const QByteArray& sessionFile) {
    // mkpath creates every missing folder of the path and succeeds when they already exist.
    if (!QDir().mkpath(folder + QStringLiteral("/p.default/sessionstore-backups"))) {
        return false;
    }
    QFile ini(folder + QStringLiteral("/profiles.ini"));
    QFile session(folder + QStringLiteral("/p.default/sessionstore-backups/recovery.jsonlz4"));
    // WriteOnly truncates, so writing over an existing folder replaces both files.
    if (!ini.open(QIODevice::WriteOnly) || !session.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray profiles("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    // A short write of either file gives false; the files close as the QFile objects leave scope.
    return ini.write(profiles) == profiles.size() && session.write(sessionFile) == sessionFile.size();
}
