// pendlow-firefox-session <Firefox folder> [whole|cut-half|json-cut-half|long-title <megabytes>]: writes a
// Firefox folder whose default profile holds the heavy session of the benchmarks (1,500 tabs, about 11 MB
// of JSON, about 8 MB as recovery.jsonlz4): whole; the file cut at half its bytes (as a file read while
// it was rewritten in place); the JSON cut at half and compressed whole (a session that ends in the
// middle); or whole with one tab's title of that many megabytes (the second window's front tab).
// Prints the first and third windows, one a line: where the window stands (WxH+X+Y, as
// pendlow-test-window takes it), a space, and its front tab's page title (the X window of Firefox that
// shows it is titled "<page title> — Mozilla Firefox").
#include "support/FirefoxSessionSample.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int tabCount = 1500;

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s <Firefox folder> [whole|cut-half|json-cut-half|long-title <megabytes>]\n",
                 program);
    return 2;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        return usage(argv[0]);
    }
    const char* kind = argc > 2 ? argv[2] : "whole";
    qsizetype longTitleBytes = 0;
    if (std::strcmp(kind, "long-title") == 0) {
        if (argc != 4 || std::atoi(argv[3]) <= 0) {
            return usage(argv[0]);
        }
        longTitleBytes = qsizetype(std::atoi(argv[3])) * 1024 * 1024;
    } else if ((std::strcmp(kind, "whole") != 0 && std::strcmp(kind, "cut-half") != 0 &&
                std::strcmp(kind, "json-cut-half") != 0) ||
               argc == 4) {
        return usage(argv[0]);
    }
    QByteArray json = firefoxsessionsample::json(tabCount, longTitleBytes);
    if (std::strcmp(kind, "json-cut-half") == 0) {
        json.truncate(json.size() / 2);
    }
    QByteArray file = firefoxsessionsample::mozLz4(json);
    if (std::strcmp(kind, "cut-half") == 0) {
        file.truncate(file.size() / 2);
    }
    if (!firefoxsessionsample::writeFirefoxFolder(QString::fromLocal8Bit(argv[1]), file)) {
        std::fprintf(stderr, "cannot write the Firefox folder %s\n", argv[1]);
        return 1;
    }
    for (const firefoxsessionsample::FrontWindow& window : firefoxsessionsample::frontWindows(tabCount)) {
        std::printf("%dx%d+%d+%d %s\n", window.place.width(), window.place.height(), window.place.x(),
                    window.place.y(), window.pageTitle.toUtf8().constData());
    }
    return 0;
}
