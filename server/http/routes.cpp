/*
 * Maps a method and path to a handler and turns its result or exception into a JSON response. The
 * constructor fills the route table; afterwards find looks a route up and run executes it,
 * accepting the null that find gives for no match. Most handlers that take a token check it before
 * they read the body or the query, so a bad token is reported ahead of a malformed request.
 * Handlers report refusals by throwing ApiError, and run is the place where these become status
 * codes.
 */
#include "http/routes.h"

#include "api_error.h"
#include "auth/accounts.h"
#include "http/log_text.h"
#include "http/requests.h"
#include "sync/records.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>

namespace velmora::server::http {

namespace {

using nlohmann::ordered_json;

Response errorOf(const ApiError& e) {
    ordered_json body = {{"error", e.code}};
    // Some errors carry one more field beside the code; an empty key means there is none.
    if (!e.extraKey.empty())
        body[e.extraKey] = e.extraValue;
    return {e.status, body.dump()};
}

std::string bearerToken(const std::string& header) {
    constexpr std::string_view prefix = "Bearer ";
    // "Bearer " with nothing after it also yields the empty string, the same answer as for a
    // different scheme.
    if (header.size() <= prefix.size())
        return {};
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The scheme is compared without regard to case. The cast matters because tolower is
        // undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(prefix[i]))
            return {};
    }
    return header.substr(prefix.size());
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound keeps both digits inside the text. "%41" gives 4 * 16 + 1 = 65, the letter A,
        // while an incomplete or non-hex sequence such as "%4" or "%zz" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

} // namespace

std::optional<std::string> Request::param(std::string_view name) const {
    // When a name occurs more than once, the first value wins.
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        // Empty parts are skipped: "a=1&&b" gives a with "1" and b with an empty value.
        if (!part.empty()) {
            // Splits at the first "=", so "a=b=c" has the value "b=c". Decoding comes after the
            // split, which lets an encoded "&" or "=" remain part of a name or value.
            const std::size_t eq = part.find('=');
            out.emplace_back(decode(part.substr(0, eq)),
                             eq == std::string_view::npos ? std::string() : decode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

Response errorResponse(int status, const char* code) {
    return {status, ordered_json({{"error", code}}).dump()};
}

Router::Router(Context& ctx) : ctx_(ctx) {
    // This helper and the handlers below capture this, so the Router must stay at its address
    // while its routes are in use; a copied or moved one would still call into the old object.
    auto rateLimited = [this](const Request& req) { auth::checkRateLimit(ctx_, req.remoteAddr); };
    // Handlers for profiles and account deletion use the account number it returns. Those for
    // sync, restore and logout want only the check and pass the token on.
    auto accountFor = [this](const Request& req) {
        auto tx = ctx_.store.begin(false);
        return auth::authenticate(*tx, bearerToken(req.authorization));
    };
    auto profileJson = [](const auth::Profile& p) {
        return ordered_json{{"username", p.username}, {"displayName", p.displayName}, {"showUsername", p.showUsername}};
    };
    auto signedInJson = [profileJson](const auth::SignedIn& s) {
        ordered_json body = {{"token", s.token}};
        // Merges the profile fields into the same flat object, next to the token.
        body.update(profileJson(s.profile));
        return body.dump();
    };
    auto ok = [](Response& res, std::string body) { res = {200, std::move(body)}; };

    add("/healthz", "GET", false, [this, ok](const Request&, Response& res) {
        // Touches the store on purpose: if it throws a standard exception, run answers 500 instead
        // of the ok below.
        ctx_.store.begin(false)->commit();
        ok(res, R"({"ok":true})");
    });
    add("/v1/signup/start", "POST", false, [this, rateLimited, ok](const Request& req, Response& res) {
        // Comes before parsing, so malformed bodies go through the rate check as well.
        rateLimited(req);
        auto started = auth::signupStart(ctx_, parseSignupStart(req.body), req.remoteAddr);
        ok(res, ordered_json{{"enrollId", started.enrollId}, {"secret", started.secret}, {"qr", started.qr}}.dump());
    });
    add("/v1/signup/finish", "POST", false, [this, rateLimited, signedInJson, ok](const Request& req, Response& res) {
        rateLimited(req);
        ok(res, signedInJson(auth::signupFinish(ctx_, parseSignupFinish(req.body))));
    });
    add("/v1/login", "POST", false, [this, rateLimited, signedInJson, ok](const Request& req, Response& res) {
        rateLimited(req);
        ok(res, signedInJson(auth::login(ctx_, parseLogin(req.body))));
    });
    add("/v1/logout", "POST", true, [this, accountFor, ok](const Request& req, Response& res) {
        accountFor(req);
        auth::logout(ctx_, bearerToken(req.authorization));
        ok(res, "{}");
    });
    add("/v1/account/delete", "POST", true, [this, accountFor, rateLimited, ok](const Request& req, Response& res) {
        // The token is checked first here, so a request that fails authentication does not reach
        // the rate check.
        std::int64_t account = accountFor(req);
        rateLimited(req);
        auth::deleteAccount(ctx_, account, parseCode(req.body));
        ok(res, "{}");
    });
    add("/v1/me", "GET", true, [this, accountFor, profileJson, ok](const Request& req, Response& res) {
        ok(res, profileJson(auth::profile(ctx_, accountFor(req))).dump());
    });
    add("/v1/profile", "POST", true, [this, accountFor, profileJson, ok](const Request& req, Response& res) {
        std::int64_t account = accountFor(req);
        ok(res, profileJson(auth::updateProfile(ctx_, account, parseProfile(req.body))).dump());
    });
    add("/v1/sync", "GET", true, [this, accountFor, ok](const Request& req, Response& res) {
        accountFor(req);
        // Both cursors are optional and read as 0 when missing; a malformed one is a bad request.
        std::int64_t cursor = parseSince(req.param("since"));
        std::int64_t seen = parseSince(req.param("seen"));
        ok(res, sync::pull(ctx_, bearerToken(req.authorization), cursor, seen));
    });
    add("/v1/sync", "POST", true, [this, accountFor, ok](const Request& req, Response& res) {
        accountFor(req); // an unknown token is a 401 even when the body is malformed
        ok(res, sync::push(ctx_, bearerToken(req.authorization), parsePush(req.body)));
    });
    // There is no separate token check here, since no body or parameter is parsed whose error
    // could come first.
    add("/v1/trash", "GET", true,
        [this, ok](const Request& req, Response& res) { ok(res, sync::trash(ctx_, bearerToken(req.authorization))); });
    add("/v1/trash/restore", "POST", true, [this, accountFor, ok](const Request& req, Response& res) {
        accountFor(req);
        ok(res, sync::restore(ctx_, bearerToken(req.authorization), parseId(req.body)));
    });
}

void Router::add(const char* name, const char* method, bool takesToken,
                 std::function<void(const Request&, Response&)> handler) {
    routes_.push_back({name, method, takesToken, std::move(handler)});
}

const Router::Route* Router::find(std::string_view method, std::string_view path) const {
    // Both parts must match exactly, so a known path with the wrong method also gives null and
    // ends as 404 in run. The pointer refers into routes_, and adding a route later may invalidate
    // it.
    for (const auto& route : routes_)
        if (route.method == method && path == route.name)
            return &route;
    return nullptr;
}

Response Router::run(const Route* route, const Request& req, const char* requestId) const {
    if (!route)
        return errorResponse(404, "not_found");
    Response res;
    try {
        route->handler(req, res);
    } catch (const ApiError& e) {
        // Refusals keep their own status and code and are not logged. The assignment replaces
        // whatever the handler had already put into res.
        res = errorOf(e);
    } catch (const std::exception& e) {
        // The detail goes only to the log, escaped and limited to 300 characters with its spaces
        // kept. The client gets the request id, which ties its report to this line.
        std::fprintf(stderr, "%s %s failed: %s\n", requestId, route->name, logText(e.what(), 300, true).c_str());
        res = {500, ordered_json({{"error", "server_error"}, {"requestId", requestId}}).dump()};
    }
    return res;
}

bool Router::tokenValid(const std::string& authorization) const {
    try {
        auto tx = ctx_.store.begin(false);
        auth::authenticate(*tx, bearerToken(authorization));
        return true;
    } catch (const ApiError&) {
        return false;
    }
}

} // namespace velmora::server::http
