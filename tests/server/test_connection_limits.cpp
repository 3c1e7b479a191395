// The real velmora-server over TLS on loopback under clients that stall, flood or send what no app sends:
// every stage of a connection has a deadline, bodies are bounded while they are read, and the log stays clean.

#include "client.h"
#include "raw_connection.h"
#include "server_process.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

std::string chunk(std::size_t size) {
    char head[32];
    std::snprintf(head, sizeof head, "%zx\r\n", size);
    return head + std::string(size, 'x') + "\r\n";
}

// Sends up to `total` bytes of chunks after `head`; answers what the server said (empty when it just closed).
std::string sendChunked(int port, const std::string& head, std::size_t total) {
    RawConnection c(port);
    if (!c.startTls() || !c.send(head))
        return {};
    const std::string piece = chunk(64 * 1024);
    for (std::size_t sent = 0; sent < total; sent += 64 * 1024)
        if (!c.send(piece))
            break;
    return c.receive(2s);
}

std::string sendUnframed(int port, const std::string& head, std::size_t total) {
    RawConnection c(port);
    if (!c.startTls() || !c.send(head))
        return {};
    const std::string piece(64 * 1024, '{');
    for (std::size_t sent = 0; sent < total; sent += piece.size())
        if (!c.send(piece))
            break;
    return c.receive(2s);
}

int statusOf(const std::string& response) {
    return response.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(response.substr(9, 3)) : 0;
}

class LimitsTest : public ::testing::Test {
protected:
    LimitsTest() : db(dir.path()) {}
    TempDir dir;
    TestDatabase db;
};

TEST_F(LimitsTest, BodiesOverTheLimitAreRefusedWhileReadingWhateverTheirFraming) {
    // Under AddressSanitizer freed memory stays reserved for a while; keep that small so the server's size
    // shows what it holds.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanBefore = asan ? asan : "";
    ::setenv("ASAN_OPTIONS", (asanBefore + ":quarantine_size_mb=1:thread_local_quarantine_size_kb=64").c_str(), 1);
    ServerProcess server(dir.path(), db.url(), {"--max-body", "1048576", "--rate-limit", "1000"});
    ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
    Client client(server.port(), server.certFile());
    TestAccount a = signUp(client, "framing");
    const std::size_t before = residentBytes(server.pid());
    ASSERT_GT(before, 0u);

    const int port = server.port();
    const std::string chunkedSync = "POST /v1/sync HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n";
    const std::string chunkedLogin = "POST /v1/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string unframedLogin = "POST /v1/login HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string announcedHuge = "POST /v1/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 134217728\r\n\r\n";
    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::vector<int> answers; // 0: closed without an answer
    };
    const std::vector<Case> cases = {
        {"chunked without a token", [&] { return sendChunked(port, chunkedSync, 64u << 20); }, {401, 0}},
        {"chunked to sign-in", [&] { return sendChunked(port, chunkedLogin, 64u << 20); }, {413, 0}},
        {"unframed to sign-in", [&] { return sendUnframed(port, unframedLogin, 64u << 20); }, {400, 431, 0}},
        {"announced above the limit", [&] { return sendUnframed(port, announcedHuge, 8u << 20); }, {413, 0}},
        {"chunked with a token, above the limit",
         [&] {
             return sendChunked(port,
                                "POST /v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token +
                                    "\r\nTransfer-Encoding: chunked\r\n\r\n",
                                8u << 20);
         },
         {413, 0}},
    };
    for (const auto& c : cases) {
        // Four at once, so that a body kept in memory would show in the server's size.
        std::vector<std::future<std::string>> runs;
        for (int i = 0; i < 4; ++i)
            runs.push_back(std::async(std::launch::async, c.run));
        for (auto& r : runs) {
            const int status = statusOf(r.get());
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), status), c.answers.end())
                << c.what << ": " << status;
        }
    }
    EXPECT_LT(residentBytes(server.pid()), before + (16u << 20));

    // A chunked body under the limit with a token is read and answered as any other.
    const std::string body = R"({"changes":[{"id":"t_1","kind":"task","base":0,"data":{"title":"in chunks"}}]})";
    char sizes[64];
    RawConnection framed(port);
    ASSERT_TRUE(framed.startTls());
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += 20) {
        const std::string part = body.substr(at, 20);
        std::snprintf(sizes, sizeof sizes, "%zx\r\n", part.size());
        chunks += sizes + part + "\r\n";
    }
    ASSERT_TRUE(framed.send("POST /v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token +
                            "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n"));
    const std::string answer = framed.receive(10s);
    EXPECT_EQ(statusOf(answer), 200) << answer;
    EXPECT_NE(answer.find(R"("applied":[{"id":"t_1")"), std::string::npos) << answer;
    EXPECT_EQ(client.get("/healthz").status, 200);

    // Bodies between the anonymous limit and the full one, with a valid token: accepted in either framing.
    std::string big = R"({"changes":[)";
    for (int i = 0; i < 600; ++i)
        big += std::string(i ? "," : "") + R"({"id":"b_)" + std::to_string(i) +
               R"(","kind":"task","base":0,"data":{"title":")" + std::string(200, 'b') + R"("}})";
    big += "]}";
    ASSERT_GT(big.size(), 100u * 1024);
    Reply pushed = client.post("/v1/sync", big, a.token);
    EXPECT_EQ(pushed.status, 200) << pushed.raw.substr(0, 200);
    EXPECT_EQ(pushed.body["applied"].size(), 600u);
    std::string bigChunks;
    for (std::size_t at = 0; at < big.size(); at += 50000) {
        const std::string part = big.substr(at, 50000);
        std::snprintf(sizes, sizeof sizes, "%zx\r\n", part.size());
        bigChunks += sizes + part + "\r\n";
    }
    RawConnection chunkedBig(port);
    ASSERT_TRUE(chunkedBig.startTls());
    ASSERT_TRUE(chunkedBig.send("POST /v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + a.token +
                                "\r\nTransfer-Encoding: chunked\r\n\r\n" + bigChunks + "0\r\n\r\n"));
    EXPECT_EQ(statusOf(chunkedBig.receive(10s)), 200);
    // The same without a token stops at the anonymous limit.
    const int refused = client.post("/v1/login", big).status;
    EXPECT_TRUE(refused == 413 || refused == 0) << refused; // 0: closed while the client was still sending
}

TEST_F(LimitsTest, StalledConnectionsAreCutAtTheirDeadlinesWhileOthersAreServed) {
    ServerProcess server(dir.path(), db.url(),
                         {"--handshake-timeout", "1", "--head-timeout", "1", "--idle-timeout", "1", "--threads", "2"});
    const int port = server.port();
    // Clients that never start TLS, that stop half-way through the request head, and one that keeps a
    // finished connection open without asking anything more.
    std::vector<std::unique_ptr<RawConnection>> silent, halfHead;
    for (int i = 0; i < 20; ++i) {
        silent.push_back(std::make_unique<RawConnection>(port, "127.0.0." + std::to_string(2 + i % 4)));
        ASSERT_TRUE(silent.back()->connected());
        halfHead.push_back(std::make_unique<RawConnection>(port, "127.0.1." + std::to_string(2 + i % 4)));
        ASSERT_TRUE(halfHead.back()->startTls());
        ASSERT_TRUE(halfHead.back()->send("GET /healthz HTTP/1.1\r\nHo"));
    }
    RawConnection idle(port);
    ASSERT_TRUE(idle.startTls());
    ASSERT_TRUE(idle.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(idle.receive(5s)), 200);

    // Meanwhile everyone else is served.
    Client client(port, server.certFile());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(client.get("/healthz").status, 200);

    for (auto* group : {&silent, &halfHead})
        for (auto& c : *group)
            EXPECT_TRUE(c->closedWithin(5s));
    EXPECT_TRUE(idle.closedWithin(5s));
    Client after(port, server.certFile());
    EXPECT_EQ(after.get("/healthz").status, 200);
}

TEST_F(LimitsTest, ConnectionsPerAddressAreCapped) {
    ServerProcess server(dir.path(), db.url(), {"--max-per-address", "3"});
    const int port = server.port();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, "127.0.2.1"));
        ASSERT_TRUE(held.back()->startTls());
    }
    RawConnection fourth(port, "127.0.2.1");
    EXPECT_FALSE(fourth.startTls());
    RawConnection elsewhere(port, "127.0.2.2");
    ASSERT_TRUE(elsewhere.startTls());
    ASSERT_TRUE(elsewhere.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(statusOf(elsewhere.receive(5s)), 200);

    held.pop_back();
    // The freed place is taken again once the server has seen the close.
    bool admitted = false;
    for (int tries = 0; tries < 50 && !admitted; ++tries) {
        RawConnection again(port, "127.0.2.1");
        admitted = again.startTls() && again.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n") &&
                   statusOf(again.receive(5s)) == 200;
        if (!admitted)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(admitted);
}

TEST_F(LimitsTest, NewConnectionsOverTheRateAreRefusedBeforeTheHandshake) {
    ServerProcess server(dir.path(), db.url(), {"--connection-rate", "1", "--connection-burst", "5"});
    const int port = server.port();
    auto served = [port](const std::string& source) {
        RawConnection c(port, source);
        return c.startTls() && c.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n") && statusOf(c.receive(5s)) == 200;
    };
    // A burst from one address: the first five are served; the next ones are closed before the client sent a
    // byte, so no handshake was started for them (an admitted bare connection waits for its ClientHello).
    const auto start = std::chrono::steady_clock::now();
    int admitted = 0;
    for (int i = 0; i < 5; ++i)
        admitted += served("127.0.4.1");
    std::vector<std::unique_ptr<RawConnection>> over;
    for (int i = 0; i < 5; ++i)
        over.push_back(std::make_unique<RawConnection>(port, "127.0.4.1"));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int closedAtOnce = 0;
    for (auto& c : over)
        closedAtOnce += c->closedWithin(1s);
    EXPECT_EQ(admitted, 5);
    // At one a second, as many may have been let in as seconds went by.
    EXPECT_GE(closedAtOnce, 5 - static_cast<int>(elapsed) - 1) << elapsed << " s";
    EXPECT_GE(closedAtOnce, 1);

    // Another address, and the health check from a third, are served meanwhile.
    EXPECT_TRUE(served("127.0.4.2"));
    Client client(port, server.certFile());
    EXPECT_EQ(client.get("/healthz").status, 200);

    // A moment later the first address is served again.
    bool again = false;
    for (int tries = 0; tries < 30 && !again; ++tries) {
        std::this_thread::sleep_for(100ms);
        again = served("127.0.4.1");
    }
    EXPECT_TRUE(again);
    EXPECT_NE(server.output().find("refusing new connections from 127.0.4.1"), std::string::npos);
}

TEST_F(LimitsTest, ClientTextReachesTheLogEscapedAndCut) {
    ServerProcess server(dir.path(), db.url());
    const int port = server.port();
    const std::string requests[] = {
        "GET\x1b[31mRED /v1/me HTTP/1.1\r\nHost: x\r\n\r\n",
        std::string(3000, 'A') + " /healthz HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /" + std::string(3000, 'p') + "\x1b]0;title\x07 HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /unknown/" + std::string(3000, 'q') + " HTTP/1.1\r\nHost: x\r\nUser-Agent: \x1b[2J\r\n\r\n",
        "GET /v1/me\r\nForged: 2026-01-01T00:00:00Z 000000000000 GET /v1/me 200 1.0ms\r\n\r\n",
    };
    for (const auto& r : requests) {
        RawConnection c(port);
        ASSERT_TRUE(c.startTls());
        c.send(r);
        const int status = statusOf(c.receive(5s));
        EXPECT_TRUE(status >= 400 && status < 500) << status;
    }
    Client client(port, server.certFile());
    EXPECT_EQ(client.get("/healthz").status, 200);

    const std::string log = server.output();
    for (unsigned char ch : log)
        EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << int(ch);
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LT(end - start, 200u) << log.substr(start, 200);
        ++lines;
    }
    EXPECT_GE(lines, 6u);
    EXPECT_NE(log.find("GET\\x1b[31mRED "), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(29, 'A') + "..."), std::string::npos) << log;
    EXPECT_NE(log.find("/unknown/qqq"), std::string::npos) << log;
    EXPECT_EQ(log.find("Forged"), std::string::npos);
}

} // namespace
