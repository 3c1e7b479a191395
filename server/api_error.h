#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::server {

// A failure the client is told about: an HTTP status, a machine-readable code and, for two codes, one number
// ("left" with wrong_code, "minutes" with locked). The HTTP layer turns it into the response in one place.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, std::string extraKey = {}, long long extraValue = 0)
        : std::runtime_error(code), status(status), code(std::move(code)), extraKey(std::move(extraKey)),
          extraValue(extraValue) {}

    int status;
    std::string code;
    std::string extraKey; // empty when the body carries only "error"
    long long extraValue;
};

inline ApiError badRequest() {
    return ApiError(400, "bad_request");
}
inline ApiError tooLarge() {
    return ApiError(413, "too_large");
}
inline ApiError unauthorized() {
    return ApiError(401, "unauthorized");
}

} // namespace velmora::server
