#pragma once

#include "context.h"

#include <memory>
#include <string>

namespace httplib {
class SSLServer;
}

namespace velmora::server::http {

struct ServerSettings {
    std::string certFile;
    std::string keyFile;
    int threads = 256;
    std::size_t maxBody = 8 * 1024 * 1024;
};

// The HTTPS front: routes, body limits, the mapping of errors to status and code, one log line per request.
class HttpServer {
public:
    HttpServer(Context& ctx, const ServerSettings& settings);
    ~HttpServer();

    // Binds and returns the port (the chosen one for port 0), or -1.
    int bind(const std::string& address, int port);
    void listen(); // serves until stop()
    void stop();

private:
    void installRoutes();

    Context& ctx_;
    std::unique_ptr<httplib::SSLServer> server_;
    int listenSocket_ = -1;
};

} // namespace velmora::server::http
