#pragma once

#include "context.h"
#include "http/requests.h"

#include <string>

namespace velmora::server::sync {

// Each takes the bearer token and answers the JSON text of the response body. A push runs in one transaction
// that holds the account row locked, so concurrent pushes to one account apply one after the other.
std::string push(Context& ctx, const std::string& token, const http::PushRequest& request);
std::string pull(Context& ctx, const std::string& token, std::int64_t since);
std::string trash(Context& ctx, const std::string& token);
std::string restore(Context& ctx, const std::string& token, const http::IdRequest& request);

// Drops what is older than the trash keeps, for every account.
void purgeExpired(Context& ctx);

// "2026-01-09T08:30:00Z"
std::string isoUtc(std::int64_t unixSeconds);

} // namespace velmora::server::sync
