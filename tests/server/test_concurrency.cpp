// Many writers at once, several server processes on one database, and a kill -9 in the middle of pushes.

#include "client.h"
#include "server_process.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace velmora::test;
using nlohmann::ordered_json;

namespace {

// The extra braces around the change make "changes" an array holding one object. `base` is the
// version the writer last saw, 0 for a record it has never stored.
std::string changeBody(const std::string& id, std::int64_t base, const std::string& text) {
    return ordered_json{{"changes", {{{"id", id}, {"kind", "task"}, {"base", base}, {"data", {{"title", text}}}}}}}
        .dump();
}

// 32 clients push the same record on the same base at the same moment, spread over `servers`.
void raceOnOneRecord(const std::vector<ServerProcess*>& servers, const std::string& token) {
    constexpr int clients = 32;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<Reply> replies(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            // With two servers, even clients go to the first and odd ones to the second, 16 each.
            ServerProcess* server = servers[static_cast<std::size_t>(i) % servers.size()];
            Client client(server->port(), server->certFile());
            client.get("/healthz"); // connect and handshake before the start signal
            ++ready;
            while (!go)
                std::this_thread::yield();
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed; the slots are read after the joins.
            replies[static_cast<std::size_t>(i)] =
                client.post("/v1/sync", changeBody("t_race", 0, "from " + std::to_string(i)), token);
        });
    }
    while (ready < clients)
        std::this_thread::yield();
    go = true;
    for (auto& t : threads)
        t.join();

    int applied = 0, conflicts = 0;
    std::string winner;
    for (int i = 0; i < clients; ++i) {
        const Reply& r = replies[static_cast<std::size_t>(i)];
        // Losing the race is not an HTTP error: each client gets 200, and the body tells whether
        // its change was applied.
        ASSERT_EQ(r.status, 200) << r.raw;
        if (!r.body["applied"].empty()) {
            ++applied;
            EXPECT_EQ(r.body["applied"][0]["version"], 1);
            winner = "from " + std::to_string(i);
        }
        if (!r.body["conflicts"].empty()) {
            ++conflicts;
            EXPECT_EQ(r.body["conflicts"][0]["version"], 1);
        }
    }
    // All 32 push on base 0, so one creates version 1 and the other 31 are told that version 1
    // already exists.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(conflicts, clients - 1);
    Client check(servers[0]->port(), servers[0]->certFile());
    Reply pulled = check.get("/v1/sync?since=0", token);
    ASSERT_EQ(pulled.body["records"].size(), 1u);
    EXPECT_EQ(pulled.body["records"][0]["data"]["title"], winner);
    // The cursor stands at 1 after 32 pushes, so the 31 refused ones did not move it.
    EXPECT_EQ(pulled.body["cursor"], 1);
}

TEST(Concurrency, ThirtyTwoClientsOneRecordOneWinner) {
    // Declaration order matters: objects go in reverse, so the server is stopped before its
    // database is dropped and the folder removed.
    TempDir dir;
    TestDatabase db(dir.path());
    ServerProcess server(dir.path(), db.url(), {"--rate-limit", "1000"});
    Client client(server.port(), server.certFile());
    TestAccount a = signUp(client, "racer");
    raceOnOneRecord({&server}, a.token);
}

TEST(Concurrency, TwoServerProcessesOnOneDatabaseOneWinner) {
    TempDir dir;
    TestDatabase db(dir.path());
    // Same data folder: both serve the same certificate and server key, as replicas behind one address would.
    ServerProcess first(dir.path(), db.url(), {"--rate-limit", "1000"});
    ServerProcess second(dir.path(), db.url(), {"--rate-limit", "1000"});
    Client client(first.port(), first.certFile());
    TestAccount a = signUp(client, "twoservers");
    Client other(second.port(), second.certFile());
    // Checks that a token issued by one server works on the other before the race, where a refusal
    // would be harder to place.
    EXPECT_EQ(other.get("/v1/me", a.token).status, 200);
    raceOnOneRecord({&first, &second}, a.token);
}

TEST(Concurrency, EveryAppliedChangeSurvivesKill9) {
    TempDir dir;
    TestDatabase db(dir.path());
    auto server =
        std::make_unique<ServerProcess>(dir.path(), db.url(), std::vector<std::string>{"--rate-limit", "1000"});
    TestAccount a;
    {
        Client client(server->port(), server->certFile());
        a = signUp(client, "survivor");
    }
    // Four writers push until the server dies under them; each remembers what was answered as applied.
    std::mutex mutex;
    std::map<std::string, std::int64_t> confirmed;
    std::atomic<int> answered{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // Port and certificate path are copied, so the writers never touch the server object while
        // the main thread kills it.
        writers.emplace_back([&, w, port = server->port(), cert = server->certFile()] {
            Client client(port, cert);
            std::map<std::string, std::int64_t> versions;
            for (int i = 0; i < 100000; ++i) {
                // Each writer cycles through seven records of its own, so writers do not conflict
                // and versions climb. Writer 2 at i = 8 pushes "t_2_1" for the second time, on
                // base 1, and expects version 2.
                std::string id = "t_" + std::to_string(w) + "_" + std::to_string(i % 7);
                std::string body = changeBody(id, versions[id], "w" + std::to_string(i));
                Reply r = client.post("/v1/sync", body, a.token);
                if (r.status != 200)
                    return; // the server is gone
                for (const auto& item : r.body["applied"]) {
                    versions[id] = item["version"].get<std::int64_t>();
                    std::lock_guard lock(mutex);
                    // Recorded only after the answer arrived, so the map holds nothing but changes
                    // the server had acknowledged.
                    confirmed[id] = versions[id];
                }
                ++answered;
            }
        });
    }
    // Waiting for 200 answers over 28 records puts the kill amid repeated updates, about seven per
    // record on average, rather than first inserts alone.
    while (answered < 200)
        std::this_thread::yield();
    // The writers are joined only after the kill, because a request that fails is what ends their
    // loops early.
    server->kill9();
    for (auto& t : writers)
        t.join();

    // The same folder and database are used again, so the token from before the kill must still
    // work and the records must come from storage.
    ServerProcess restarted(dir.path(), db.url());
    Client client(restarted.port(), restarted.certFile());
    Reply pulled = client.get("/v1/sync?since=0", a.token);
    ASSERT_EQ(pulled.status, 200);
    std::map<std::string, std::int64_t> stored;
    for (const auto& r : pulled.body["records"])
        stored[r["id"].get<std::string>()] = r["version"].get<std::int64_t>();
    // With nothing confirmed, the loop below would pass without checking anything.
    ASSERT_FALSE(confirmed.empty());
    // A record missing from the pull reads as version 0 through operator[], below the confirmed
    // versions, so a lost record fails as a stale one does.
    for (const auto& [id, version] : confirmed) {
        // A change may have been applied with its answer lost in the kill: then the stored one is newer.
        EXPECT_GE(stored[id], version) << id;
    }
}

} // namespace
