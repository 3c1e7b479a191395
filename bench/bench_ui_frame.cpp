// How long the notebook screen takes to draw: a whole frame, a frame of the page turn, and a language switch
// (state change, every view refreshed, then drawn). Runs on the offscreen platform.
// On the ten-year notebook of the document benchmarks (…OnHeavyNotebook): Return in the quick-task box until the
// next frame is drawn, and the first frame of a page turn.
#include "core/app_storage.h"
#include "core/notebook_json.h"
#include "core/screen_state.h"
#include "core/ui/page_turn.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/heavy_notebook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <fstream>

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

// A screen over the ten-year notebook, read from a data folder of its own as at start.
struct HeavyScreen {
    QTemporaryDir home;
    std::unique_ptr<TarnwickScreen> screen;
    HeavyScreen() {
        QDir(home.path()).mkpath("Tarnwick");
        std::ofstream(QDir(home.path()).filePath("Tarnwick/notebook_data.json").toStdString(), std::ios::binary)
            << notebook::toJson(makeHeavyNotebook(10));
        qputenv("APPDATA", home.path().toLocal8Bit());
        AppStorage::reload();
        screen = makeScreen(false);
        AppStorage::waitForSaves();
    }
    ~HeavyScreen() {
        screen.reset();
        AppStorage::waitForSaves();
    }
};

void BM_QuickTaskReturnToFrameOnHeavyNotebook(benchmark::State& state) {
    HeavyScreen heavy;
    auto* field = heavy.screen->findChild<QLineEdit*>(QStringLiteral("quickTaskField"));
    if (!field) {
        state.SkipWithError("no quick-task field");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("Call the bank %1").arg(n++));
        state.ResumeTiming();
        emit field->returnPressed();
        benchmark::DoNotOptimize(heavy.screen->grab());
        state.PauseTiming();
        AppStorage::waitForSaves(); // the disk's part is not the frame's
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickTaskReturnToFrameOnHeavyNotebook)->Unit(benchmark::kMillisecond);

// The same until the event loop has painted the next frame into the window's backing store: only what changed is
// painted again, as on the screen (the figure above paints the whole window).
void BM_QuickTaskReturnToPaintedFrameOnHeavyNotebook(benchmark::State& state) {
    HeavyScreen heavy;
    auto* field = heavy.screen->findChild<QLineEdit*>(QStringLiteral("quickTaskField"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("Call the bank %1").arg(n++));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        emit field->returnPressed();
        QCoreApplication::processEvents();
        state.PauseTiming();
        AppStorage::waitForSaves();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickTaskReturnToPaintedFrameOnHeavyNotebook)->Unit(benchmark::kMillisecond);

// The frame above without its painting: the change, the save's part on the interface thread and the views' refresh.
void BM_QuickTaskReturnUntilPaintOnHeavyNotebook(benchmark::State& state) {
    HeavyScreen heavy;
    auto* field = heavy.screen->findChild<QLineEdit*>(QStringLiteral("quickTaskField"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("Call the bank %1").arg(n++));
        state.ResumeTiming();
        emit field->returnPressed();
        state.PauseTiming();
        AppStorage::waitForSaves();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickTaskReturnUntilPaintOnHeavyNotebook)->Unit(benchmark::kMillisecond);

// A frame of the heavy notebook's screen drawn again with nothing changed.
void BM_DrawHeavyNotebookScreen(benchmark::State& state) {
    HeavyScreen heavy;
    for (auto _ : state)
        benchmark::DoNotOptimize(heavy.screen->grab());
}
BENCHMARK(BM_DrawHeavyNotebookScreen)->Unit(benchmark::kMillisecond);

void BM_PageTurnFirstFrameOnHeavyNotebook(benchmark::State& state) {
    HeavyScreen heavy;
    TarnwickScreenState& s = heavy.screen->state();
    int step = 1;
    for (auto _ : state) {
        s.navigateToDate(s.selectedDate.addDays(step));
        benchmark::DoNotOptimize(heavy.screen->grab());
        state.PauseTiming();
        step = -step;
        if (QVariantAnimation* turn = s.pageTurnController())
            turn->setCurrentTime(turn->duration()); // the turn ends; its last frame is not the first one
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageTurnFirstFrameOnHeavyNotebook)->Unit(benchmark::kMillisecond);

// The page turn's first frame as the event loop paints it: the turning spread, not the whole window.
void BM_PageTurnFirstPaintedFrameOnHeavyNotebook(benchmark::State& state) {
    HeavyScreen heavy;
    TarnwickScreenState& s = heavy.screen->state();
    int step = 1;
    for (auto _ : state) {
        s.navigateToDate(s.selectedDate.addDays(step));
        QCoreApplication::processEvents();
        state.PauseTiming();
        step = -step;
        if (QVariantAnimation* turn = s.pageTurnController())
            turn->setCurrentTime(turn->duration());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageTurnFirstPaintedFrameOnHeavyNotebook)->Unit(benchmark::kMillisecond);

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
