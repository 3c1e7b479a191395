#include "http/server.h"

#include "api_error.h"
#include "auth/accounts.h"
#include "auth/crypto.h"
#include "http/requests.h"
#include "sync/records.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>

namespace velmora::server::http {

namespace {

using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr const char* jsonType = "application/json; charset=utf-8";

// What the log line of the request on this worker thread shows. The route is the pattern that matched
// (never the raw path), so nothing a client typed reaches the log.
struct RequestLog {
    Clock::time_point start;
    const char* route = "-";
    char id[17] = {};
};
thread_local RequestLog current;

std::atomic<std::uint64_t> requestCounter{0};
const std::string processTag = auth::hexEncode(auth::randomBytes(3));

void newRequestId() {
    std::snprintf(current.id, sizeof current.id, "%s%06llx", processTag.c_str(),
                  static_cast<unsigned long long>(++requestCounter & 0xFFFFFF));
}

void sendJson(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, jsonType);
}

void sendError(httplib::Response& res, const ApiError& e) {
    ordered_json body = {{"error", e.code}};
    if (!e.extraKey.empty())
        body[e.extraKey] = e.extraValue;
    sendJson(res, e.status, body.dump());
}

std::string bearerToken(const httplib::Request& req) {
    std::string header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size())
        return {};
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(header[i])) != std::tolower(prefix[i]))
            return {};
    }
    return header.substr(prefix.size());
}

std::string iso(Clock::duration d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1fms", std::chrono::duration<double, std::milli>(d).count());
    return buffer;
}

} // namespace

HttpServer::HttpServer(Context& ctx, const ServerSettings& settings)
    : ctx_(ctx), server_(std::make_unique<httplib::SSLServer>(settings.certFile.c_str(), settings.keyFile.c_str())) {
    if (!server_->is_valid())
        throw std::runtime_error("cannot load the certificate " + settings.certFile + " and key " + settings.keyFile);
    const int threads = settings.threads;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server_->set_payload_max_length(settings.maxBody);
    server_->set_tcp_nodelay(true);
    server_->set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    }); // answers go out at once, not after the peer's delayed ACK
    server_->set_keep_alive_max_count(10000);
    server_->set_keep_alive_timeout(5);
    server_->set_read_timeout(30);
    server_->set_write_timeout(30);

    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        current = RequestLog{};
        current.start = Clock::now();
        newRequestId();
        // Compressed bodies would expand past the size limit after it was checked.
        std::string encoding = req.get_header_value("Content-Encoding");
        if (!encoding.empty() && encoding != "identity") {
            sendError(res, ApiError(415, "bad_request"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            const char* code = res.status == 404   ? "not_found"
                               : res.status == 413 ? "too_large"
                               : res.status >= 500 ? "server_error"
                                                   : "bad_request";
            sendJson(res, res.status, ordered_json({{"error", code}}).dump());
            return httplib::Server::HandlerResponse::Handled;
        }));
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        std::fprintf(stderr, "%s request failed: unexpected exception\n", current.id);
        sendJson(res, 500, ordered_json({{"error", "server_error"}, {"requestId", current.id}}).dump());
    });
    server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // A request too broken to route never passed the pre-routing handler: it gets an id of its own here.
        if (current.id[0] == '\0') {
            current.start = Clock::now();
            newRequestId();
        }
        std::string line = sync::isoUtc(systemNow()) + " " + current.id + " " +
                           (req.method.empty() ? "-" : req.method) + " " + current.route + " " +
                           std::to_string(res.status) + " " + iso(Clock::now() - current.start) + "\n";
        std::fputs(line.c_str(), stderr);
        current = RequestLog{};
    });
    installRoutes();
}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& address, int port) {
    int bound = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
    // The library listens with a backlog of 5; a burst of devices connecting at once would see dropped SYNs and
    // one-second retries. Listening again on the same socket only raises the queue.
    if (bound > 0 && listenSocket_ >= 0)
        ::listen(listenSocket_, 1024);
    return bound;
}

void HttpServer::listen() {
    server_->listen_after_bind();
}

void HttpServer::stop() {
    server_->stop();
}

void HttpServer::installRoutes() {
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Every route runs through here: typed errors become their status and code; anything else is a 500 whose
    // details stay in the log under the request id.
    auto route = [](const char* name, Handler handler) {
        return [name, handler](const httplib::Request& req, httplib::Response& res) {
            current.route = name;
            try {
                handler(req, res);
            } catch (const ApiError& e) {
                sendError(res, e);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s %s failed: %s\n", current.id, name, e.what());
                sendJson(res, 500, ordered_json({{"error", "server_error"}, {"requestId", current.id}}).dump());
            }
        };
    };
    auto rateLimited = [this](const httplib::Request& req) { auth::checkRateLimit(ctx_, req.remote_addr); };
    auto accountFor = [this](const httplib::Request& req) {
        auto tx = ctx_.store.begin(false);
        return auth::authenticate(*tx, bearerToken(req));
    };
    auto profileJson = [](const auth::Profile& p) {
        return ordered_json{{"username", p.username}, {"displayName", p.displayName}, {"showUsername", p.showUsername}};
    };
    auto signedInJson = [profileJson](const auth::SignedIn& s) {
        ordered_json body = {{"token", s.token}};
        body.update(profileJson(s.profile));
        return body.dump();
    };

    auto& s = *server_;
    s.Get("/healthz", route("/healthz", [this](const httplib::Request&, httplib::Response& res) {
              ctx_.store.begin(false)->commit();
              sendJson(res, 200, R"({"ok":true})");
          }));
    s.Post("/v1/signup/start",
           route("/v1/signup/start", [this, rateLimited](const httplib::Request& req, httplib::Response& res) {
               rateLimited(req);
               auto started = auth::signupStart(ctx_, parseSignupStart(req.body), req.remote_addr);
               sendJson(
                   res, 200,
                   ordered_json{{"enrollId", started.enrollId}, {"secret", started.secret}, {"qr", started.qr}}.dump());
           }));
    s.Post("/v1/signup/finish", route("/v1/signup/finish", [this, rateLimited, signedInJson](
                                                               const httplib::Request& req, httplib::Response& res) {
               rateLimited(req);
               sendJson(res, 200, signedInJson(auth::signupFinish(ctx_, parseSignupFinish(req.body))));
           }));
    s.Post("/v1/login",
           route("/v1/login", [this, rateLimited, signedInJson](const httplib::Request& req, httplib::Response& res) {
               rateLimited(req);
               sendJson(res, 200, signedInJson(auth::login(ctx_, parseLogin(req.body))));
           }));
    s.Post("/v1/logout", route("/v1/logout", [this, accountFor](const httplib::Request& req, httplib::Response& res) {
               accountFor(req);
               auth::logout(ctx_, bearerToken(req));
               sendJson(res, 200, "{}");
           }));
    s.Post("/v1/account/delete", route("/v1/account/delete", [this, accountFor, rateLimited](
                                                                 const httplib::Request& req, httplib::Response& res) {
               std::int64_t account = accountFor(req);
               rateLimited(req);
               auth::deleteAccount(ctx_, account, parseCode(req.body));
               sendJson(res, 200, "{}");
           }));
    s.Get("/v1/me",
          route("/v1/me", [this, accountFor, profileJson](const httplib::Request& req, httplib::Response& res) {
              sendJson(res, 200, profileJson(auth::profile(ctx_, accountFor(req))).dump());
          }));
    s.Post("/v1/profile",
           route("/v1/profile", [this, accountFor, profileJson](const httplib::Request& req, httplib::Response& res) {
               std::int64_t account = accountFor(req);
               sendJson(res, 200, profileJson(auth::updateProfile(ctx_, account, parseProfile(req.body))).dump());
           }));
    s.Get("/v1/sync", route("/v1/sync", [this, accountFor](const httplib::Request& req, httplib::Response& res) {
              accountFor(req);
              std::optional<std::string> since;
              if (req.has_param("since"))
                  since = req.get_param_value("since");
              std::int64_t cursor = parseSince(since);
              std::optional<std::string> seen;
              if (req.has_param("seen"))
                  seen = req.get_param_value("seen");
              sendJson(res, 200, sync::pull(ctx_, bearerToken(req), cursor, parseSince(seen)));
          }));
    s.Post("/v1/sync", route("/v1/sync", [this, accountFor](const httplib::Request& req, httplib::Response& res) {
               accountFor(req); // an unknown token is a 401 even when the body is malformed
               sendJson(res, 200, sync::push(ctx_, bearerToken(req), parsePush(req.body)));
           }));
    s.Get("/v1/trash", route("/v1/trash", [this](const httplib::Request& req, httplib::Response& res) {
              sendJson(res, 200, sync::trash(ctx_, bearerToken(req)));
          }));
    s.Post("/v1/trash/restore",
           route("/v1/trash/restore", [this, accountFor](const httplib::Request& req, httplib::Response& res) {
               accountFor(req);
               sendJson(res, 200, sync::restore(ctx_, bearerToken(req), parseId(req.body)));
           }));
}

} // namespace velmora::server::http
