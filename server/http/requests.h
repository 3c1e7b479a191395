#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server::http {

// Limits of one request. A change's data is measured as its compact JSON text.
constexpr std::size_t maxChangesPerPush = 1000;
constexpr std::size_t maxIdLength = 200;
constexpr std::size_t maxKindLength = 40;
constexpr std::size_t maxDataBytes = 256 * 1024;
constexpr int maxJsonDepth = 64;

struct SignupStartRequest {
    std::string username;
    std::string displayName;
};
struct SignupFinishRequest {
    std::string enrollId;
    std::string code;
    std::string device;
};
struct LoginRequest {
    std::string username;
    std::string code;
    std::string device;
};
struct CodeRequest {
    std::string code;
};
struct ProfileRequest {
    std::string displayName;
    bool showUsername = false;
};
struct IdRequest {
    std::string id;
};
struct Change {
    std::string id;
    std::string kind;
    std::int64_t base = 0;
    bool deleted = false;
    std::string data; // compact JSON object text when not deleted
};
struct PushRequest {
    std::vector<Change> changes;
};

// Each throws ApiError (400 bad_request, 413 too_large) for a body of the wrong shape. Strings are trimmed
// where the app trims them; usernames and names are checked later, where their own error codes apply.
SignupStartRequest parseSignupStart(std::string_view body);
SignupFinishRequest parseSignupFinish(std::string_view body);
LoginRequest parseLogin(std::string_view body);
CodeRequest parseCode(std::string_view body);
ProfileRequest parseProfile(std::string_view body);
IdRequest parseId(std::string_view body);
PushRequest parsePush(std::string_view body);
// The cursor of "GET /v1/sync?since=N": a decimal integer >= 0 (missing means 0).
std::int64_t parseSince(const std::optional<std::string>& value);

} // namespace velmora::server::http
