#pragma once

#include "context.h"
#include "http/requests.h"

#include <string>

namespace velmora::server::sync {

// Each takes the bearer token and answers the JSON text of the response body. A push runs in one transaction
// that holds the account row locked, so concurrent pushes to one account apply one after the other.
std::string push(Context& ctx, const std::string& token, const http::PushRequest& request);
// `seen` is the highest version the device was given (0 when it does not say); like a cursor beyond the
// account's sequence, one beyond it shows that the server lost history.
std::string pull(Context& ctx, const std::string& token, std::int64_t since, std::int64_t seen = 0);

// How far the sequence jumps past the highest number a device shows after the server lost history: more
// changes than any account makes between a backup and its restore, so none of the lost versions comes again.
constexpr std::int64_t rewindMargin = 1'000'000;
std::string trash(Context& ctx, const std::string& token);
std::string restore(Context& ctx, const std::string& token, const http::IdRequest& request);

// Drops what is older than the trash keeps, for every account.
void purgeExpired(Context& ctx);

// "2026-01-09T08:30:00Z"
std::string isoUtc(std::int64_t unixSeconds);

} // namespace velmora::server::sync
