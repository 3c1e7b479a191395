// Empty pulls at a fixed total rate from many keep-alive connections for a fixed time, against the real server
// over TLS. Prints latency percentiles, the achieved rate and the number of errors.
//   bench_server_load [SECONDS=30] [CONNECTIONS=50] [RATE=200]
// The store comes from VELMORA_TEST_STORE as for the tests.

#include "client.h"
#include "server_process.h"
#include "test_env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace velmora::test;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 30;
    const int connections = argc > 2 ? std::stoi(argv[2]) : 50;
    const int rate = argc > 3 ? std::stoi(argv[3]) : 200;

    TempDir dir;
    TestDatabase db(dir.path());
    ServerProcess server(dir.path(), db.url(), {"--rate-limit", "100000"});
    std::string token;
    std::int64_t cursor = 0;
    {
        Client client(server.port(), server.certFile());
        TestAccount account = signUp(client, "loader");
        token = account.token;
        client.post("/v1/sync", std::string(R"({"changes":[{"id":"t_1","kind":"task","base":0,"data":{"a":1}}]})"),
                    token);
        cursor = client.get("/v1/sync?since=0", token).body["cursor"].get<std::int64_t>();
    }
    const std::string path = "/v1/sync?since=" + std::to_string(cursor);

    // Each connection sends at its own fixed interval, offset so the requests spread evenly over time.
    const auto interval = std::chrono::microseconds(1'000'000LL * connections / rate);
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> errors{0};
    std::atomic<int> ready{0};
    const auto start = Clock::now() + std::chrono::seconds(2);
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            Client client(server.port(), server.certFile());
            client.get("/healthz"); // connect before the clock starts
            ++ready;
            std::vector<double> mine;
            auto next = start + interval * c / connections;
            while (next < end) {
                std::this_thread::sleep_until(next);
                auto sent = Clock::now();
                Reply r = client.get(path, token);
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (r.status != 200 || r.body["full"] != false || !r.body["records"].empty())
                    ++errors;
                mine.push_back(took);
                next += interval;
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads)
        t.join();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()))];
    };
    std::printf("store=%s connections=%d target=%d req/s duration=%d s\n", db.postgres() ? "postgresql" : "sqlite",
                connections, rate, seconds);
    std::printf("requests=%zu achieved=%.1f req/s errors=%d\n", latencies.size(),
                static_cast<double>(latencies.size()) / seconds, errors.load());
    std::printf("latency ms: p50=%.2f p90=%.2f p99=%.2f max=%.2f\n", pct(0.50), pct(0.90), pct(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    return errors == 0 ? 0 : 1;
}
