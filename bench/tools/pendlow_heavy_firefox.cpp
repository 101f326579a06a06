// Writes the heavy Firefox session of bench_firefox_read_memory (tools/HeavyFirefoxSession.h: 1,500 tabs,
// about 11 MB of JSON, mozLz4) as a Firefox folder's default profile holds it while Firefox runs:
// <folder>/profiles.ini and <folder>/p.default/sessionstore-backups/recovery.jsonlz4.
//   pendlow-heavy-firefox <Firefox folder, e.g. ~/.mozilla/firefox> [tabs, default 1500]
// Prints the sizes and the session file's path.
#include "HeavyFirefoxSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: pendlow-heavy-firefox <Firefox folder> [tabs]\n", stderr);
        return 2;
    }
    const int tabs = argc > 2 ? std::atoi(argv[2]) : 1500;
    std::mt19937 random(42);
    const QByteArray json = heavyfirefox::session(random, tabs);
    const QByteArray file = heavyfirefox::mozLz4(json);
    // firefoxFolder writes <root>/firefox: the folder asked for is that root's "firefox".
    const QFileInfo folder(QFile::decodeName(argv[1]));
    if (folder.fileName() != QStringLiteral("firefox") ||
        heavyfirefox::firefoxFolder(folder.absolutePath(), file).isEmpty()) {
        std::fputs("pendlow-heavy-firefox: the folder must be named \"firefox\" and be writable\n", stderr);
        return 1;
    }
    std::printf(
        "%d tabs, %.2f MB of JSON, %.2f MB compressed: %s/p.default/sessionstore-backups/recovery.jsonlz4\n",
        tabs, double(json.size()) / 1e6, double(file.size()) / 1e6, qPrintable(folder.absoluteFilePath()));
    return 0;
}
