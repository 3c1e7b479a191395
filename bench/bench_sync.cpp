// Sync on a ten-year notebook: cutting it into records and fingerprinting them for a pass with nothing to do,
// and the first upload of the whole notebook to a local server (the real binary over TLS on loopback).

#include "../tests/app/sync/authenticator.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "sync/sync_records.h"
#include "sync/velmora_sync.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

// Ten years of daily use: three tasks (one a group) and two appointments a day, four wallet lines a day,
// twelve accounts, forty installment plans of twenty-four payments.
std::unique_ptr<NotebookData> tenYearNotebook() {
    auto data = std::make_unique<NotebookData>();
    const QDate first(2016, 1, 1);
    // One counter numbers tasks, steps, appointments and wallet lines alike, so no number repeats
    // across them. The first day takes t_0 to t_5 (t_3 to t_5 are the steps of t_2), a_6 and a_7,
    // then tx_8 to tx_11, and the second day starts at 12.
    int n = 0;
    for (int a = 0; a < 12; ++a)
        data->accounts.push_back(std::make_unique<WalletAccount>(QStringLiteral("acc_%1").arg(a),
                                                                 QStringLiteral("Account %1").arg(a),
                                                                 worldCurrencies()[std::size_t(a)], 1000.0 + a));
    // 3653 is ten years of 365 days plus the leap days of 2016, 2020 and 2024, so the last day
    // made is 31 December 2025.
    for (int day = 0; day < 3653; ++day) {
        const QDate date = first.addDays(day);
        // Months and days are not padded: 2 March 2016 gives "2016-3-2". Tasks and appointments
        // share this key, while the wallet lines below write the same day as "2/3/2016".
        const QString key = QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
        auto& tasks = data->tasks[key];
        for (int t = 0; t < 3; ++t) {
            // Taken once, before the steps draw their own numbers, because both the text and the
            // id use it.
            const int id = n++;
            auto task = std::make_unique<TaskItem>(QStringLiteral("Task number %1 of the day").arg(id),
                                                   QStringLiteral("⭐"), QStringLiteral("t_%1").arg(id), t == 0);
            if (t == 2)
                for (int s = 0; s < 3; ++s)
                    task->subtasks.push_back(std::make_unique<TaskItem>(
                        QStringLiteral("step %1").arg(s), QStringLiteral("📌"), QStringLiteral("t_%1").arg(n++)));
            tasks.push_back(std::move(task));
        }
        auto& appts = data->appointments[key];
        for (int a = 0; a < 2; ++a) {
            const int id = n++;
            appts.push_back(
                std::make_unique<AppointmentItem>(QStringLiteral("Meeting %1").arg(id), QStringLiteral("09:00 AM"), a,
                                                  QStringLiteral("a_%1").arg(id), std::nullopt, std::nullopt, 15 * a));
        }
        for (int w = 0; w < 4; ++w) {
            const int id = n++;
            data->transactions.push_back(std::make_unique<WalletTransaction>(
                QStringLiteral("Account %1").arg(w), 12.5 + w,
                QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year()), w != 3,
                QStringLiteral("$"), QStringLiteral("Groceries and more %1").arg(id), QStringLiteral("Expense"),
                QStringLiteral("tx_%1").arg(id)));
        }
    }
    // The payments start at 1,500,000,000 seconds after the epoch (July 2017) and lie 2,592,000
    // seconds, or 30 days, apart. The first 12 of the 24 are flagged true, and 24 payments of 50
    // add up to the plan's 1200.
    for (int p = 0; p < 40; ++p) {
        PaymentList payments;
        for (int i = 0; i < 24; ++i)
            payments.push_back(std::make_unique<InstallmentPayment>(
                50.0, LocalDateTime::fromEpochMicros(1'500'000'000'000'000 + qint64(i) * 2'592'000'000'000), i < 12,
                std::nullopt));
        data->installments.push_back(
            std::make_unique<InstallmentPlan>(QStringLiteral("inst_%1").arg(p), QStringLiteral("Plan %1").arg(p),
                                              QStringLiteral("Account 1"), 1200.0, std::move(payments)));
    }
    data->savings.insertOrAssign(QStringLiteral("USD"), 250.0);
    return data;
}

// Builds the notebook at the first call and hands out the same object for the rest of the run.
// Callers that take the reference before their loop keep the building out of their timing.
const NotebookData& notebook() {
    static const auto data = tenYearNotebook();
    return *data;
}

// A pass with nothing to do: every record cut and fingerprinted, none different from what the server confirmed.
void BM_LocalRecordsAndFingerprints(benchmark::State& state) {
    const NotebookData& data = notebook();
    MetaMap meta;
    const LocalRecords all = syncing::localRecords(data);
    // Stands in for the server's confirmation: each record is entered at version 1 with the hash
    // of its present data, so comparing the same notebook with it must find no difference.
    for (const auto& r : all.list())
        meta.insertOrAssign(r.id, Meta{1, syncing::recordHash(r.data), r.kind});
    std::size_t records = 0;
    for (auto _ : state) {
        const LocalRecords local = syncing::localRecords(data);
        // An empty result is the condition of the measurement. If a change were found, the figure
        // would describe a different kind of pass, so the run is marked as failed instead of being
        // reported.
        const Json changes = syncing::pendingChanges(local, meta, {});
        if (!changes.empty())
            state.SkipWithError("changes found");
        records = local.size();
    }
    state.counters["records"] = double(records);
}
// Each repetition runs the function again, setup included, and only the aggregates such as mean,
// median and deviation are printed.
BENCHMARK(BM_LocalRecordsAndFingerprints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same pass as the screen makes it: records kept between passes, fingerprints kept with them.
void BM_NothingToDoPassCached(benchmark::State& state) {
    const NotebookData& data = notebook();
    MetaMap meta;
    const LocalRecords all = syncing::localRecords(data); // kept alive while its list is read
    for (const auto& r : all.list())
        meta.insertOrAssign(r.id, Meta{1, syncing::recordHash(r.data), r.kind});
    syncing::RecordCache cache;
    cache.records(data); // the first pass of a run cuts the whole notebook once
    std::size_t records = 0;
    for (auto _ : state) {
        // The hashes in meta came from an uncached cut, so finding no changes here also shows that
        // the cached records hash the same as freshly cut ones.
        const LocalRecords local = cache.records(data);
        if (!syncing::pendingChanges(local, meta, {}).empty())
            state.SkipWithError("changes found");
        records = local.size();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_NothingToDoPassCached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A pass after one task was ticked: that day's records are cut again, the rest are kept.
void BM_PassAfterOneChangeCached(benchmark::State& state) {
    // The notebook object itself is not const, only the reference handed out, so writing through
    // the cast is defined. The object is shared: a tick left behind stays for later benchmarks,
    // which take their own hashes from the notebook as they find it.
    NotebookData& data = const_cast<NotebookData&>(notebook());
    syncing::RecordCache cache;
    MetaMap meta;
    // This call does two jobs: it fills the cache before timing starts and supplies the records
    // whose hashes go into meta.
    const LocalRecords first = cache.records(data);
    for (const auto& r : first.list())
        meta.insertOrAssign(r.id, Meta{1, syncing::recordHash(r.data), r.kind});
    // front() relies on the builder giving each day three tasks. The list is not altered
    // afterwards, so the reference stays valid through the loop.
    TaskItem& task = *data.tasks.begin()->second.front();
    for (auto _ : state) {
        // The tick alternates, so the first iteration differs from meta, the second matches it
        // again, and so on. That is why the number of changes is consumed here but not checked.
        task.isDone = !task.isDone;
        // The field is written directly, so the change has to be announced after the write and
        // before the cache is asked for records.
        data.touch();
        const LocalRecords local = cache.records(data);
        benchmark::DoNotOptimize(syncing::pendingChanges(local, meta, {}).size());
    }
}
BENCHMARK(BM_PassAfterOneChangeCached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two halves of the figure above: cutting the notebook into records, and fingerprinting them.
void BM_LocalRecordsOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(syncing::localRecords(notebook()).size());
}
BENCHMARK(BM_LocalRecordsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One iteration hashes the whole list, so the time is per notebook, not per record. The cutting is
// done once, before the loop.
void BM_FingerprintsOnly(benchmark::State& state) {
    const LocalRecords all = syncing::localRecords(notebook());
    for (auto _ : state)
        for (const auto& r : all.list())
            benchmark::DoNotOptimize(syncing::recordHash(r.data));
}
BENCHMARK(BM_FingerprintsOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Runs a coroutine to its end from ordinary code by spinning a local event loop, and returns its
// value, or nothing if it threw. Events of the application are handled while it waits.
template <class T> std::optional<T> wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    bool done = false;
    // The lambda captures nothing and takes what it needs as parameters, because captures would
    // die with the temporary lambda while the coroutine is still suspended. The references stay
    // good since this function does not return before done is set.
    [](QCoro::Task<T> t, std::optional<T>& o, QEventLoop& l, bool& d) -> QCoro::Task<> {
        try {
            o = co_await t;
        } catch (...) {
        }
        d = true;
        l.quit();
    }(std::move(task), out, loop, done);
    // A QCoro task starts at once and may finish before this point. Its quit() would then have hit
    // a loop that was not yet running, and exec() would wait for an event that has already passed.
    if (!done)
        loop.exec();
    return out;
}

// The same wait for a task without a result. Nothing is returned, so the caller judges the outcome
// itself, as the upload benchmark does from the status and the pending changes.
void waitVoid(QCoro::Task<> task) {
    QEventLoop loop;
    bool done = false;
    [](QCoro::Task<> t, QEventLoop& l, bool& d) -> QCoro::Task<> {
        co_await t;
        d = true;
        l.quit();
    }(std::move(task), loop, done);
    if (!done)
        loop.exec();
}

// The end of a pass on the ten-year notebook: the state file written, and with `bases` the merge bases too, as
// after a pass that confirmed a change (one record's base replaced, the whole file rewritten durably).
void BM_SaveAtEndOfPass(benchmark::State& state) {
    const bool bases = state.range(0) != 0;
    const NotebookData& data = notebook();
    QTemporaryDir dir;
    // The null api suffices because only local state is filled and saved here. The folder is
    // declared first, so it is removed after the object that writes into it is gone.
    VelmoraSync sync(nullptr, dir.filePath("sync_state.json"));
    sync.mode = QStringLiteral("account");
    sync.username = QStringLiteral("bench");
    const LocalRecords all = syncing::localRecords(data);
    for (const auto& r : all.list()) {
        sync.meta.insertOrAssign(r.id, Meta{1, syncing::recordHash(r.data), r.kind});
        sync.bases().confirm(r.id, 1, r.data);
    }
    // The full state is written once before timing, so the timed saves replace existing files
    // instead of creating them.
    sync.save();
    const SyncRecord& changed = all.list()[0];
    qint64 version = 1;
    for (auto _ : state) {
        // The version moves on each time (2, 3, 4 and so on) while the data and its hash stay the
        // same, so no save is given the same state as the one before.
        ++version;
        sync.meta.insertOrAssign(changed.id, Meta{version, syncing::recordHash(changed.data), changed.kind});
        if (bases)
            sync.bases().confirm(changed.id, version, changed.data);
        sync.save();
    }
    state.counters["records"] = double(all.size());
    state.counters["bytes"] =
        double(QFileInfo(dir.filePath("sync_state.json")).size() +
               (bases ? QFileInfo(MergeBases::pathBeside(dir.filePath("sync_state.json"))).size() : 0));
}
BENCHMARK(BM_SaveAtEndOfPass)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reading the state file of the ten-year notebook (at start-up), and the merge bases (at the first pass).
void BM_LoadStateAndBases(benchmark::State& state) {
    const NotebookData& data = notebook();
    QTemporaryDir dir;
    const QString file = dir.filePath("sync_state.json");
    {
        // The block ends the writer's life before the first read, and each timed iteration builds
        // a new object, so what it holds must come from the file.
        VelmoraSync sync(nullptr, file);
        sync.mode = QStringLiteral("account");
        sync.username = QStringLiteral("bench");
        const LocalRecords all = syncing::localRecords(data);
        for (const auto& r : all.list()) {
            sync.meta.insertOrAssign(r.id, Meta{1, syncing::recordHash(r.data), r.kind});
            sync.bases().confirm(r.id, 1, r.data);
        }
        sync.save();
    }
    for (auto _ : state) {
        VelmoraSync sync(nullptr, file);
        sync.load();
        if (state.range(0) != 0)
            benchmark::DoNotOptimize(sync.bases().size());
        // A floor, not an exact count: 3653 days with 3 tasks, 2 appointments and 4 wallet lines
        // make 32877 entries before steps, accounts and plans are added.
        if (sync.meta.size() < 30000)
            state.SkipWithError("the state was not read back");
    }
}
BENCHMARK(BM_LoadStateAndBases)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The first upload of the whole notebook to a fresh account on a local server.
void BM_FirstUpload(benchmark::State& state) {
    const QString binary = QStringLiteral(VELMORA_BUILD_DIR "/velmora-server");
    if (!QFile::exists(binary)) {
        state.SkipWithError("velmora-server is not built");
        return;
    }
    // Declared before the process, so on an early return the QProcess is destroyed first, which
    // kills the server, and only then is its data folder removed.
    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system choose a free port, so the address is known only from what the server
    // prints. Merging the channels finds that line on either stream.
    server.start(binary, {"--data", dir.path(), "--listen", "127.0.0.1", "--port", "0", "--rate-limit", "100000"});
    QString output;
    QRegularExpression listening(QStringLiteral("listening on (https://[0-9.]+:[0-9]+)"));
    QString url;
    // Waits at most 600 times 100 ms, about a minute. The output is gathered across reads because
    // the line may arrive in pieces.
    for (int i = 0; i < 600 && url.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        output += QString::fromUtf8(server.readAll());
        if (const auto m = listening.match(output); m.hasMatch())
            url = m.captured(1);
    }
    QFile certFile(dir.filePath("cert.pem"));
    if (url.isEmpty() || !certFile.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the server did not start");
        return;
    }
    const QByteArray pem = certFile.readAll();
    auto api = std::make_shared<HttpVelmoraApi>(url, pem);
    const NotebookData& data = notebook();
    // Kept outside the loop so that each iteration signs up under a new name and uploads to an
    // empty account.
    int account = 0;
    std::size_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json start = Json::object();
        start["username"] = QStringLiteral("bench_%1").arg(account++).toStdString();
        start["displayName"] = "Bench";
        auto started = wait(api->call("POST", "/v1/signup/start", start));
        if (!started) {
            state.SkipWithError("sign-up failed");
            break;
        }
        // The secret from the first reply produces the code for the second call, and enrollId ties
        // the two together. Signing up is done with the timer paused.
        synctest::Authenticator auth((*started)["secret"].get<std::string>());
        Json finish = Json::object();
        finish["enrollId"] = (*started)["enrollId"];
        finish["code"] = auth.nextCode().toStdString();
        finish["device"] = "bench";
        auto finished = wait(api->call("POST", "/v1/signup/finish", finish));
        if (!finished) {
            state.SkipWithError("sign-up failed");
            break;
        }
        VelmoraSync sync(api, std::nullopt);
        sync.signedInWith(*finished, false);
        // Both callbacks must be in place before sync() runs. Cutting the notebook happens inside
        // the timed call, so it is part of the upload figure.
        sync.localRecords = [&data] { return syncing::localRecords(data); };
        sync.applyRemote = [](const SyncRecord&) { return std::optional<SyncRecord>(); };
        state.ResumeTiming();
        waitVoid(sync.sync());
        state.PauseTiming();
        // A single sync() has to deliver the whole notebook: the pass must end idle with nothing
        // left to send, otherwise the time would be that of a partial upload.
        if (sync.status() != SyncStatus::idle || !sync.pendingChanges().empty())
            state.SkipWithError("the upload did not complete");
        sent = sync.meta.size();
        // The library expects the timer to be running when the loop comes round to its end.
        state.ResumeTiming();
    }
    state.counters["records"] = double(sent);
    // Also reached by the breaks above. Waiting up to ten seconds lets the server finish with its
    // files before the folder goes.
    server.terminate();
    server.waitForFinished(10000);
}
BENCHMARK(BM_FirstUpload)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The event loops, the process and the network calls in the benchmarks need an application
    // object, so it is created first and outlives them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
