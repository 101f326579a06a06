// The longest stall of the event loop while the real windows handle an OpenAI reply that is far too
// big: a summary of 5 MB (prose, and one unbroken run) in the export dialog, and an error body of
// 1 MiB (one unbroken run for its message) in the export dialog and in the AI tab's Test. Beside each,
// the same window handling a reply of ordinary size: the floor of the one run.
//
// A 10 ms heartbeat (QTimer) runs from the click until the window shows the outcome and 300 ms more
// (its layout and painting included); max_gap_ms is the longest time between two beats (10 ms when
// nothing stalls), max_busy_ms the most CPU time the GUI thread spent between two beats: the work
// that held the loop, apart from the time a loaded machine gave the thread no core. The loopback
// server answers from a thread of its own, so its work is not counted. Target: no gap above 100 ms
// on a quiet machine. The machine's load is printed with the figures.
// Measured (8 cores, Xvfb, load 24-37 from parallel builds; max_gap / max_busy in ms): short summary
// 17-31 / 6-14; 5 MB prose 68-170 / 41-101; 5 MB one run 39-148 / 19-42; short error 13-44 / 5-9;
// 1 MiB error 15-66 / 5-18; AI tab 1 MiB error 14-50 / 5-10. What remains of the 5 MB cases is the
// GUI thread's readAll of the body (HttpReply::read): up to 50 ms of page faults when the reply
// arrived in many pieces, 1 ms when in one.
// At load 8-9 (Release build, 8 cores): short summary 11 / 7; 5 MB prose 26 / 21; 5 MB one run
// 25 / 19; short error 11 / 4; 1 MiB error 12 / 6; AI tab short error 12 / 9, 1 MiB error 14 / 8.
#include "support/FakeHttpServer.h"
#include "support/InMemoryKeychain.h"
#include "support/TestSettings.h"

#include "platform/secrets/KeychainItem.h"
#include "services/openai/OpenAIService.h"
#include "services/usage/ActivityGrouping.h"
#include "services/usage/DailyUsageSummary.h"
#include "ui/reports/ExportView.h"
#include "ui/settings/AISettingsTab.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <memory>

namespace {

constexpr qsizetype summaryBytes = 5 * 1024 * 1024;
constexpr qsizetype errorBytes = 1024 * 1024;

enum Reply : int { shortSummary, proseSummary, runSummary, shortError, runError };

QByteArray chatReply(const QString& content) {
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

// Paragraphs of sentences, as a model writes them, up to the size.
QString prose(qsizetype size) {
    const QString sentence =
        QStringLiteral("I spent most of the morning on the export dialog, then reviewed two pull requests. ");
    QString text;
    text.reserve(size + sentence.size());
    for (int i = 0; text.size() < size; ++i) {
        text += sentence;
        if (i % 6 == 5) {
            text += QStringLiteral("\n\n");
        }
    }
    return text;
}

QByteArray errorBody(qsizetype messageBytes) {
    return "{\"error\":{\"message\":\"" + QByteArray(messageBytes, 'x') +
           "\",\"type\":\"server_error\",\"code\":null}}";
}

// The replies, one path each ("/<reply>/v1/chat/completions"), served from a thread of their own.
class ServerThread : public QThread {
public:
    QUrl base(Reply reply) const {
        QUrl url = m_base;
        url.setPath(QStringLiteral("/%1/v1").arg(int(reply)));
        return url;
    }

    void startServing() {
        std::future<QUrl> ready = m_ready.get_future();
        start();
        m_base = ready.get();
    }

protected:
    void run() override {
        FakeHttpServer server;
        const auto path = [](Reply reply) {
            return QStringLiteral("/%1/v1/chat/completions").arg(int(reply));
        };
        server.route(
            "POST", path(shortSummary),
            FakeHttpServer::Response::json(chatReply(QStringLiteral("I spent the morning coding."))));
        server.route("POST", path(proseSummary),
                     FakeHttpServer::Response::json(chatReply(prose(summaryBytes))));
        server.route("POST", path(runSummary),
                     FakeHttpServer::Response::json(chatReply(QString(summaryBytes, u'x'))));
        server.route("POST", path(shortError), FakeHttpServer::Response::json(errorBody(40), 500));
        server.route("POST", path(runError), FakeHttpServer::Response::json(errorBody(errorBytes), 500));
        m_ready.set_value(server.baseUrl());
        exec();
    }

private:
    std::promise<QUrl> m_ready;
    QUrl m_base;
};

ServerThread& server() {
    static ServerThread* thread = [] {
        auto* started = new ServerThread;
        started->startServing();
        return started;
    }();
    return *thread;
}

// The GUI thread's CPU time so far, in nanoseconds.
qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Gaps {
    double wallMs = 0; // the longest time between two beats
    double busyMs = 0; // the most CPU time the thread spent between two beats
};

// The gaps between the beats of a 10 ms timer while the loop runs until `done` fires, then 300 ms
// more.
template <typename Sender, typename Signal>
Gaps longestGaps(Sender* sender, Signal done, const std::function<void()>& start) {
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    QElapsedTimer sinceBeat;
    qint64 cpuAtBeat = threadCpuNs();
    qint64 longest = 0;
    qint64 busiest = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
        const qint64 cpu = threadCpuNs();
        busiest = std::max(busiest, cpu - cpuAtBeat);
        cpuAtBeat = cpu;
    });
    QObject::connect(sender, done, &loop, [&loop] { QTimer::singleShot(300, &loop, &QEventLoop::quit); });
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    sinceBeat.start();
    beat.start();
    QTimer::singleShot(0, &loop, start);
    loop.exec();
    return Gaps{double(longest) / 1e6, double(busiest) / 1e6};
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void addLoad(benchmark::State& state) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        state.counters["load1"] = load[0];
    }
}

// The export dialog at its opening size: Generate, until the summary or the error shows.
void BM_ExportDialogReply(benchmark::State& state) {
    const auto reply = Reply(state.range(0));
    TestSettings settings;
    InMemoryKeychain keychain;
    keychain.putItem(KeychainItem::openAIAPIToken, QStringLiteral("sk-bench"));
    OpenAIService openAI(keychain, settings, server().base(reply));
    ActivityGrouping grouping(settings);
    Gaps longest;
    for (auto _ : state) {
        auto* dialog = new ExportView(DailyUsageSummary{QDate(2025, 3, 14), {}, std::nullopt, std::nullopt},
                                      openAI, grouping);
        const auto close = qScopeGuard([dialog] { delete dialog; });
        // The in-memory keychain may answer while the dialog shows.
        bool answered = false;
        QEventLoop checked;
        QObject::connect(dialog, &ExportView::openAIConfigurationChecked, &checked, [&] {
            answered = true;
            checked.quit();
        });
        dialog->show();
        if (!answered) {
            checked.exec();
        }
        settle();
        const Gaps gaps = longestGaps(dialog, &ExportView::aiSummaryFinished,
                                      [dialog] { dialog->generateButton()->click(); });
        longest = {std::max(longest.wallMs, gaps.wallMs), std::max(longest.busyMs, gaps.busyMs)};
        if (!dialog->aiSummary() && !dialog->aiError()) {
            state.SkipWithError("no outcome shown");
            break;
        }
    }
    state.counters["max_gap_ms"] = longest.wallMs;
    state.counters["max_busy_ms"] = longest.busyMs;
    addLoad(state);
}
BENCHMARK(BM_ExportDialogReply)
    ->ArgName("reply")
    ->Arg(shortSummary)
    ->Arg(proseSummary)
    ->Arg(runSummary)
    ->Arg(shortError)
    ->Arg(runError)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The AI tab in the settings window at its opening size: Test, until the outcome shows.
void BM_AITabTestReply(benchmark::State& state) {
    const auto reply = Reply(state.range(0));
    TestSettings settings;
    InMemoryKeychain keychain;
    OpenAIService openAI(keychain, settings, server().base(reply));
    Gaps longest;
    for (auto _ : state) {
        auto* tab = new AISettingsTab(keychain, settings, openAI);
        SettingsWindow window({tab});
        window.show();
        settle();
        tab->findChild<QLineEdit*>(QStringLiteral("openAIKeyField"))->setText(QStringLiteral("sk-bench"));
        auto* test = tab->findChild<QPushButton*>(QStringLiteral("testButton"));
        const Gaps gaps = longestGaps(tab, &AISettingsTab::testFinished, [test] { test->click(); });
        longest = {std::max(longest.wallMs, gaps.wallMs), std::max(longest.busyMs, gaps.busyMs)};
    }
    state.counters["max_gap_ms"] = longest.wallMs;
    state.counters["max_busy_ms"] = longest.busyMs;
    addLoad(state);
}
BENCHMARK(BM_AITabTestReply)
    ->ArgName("reply")
    ->Arg(shortError)
    ->Arg(runError)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        benchmark::AddCustomContext(
            "load average at start",
            QStringLiteral("%1 %2 %3").arg(load[0]).arg(load[1]).arg(load[2]).toStdString());
    }
    benchmark::AddCustomContext("replies", "0 short summary, 1 prose summary 5 MB, 2 one-run summary 5 MB, "
                                           "3 short error, 4 error of 1 MiB (one run)");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server().quit();
    server().wait();
    return 0;
}
