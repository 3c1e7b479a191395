#pragma once

#include "auth/crypto.h"
#include "store/store.h"

#include <cstdint>
#include <functional>

namespace velmora::server {

struct Limits {
    std::int64_t accountRequestsPerMinute = 30; // per client address, on the endpoints that take codes or names
    std::int64_t wrongCodesBeforeLock = 5;
    std::int64_t wrongCodeWindow = 15 * 60;
    std::int64_t lockSeconds = 15 * 60;
    std::int64_t signupLifetime = 10 * 60;
    std::int64_t trashDays = 30;
};

// Everything a request handler needs. `now` returns Unix seconds; tests replace it to move time.
struct Context {
    store::Store& store;
    auth::SecretBox secrets;
    std::function<std::int64_t()> now;
    Limits limits;
};

std::int64_t systemNow();

} // namespace velmora::server
