// The document's hot paths on a heavy (ten-year) and a one-year synthetic notebook:
//   encode            notebook::toJson (and nlohmann's dump(1) of the same document, for comparison)
//   unchanged redraw  a redraw that changed only view state: saveNotebook with an unchanged revision, and the
//                     full encode + compare with the last written text
//   changed save      encode + write + fsync + .bak + rename + folder fsync, in a folder of the temp directory
//   load              parse once + loadFrom into a fresh NotebookData
//   pieces            the document put together from cached pieces (notebook_pieces.h): a redraw whose change
//                     changed nothing (scan, no encode), and a quick task from Return until the document is
//                     renamed into place (scan, the changed day encoded, the text handed to the save thread and
//                     written), with the part the interface thread waits for on its own
// Resident memory after loading, and with the pieces' snapshots taken, is measured in a fresh process:
// bench_document --rss FILE; the read-ahead of a start, in a fresh process: bench_document --read-ahead FILE.

#include "core/app_storage.h"
#include "core/notebook_json.h"
#include "core/notebook_pieces.h"
#include "support/heavy_notebook.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {
const NotebookData& notebookOf(int years) {
    static NotebookData heavy = makeHeavyNotebook(10);
    static NotebookData year = makeHeavyNotebook(1);
    return years == 10 ? heavy : year;
}

void setDocumentCounters(benchmark::State& state, std::size_t bytes) {
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void BM_Encode(benchmark::State& state) {
    const NotebookData& data = notebookOf(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = notebook::toJson(data);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setDocumentCounters(state, bytes);
}
BENCHMARK(BM_Encode)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodeNlohmann(benchmark::State& state) {
    const NotebookData& data = notebookOf(int(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = notebook::toJsonObject(data).dump(1);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setDocumentCounters(state, bytes);
}
BENCHMARK(BM_EncodeNlohmann)->Arg(10)->Unit(benchmark::kMillisecond);

// A data folder in the temp directory for the storage benchmarks.
struct StorageFolder {
    QTemporaryDir dir{QDir::tempPath() + "/velmora-bench-XXXXXX"};
    StorageFolder() {
        qputenv("APPDATA", dir.path().toUtf8());
        AppStorage::reload();
    }
    ~StorageFolder() {
        AppStorage::waitForSaves();
        qunsetenv("APPDATA");
    }
};

void BM_UnchangedRedrawSkip(benchmark::State& state) {
    StorageFolder folder;
    const NotebookData& data = notebookOf(int(state.range(0)));
    AppStorage::saveNotebook(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(AppStorage::saveNotebook(data));
}
BENCHMARK(BM_UnchangedRedrawSkip)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_UnchangedRedrawEncodeCompare(benchmark::State& state) {
    StorageFolder folder;
    const NotebookData& data = notebookOf(int(state.range(0)));
    AppStorage::save(notebook::toJson(data));
    for (auto _ : state)
        benchmark::DoNotOptimize(AppStorage::save(notebook::toJson(data)));
}
BENCHMARK(BM_UnchangedRedrawEncodeCompare)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChangedSave(benchmark::State& state) {
    StorageFolder folder;
    NotebookData& data = const_cast<NotebookData&>(notebookOf(int(state.range(0))));
    TaskItem& task = *data.tasks.begin()->second.front();
    AppStorage::saveNotebook(data);
    for (auto _ : state) {
        task.isDone = !task.isDone; // the user ticks a task
        data.touch();
        if (!AppStorage::saveNotebook(data))
            state.SkipWithError("save failed");
    }
    setDocumentCounters(state, AppStorage::lastWritten()->size());
}
BENCHMARK(BM_ChangedSave)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// A redraw after a change that left the document as it was: the notebook is scanned, nothing is encoded.
void BM_UnchangedRedrawPieces(benchmark::State& state) {
    StorageFolder folder;
    NotebookData& data = const_cast<NotebookData&>(notebookOf(int(state.range(0))));
    AppStorage::saveNotebook(data);
    for (auto _ : state) {
        data.touch();
        benchmark::DoNotOptimize(AppStorage::saveNotebookInBackground(data));
    }
}
BENCHMARK(BM_UnchangedRedrawPieces)->Arg(10)->Arg(1)->Unit(benchmark::kMicrosecond);

// A quick task entered at the top of a day: from Return until the document is renamed into place (the folder is
// in the temp directory, on the disk, with its flushes).
void BM_QuickTaskUntilRenamed(benchmark::State& state) {
    StorageFolder folder;
    NotebookData& data = const_cast<NotebookData&>(notebookOf(int(state.range(0))));
    TaskList& day = data.tasks.begin()->second;
    AppStorage::saveNotebook(data);
    const QByteArray document = QFile::encodeName(folder.dir.filePath(QStringLiteral("Tarnwick/notebook_data.json")));
    auto inode = [&document] {
        struct stat st {};
        return ::stat(document.constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (auto _ : state) {
        const ino_t before = inode();
        day.insert(day.begin(), std::make_unique<TaskItem>(QStringLiteral("Call the bank"), QStringLiteral("🔥")));
        data.touch();
        AppStorage::saveNotebookInBackground(data);
        // Renamed into place: the document's name points at a new file. What follows the rename (the backup's
        // rename, the folder's flush) is the save's, not the wait's.
        while (inode() == before)
            std::this_thread::yield();
        state.PauseTiming();
        AppStorage::waitForSaves();
        day.erase(day.begin());
        data.touch();
        AppStorage::saveNotebook(data);
        state.ResumeTiming();
    }
    setDocumentCounters(state, AppStorage::lastWritten()->size());
}
BENCHMARK(BM_QuickTaskUntilRenamed)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// The same change, timed only until the interface thread is free again: the disk is the save thread's.
void BM_QuickTaskInterfacePart(benchmark::State& state) {
    StorageFolder folder;
    NotebookData& data = const_cast<NotebookData&>(notebookOf(int(state.range(0))));
    TaskList& day = data.tasks.begin()->second;
    AppStorage::saveNotebook(data);
    for (auto _ : state) {
        day.insert(day.begin(), std::make_unique<TaskItem>(QStringLiteral("Call the bank"), QStringLiteral("🔥")));
        data.touch();
        AppStorage::saveNotebookInBackground(data);
        state.PauseTiming();
        AppStorage::waitForSaves();
        day.erase(day.begin());
        data.touch();
        AppStorage::saveNotebook(data);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickTaskInterfacePart)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    const std::string text = notebook::toJson(notebookOf(int(state.range(0))));
    for (auto _ : state) {
        auto document = notebook::Document::parse(text);
        auto data = std::make_unique<NotebookData>();
        notebook::loadFrom(*data, *document);
        benchmark::DoNotOptimize(data->tasks.size());
        state.PauseTiming();
        data.reset(); // freeing the records is not part of loading
        state.ResumeTiming();
    }
    setDocumentCounters(state, text.size());
}
BENCHMARK(BM_Load)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadNlohmann(benchmark::State& state) {
    const std::string text = notebook::toJson(notebookOf(int(state.range(0))));
    for (auto _ : state) {
        auto data = std::make_unique<NotebookData>();
        notebook::loadFrom(*data, nlohmann::ordered_json::parse(text));
        benchmark::DoNotOptimize(data->tasks.size());
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    setDocumentCounters(state, text.size());
}
BENCHMARK(BM_LoadNlohmann)->Arg(10)->Unit(benchmark::kMillisecond);

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// bench_document --write-heavy FILE [YEARS]: the heavy document (ten years unless told); bench_document --rss FILE:
// start-up as the app does it (AppStorage::init, loadFrom) and the resident memory afterwards.
int rssOf(const char* path) {
    const long before = residentKb();
    QFileInfo info(QString::fromLocal8Bit(path));
    qputenv("APPDATA", info.dir().absolutePath().toUtf8());
    QDir().mkpath(info.dir().absolutePath() + "/Tarnwick");
    QFile::remove(info.dir().absolutePath() + "/Tarnwick/notebook_data.json");
    QFile::copy(info.absoluteFilePath(), info.dir().absolutePath() + "/Tarnwick/notebook_data.json");
    AppStorage::init();
    NotebookData data;
    notebook::loadFrom(data, *AppStorage::loaded());
    const long loaded = residentKb();
    // The first save scans every piece and keeps its snapshot (the document text is counted once, as loaded).
    notebook::piecesOf(data).scan(data);
    std::printf("resident before %ld kB, after init + load %ld kB (%zu task days, %zu transactions), with the "
                "pieces %ld kB\n",
                before, loaded, data.tasks.size(), data.transactions.size(), residentKb());
    return 0;
}
// bench_document --read-ahead FILE: a start's read-ahead in a fresh process, as the app starts it: the file read,
// parsed and its records filled on the start-up thread, the storage opening the parsed document, the records taken.
// Prints when each was ready (ms after the read-ahead started) and the page faults of the whole process.
int readAheadOf(const char* path) {
    QFileInfo info(QString::fromLocal8Bit(path));
    qputenv("APPDATA", info.dir().absolutePath().toUtf8());
    QDir().mkpath(info.dir().absolutePath() + "/Tarnwick");
    QFile::remove(info.dir().absolutePath() + "/Tarnwick/notebook_data.json");
    QFile::copy(info.absoluteFilePath(), info.dir().absolutePath() + "/Tarnwick/notebook_data.json");
    auto msSince = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    };
    const auto start = std::chrono::steady_clock::now();
    AppStorage::readAhead();
    AppStorage::init();
    const double opened = msSince(start);
    const auto records = AppStorage::takeReadAheadRecords(*AppStorage::loaded());
    const double filled = msSince(start);
    AppStorage::endReadAhead();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("opened %.1f ms, records %.1f ms (%zu transactions), %ld page faults, %.1f ms CPU\n", opened, filled,
                records && records->data ? records->data->transactions.size() : 0, usage.ru_minflt,
                (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write-heavy") == 0) {
        const std::string text = notebook::toJson(makeHeavyNotebook(argc == 4 ? std::atoi(argv[3]) : 10));
        std::ofstream(argv[2], std::ios::binary) << text;
        std::printf("%zu bytes\n", text.size());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--rss") == 0)
        return rssOf(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--read-ahead") == 0)
        return readAheadOf(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
