// A normal client's empty pulls while hostile clients hold connections open, against the real server over TLS:
// TCP connections that never start TLS, clients that send their request head one byte at a time, and clients
// that stream endless chunked bodies without a token. Every hostile connection the server closes is opened
// again at once, so the pressure stays for the whole run. Prints the normal client's latency percentiles and
// errors, and the server's largest resident size.
//   bench_server_hostile [SECONDS=60] [IDLE=300] [SLOW=50] [CHUNKED=20] [RATE=20]
// The store comes from VELMORA_TEST_STORE as for the tests. Attackers connect from several 127.0.x.y
// addresses, as many machines would, so the per-address cap does not simply turn them away (the chunked ones
// share one address, so the server's limit on new connections per address holds their reconnecting back; the
// attempts it refused before TLS are counted apart), and their threads
// run at a lower priority, as they would on machines of their own: on one machine their TLS work would
// otherwise take the processor from the normal client rather than from the server.

#include "client.h"
#include "raw_connection.h"
#include "server_process.h"
#include "test_env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace velmora::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

void lowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

std::string sourceAddress(int group, int index) {
    // 40 clients per address: under the default cap of 64.
    return "127.0." + std::to_string(10 + group) + "." + std::to_string(1 + index / 40);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
    const int idleCount = argc > 2 ? std::stoi(argv[2]) : 300;
    const int slowCount = argc > 3 ? std::stoi(argv[3]) : 50;
    const int chunkedCount = argc > 4 ? std::stoi(argv[4]) : 20;
    const int rate = argc > 5 ? std::stoi(argv[5]) : 20;

    TempDir dir;
    TestDatabase db(dir.path());
    ServerProcess server(dir.path(), db.url(), {"--rate-limit", "100000"});
    const int port = server.port();
    std::string token;
    std::int64_t cursor = 0;
    {
        Client client(port, server.certFile());
        token = signUp(client, "normal_user").token;
        client.post("/v1/sync", std::string(R"({"changes":[{"id":"t_1","kind":"task","base":0,"data":{"a":1}}]})"),
                    token);
        cursor = client.get("/v1/sync?since=0", token).body["cursor"].get<std::int64_t>();
    }
    const std::size_t rssAtStart = residentBytes(server.pid());

    std::atomic<bool> running{true};
    std::atomic<long> reopened{0};
    std::atomic<long> refused{0}; // closed by the server before the TLS handshake
    std::vector<std::thread> attackers;

    // Bare TCP connections, held until the server drops them, then opened again.
    attackers.emplace_back([&] {
        lowerThisThreadsPriority();
        std::vector<std::unique_ptr<RawConnection>> idle;
        for (int i = 0; i < idleCount; ++i)
            idle.push_back(std::make_unique<RawConnection>(port, sourceAddress(0, i)));
        while (running) {
            for (int i = 0; i < idleCount && running; ++i) {
                if (idle[i]->connected() && !idle[i]->closedWithin(0ms))
                    continue;
                idle[i] = std::make_unique<RawConnection>(port, sourceAddress(0, i));
                ++reopened;
            }
            std::this_thread::sleep_for(200ms);
        }
    });
    // One byte of the request head every ten seconds.
    for (int i = 0; i < slowCount; ++i) {
        attackers.emplace_back([&, i] {
            lowerThisThreadsPriority();
            const std::string head = "GET /v1/sync?since=0 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer ";
            while (running) {
                RawConnection c(port, sourceAddress(1, i));
                if (!c.startTls()) {
                    ++refused;
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
                for (std::size_t at = 0; running && c.send(head.substr(at % head.size(), 1)); ++at) {
                    for (int t = 0; t < 100 && running; ++t)
                        std::this_thread::sleep_for(100ms);
                }
                ++reopened;
            }
        });
    }
    // Endless chunked bodies without a token.
    for (int i = 0; i < chunkedCount; ++i) {
        attackers.emplace_back([&, i] {
            lowerThisThreadsPriority();
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
            while (running) {
                RawConnection c(port, sourceAddress(2, i));
                if (!c.startTls() || !c.send("POST /v1/sync HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                             "Transfer-Encoding: chunked\r\n\r\n")) {
                    ++refused;
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
                while (running && c.send(chunk)) {
                }
                ++reopened;
            }
        });
    }

    std::this_thread::sleep_for(3s); // let the attackers settle in
    std::atomic<std::size_t> rssMax{0};
    std::thread sampler([&] {
        while (running) {
            rssMax = std::max<std::size_t>(rssMax, residentBytes(server.pid()));
            std::this_thread::sleep_for(250ms);
        }
    });

    const std::string path = "/v1/sync?since=" + std::to_string(cursor);
    std::vector<double> latencies;
    int errors = 0;
    {
        Client client(port, server.certFile());
        const auto interval = std::chrono::microseconds(1'000'000 / rate);
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        for (auto next = Clock::now(); next < end; next += interval) {
            std::this_thread::sleep_until(next);
            const auto sent = Clock::now();
            Reply r = client.get(path, token);
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            if (r.status != 200 || r.body["full"] != false || !r.body["records"].empty())
                ++errors;
        }
    }
    running = false;
    for (auto& t : attackers)
        t.join();
    sampler.join();

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * latencies.size()))];
    };
    std::printf("store=%s hostile: idle=%d slow-head=%d chunked=%d; normal client %d req/s for %d s\n",
                db.postgres() ? "postgresql" : "sqlite", idleCount, slowCount, chunkedCount, rate, seconds);
    std::printf("requests=%zu errors=%d hostile reconnects=%ld refused before TLS=%ld\n", latencies.size(), errors,
                reopened.load(), refused.load());
    std::printf("latency ms: p50=%.2f p90=%.2f p99=%.2f max=%.2f\n", pct(0.50), pct(0.90), pct(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    std::printf("server RSS MB: start=%.1f max=%.1f\n", rssAtStart / 1048576.0, rssMax / 1048576.0);
    return errors == 0 ? 0 : 1;
}
