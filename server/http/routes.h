#pragma once

#include "context.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::server::http {

// One request as the routes see it, after the transport has read and bounded it.
struct Request {
    std::string method;
    std::string path;                                       // without the query
    std::vector<std::pair<std::string, std::string>> query; // decoded, in order
    std::string authorization;
    std::string body;
    std::string remoteAddr;

    std::optional<std::string> param(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string body; // JSON
};

// The endpoints of the protocol and the one place where errors become a status and a code.
class Router {
public:
    struct Route {
        const char* name; // the pattern the log shows; never the raw path
        std::string method;
        bool takesToken;
        std::function<void(const Request&, Response&)> handler;
    };

    explicit Router(Context& ctx);

    // The route for a method and path, or none (answered 404 by run()).
    const Route* find(std::string_view method, std::string_view path) const;
    // Runs the route: typed errors become their status and code; anything else is a 500 whose details go to
    // the log under `requestId`.
    Response run(const Route* route, const Request& req, const char* requestId) const;
    // Whether the Authorization header carries a token the server knows.
    bool tokenValid(const std::string& authorization) const;

private:
    void add(const char* name, const char* method, bool takesToken,
             std::function<void(const Request&, Response&)> handler);

    Context& ctx_;
    std::vector<Route> routes_;
};

// Splits "a=1&b=%20" into decoded pairs; a malformed escape keeps its text as it is.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);

Response errorResponse(int status, const char* code);

} // namespace velmora::server::http
