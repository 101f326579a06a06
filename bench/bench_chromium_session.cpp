// Time to find the front tab in a Chromium-family session file, by the size of the file: 1.2 MB,
// 9.3 MB and 30 MB files of a long-running browser (many windows closed, many tabs in a background
// window), with and without the front window's title. The reader's time must grow with the file,
// not with its square. And a file of navigation prunes (1 MB and 5 MB of prunes over as many bytes of
// navigations written past a tab's history): a prune costs what it erases, so this reads as fast.
#include "platform/browsers/ChromiumSessionFile.h"
#include "support/ChromiumSessionBytes.h"

#include <benchmark/benchmark.h>

namespace {
const QByteArray frontUrl = QByteArrayLiteral("https://front.example/page");

void findFrontTab(benchmark::State& state, const QString& windowTitle) {
    const QByteArray file = chromiumsession::longSession(state.range(0) * 1000, frontUrl);
    for (auto _ : state) {
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(file, windowTitle);
        if (tab.url != QString::fromLatin1(frontUrl)) {
            state.SkipWithError("the front tab was not found");
            break;
        }
        benchmark::DoNotOptimize(tab);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * file.size());
}

void byWindowTitle(benchmark::State& state) {
    findFrontTab(state, QStringLiteral("Front page - Chromium"));
}

void withoutTitle(benchmark::State& state) {
    findFrontTab(state, QString());
}

void pruneHeavy(benchmark::State& state) {
    qint32 cycles = 0;
    const QByteArray file = chromiumsession::pruneSession(state.range(0) * 1000, &cycles);
    const QString expected = QStringLiteral("https://p.example/%1").arg(cycles + 49);
    for (auto _ : state) {
        const BrowserTab tab = ChromiumSessionFile::tabFromSession(file, QString());
        if (tab.url != expected) {
            state.SkipWithError("the front page was not found");
            break;
        }
        benchmark::DoNotOptimize(tab);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * file.size());
}
} // namespace

// Sizes in kB.
BENCHMARK(byWindowTitle)->Arg(1200)->Arg(9300)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(withoutTitle)->Arg(1200)->Arg(9300)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
// kB of prunes (and as many of navigations past the history).
BENCHMARK(pruneHeavy)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
