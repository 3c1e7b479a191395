// How long the notebook screen takes to draw: a whole frame, a frame of the page turn, and a language switch
// (state change, every view refreshed, then drawn). Runs on the offscreen platform.
#include "core/screen_state.h"
#include "core/ui/page_turn.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TarnwickScreen> makeScreen(bool english) {
    auto screen = std::make_unique<TarnwickScreen>(english);
    screen->resize(1366, 788);
    screen->show();
    QCoreApplication::processEvents();
    return screen;
}

void BM_DrawNotebookScreen(benchmark::State& state) {
    auto screen = makeScreen(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen->grab());
}
BENCHMARK(BM_DrawNotebookScreen)->Unit(benchmark::kMillisecond);

void BM_DrawPageTurnFrame(benchmark::State& state) {
    auto screen = makeScreen(false);
    screen->pageTurnEffect()->setTurn(true, 0.5, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen->grab());
}
BENCHMARK(BM_DrawPageTurnFrame)->Unit(benchmark::kMillisecond);

void BM_SwitchLanguageAndDraw(benchmark::State& state) {
    auto screen = makeScreen(false);
    for (auto _ : state) {
        screen->state().toggleLanguage();
        benchmark::DoNotOptimize(screen->grab());
    }
}
BENCHMARK(BM_SwitchLanguageAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // the document, if the screen saves one, goes here
    qputenv("APPDATA", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    TarnwickApp::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
