/*
 * Carries out sign-up, login, logout, profile changes and account deletion on the store. Sign-up
 * takes two calls: signupStart() stores a pending row with a sealed key, and signupFinish() turns
 * it into an account once a code made from that key is accepted. Login and deletion share
 * verifyCode(), which keeps the wrong-code count and the lock in the account row. The operations
 * open their own transaction, while authenticate() and authenticatedAccount() work in the
 * caller's. Refusals leave as ApiError, and a throw before commit() leaves that transaction
 * uncommitted.
 */
#include "auth/accounts.h"

#include "api_error.h"
#include "auth/names.h"
#include "auth/qr.h"
#include "auth/totp.h"

#include <chrono>

namespace velmora::server {

std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace auth {

namespace {

constexpr std::size_t secretBytes = 20; // 160 bits, as authenticator apps expect

std::string normalizedUsernameOrThrow(const std::string& typed) {
    auto name = normalizeUsername(typed);
    if (!name)
        throw ApiError(400, "bad_username");
    return *name;
}

std::string displayNameOrThrow(const std::string& typed) {
    auto name = normalizeDisplayName(typed);
    if (!name)
        throw ApiError(400, "bad_name");
    return *name;
}

// The username is the sealing context, so it must be the same normalized name that signupStart()
// sealed with. Failure is a plain runtime_error, not an ApiError, because the client's input did
// not cause it.
std::string openSecret(Context& ctx, const std::string& sealed, const std::string& username) {
    auto key = ctx.secrets.open(sealed, username);
    if (!key)
        throw std::runtime_error("a stored authenticator key does not open with this server key");
    return *key;
}

ApiError lockedError(std::int64_t lockedUntil, std::int64_t now) {
    // Rounds up to whole minutes: 61 seconds left give (61 + 59) / 60 = 2, and 60 seconds give 1.
    std::int64_t minutes = (lockedUntil - now + 59) / 60;
    return ApiError(423, "locked", "minutes", minutes < 1 ? 1 : minutes);
}

// Checks a code for an account whose row `tx` holds locked. A refused code commits the updated counters and
// throws; an accepted one updates the row in `tx` and leaves committing to the caller.
void verifyCode(Context& ctx, store::StoreTx& tx, store::AccountRow& account, const std::string& code) {
    const std::int64_t now = ctx.now();
    if (account.lockedUntil > now)
        throw lockedError(account.lockedUntil, now);
    auto check = checkCode(openSecret(ctx, account.secret, account.username), code, now, account.lastStep);
    // Thrown before any counter changes, so repeating a used code does not count as a wrong try.
    if (check.outcome == CodeCheck::Used)
        throw ApiError(409, "code_used");
    if (check.outcome == CodeCheck::Wrong) {
        // The window starts at the first wrong code and does not slide. Once it has passed, this
        // failure counts as the first of a new window.
        if (account.failCount == 0 || account.failSince + ctx.limits.wrongCodeWindow <= now) {
            account.failCount = 0;
            account.failSince = now;
        }
        ++account.failCount;
        const bool lock = account.failCount >= ctx.limits.wrongCodesBeforeLock;
        // The count is cleared as the lock is set, so after the lock runs out the user has the
        // full number of tries again.
        if (lock) {
            account.lockedUntil = now + ctx.limits.lockSeconds;
            account.failCount = 0;
            account.failSince = 0;
        }
        tx.saveAuthState(account);
        tx.commit();
        if (lock)
            throw lockedError(account.lockedUntil, now);
        // With a limit of 5, the third wrong code in a window reports 2 left.
        throw ApiError(403, "wrong_code", "left", ctx.limits.wrongCodesBeforeLock - account.failCount);
    }
    // Remembers the time step of the accepted code; the next check gets it as lastStep, which is
    // how a repeated code is recognised.
    account.lastStep = check.step;
    account.failCount = 0;
    account.failSince = 0;
    account.lockedUntil = 0;
    tx.saveAuthState(account);
}

SignedIn issueToken(Context& ctx, store::StoreTx& tx, const store::AccountRow& account, const std::string& device) {
    SignedIn out{newToken(), {account.username, account.displayName, account.showUsername}};
    // The store gets the hash, so the plain token exists only in the returned value and cannot be
    // looked up again later.
    tx.insertToken(tokenHash(out.token), account.id, device, ctx.now());
    return out;
}

} // namespace

void checkRateLimit(Context& ctx, const std::string& clientAddress) {
    const std::int64_t now = ctx.now();
    auto tx = ctx.store.begin(true);
    // Hits are counted per clock minute: at now = 130 the bucket starts at 120, and at 180 a new
    // one begins.
    std::int64_t count = tx->countHit("addr:" + clientAddress, now - now % 60);
    // Committed before the comparison, so refused requests count as well.
    tx->commit();
    if (count > ctx.limits.accountRequestsPerMinute)
        throw ApiError(429, "too_many");
}

SignupStarted signupStart(Context& ctx, const http::SignupStartRequest& request, const std::string& clientAddress) {
    const std::string username = normalizedUsernameOrThrow(request.username);
    const std::string displayName = displayNameOrThrow(request.displayName);
    const std::int64_t now = ctx.now();
    const std::string key = randomBytes(secretBytes);
    SignupStarted out{base64UrlEncode(randomBytes(16)), base32Encode(key), {}};

    auto tx = ctx.store.begin(true);
    // Expired rows go first, so an abandoned sign-up does not keep its name from the look-up
    // below.
    tx->deleteExpiredSignups(now);
    if (tx->accountByName(username))
        throw ApiError(409, "username_taken");
    // The same client may start again (it went back or lost the first answer); anyone else waits for the
    // pending sign-up to finish or expire.
    if (auto pending = tx->signupForName(username)) {
        if (pending->client != clientAddress)
            throw ApiError(409, "username_taken");
        // The earlier enrolment id stops working here; the client has to go on with the new id and
        // key.
        tx->deleteSignup(pending->enrollId);
    }
    try {
        tx->insertSignup({out.enrollId, username, displayName, ctx.secrets.seal(key, username), clientAddress, 0,
                          now + ctx.limits.signupLifetime});
        tx->commit();
    } catch (const store::UniqueViolation&) {
        // A duplicate refused by the store gets the same answer as one found by the look-ups
        // above.
        throw ApiError(409, "username_taken");
    }
    // The image is drawn after the commit, so the work does not lengthen the write transaction.
    out.qr = qrDataUrl(otpauthUri(username, out.secret));
    return out;
}

SignedIn signupFinish(Context& ctx, const http::SignupFinishRequest& request) {
    const std::int64_t now = ctx.now();
    auto tx = ctx.store.begin(true);
    auto pending = tx->signup(request.enrollId);
    // An unknown id and an expired one get the same answer; the expired row is also removed, which
    // needs its own commit before the throw.
    if (!pending || pending->expiresAt <= now) {
        if (pending) {
            tx->deleteSignup(pending->enrollId);
            tx->commit();
        }
        throw ApiError(410, "signup_expired");
    }
    // The last step is 0 because no code of this key has been accepted yet.
    auto check = checkCode(openSecret(ctx, pending->secret, pending->username), request.code, now, 0);
    if (check.outcome != CodeCheck::Accepted) {
        std::int64_t fails = pending->failCount + 1;
        // With a limit of 5 and 3 earlier failures, fails is 4 and left is 1, so the count is
        // saved; the next wrong code makes left 0 and deletes the row.
        std::int64_t left = ctx.limits.wrongCodesBeforeLock - fails;
        // Too many wrong codes end the enrolment: the user starts again with a new key.
        if (left <= 0)
            tx->deleteSignup(pending->enrollId);
        else
            tx->saveSignupFails(pending->enrollId, fails);
        tx->commit();
        throw ApiError(403, "wrong_code", "left", left < 0 ? 0 : left);
    }
    store::AccountRow account;
    account.username = pending->username;
    account.displayName = pending->displayName;
    // The sealed text is copied as it is. It still opens because the account keeps the username it
    // was sealed with.
    account.secret = pending->secret;
    account.lastStep = check.step;
    account.createdAt = now;
    try {
        account.id = tx->insertAccount(account);
    } catch (const store::UniqueViolation&) {
        throw ApiError(409, "username_taken");
    }
    // The new account, the removal of the pending row and the first token share one commit, so a
    // failure cannot leave an account beside its pending sign-up.
    tx->deleteSignup(pending->enrollId);
    SignedIn out = issueToken(ctx, *tx, account, request.device);
    tx->commit();
    return out;
}

SignedIn login(Context& ctx, const http::LoginRequest& request) {
    const std::string username = normalizedUsernameOrThrow(request.username);
    auto tx = ctx.store.begin(true);
    auto account = tx->accountByName(username);
    if (!account)
        throw ApiError(404, "no_account");
    verifyCode(ctx, *tx, *account, request.code);
    SignedIn out = issueToken(ctx, *tx, *account, request.device);
    // Commits the reset counters from verifyCode() together with the token.
    tx->commit();
    return out;
}

void logout(Context& ctx, const std::string& token) {
    auto tx = ctx.store.begin(true);
    tx->deleteToken(tokenHash(token));
    tx->commit();
}

void deleteAccount(Context& ctx, std::int64_t accountId, const http::CodeRequest& request) {
    auto tx = ctx.store.begin(true);
    auto account = tx->accountById(accountId);
    // The account can have gone since the caller authenticated, so a missing row is answered like
    // an invalid token.
    if (!account)
        throw unauthorized();
    verifyCode(ctx, *tx, *account, request.code);
    tx->deleteAccount(accountId);
    tx->commit();
}

Profile profile(Context& ctx, std::int64_t accountId) {
    auto tx = ctx.store.begin(false);
    auto account = tx->accountById(accountId);
    if (!account)
        throw unauthorized();
    return {account->username, account->displayName, account->showUsername};
}

Profile updateProfile(Context& ctx, std::int64_t accountId, const http::ProfileRequest& request) {
    const std::string displayName = displayNameOrThrow(request.displayName);
    auto tx = ctx.store.begin(true);
    auto account = tx->accountById(accountId);
    if (!account)
        throw unauthorized();
    tx->saveProfile(accountId, displayName, request.showUsername);
    tx->commit();
    // Returns the normalized display name that was saved, which may differ from what was typed.
    return {account->username, displayName, request.showUsername};
}

std::int64_t authenticate(store::StoreTx& tx, const std::string& token) {
    // Refuses impossible lengths before hashing; tokens from newToken() are 43 characters long.
    if (token.empty() || token.size() > 128)
        throw unauthorized();
    auto id = tx.accountIdForToken(tokenHash(token));
    if (!id)
        throw unauthorized();
    return *id;
}

store::AccountRow authenticatedAccount(store::StoreTx& tx, const std::string& token) {
    if (token.empty() || token.size() > 128)
        throw unauthorized();
    auto account = tx.accountForToken(tokenHash(token));
    if (!account)
        throw unauthorized();
    return std::move(*account);
}

} // namespace auth
} // namespace velmora::server
