// Accounts and records through the server's own functions over a real store (SQLite file or PostgreSQL), with
// a clock the tests move.

#include "api_error.h"
#include "auth/accounts.h"
#include "auth/totp.h"
#include "client.h"
#include "sync/records.h"
#include "test_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmora;
using namespace velmora::server;
using nlohmann::json;

namespace {

// Calls the account and record functions directly, without HTTP, on a store that is new for each
// test. Sign-up goes through both enrolment steps and gives a token and a raw key, from which the
// tests compute codes for any moment. Time is a plain number that the tests move forward, so
// locks, expiry and purging need no waiting. All lasting state sits in the store, so a second
// Context over it acts as the same server after a restart.
class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() : db(dir.path()), store(store::openStore(db.url(), dir.path().string())) {}

    // The lambda reads the clock member at call time, so moving it affects contexts that already
    // exist; none may outlive the fixture. The key is the same on every call, but the limits start
    // from their defaults each time.
    Context context() {
        std::array<unsigned char, 32> key{};
        key[5] = 42;
        return Context{*store, auth::SecretBox(key), [this] { return clock; }, Limits{}};
    }

    // Signs up through both steps at the current clock; returns the token and the raw key.
    std::pair<std::string, std::string> signUp(const std::string& name) {
        auto started = auth::signupStart(ctx, {name, "Name " + name}, "10.0.0.1");
        std::string key = *auth::base32Decode(started.secret);
        // This spends the code of the current time step, so a test must move the clock on before
        // it can log in or delete the account.
        auto in = auth::signupFinish(ctx, {started.enrollId, test::codeFor(key, clock), "dev"});
        return {in.token, key};
    }

    // Turns a thrown ApiError into a value to compare. If nothing is thrown the result is 200 and
    // "none", so a missing error shows up as a failed comparison. Other exceptions pass through
    // and fail the test.
    static ApiError errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const ApiError& e) {
            return e;
        }
        return ApiError(200, "none");
    }

    // The change goes through http::parsePush, so it is read and checked like the body of a real
    // request.
    json pushOne(const std::string& token, const json& change) {
        return json::parse(sync::push(ctx, token, http::parsePush(json{{"changes", json::array({change})}}.dump())));
    }
    json pull(const std::string& token, std::int64_t since) { return json::parse(sync::pull(ctx, token, since)); }

    // The order matters: the store needs the database and the directory, and ctx, set by calling
    // context(), needs the store and the clock.
    test::TempDir dir;
    test::TestDatabase db;
    std::unique_ptr<store::Store> store;
    // Seconds. The start is a multiple of 60, so it lies on a minute boundary and on a boundary of
    // the 30-second code steps.
    std::int64_t clock = 1'800'000'000;
    Context ctx = context();
};

TEST_F(ServiceTest, WrongCodesLockTheAccountUntilTheLockExpires) {
    auto [token, key] = signUp("reader");
    // Moves past the step used at sign-up, so that code_used cannot get in the way of the answers
    // below.
    clock += 60;
    // Takes a fixed code, and swaps it in the rare case that it is the right one at this moment.
    const std::string wrong = test::codeFor(key, clock) == "000000" ? "111111" : "000000";
    // Four failures count down 4, 3, 2, 1. The fifth is answered with the lock itself, not with 0
    // left.
    for (int left = 4; left >= 1; --left) {
        auto e = errorOf([&] { auth::login(ctx, {"reader", wrong, "dev"}); });
        EXPECT_EQ(e.status, 403);
        EXPECT_EQ(e.code, "wrong_code");
        EXPECT_EQ(e.extraKey, "left");
        EXPECT_EQ(e.extraValue, left);
    }
    auto locked = errorOf([&] { auth::login(ctx, {"reader", wrong, "dev"}); });
    EXPECT_EQ(locked.status, 423);
    EXPECT_EQ(locked.code, "locked");
    // With a lock, the extra value is the number of minutes still to wait: 15 now, and 10 after
    // the clock has moved 5 minutes.
    EXPECT_EQ(locked.extraValue, 15);
    // Even the right code waits for the lock; the counters live in the store, so a fresh context sees them.
    clock += 5 * 60;
    Context restarted = context();
    auto still = errorOf([&] { auth::login(restarted, {"reader", test::codeFor(key, clock), "dev"}); });
    EXPECT_EQ(still.code, "locked");
    EXPECT_EQ(still.extraValue, 10);
    // Now exactly 15 minutes have passed since the lock began, and that is enough: the lock no
    // longer holds at its end time.
    clock += 10 * 60;
    EXPECT_FALSE(auth::login(ctx, {"@Reader", test::codeFor(key, clock), "dev"}).token.empty());
}

TEST_F(ServiceTest, WrongCodesSpreadOverMoreThanTheWindowDoNotLock) {
    auto [token, key] = signUp("spread");
    // At one failure every 4 minutes, five in a row span 4 * 4 = 16 minutes. The oldest has
    // stopped counting by then, so the fifth does not lock.
    for (int i = 0; i < 8; ++i) {
        clock += 4 * 60;
        auto e = errorOf([&] {
            auth::login(ctx, {"spread", "999999" == test::codeFor(key, clock) ? "888888" : "999999", ""});
        });
        EXPECT_EQ(e.code, "wrong_code");
        EXPECT_GE(e.extraValue, 1);
    }
}

TEST_F(ServiceTest, ACodeIsNeverAcceptedTwice) {
    auto [token, key] = signUp("replay");
    // The sign-up used the current step: the same code cannot sign in.
    EXPECT_EQ(errorOf([&] { auth::login(ctx, {"replay", test::codeFor(key, clock), ""}); }).code, "code_used");
    // One step later the key gives a new code, which works once.
    clock += 30;
    const std::string code = test::codeFor(key, clock);
    auth::login(ctx, {"replay", code, ""});
    auto again = errorOf([&] { auth::login(ctx, {"replay", code, ""}); });
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.code, "code_used");
    // Deleting the account needs a fresh code too.
    auto id = [&] {
        auto tx = store->begin(false);
        return auth::authenticate(*tx, token);
    }();
    EXPECT_EQ(errorOf([&] { auth::deleteAccount(ctx, id, {code}); }).code, "code_used");
}

TEST_F(ServiceTest, SignupRulesAndExpiry) {
    EXPECT_EQ(errorOf([&] { auth::signupStart(ctx, {"a..b", "Name"}, "x"); }).code, "bad_username");
    // The name is measured after trimming: " x " is a single character and too short.
    EXPECT_EQ(errorOf([&] { auth::signupStart(ctx, {"abc", " x "}, "x"); }).code, "bad_name");

    auto first = auth::signupStart(ctx, {"@Taken", "Someone"}, "10.0.0.1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(first.qr.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
    // Pending for another client: taken. The same client may start over.
    EXPECT_EQ(errorOf([&] { auth::signupStart(ctx, {"taken", "Other"}, "10.0.0.2"); }).status, 409);
    // Starting over replaces the pending enrolment, so the first enrollId is dead although its
    // time has not run out.
    auto again = auth::signupStart(ctx, {"taken", "Someone"}, "10.0.0.1");
    EXPECT_EQ(errorOf([&] { auth::signupFinish(ctx, {first.enrollId, "123456", ""}); }).code, "signup_expired");

    std::string key = *auth::base32Decode(again.secret);
    // One second past the ten minutes an enrolment lasts. The code sent next is right for this
    // time, so only the expiry can refuse it.
    clock += 10 * 60 + 1;
    auto expired = errorOf([&] { auth::signupFinish(ctx, {again.enrollId, test::codeFor(key, clock), ""}); });
    EXPECT_EQ(expired.status, 410);
    EXPECT_EQ(expired.code, "signup_expired");
    // Once it expired the name is free for anyone.
    auto other = auth::signupStart(ctx, {"taken", "Other"}, "10.0.0.2");
    auto in = auth::signupFinish(ctx, {other.enrollId, test::codeFor(*auth::base32Decode(other.secret), clock), ""});
    EXPECT_EQ(in.profile.username, "taken");
    EXPECT_EQ(in.profile.displayName, "Other");
    // A finished account holds the name against everyone: even the address that signed it up
    // cannot start over, and capitals make no difference.
    EXPECT_EQ(errorOf([&] { auth::signupStart(ctx, {"TAKEN", "Third"}, "10.0.0.2"); }).code, "username_taken");
    EXPECT_EQ(errorOf([&] { auth::login(ctx, {"nobody", "123456", ""}); }).code, "no_account");
}

TEST_F(ServiceTest, WrongCodesEndAnEnrolment) {
    auto started = auth::signupStart(ctx, {"enrol", "Name"}, "x");
    std::string key = *auth::base32Decode(started.secret);
    const std::string wrong = test::codeFor(key, clock) == "000000" ? "111111" : "000000";
    // Unlike login, the fifth wrong code here still reports a count, 0, and ends the enrolment.
    // After that even the right code gets signup_expired.
    for (int left = 4; left >= 0; --left)
        EXPECT_EQ(errorOf([&] { auth::signupFinish(ctx, {started.enrollId, wrong, ""}); }).extraValue, left);
    EXPECT_EQ(errorOf([&] {
                  auth::signupFinish(ctx, {started.enrollId, test::codeFor(key, clock), ""});
              }).code,
              "signup_expired");
}

TEST_F(ServiceTest, RateLimitPerAddressHoldsAcrossRestarts) {
    ctx.limits.accountRequestsPerMinute = 3;
    // Starts at the beginning of a minute, so that all the calls before the next clock change fall
    // into one window.
    clock = clock - clock % 60;
    for (int i = 0; i < 3; ++i)
        auth::checkRateLimit(ctx, "10.9.9.9");
    // The count comes from the store, but the limit belongs to the Context and has to be set
    // again. The fourth request is then refused, although this context has seen none before.
    Context restarted = context();
    restarted.limits.accountRequestsPerMinute = 3;
    EXPECT_EQ(errorOf([&] { auth::checkRateLimit(restarted, "10.9.9.9"); }).status, 429);
    auth::checkRateLimit(restarted, "10.9.9.8"); // another address has its own count
    clock += 60;
    auth::checkRateLimit(restarted, "10.9.9.9");
}

TEST_F(ServiceTest, PushAppliesOnMatchingBaseAndAnswersConflictsOtherwise) {
    auto [token, key] = signUp("pusher");
    json created = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "a"}}}});
    EXPECT_EQ(created["applied"], json::parse(R"([{"id":"t_1","version":1}])"));
    EXPECT_TRUE(created["conflicts"].empty());

    // A retry of the same change after a lost reply: applied with the stored version, not a conflict.
    json retried = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "a"}}}});
    EXPECT_EQ(retried["applied"], json::parse(R"([{"id":"t_1","version":1}])"));

    // Same base as the retry but different data, so it is a real conflict. The answer carries the
    // stored record, which lets the client see what it missed.
    json stale = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "b"}}}});
    EXPECT_TRUE(stale["applied"].empty());
    EXPECT_EQ(stale["conflicts"], json::parse(R"([{"id":"t_1","kind":"task","version":1,"data":{"title":"a"}}])"));

    json updated = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 1}, {"data", {{"title", "b"}}}});
    EXPECT_EQ(updated["applied"][0]["version"], 2);

    // The server has never seen t_9, so any base but 0 conflicts with "nothing here".
    json unknown = pushOne(token, {{"id", "t_9"}, {"kind", "task"}, {"base", 4}, {"data", json::object()}});
    EXPECT_EQ(unknown["conflicts"], json::parse(R"([{"id":"t_9","kind":"task","version":0,"deleted":true}])"));

    // The deletion gets version 3 straight after 2: the two refused changes in between used up no
    // number.
    json deleted = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 2}, {"deleted", true}});
    EXPECT_EQ(deleted["applied"][0]["version"], 3);
    // An edit based on version 2 cannot bring back a record deleted at 3. The client is told of
    // the deletion instead.
    json afterDelete = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 2}, {"data", {{"title", "c"}}}});
    EXPECT_EQ(afterDelete["conflicts"], json::parse(R"([{"id":"t_1","kind":"task","version":3,"deleted":true}])"));
}

TEST_F(ServiceTest, PullListsEverythingOrTheChangesSinceTheCursor) {
    auto [token, key] = signUp("puller");
    json empty = pull(token, 0);
    EXPECT_EQ(empty, json::parse(R"({"full":true,"records":[],"cursor":0,"epoch":""})"));
    std::string body = R"({"changes":[)";
    // Five new records in one push take versions 1 to 5 in order, so the base values used further
    // down are known.
    for (int i = 1; i <= 5; ++i)
        body += std::string(i > 1 ? "," : "") + R"({"id":"t_)" + std::to_string(i) +
                R"(","kind":"task","base":0,"data":{"n":)" + std::to_string(i) + "}}";
    body += "]}";
    sync::push(ctx, token, http::parsePush(body));
    json all = pull(token, 0);
    EXPECT_TRUE(all["full"]);
    EXPECT_EQ(all["records"].size(), 5u);
    EXPECT_EQ(all["cursor"], 5);

    // Versions come from the account's sequence: t_2 was made at 2 and t_3 at 3.
    pushOne(token, {{"id", "t_2"}, {"kind", "task"}, {"base", 2}, {"deleted", true}});
    pushOne(token, {{"id", "t_3"}, {"kind", "task"}, {"base", 3}, {"data", {{"n", 33}}}});
    // The deletion took version 6 and the edit 7. Only these two are after cursor 5, and they come
    // in version order.
    json delta = pull(token, 5);
    EXPECT_FALSE(delta["full"]);
    EXPECT_EQ(delta["cursor"], 7);
    EXPECT_EQ(delta["records"], json::parse(R"([{"id":"t_2","kind":"task","version":6,"deleted":true},
                                                {"id":"t_3","kind":"task","version":7,"data":{"n":33}}])"));
    EXPECT_EQ(pull(token, 7)["records"].size(), 0u);
    json full = pull(token, 0);
    EXPECT_EQ(full["records"].size(), 4u); // deletions are not listed in a full answer
    // A cursor this server never gave (from before a restore of an older backup) gets everything, and the
    // sequence moves past it with a new epoch, so no version that device saw is given out again.
    json rewound = pull(token, 99);
    EXPECT_TRUE(rewound["full"]);
    // The jump is counted from the cursor the device showed, 99, and not from the server's own
    // sequence, which stood at 7.
    const std::int64_t jumped = 99 + sync::rewindMargin;
    EXPECT_EQ(rewound["cursor"], jumped);
    EXPECT_EQ(rewound["epoch"].get<std::string>().size(), 16u);
    // Base 7 still matches, because the jump moved only the sequence and left the records' own
    // versions alone.
    json next = pushOne(token, {{"id", "t_3"}, {"kind", "task"}, {"base", 7}, {"data", {{"n", 34}}}});
    EXPECT_EQ(next["applied"][0]["version"], jumped + 1);
    // Pulling with the new cursor keeps the epoch and gives a delta again, so a single unknown
    // cursor causes a single jump.
    EXPECT_EQ(pull(token, jumped)["epoch"], rewound["epoch"]);
    EXPECT_FALSE(pull(token, jumped)["full"]);
    // A device that pushed after its last pull knows versions beyond its cursor; it shows the highest one.
    json seenAhead = json::parse(sync::pull(ctx, token, jumped + 1, jumped + 50));
    EXPECT_TRUE(seenAhead["full"]);
    EXPECT_EQ(seenAhead["cursor"], jumped + 50 + sync::rewindMargin);
    EXPECT_NE(seenAhead["epoch"], rewound["epoch"]);
}

TEST_F(ServiceTest, DeletionsGoToTheTrashForThirtyDays) {
    auto [token, key] = signUp("trasher");
    pushOne(token, {{"id", "a_1"}, {"kind", "account"}, {"base", 0}, {"data", {{"name", "Cash"}}}});
    pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "x"}}}});
    pushOne(token, {{"id", "a_1"}, {"kind", "account"}, {"base", 1}, {"deleted", true}});
    // Puts an hour between the two deletions, so that their order in the trash is certain.
    clock += 3600;
    pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 2}, {"deleted", true}});

    json items = json::parse(sync::trash(ctx, token))["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "t_1"); // newest first
    EXPECT_EQ(items[1]["data"], json::parse(R"({"name":"Cash"})"));
    EXPECT_EQ(items[1]["deletedBy"], "user");
    EXPECT_EQ(items[1]["deletedAt"], sync::isoUtc(clock - 3600));

    // The four pushes used versions 1 to 4, so the restore becomes version 5 and reaches a device
    // at cursor 4 as an ordinary change.
    json restored = json::parse(sync::restore(ctx, token, {"a_1"}));
    EXPECT_EQ(restored["version"], 5);
    json delta = pull(token, 4);
    EXPECT_EQ(delta["records"].back(),
              json::parse(R"({"id":"a_1","kind":"account","version":5,"data":{"name":"Cash"}})"));
    EXPECT_EQ(errorOf([&] { sync::restore(ctx, token, {"a_1"}); }).status, 404);
    EXPECT_EQ(json::parse(sync::trash(ctx, token))["items"].size(), 1u);

    // After 30 days the entry and the deletion marker are gone; an old cursor then gets a full answer.
    const std::int64_t oldCursor = 3;
    // One second over 30 days since t_1 was deleted, as the clock has not moved in between.
    clock += 30 * 86400 + 1;
    sync::purgeExpired(ctx);
    EXPECT_TRUE(json::parse(sync::trash(ctx, token))["items"].empty());
    EXPECT_EQ(errorOf([&] { sync::restore(ctx, token, {"t_1"}); }).status, 404);
    json after = pull(token, oldCursor);
    EXPECT_TRUE(after["full"]);
    EXPECT_EQ(after["records"].size(), 1u);
    // A cursor from after the purge gets deltas again.
    EXPECT_FALSE(pull(token, after["cursor"].get<std::int64_t>())["full"]);

    // t_1 is forgotten now; made again, it gets a version above every one it had (it was deleted at 4).
    json again = pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "y"}}}});
    // The restore had taken 5, so the next is 6: purging does not set the sequence back.
    EXPECT_EQ(again["applied"][0]["version"], 6);
}

TEST_F(ServiceTest, DeletingTheAccountRemovesEverything) {
    auto [token, key] = signUp("leaver");
    // Both accounts store a record called t_1, which shows that ids belong to an account and that
    // deleting one account leaves the other's record in place.
    auto [otherToken, otherKey] = signUp("stayer");
    pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "x"}}}});
    pushOne(token, {{"id", "t_1"}, {"kind", "task"}, {"base", 1}, {"deleted", true}});
    pushOne(otherToken, {{"id", "t_1"}, {"kind", "task"}, {"base", 0}, {"data", {{"title", "mine"}}}});
    std::int64_t id = [&] {
        auto tx = store->begin(false);
        return auth::authenticate(*tx, token);
    }();
    // The sign-up spent the current code, and deletion needs an unused one.
    clock += 30;
    auth::deleteAccount(ctx, id, {test::codeFor(key, clock)});
    EXPECT_EQ(errorOf([&] { pull(token, 0); }).status, 401);
    // The code of the following step is used, so the refusal cannot come from a spent code.
    EXPECT_EQ(errorOf([&] { auth::login(ctx, {"leaver", test::codeFor(key, clock + 30), ""}); }).code, "no_account");
    EXPECT_EQ(pull(otherToken, 0)["records"][0]["data"]["title"], "mine");
    // The name is free again.
    signUp("leaver");
}

TEST_F(ServiceTest, ProfileAndLogout) {
    auto [token, key] = signUp("profiled");
    std::int64_t id = [&] {
        auto tx = store->begin(false);
        return auth::authenticate(*tx, token);
    }();
    // Outer spaces are removed and inner runs become one space. The length rule from sign-up
    // applies here as well, so "x" is refused below.
    auto p = auth::updateProfile(ctx, id, {"  New   Name ", true});
    EXPECT_EQ(p.displayName, "New Name");
    EXPECT_TRUE(auth::profile(ctx, id).showUsername);
    EXPECT_EQ(errorOf([&] { auth::updateProfile(ctx, id, {"x", false}); }).code, "bad_name");
    auth::logout(ctx, token);
    auto tx = store->begin(false);
    EXPECT_EQ(errorOf([&] { auth::authenticate(*tx, token); }).status, 401);
}

} // namespace
