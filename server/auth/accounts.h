#pragma once

#include "context.h"
#include "http/requests.h"

#include <string>

namespace velmora::server::auth {

struct Profile {
    std::string username;
    std::string displayName;
    bool showUsername = false;
};

struct SignupStarted {
    std::string enrollId;
    std::string secret; // base32, for typing into the authenticator
    std::string qr;     // data URL of the QR image
};

struct SignedIn {
    std::string token;
    Profile profile;
};

// Every operation throws ApiError with the code the client shows; counters (tries, lockouts, rate limits) are
// committed before the error is thrown so they hold across requests and processes.
void checkRateLimit(Context& ctx, const std::string& clientAddress);
SignupStarted signupStart(Context& ctx, const http::SignupStartRequest& request, const std::string& clientAddress);
SignedIn signupFinish(Context& ctx, const http::SignupFinishRequest& request);
SignedIn login(Context& ctx, const http::LoginRequest& request);
void logout(Context& ctx, const std::string& token);
void deleteAccount(Context& ctx, std::int64_t accountId, const http::CodeRequest& request);
Profile profile(Context& ctx, std::int64_t accountId);
Profile updateProfile(Context& ctx, std::int64_t accountId, const http::ProfileRequest& request);

// The account a bearer token belongs to; ApiError 401 when it is missing, unknown or revoked.
std::int64_t authenticate(store::StoreTx& tx, const std::string& token);
// The same, with the account's row (locked in a write transaction), in one round trip to the store.
store::AccountRow authenticatedAccount(store::StoreTx& tx, const std::string& token);

} // namespace velmora::server::auth
