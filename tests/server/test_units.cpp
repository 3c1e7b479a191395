// Pure pieces of the server: TOTP, names, sealing, request parsing, options.

#include "api_error.h"
#include "auth/crypto.h"
#include "auth/names.h"
#include "auth/totp.h"
#include "http/connection_rate.h"
#include "http/log_text.h"
#include "http/requests.h"
#include "options.h"

#include <gtest/gtest.h>

#include <map>

using namespace velmora::server;

// The RFC 6238 vectors with eight-digit codes. Times 1111111109 and 1111111111 are two seconds
// apart but fall in steps 37037036 and 37037037, so they pin the step boundary. 20000000000 does
// not fit in 32 bits, so it also catches a narrowed time. The result is a number, so 07081804 is
// written here without its leading zero.
TEST(Totp, Rfc6238Sha1Vectors) {
    const std::string key = "12345678901234567890";
    const std::pair<std::int64_t, std::uint32_t> vectors[] = {
        {59, 94287082},         {1111111109, 7081804},  {1111111111, 14050471},
        {1234567890, 89005924}, {2000000000, 69279037}, {20000000000, 65353130},
    };
    for (auto [time, code] : vectors)
        EXPECT_EQ(auth::hotp(key, static_cast<std::uint64_t>(auth::timeStep(time)), 8), code) << time;
}

TEST(Totp, AcceptsOneStepEitherSideAndNeverAStepTwice) {
    const std::string key = "12345678901234567890";
    const std::int64_t now = 1111111111;
    // Builds the text a user would type for a step. The padding to six digits matters because hotp
    // returns a plain number, and checkCode refuses shorter text.
    auto code = [&](std::int64_t step) {
        char text[8];
        std::snprintf(text, sizeof text, "%06u", auth::hotp(key, static_cast<std::uint64_t>(step), 6));
        return std::string(text);
    };
    const std::int64_t step = auth::timeStep(now);
    // The last argument is the last step already used, and 0 means none has been. Here the current
    // step is 37037037, so codes from 37037036 to 37037038 pass and those two steps away do not.
    EXPECT_EQ(auth::checkCode(key, code(step - 1), now, 0).outcome, auth::CodeCheck::Accepted);
    // The step reported is the one the code matched, not the current one. That is the value to
    // hand back as the last used step on the next check.
    EXPECT_EQ(auth::checkCode(key, code(step + 1), now, 0).step, step + 1);
    EXPECT_EQ(auth::checkCode(key, code(step - 2), now, 0).outcome, auth::CodeCheck::Wrong);
    EXPECT_EQ(auth::checkCode(key, code(step + 2), now, 0).outcome, auth::CodeCheck::Wrong);
    // A right code for a spent step gets its own outcome, Used, distinct from Wrong.
    EXPECT_EQ(auth::checkCode(key, code(step), now, step).outcome, auth::CodeCheck::Used);
    // A later step once used makes the earlier ones used too: codes only move forward.
    EXPECT_EQ(auth::checkCode(key, code(step - 1), now, step).outcome, auth::CodeCheck::Used);
    // Exactly six digits are needed, and checkCode does not trim. Spaces around a typed code are
    // taken off earlier, by parseLogin.
    for (const char* bad : {"", "12345", "1234567", "12a456", " 12345"})
        EXPECT_EQ(auth::checkCode(key, bad, now, 0).outcome, auth::CodeCheck::Wrong) << bad;
}

TEST(Totp, Base32RoundTripAndOtpauthUri) {
    // 20 bytes are 160 bits, which at five bits a character gives exactly 32 characters.
    const std::string key = auth::randomBytes(20);
    const std::string text = auth::base32Encode(key);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(auth::base32Decode(text), key);
    // Six bytes are 48 bits, so ten characters with the last one partly filled. The encoder leaves
    // off the usual '=' padding.
    EXPECT_EQ(auth::base32Encode("foobar"), "MZXW6YTBOI");
    // The digit 1 is not in the base32 alphabet, so decoding yields no value instead of skipping
    // the character.
    EXPECT_FALSE(auth::base32Decode("ABC1"));
    EXPECT_EQ(
        auth::otpauthUri("reader_99", "ABCD"),
        "otpauth://totp/Velmora%20AI:reader_99?secret=ABCD&issuer=Velmora%20AI&algorithm=SHA1&digits=6&period=30");
}

TEST(Names, Usernames) {
    // Normalizing trims outer spaces, drops one leading @ and lowers the case. The last entry is
    // 20 characters, the longest length accepted here.
    const std::map<std::string, std::string> valid = {{"@Reader_99", "reader_99"},
                                                      {"  abc  ", "abc"},
                                                      {"a.b_c", "a.b_c"},
                                                      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"}};
    for (const auto& [typed, normal] : valid)
        EXPECT_EQ(auth::normalizeUsername(typed), normal) << typed;
    // The length is counted after the @ is dropped, so "@ab" is as short as "ab". Only one @ is
    // dropped, so "@@abc" still holds a bad character. Dots may not come first, last or doubled,
    // and the 21-letter name is one over the limit.
    for (const char* typed : {"ab", "@ab", ".abc", "abc.", "a..b", "abc-d", "abcdefghijklmnopqrstu", "@@abc", "a b c",
                              "'; DROP TABLE accounts; --", "\xd9\x85\xd8\xb3\xd8\xaa\xd8\xae", "", "abc\n\x01"})
        EXPECT_FALSE(auth::normalizeUsername(typed)) << typed;
}

TEST(Names, DisplayNames) {
    // Outer white space goes and each inner run, tabs and newlines included, becomes one space.
    // Unlike a username, the case is kept.
    EXPECT_EQ(auth::normalizeDisplayName("  Abu \t\n  Nadwan  "), "Abu Nadwan");
    EXPECT_EQ(auth::normalizeDisplayName("a b"), "a b");
    EXPECT_EQ(auth::normalizeDisplayName("\xd8\xa3\xd8\xa8\xd9\x88"),
              "\xd8\xa3\xd8\xa8\xd9\x88"); // Arabic, 3 code points
    // Length is judged after trimming, and the one letter left here is too short.
    EXPECT_FALSE(auth::normalizeDisplayName(" a "));
    EXPECT_FALSE(auth::normalizeDisplayName(std::string(41, 'x')));
    EXPECT_TRUE(auth::normalizeDisplayName(std::string(40, 'x')));
    // 40 two-byte letters are 40 code points, not 80
    std::string arabic;
    for (int i = 0; i < 40; ++i)
        arabic += "\xd8\xa8";
    EXPECT_TRUE(auth::normalizeDisplayName(arabic));
    // The bytes 0xff and 0xfe never occur in UTF-8, so the name is refused, not repaired.
    EXPECT_FALSE(auth::normalizeDisplayName("\xff\xfe"));
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one.
    EXPECT_EQ(auth::normalizeDisplayName("a\xe3\x80\x80\xe3\x80\x80"
                                         "b"),
              "a b"); // ideographic spaces fold
}

TEST(SecretBox, SealsAndRefusesTamperingOrOtherContext) {
    std::array<unsigned char, 32> key{};
    key[0] = 7;
    auth::SecretBox box(key);
    // The second argument is the context the text is sealed under. The same one must be given to
    // open it, so a sealed value moved to another account's name does not open.
    const std::string sealed = box.seal("totp-key-bytes", "alice");
    EXPECT_EQ(box.open(sealed, "alice"), "totp-key-bytes");
    EXPECT_EQ(sealed.find("totp"), std::string::npos);
    EXPECT_FALSE(box.open(sealed, "mallory"));
    // The sealed text is base64. Decoding it first makes the flipped bit land in the sealed bytes,
    // so the refusal comes from the integrity check and not from broken base64.
    std::string tampered = *auth::base64Decode(sealed);
    tampered[20] ^= 1;
    EXPECT_FALSE(box.open(auth::base64Encode(tampered), "alice"));
    key[0] = 8;
    EXPECT_FALSE(auth::SecretBox(key).open(sealed, "alice"));
    EXPECT_NE(box.seal("same", "alice"), box.seal("same", "alice")); // fresh nonce every time
}

namespace {
// Turns a parser's result into an HTTP status: 200 if it returns, the error's own status if it
// throws ApiError. Any other exception passes through and fails the test, so a JSON library error
// that leaks out does not count as a 400.
int statusOf(const std::function<void()>& parse) {
    try {
        parse();
        return 200;
    } catch (const ApiError& e) {
        return e.status;
    }
}
} // namespace

TEST(Requests, MalformedBodiesAreRefusedCleanly) {
    // The brackets balance, so this is well-formed JSON. A parser that recursed without a limit
    // would go 10000 levels deep on it.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    const std::string deepObject = "{\"changes\":" + deep + "}";
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "hello"},
        {"array", "[1,2]"},
        {"empty", ""},
        {"changes not a list", R"({"changes":{}})"},
        {"change not an object", R"({"changes":[1]})"},
        {"id a number", R"({"changes":[{"id":1,"kind":"task","base":0,"data":{}}]})"},
        {"missing kind", R"({"changes":[{"id":"t_1","base":0,"data":{}}]})"},
        {"negative base", R"({"changes":[{"id":"t_1","kind":"task","base":-1,"data":{}}]})"},
        {"fractional base", R"({"changes":[{"id":"t_1","kind":"task","base":1.5,"data":{}}]})"},
        {"base as text", R"({"changes":[{"id":"t_1","kind":"task","base":"0","data":{}}]})"},
        {"data a list", R"({"changes":[{"id":"t_1","kind":"task","base":0,"data":[]}]})"},
        {"neither data nor deleted", R"({"changes":[{"id":"t_1","kind":"task","base":0}]})"},
        {"deleted as text", R"({"changes":[{"id":"t_1","kind":"task","base":0,"deleted":"yes"}]})"},
        {"empty id", R"({"changes":[{"id":"","kind":"task","base":0,"data":{}}]})"},
        {"id too long", R"({"changes":[{"id":")" + std::string(201, 'x') + R"(","kind":"task","base":0,"data":{}}]})"},
        {"kind too long", R"({"changes":[{"id":"t","kind":")" + std::string(41, 'k') + R"(","base":0,"data":{}}]})"},
        {"deep nesting", deepObject},
        {"NUL in id", R"({"changes":[{"id":"t_1\u0000x","kind":"task","base":0,"data":{}}]})"},
        {"NUL in kind", R"({"changes":[{"id":"t_1","kind":"\u0000","base":0,"data":{}}]})"},
        {"bad utf-8", "{\"changes\":[{\"id\":\"\xff\",\"kind\":\"task\",\"base\":0,\"data\":{}}]}"},
    };
    for (const auto& [name, body] : cases)
        EXPECT_EQ(statusOf([&] { http::parsePush(body); }), 400) << name;

    // 1001 changes that are each valid with ids of their own, t0 to t1000, so only their number
    // can be refused. Too much gets 413, where malformed gets 400.
    std::string many = R"({"changes":[)";
    for (int i = 0; i < 1001; ++i)
        many +=
            std::string(i ? "," : "") + R"({"id":"t)" + std::to_string(i) + R"(","kind":"task","base":0,"data":{}})";
    many += "]}";
    EXPECT_EQ(statusOf([&] { http::parsePush(many); }), 413);
    // A single change whose data is 256 KiB of letters plus the JSON around them, so the size of
    // one change is limited as well as the count.
    const std::string big =
        R"({"changes":[{"id":"t","kind":"task","base":0,"data":{"x":")" + std::string(256 * 1024, 'a') + R"("}}]})";
    EXPECT_EQ(statusOf([&] { http::parsePush(big); }), 413);

    for (const char* body : {R"({"username":1,"displayName":"ab"})", R"({"username":"abc"})", "[]", "null"})
        EXPECT_EQ(statusOf([&] { http::parseSignupStart(body); }), 400) << body;
    // The code must be text. A JSON number could not carry a code that starts with 0, such as
    // 012345.
    EXPECT_EQ(statusOf([] { http::parseLogin(R"({"username":"abc","code":123456})"); }), 400);
    EXPECT_EQ(statusOf([] { http::parseLogin(R"({"username":"abc\u0000","code":"123456"})"); }), 400);
    EXPECT_EQ(statusOf([] { http::parseSignupStart(R"({"username":"abc","displayName":"Al\u0000ce"})"); }), 400);
    EXPECT_EQ(statusOf([] { http::parseLogin(R"({"username":"abc","code":"1","device":"PC\u0000"})"); }), 400);
    // The text "true" is not taken for the boolean.
    EXPECT_EQ(statusOf([] { http::parseProfile(R"({"displayName":"ab","showUsername":"true"})"); }), 400);
    EXPECT_EQ(statusOf([] { http::parseId(R"({"id":""})"); }), 400);
    // Only plain digits pass, with no sign, exponent or space. 9007199254740993 is 2^53 + 1, one
    // past the largest value accepted, and the twenty nines do not fit in 64 bits at all.
    for (const char* since : {"-1", "abc", "1e3", "99999999999999999999", " 1", "9007199254740993"})
        EXPECT_EQ(statusOf([&] { http::parseSince(std::string(since)); }), 400) << since;
    EXPECT_EQ(http::parseSince(std::string("9007199254740992")), 9007199254740992);
}

TEST(LogText, ClientTextIsEscapedAndCut) {
    // Spaces are escaped along with control and non-ASCII bytes, so client text stays one word on
    // one log line, and empty text becomes "-" to keep its place. The default cut is at 32
    // characters, with the dots added after it. In the last row the four-character escape would
    // end at 34, so the cut falls back to 30.
    const std::pair<std::string, std::string> cases[] = {
        {"GET", "GET"},
        {"", "-"},
        {"GET\x1b[31m", "GET\\x1b[31m"},
        {"GET\x1b[31mX", "GET\\x1b[31mX"},
        {"a b\r\nc", "a\\x20b\\x0d\\x0ac"},
        {"\xd8\xb4", "\\xd8\\xb4"},
        {std::string(40, 'A'), std::string(32, 'A') + "..."},
        // An escape is never cut in half.
        {std::string(30, 'A') + "\x7f", std::string(30, 'A') + "..."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(http::logText(in), out) << in;
    // The second argument raises the cut to 300 and the third lets spaces through, for text that
    // is a sentence.
    EXPECT_EQ(http::logText("disk full at /var", 300, true), "disk full at /var");
}

TEST(Requests, GoodBodiesParse) {
    auto push =
        http::parsePush(R"({"changes":[{"id":"t_1","kind":"task","base":3,"data":{"title":"مهمة","done":false}},)"
                        R"({"id":"t_2","kind":"task","base":1,"deleted":true}]})");
    ASSERT_EQ(push.changes.size(), 2u);
    EXPECT_EQ(push.changes[0].base, 3);
    // The data is handed on as JSON text, with the key order kept and the Arabic letters not
    // turned into escapes.
    EXPECT_EQ(push.changes[0].data, R"({"title":"مهمة","done":false})");
    // A deletion needs no data, though a change with neither is refused.
    EXPECT_TRUE(push.changes[1].deleted);
    auto login = http::parseLogin(R"({"username":" @Reader ","code":" 123456 ","device":"PC"})");
    // The code is trimmed while parsing but the username is left as typed. Cleaning that up is the
    // work of normalizeUsername.
    EXPECT_EQ(login.code, "123456");
    EXPECT_EQ(login.username, " @Reader ");
    // A request without the parameter starts from 0.
    EXPECT_EQ(http::parseSince(std::nullopt), 0);
    EXPECT_EQ(http::parseSince(std::string("42")), 42);
}

TEST(ConnectionRate, EachAddressHasABurstThenTheRate) {
    using namespace std::chrono_literals;
    http::ConnectionRate rate(2, 3); // a burst of 3, then 2 a second
    // Time is passed in to admit, so the test moves the clock itself and never sleeps.
    const auto start = http::ConnectionRate::Clock::time_point() + 1h;
    struct Step {
        const char* address;
        std::chrono::milliseconds at;
        bool admitted;
        bool report;
    };
    // The rows share one limiter and must stay in time order. At 600 ms the first address has 1.2
    // tokens, spends one and keeps 0.2. The next 1.4 seconds add 2.8, which makes the three
    // admitted at 2000 ms. The refusal after them is not reported, as the first report was under a
    // minute ago.
    const Step steps[] = {
        {"10.0.0.1", 0ms, true, false},    {"10.0.0.1", 0ms, true, false},    {"10.0.0.1", 0ms, true, false},
        {"10.0.0.1", 0ms, false, true},    // burst spent: the first refusal is logged
        {"10.0.0.1", 1ms, false, false},   // later ones within the minute are not
        {"10.0.0.2", 1ms, true, false},    // another address has a bucket of its own
        {"10.0.0.1", 300ms, false, false}, // 0.6 of a token back
        {"10.0.0.1", 600ms, true, false},  // a whole one: admitted
        {"10.0.0.1", 600ms, false, false}, {"10.0.0.1", 2000ms, true, false}, // refilled up to the burst only
        {"10.0.0.1", 2000ms, true, false}, {"10.0.0.1", 2000ms, true, false}, {"10.0.0.1", 2000ms, false, false},
    };
    for (const auto& step : steps) {
        const auto verdict = rate.admit(step.address, start + step.at);
        EXPECT_EQ(verdict.admitted, step.admitted) << step.address << " at " << step.at.count() << " ms";
        EXPECT_EQ(verdict.report, step.report) << step.address << " at " << step.at.count() << " ms";
    }
    EXPECT_EQ(rate.admit("10.0.0.1", start + 61s).admitted, true);
    // Addresses whose bucket refilled are forgotten, so a stream of one-off addresses does not pile up.
    for (int i = 0; i < 5000; ++i)
        rate.admit("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), start + 70s + i * 1ms);
    // Each address spends one token, which is back after half a second. With one address a
    // millisecond, about 500 are still refilling at the end, and the bound leaves room for the
    // others to be dropped in batches.
    EXPECT_LT(rate.addressesHeld(), 3000u);
}

TEST(ConnectionRate, OneClientIsAnIpv4AddressOrAnIpv6Network) {
    // An IPv6 client is keyed by its first four groups, the /64 network, so changing the rest of
    // the address does not earn a new bucket. Text that does not parse is its own key.
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"}, // IPv4 on a dual-stack socket
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"}, // another address of the same host's network
        {"2001:db8:1:3::9", "2001:db8:1:3::/64"}, // the next network is another client
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, key] : cases)
        EXPECT_EQ(http::connectionKey(address), key) << address;
}

TEST(Options, CommandLineOverEnvironmentOverDefaults) {
    std::map<std::string, std::string> env = {
        {"HOME", "/home/u"}, {"VELMORA_SERVER_PORT", "9000"}, {"VELMORA_SERVER_LISTEN", "0.0.0.0"}};
    // Stands in for the real environment and, like the C function, returns null for a name that is
    // not set. The pointers stay valid because the map outlives the calls and is not changed.
    auto getenv = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    // Both ways of giving a value are used, as a separate argument and after an equals sign. The
    // port is in both places and the command line wins, the listen address comes from the
    // environment, and the data directory is a default built from HOME.
    Options o = parseOptions({"--port", "7000", "--db=postgresql://x/y"}, getenv);
    EXPECT_EQ(o.port, 7000);
    EXPECT_EQ(o.listen, "0.0.0.0");
    EXPECT_EQ(o.db, "postgresql://x/y");
    EXPECT_EQ(o.dataDir, "/home/u/.local/share/velmora-server");
    // A port ends at 65535.
    EXPECT_THROW(parseOptions({"--port", "70000"}, getenv), OptionError);
    EXPECT_THROW(parseOptions({"--bogus"}, getenv), OptionError);
    // A certificate given without a key is refused.
    EXPECT_THROW(parseOptions({"--cert", "a.pem"}, getenv), OptionError);
    EXPECT_TRUE(parseOptions({"--help"}, getenv).help);
    EXPECT_TRUE(parseOptions({"--version"}, getenv).version);
    EXPECT_EQ(parseOptions({"--connection-rate", "5", "--connection-burst=20"}, getenv).connectionBurst, 20);
    // At a rate of zero a spent bucket would never refill.
    EXPECT_THROW(parseOptions({"--connection-rate", "0"}, getenv), OptionError);
    // Keeps the help text in step with the parser. A new flag has to be added to this list to be
    // checked.
    for (const char* flag : {"--data", "--listen", "--port", "--db", "--cert", "--key", "--connection-rate",
                             "--connection-burst", "--version"})
        EXPECT_NE(usageText().find(flag), std::string::npos) << flag;
}
