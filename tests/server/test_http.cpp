// The real velmora-server over TLS on loopback: routes, status codes, bad input, the log, shutdown.

#include "client.h"
#include "server_process.h"
#include "test_env.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace velmora::test;
using nlohmann::ordered_json;

namespace {

// Runs every test in this class against its own server process, with its own directory and
// database, so no account or log line carries over. Requests go through a TLS client set up with
// the server's port and certificate file, and the tests check the status, the error code and at
// times the exact body. Sign-up yields the token that later calls send, and the server's captured
// output is searched once the requests are done. The members depend on one another in declaration
// order, and the rate limit is raised so that the account requests of one test do not run into it.
class HttpTest : public ::testing::Test {
protected:
    HttpTest()
        : db(dir.path()), server(dir.path(), db.url(), {"--rate-limit", "1000"}),
          client(server.port(), server.certFile()) {}

    // Keep this order: each member is built from the ones above it, and destruction runs in
    // reverse, so the directory outlives everything that uses it.
    TempDir dir;
    TestDatabase db;
    ServerProcess server;
    Client client;
};

TEST_F(HttpTest, AccountAndSyncRoundTrip) {
    EXPECT_EQ(client.get("/healthz").status, 200);
    // The name is normalised: the leading @ goes and the letters become lower case. The display
    // name keeps what was typed, as the profile below shows.
    TestAccount a = signUp(client, "@Round_Trip");
    EXPECT_EQ(a.username, "round_trip");
    Reply me = client.get("/v1/me", a.token);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body, ordered_json::parse(
                           R"({"username":"round_trip","displayName":"Test @Round_Trip","showUsername":false})"));

    Reply profile =
        client.postJson("/v1/profile", ordered_json{{"displayName", "أبو ندوان"}, {"showUsername", true}}, a.token);
    EXPECT_EQ(profile.status, 200);
    EXPECT_EQ(profile.body["displayName"], "أبو ندوان");

    // Base 0 marks both records as new. They take versions 1 and 2 in the order sent, which is why
    // the cursor is 2 afterwards and records[0] is t_1.
    Reply pushed =
        client.post("/v1/sync", R"({"changes":[{"id":"t_1","kind":"task","base":0,"data":{"title":"شراء خبز"}},
        {"id":"t_2","kind":"task","base":0,"data":{"title":"b"}}]})",
                    a.token);
    ASSERT_EQ(pushed.status, 200) << pushed.raw;
    EXPECT_EQ(pushed.body["applied"].size(), 2u);
    Reply pulled = client.get("/v1/sync?since=0", a.token);
    EXPECT_EQ(pulled.body["cursor"], 2);
    EXPECT_EQ(pulled.body["records"][0]["data"]["title"], "شراء خبز");

    // t_2 was stored at version 2, so the deletion must name base 2 to be accepted. It uses up
    // version 3 itself.
    client.post("/v1/sync", R"({"changes":[{"id":"t_2","kind":"task","base":2,"deleted":true}]})", a.token);
    Reply delta = client.get("/v1/sync?since=2", a.token);
    // A deleted record travels as a marker without data. t_1, at version 1, is not after cursor 2
    // and stays out.
    EXPECT_EQ(
        delta.body,
        ordered_json::parse(
            R"({"full":false,"records":[{"id":"t_2","kind":"task","version":3,"deleted":true}],"cursor":3,"epoch":""})"));
    Reply trash = client.get("/v1/trash", a.token);
    ASSERT_EQ(trash.body["items"].size(), 1u);
    EXPECT_EQ(trash.body["items"][0]["data"]["title"], "b");
    // A restore counts as a new change: t_2 comes back at version 4, so a device whose cursor is 3
    // learns of it. The entry leaves the trash, so the second attempt gets 404.
    EXPECT_EQ(client.postJson("/v1/trash/restore", ordered_json{{"id", "t_2"}}, a.token).status, 200);
    EXPECT_EQ(client.get("/v1/sync?since=3", a.token).body["records"][0]["version"], 4);
    EXPECT_EQ(client.postJson("/v1/trash/restore", ordered_json{{"id", "t_2"}}, a.token).status, 404);

    // A code of the wrong length still costs an attempt: the first failure leaves 4.
    Reply wrong =
        client.postJson("/v1/login", ordered_json{{"username", "round_trip"}, {"code", "12"}, {"device", "x"}});
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.body, ordered_json::parse(R"({"error":"wrong_code","left":4})"));

    EXPECT_EQ(client.post("/v1/logout", std::string("{}"), a.token).status, 200);
    EXPECT_EQ(client.get("/v1/me", a.token).status, 401);

    // Nothing secret reaches the log: not the token, the key, record data or names typed.
    std::string log = server.output();
    // The output was taken after all the requests above, so it covers each of them. "since="
    // stands for query strings, which must stay out of the log too.
    for (const std::string& secret : {a.token, std::string("شراء"), std::string("round_trip"), std::string("since=")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // Finding this line proves that requests were logged at all. Without it the searches above
    // would also pass on an empty log.
    EXPECT_NE(log.find("POST /v1/sync 200"), std::string::npos);
}

// Tries five bad tokens on ten calls. The owner's account and record exist so that a call wrongly
// let through would have something to show or damage.
TEST_F(HttpTest, EveryAccountEndpointAnswers401WithoutAValidToken) {
    TestAccount owner = signUp(client, "owner");
    client.post("/v1/sync", R"({"changes":[{"id":"t_secret","kind":"task","base":0,"data":{"t":"hidden"}}]})",
                owner.token);
    TestAccount revoked = signUp(client, "revoked");
    client.post("/v1/logout", std::string("{}"), revoked.token);

    // The shortened token checks that a mere prefix of a valid one does not match, and the revoked
    // one that logout really ends a token.
    const std::vector<std::pair<std::string, std::string>> tokens = {
        {"none", ""},
        {"garbage", "not-a-token"},
        {"revoked", revoked.token},
        {"owner's token cut short", owner.token.substr(0, 20)},
        {"very long", std::string(5000, 'A')}};
    struct Call {
        const char* method;
        const char* path;
        const char* body;
    };
    // The body "not json" gets 400 from a signed-in client in the malformed-body test. Here it
    // must get 401, so the token has to be checked before the body.
    const Call calls[] = {
        {"GET", "/v1/me", ""},
        {"GET", "/v1/sync?since=0", ""},
        {"GET", "/v1/sync?since=bogus", ""},
        {"POST", "/v1/sync", R"({"changes":[]})"},
        {"POST", "/v1/sync", "not json"},
        {"POST", "/v1/logout", "{}"},
        {"POST", "/v1/account/delete", R"({"code":"123456"})"},
        {"GET", "/v1/trash", ""},
        {"POST", "/v1/trash/restore", R"({"id":"t_secret"})"},
        {"POST", "/v1/profile", R"({"displayName":"Evil","showUsername":true})"},
    };
    for (const auto& [label, token] : tokens) {
        for (const auto& call : calls) {
            Reply r = std::string(call.method) == "GET" ? client.get(call.path, token)
                                                        : client.post(call.path, std::string(call.body), token);
            EXPECT_EQ(r.status, 401) << label << " " << call.method << " " << call.path;
            // The raw text is compared so that the answer is identical in each case and does not
            // tell a revoked token from one that never existed.
            EXPECT_EQ(r.raw, R"({"error":"unauthorized"})") << label << " " << call.path;
        }
    }
    // Another account's token reaches only its own records.
    Reply theirs = client.get("/v1/sync?since=0", signUp(client, "other").token);
    EXPECT_EQ(theirs.status, 200);
    EXPECT_EQ(theirs.raw.find("hidden"), std::string::npos);
    // The loop asked for a profile change, a logout and an account deletion. The old name and a
    // working token show that none of them touched the owner.
    EXPECT_EQ(client.get("/v1/me", owner.token).body["displayName"], "Test owner");
}

TEST_F(HttpTest, MalformedBodiesGetClean4xxAndTheServerKeepsServing) {
    TestAccount a = signUp(client, "malformed");
    const std::string deep = std::string(10000, '{');
    struct Case {
        const char* path;
        std::string body;
        int status;
        const char* error;
    };
    // Wrong JSON types give bad_request, while well-typed values that break a rule give their own
    // code: a username array is bad_request, the display name "R" is bad_name. Login checks the
    // form of a name before looking it up, hence 400 for "robert'--" but 404 for "nobody_here".
    // The 10000 nested arrays must end in a 400 too, not in exhausted stack.
    const std::vector<Case> cases = {
        {"/v1/sync", "not json", 400, "bad_request"},
        {"/v1/sync", "[1,2,3]", 400, "bad_request"},
        {"/v1/sync", R"({"changes":"all"})", 400, "bad_request"},
        {"/v1/sync", R"({"changes":[{"id":"t","kind":"task","base":"1","data":{}}]})", 400, "bad_request"},
        {"/v1/sync", R"({"changes":[{"id":"t","kind":"task"}]})", 400, "bad_request"},
        {"/v1/sync", "{\"changes\":" + std::string(10000, '[') + std::string(10000, ']') + "}", 400, "bad_request"},
        {"/v1/sync", "{\"a\":" + deep, 400, "bad_request"},
        {"/v1/sync", "\xff\xfe{}", 400, "bad_request"},
        {"/v1/sync", R"({"changes":[{"id":"t_odd\u0000","kind":"task","base":0,"data":{}}]})", 400, "bad_request"},
        {"/v1/signup/start", R"({"username":"x' OR '1'='1","displayName":"Robert"})", 400, "bad_username"},
        {"/v1/signup/start", R"({"username":"'; DROP TABLE accounts;--","displayName":"Robert"})", 400, "bad_username"},
        {"/v1/signup/start", R"({"username":"مستخدم","displayName":"Robert"})", 400, "bad_username"},
        {"/v1/signup/start", R"({"username":"robert","displayName":"R"})", 400, "bad_name"},
        {"/v1/signup/start", R"({"username":["robert"],"displayName":"Robert"})", 400, "bad_request"},
        {"/v1/signup/start", R"({})", 400, "bad_request"},
        {"/v1/signup/finish", R"({"enrollId":"nope","code":"123456"})", 410, "signup_expired"},
        {"/v1/signup/finish", R"({"enrollId":5,"code":"123456"})", 400, "bad_request"},
        {"/v1/login", R"({"username":"robert'--","code":"123456"})", 400, "bad_username"},
        {"/v1/login", R"({"username":"nobody_here","code":"123456"})", 404, "no_account"},
        {"/v1/login", R"({"username":"malformed","code":123456})", 400, "bad_request"},
        {"/v1/profile", R"({"displayName":"ok name"})", 400, "bad_request"},
        {"/v1/trash/restore", R"({"id":"' OR 1=1 --"})", 404, "not_found"},
        {"/v1/trash/restore", R"({"id":null})", 400, "bad_request"},
    };
    for (const auto& c : cases) {
        // Every case carries a valid token, so a 401 cannot hide the answer under test.
        Reply r = client.post(c.path, c.body, a.token);
        // Only the first 60 characters are printed, since some bodies are thousands of characters
        // long.
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 60);
        EXPECT_EQ(r.error(), c.error) << c.path << " " << c.body.substr(0, 60);
    }
    // SQL-looking and non-ASCII record ids are data like any other.
    Reply odd =
        client.post("/v1/sync", R"({"changes":[{"id":"'); DELETE FROM records; --","kind":"task","base":0,"data":{}},
        {"id":"مهمة_١","kind":"مهمة","base":0,"data":{"x":"\u0000"}}]})",
                    a.token);
    EXPECT_EQ(odd.body["applied"].size(), 2u) << odd.raw;
    // Exactly two records also means that none of the refused pushes above stored anything. A NUL
    // is accepted inside data, though not in an id.
    EXPECT_EQ(client.get("/v1/sync?since=0", a.token).body["records"].size(), 2u);

    Reply huge = client.post("/v1/sync", std::string(10 * 1024 * 1024, 'x'), a.token);
    EXPECT_TRUE(huge.status == 413 || huge.status == 0) << huge.status; // the server may close while we send
    // A new connection is needed because the oversized upload may have ended the old one.
    Client fresh(server.port(), server.certFile());
    EXPECT_EQ(fresh.get("/healthz").status, 200);
    EXPECT_EQ(fresh.get("/v1/me", a.token).status, 200);
}

// Starts its own server instead of using HttpTest, whose limit of 1000 would never be reached
// here.
TEST(HttpLimits, AccountEndpointsAreRateLimitedPerAddress) {
    TempDir dir;
    TestDatabase db(dir.path());
    ServerProcess server(dir.path(), db.url(), {"--rate-limit", "3"});
    Client client(server.port(), server.certFile());
    // The limit counts per minute window; a boundary between the calls resets it once at most.
    int tooMany = 0;
    for (int i = 0; i < 8; ++i) {
        Reply r = client.postJson("/v1/login", ordered_json{{"username", "someone"}, {"code", "123456"}});
        if (r.status == 429) {
            EXPECT_EQ(r.raw, R"({"error":"too_many"})");
            ++tooMany;
        } else {
            EXPECT_EQ(r.status, 404);
        }
    }
    // Within one window 3 of the 8 calls pass and 5 are refused. If a minute boundary falls
    // between them, up to 3 + 3 pass, which still leaves 2.
    EXPECT_GE(tooMany, 2);
    EXPECT_EQ(client.get("/healthz").status, 200); // other routes are not limited
}

TEST(HttpStart, HelpAndCertificate) {
    TempDir dir;
    std::string command = serverBinary() + " --help";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    // Reads until fread returns 0, so the child cannot block on a full pipe and pclose can collect
    // its exit status. Only standard output is captured, so the help text has to go there.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    for (const char* option : {"--data", "--listen", "--port", "--db", "--cert", "--key", "VELMORA_SERVER_SECRET_KEY"})
        EXPECT_NE(text.find(option), std::string::npos) << option;

    TestDatabase db(dir.path());
    ServerProcess server(dir.path(), db.url());
    EXPECT_NE(server.output().find(std::string("certificate to pin in the app: ") + (dir.path() / "cert.pem").string()),
              std::string::npos);
    // The mask keeps the nine read, write and execute bits and drops set-uid, set-gid and sticky.
    auto mode = [&](const char* name) {
        return std::filesystem::status(dir.path() / name).permissions() & std::filesystem::perms::all;
    };
    // The comparison is exact: any right for group or others on either key file fails the test.
    EXPECT_EQ(mode("key.pem"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(mode("server.key"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(server.terminate(), 0); // SIGTERM: a clean exit with status 0
    // This message shows that the server went through its own shutdown and was not simply killed
    // by the signal.
    EXPECT_NE(server.output().find("stopped"), std::string::npos);
}

} // namespace
