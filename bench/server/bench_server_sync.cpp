// Push throughput with 400-change requests and the time of a full pull of 50,000 records, over TLS against
// the real server. The store comes from VELMORA_TEST_STORE (sqlite, or postgres with VELMORA_TEST_PG_URL_FILE).

#include "client.h"
#include "server_process.h"
#include "test_env.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmora::test;

namespace {

// Members are built in declaration order and each later one reads an earlier one: the database
// needs the directory, the server the database's URL, the client the server's port and
// certificate. Keep the order; teardown runs in reverse.
struct Fixture {
    TempDir dir;
    TestDatabase db{dir.path()};
    ServerProcess server{dir.path(), db.url(), {"--rate-limit", "100000"}};
    Client client{server.port(), server.certFile()};
};

// Built on the first call and shared by both benchmarks, which therefore load one server and one
// store but sign up separate accounts.
Fixture& fixture() {
    static auto f = std::make_unique<Fixture>();
    return *f;
}

// A realistic task record, about 200 bytes of JSON.
std::string pushBody(const std::string& prefix, int first, int count) {
    // The number goes into both the outer id and the one inside data: prefix "t_", first 400 and
    // count 2 give t_400 and t_401.
    std::string body = R"({"changes":[)";
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            body += ',';
        body += R"({"id":")" + prefix + std::to_string(i) + R"(","kind":"task","base":0,"data":{"id":")" + prefix +
                std::to_string(i) +
                R"(","title":"Buy bread and milk on the way home","done":false,"priority":2,"day":"2026-1-9",)"
                R"("children":[],"createdAt":"2026-01-09T08:30:00.000000"}})";
    }
    return body + "]}";
}

void BM_Push400(benchmark::State& state) {
    Fixture& f = fixture();
    static TestAccount account = signUp(f.client, "pusher");
    // Static because the library may call this function several times while it settles on an
    // iteration count. Each request thus carries unused ids, 0 to 399, then 400 to 799, and
    // creates records instead of touching stored ones.
    static int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = pushBody("t_", next, 400);
        next += 400;
        state.ResumeTiming();
        Reply r = f.client.post("/v1/sync", body, account.token);
        if (r.status != 200 || r.body["applied"].size() != 400) {
            state.SkipWithError("push failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_Push400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FullPull50k(benchmark::State& state) {
    Fixture& f = fixture();
    // Runs once, so repetitions reuse the same data: 125 requests of 400 records make the 50,000
    // checked below.
    static TestAccount account = [&] {
        TestAccount a = signUp(f.client, "puller");
        for (int i = 0; i < 50000; i += 400)
            f.client.post("/v1/sync", pushBody("p_", i, 400), a.token);
        return a;
    }();
    for (auto _ : state) {
        Reply r = f.client.get("/v1/sync?since=0", account.token);
        if (r.status != 200 || r.body["records"].size() != 50000) {
            state.SkipWithError("pull failed");
            break;
        }
        state.PauseTiming();
        // Frees the large parsed reply while the clock is stopped; otherwise its destruction at
        // the end of the loop body would be timed.
        r = Reply{};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_FullPull50k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
