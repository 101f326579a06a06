#pragma once

// A heavy Firefox session as a profile holds it while Firefox runs: 1,500 tabs (or as many as asked) in
// three windows, four history entries each, every tab with a favicon and a page state (base64 text of
// random bytes, which hardly compresses), about 11 MB of JSON and 8 MB once compressed ("mozLz40": LZ4
// behind an 8-byte magic and the JSON's size). The second window is selected; its middle tab is in front.
// Shared by bench_firefox_read_memory and pendlow-heavy-firefox (bench/quit-time.sh).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <lz4.h>

#include <random>

namespace heavyfirefox {

// Base64 text of random bytes: what a favicon or a serialised page state looks like to a compressor.
inline QByteArray randomBase64(std::mt19937& random, int characters) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray text(characters, Qt::Uninitialized);
    for (char& ch : text) {
        ch = alphabet[random() % 64];
    }
    return text;
}

inline QByteArray entry(std::mt19937& random, int tab, int step) {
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

inline QByteArray tab(std::mt19937& random, int number) {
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
inline QByteArray session(std::mt19937& random, int tabCount) {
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

inline QByteArray mozLz4(const QByteArray& json) {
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
inline QString firefoxFolder(const QString& root, const QByteArray& file) {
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

} // namespace heavyfirefox
