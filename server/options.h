#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::server {

struct Options {
    std::string dataDir;
    std::string listen = "127.0.0.1";
    int port = 8443;
    std::string db; // empty: SQLite file in dataDir
    std::string certFile;
    std::string keyFile;
    int threads = 16;
    std::int64_t rateLimit = 30;
    std::size_t maxBody = 8 * 1024 * 1024;
    std::size_t maxAnonymousBody = 64 * 1024; // bodies read before a token was checked
    int handshakeSeconds = 10;
    int headSeconds = 10;
    int bodySeconds = 60;
    int idleSeconds = 5;
    int maxPerAddress = 64;
    int maxConnections = 10000;
    int connectionRate = 50;   // new connections per client address per second, on average
    int connectionBurst = 500; // new connections per client address at once
    bool help = false;
    bool version = false;
};

struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Command line first, then the environment variable of each option, then the default. `getenv` is injected
// so tests can give an environment of their own.
Options parseOptions(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getenv);
std::string usageText();
std::string defaultDataDir(const std::function<const char*(const char*)>& getenv);

} // namespace velmora::server
