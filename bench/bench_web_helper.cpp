// The pendlow-web helper as the user meets it: time from starting the process to its window being
// shown, to the page being loaded and to the page's first paint, and the memory of the helper with
// the web-engine processes it starts. Needs a display (make bench runs it under Xvfb); the page
// comes from a small HTTP server on 127.0.0.1.
#include "platform/web/WebHelperProcess.h"
#include "platform/web/WebHelperProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>

namespace {
const QByteArray kPage = "<!DOCTYPE html><html><head><title>Task</title></head>"
                         "<body style=\"font-family: sans-serif\"><h1>Fix the login bug</h1>"
                         "<p>A task page of moderate size.</p></body></html>";

// Answers every request with kPage.
class PageServer : public QObject {
public:
    // Listening on port 0 lets the system pick a free port, which address() reads back through
    // serverPort().
    PageServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // A read that does not hold the blank line ending the request's headers gets
                    // no answer, and its bytes are dropped by readAll.
                    if (!socket->readAll().contains("\r\n\r\n")) {
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(kPage.size()) + "\r\n\r\n" + kPage);
                    // With "Connection: close" set, the socket is closed after the write;
                    // disconnectFromHost lets pending data go out first.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/task").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// Returns the first number after the field, e.g. "VmRSS:   123456 kB" gives 123456. Returns 0 when
// the file cannot be opened or has no such line, so a process that ended meanwhile adds nothing.
qint64 statusKb(qint64 pid, const char* field, const char* file = "status") {
    QFile source(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!source.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : source.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Builds a parent-to-children map from every /proc/<pid>/stat, then walks it breadth-first from
// pid.
QList<qint64> withDescendants(qint64 pid) {
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold spaces, so fields start after the last ')'.
        // There the state comes first and the parent pid second.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) {
            children[fields[1].toLongLong()] << entry.toLongLong();
        }
    }
    QList<qint64> all{pid};
    // The list grows while it is walked, so children of children are reached too.
    for (qsizetype i = 0; i < all.size(); ++i) {
        all << children.value(all[i]);
    }
    return all;
}

// A time stays empty when its line never arrives.
struct Run {
    std::optional<double> shownMs, loadedMs, paintedMs;
};

void BM_WebHelperStartToFirstPaint(benchmark::State& state) {
    PageServer server;
    const QString program =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../pendlow-web"));
    // These are sums over iterations, divided by the iteration count into counters at the end.
    double shown = 0, loaded = 0, rssHelper = 0, rssAll = 0, pssAll = 0, processes = 0;
    for (auto _ : state) {
        WebHelperProcess helper;
        Run run;
        QElapsedTimer clock;
        QEventLoop loop;
        // Each time is counted from clock.start(), just before the process starts. The paint line
        // ends the wait.
        QObject::connect(&helper, &WebHelperProcess::lineReceived, &loop, [&](const QByteArray& line) {
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (line == WebHelperProtocol::shownLine) {
                run.shownMs = ms;
            } else if (line == "trace loaded") {
                run.loadedMs = ms;
            } else if (line == "trace painted") {
                run.paintedMs = ms;
                loop.quit();
            }
        });
        // An early exit or the 30-s timeout also ends the wait, leaving paintedMs empty and the
        // run skipped with an error.
        QObject::connect(&helper, &WebHelperProcess::ended, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        clock.start();
        helper.start(program, {QStringLiteral("browse"), QStringLiteral("--trace"), QStringLiteral("--title"),
                               QStringLiteral("Task"), QStringLiteral("--"), server.address()});
        loop.exec();
        if (!run.paintedMs) {
            state.SkipWithError("the helper did not paint its page");
            break;
        }
        // Manual time is given in seconds, so a first paint at 850 ms records 0.85.
        state.SetIterationTime(*run.paintedMs / 1000);
        shown += run.shownMs.value_or(0);
        loaded += run.loadedMs.value_or(0);

        // Memory once the page has settled.
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        const QList<qint64> pids = withDescendants(helper.processId());
        // The helper's RSS counts alone. The whole tree is summed both as RSS and as PSS; PSS
        // splits shared pages among processes, so shared libraries are not counted once per
        // process.
        rssHelper += double(statusKb(helper.processId(), "VmRSS:")) / 1024;
        for (const qint64 pid : pids) {
            rssAll += double(statusKb(pid, "VmRSS:")) / 1024;
            pssAll += double(statusKb(pid, "Pss:", "smaps_rollup")) / 1024;
        }
        processes += double(pids.size());
        helper.stop();
        QEventLoop end;
        QObject::connect(&helper, &WebHelperProcess::ended, &end, &QEventLoop::quit);
        // Waits only if the helper has not already ended, since an earlier ended signal would
        // never reach this new loop.
        if (!helper.hasEnded()) {
            end.exec();
        }
    }
    const double n = double(state.iterations());
    state.counters["shown_ms"] = shown / n;
    state.counters["loaded_ms"] = loaded / n;
    state.counters["helper_rss_MB"] = rssHelper / n;
    state.counters["all_rss_MB"] = rssAll / n;
    state.counters["all_pss_MB"] = pssAll / n;
    state.counters["processes"] = processes / n;
}
// Five fixed iterations, each of which starts a whole helper process with its web engine.
BENCHMARK(BM_WebHelperStartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
