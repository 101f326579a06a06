// Time to find the front tab in a Chromium-family session file, by the size of the file: 1.2 MB,
// 9.3 MB and 30 MB files of a long-running browser (many windows closed, many tabs in a background
// window), with and without the front window's title. The reader's time must grow with the file,
// not with its square.
#include "platform/ChromiumSessionFile.h"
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
} // namespace

// Sizes in kB.
BENCHMARK(byWindowTitle)->Arg(1200)->Arg(9300)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(withoutTitle)->Arg(1200)->Arg(9300)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
