#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::server::auth {

constexpr std::int64_t totpPeriod = 30;

std::string base32Encode(std::string_view bytes); // RFC 4648 alphabet, no padding
std::optional<std::string> base32Decode(std::string_view text);

// RFC 4226 HOTP with HMAC-SHA1: the code for one counter, `digits` long.
std::uint32_t hotp(std::string_view key, std::uint64_t counter, int digits);
inline std::int64_t timeStep(std::int64_t unixSeconds) {
    return unixSeconds / totpPeriod;
}

struct CodeCheck {
    enum Outcome { Accepted, Wrong, Used } outcome;
    std::int64_t step = 0; // the matching time step when Accepted
};

// RFC 6238 check of a six-digit code at `now`, one step either side. A step at or below `lastStep` was already
// used (or is older than one that was) and is never accepted again.
CodeCheck checkCode(std::string_view key, std::string_view code, std::int64_t now, std::int64_t lastStep);

// The otpauth:// URI that authenticator apps read from the QR image.
std::string otpauthUri(std::string_view username, std::string_view base32Secret);

} // namespace velmora::server::auth
