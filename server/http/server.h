#pragma once

#include "context.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace velmora::server::http {

// What bounds a connection. Every stage has its own deadline; a connection that overruns one is closed.
struct ServerSettings {
    std::string certFile;
    std::string keyFile;
    int threads = 16;                         // workers that run requests; waiting connections hold none
    std::size_t maxBody = 8 * 1024 * 1024;    // any framing, counted while reading
    std::size_t maxAnonymousBody = 64 * 1024; // before the request's token was found valid
    std::chrono::milliseconds handshake{10'000};
    std::chrono::milliseconds head{10'000}; // request line and headers
    std::chrono::milliseconds body{60'000};
    std::chrono::milliseconds idle{5'000}; // keep-alive wait for the next request
    std::chrono::milliseconds write{30'000};
    int maxPerAddress = 64;
    int maxConnections = 10000;
    double connectionRate = 50;   // new connections per client address per second, on average...
    double connectionBurst = 500; // ...after a burst of this many
};

// The HTTPS front: connections, their limits and deadlines, one log line per request. The routes behind it
// are in routes.h.
class HttpServer {
public:
    HttpServer(Context& ctx, const ServerSettings& settings);
    ~HttpServer();

    // Binds and returns the port (the chosen one for port 0), or -1.
    int bind(const std::string& address, int port);
    void listen(); // serves until stop()
    void stop();   // stops accepting; running requests finish, waiting connections close

    struct Impl; // the connections' shared state, known only to server.cpp

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace velmora::server::http
