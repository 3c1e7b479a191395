#include "options.h"

#include <charconv>

namespace velmora::server {

namespace {

struct OptionName {
    const char* flag;
    const char* env;
};

constexpr OptionName optionNames[] = {
    {"--data", "VELMORA_SERVER_DATA"},
    {"--listen", "VELMORA_SERVER_LISTEN"},
    {"--port", "VELMORA_SERVER_PORT"},
    {"--db", "VELMORA_SERVER_DB"},
    {"--cert", "VELMORA_SERVER_TLS_CERT"},
    {"--key", "VELMORA_SERVER_TLS_KEY"},
    {"--threads", "VELMORA_SERVER_THREADS"},
    {"--rate-limit", "VELMORA_SERVER_RATE_LIMIT"},
    {"--max-body", "VELMORA_SERVER_MAX_BODY"},
    {"--max-anonymous-body", "VELMORA_SERVER_MAX_ANONYMOUS_BODY"},
    {"--handshake-timeout", "VELMORA_SERVER_HANDSHAKE_TIMEOUT"},
    {"--head-timeout", "VELMORA_SERVER_HEAD_TIMEOUT"},
    {"--body-timeout", "VELMORA_SERVER_BODY_TIMEOUT"},
    {"--idle-timeout", "VELMORA_SERVER_IDLE_TIMEOUT"},
    {"--max-per-address", "VELMORA_SERVER_MAX_PER_ADDRESS"},
    {"--max-connections", "VELMORA_SERVER_MAX_CONNECTIONS"},
    {"--connection-rate", "VELMORA_SERVER_CONNECTION_RATE"},
    {"--connection-burst", "VELMORA_SERVER_CONNECTION_BURST"},
};

std::int64_t number(const std::string& flag, const std::string& text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high)
        throw OptionError(flag + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

void apply(Options& o, const std::string& flag, const std::string& value) {
    if (flag == "--data")
        o.dataDir = value;
    else if (flag == "--listen")
        o.listen = value;
    else if (flag == "--port")
        o.port = static_cast<int>(number(flag, value, 0, 65535));
    else if (flag == "--db")
        o.db = value;
    else if (flag == "--cert")
        o.certFile = value;
    else if (flag == "--key")
        o.keyFile = value;
    else if (flag == "--threads")
        o.threads = static_cast<int>(number(flag, value, 1, 1024));
    else if (flag == "--rate-limit")
        o.rateLimit = number(flag, value, 1, 1000000);
    else if (flag == "--max-body")
        o.maxBody = static_cast<std::size_t>(number(flag, value, 1024, 1LL << 30));
    else if (flag == "--max-anonymous-body")
        o.maxAnonymousBody = static_cast<std::size_t>(number(flag, value, 1024, 1LL << 30));
    else if (flag == "--handshake-timeout")
        o.handshakeSeconds = static_cast<int>(number(flag, value, 1, 3600));
    else if (flag == "--head-timeout")
        o.headSeconds = static_cast<int>(number(flag, value, 1, 3600));
    else if (flag == "--body-timeout")
        o.bodySeconds = static_cast<int>(number(flag, value, 1, 3600));
    else if (flag == "--idle-timeout")
        o.idleSeconds = static_cast<int>(number(flag, value, 1, 3600));
    else if (flag == "--max-per-address")
        o.maxPerAddress = static_cast<int>(number(flag, value, 1, 1000000));
    else if (flag == "--max-connections")
        o.maxConnections = static_cast<int>(number(flag, value, 1, 1000000));
    else if (flag == "--connection-rate")
        o.connectionRate = static_cast<int>(number(flag, value, 1, 1000000));
    else if (flag == "--connection-burst")
        o.connectionBurst = static_cast<int>(number(flag, value, 1, 1000000));
}

} // namespace

std::string defaultDataDir(const std::function<const char*(const char*)>& getenv) {
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/velmora-server";
    if (const char* home = getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/velmora-server";
    return "velmora-server-data";
}

Options parseOptions(const std::vector<std::string>& args, const std::function<const char*(const char*)>& getenv) {
    Options o;
    for (const auto& option : optionNames) {
        if (const char* value = getenv(option.env); value && *value)
            apply(o, option.flag, value);
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        bool known = false;
        for (const auto& option : optionNames)
            known = known || arg == option.flag;
        if (!known)
            throw OptionError("unknown option " + arg);
        if (!hasValue) {
            if (i + 1 >= args.size())
                throw OptionError(arg + " needs a value");
            value = args[++i];
        }
        apply(o, arg, value);
    }
    if (o.dataDir.empty())
        o.dataDir = defaultDataDir(getenv);
    if (o.certFile.empty() != o.keyFile.empty())
        throw OptionError("--cert and --key go together");
    return o;
}

std::string usageText() {
    return R"(Usage: velmora-server [OPTIONS]

The Velmora AI sync server: accounts with authenticator codes and the notebook records of each account, over
HTTPS. Every option can also be given as the environment variable shown; the command line wins.

  --data DIR        Data folder: the SQLite database, the generated certificate, the server key.
                    [VELMORA_SERVER_DATA]  default: $XDG_DATA_HOME/velmora-server or
                    ~/.local/share/velmora-server
  --listen ADDR     Address to listen on (0.0.0.0 or :: for every interface).
                    [VELMORA_SERVER_LISTEN]  default: 127.0.0.1
  --port N          TCP port; 0 picks a free one (printed at start).
                    [VELMORA_SERVER_PORT]  default: 8443
  --db URL          postgresql://user:password@host:port/database to use PostgreSQL; otherwise a SQLite file
                    path. [VELMORA_SERVER_DB]  default: DIR/velmora.db
  --cert FILE       PEM certificate to serve; needs --key. The app pins this certificate.
                    [VELMORA_SERVER_TLS_CERT]  default: DIR/cert.pem, made on first start (self-signed
                    ECDSA P-256 for the listen addresses)
  --key FILE        PEM private key of the certificate. [VELMORA_SERVER_TLS_KEY]  default: DIR/key.pem
  --threads N       Worker threads that run requests (database work); waiting connections hold none.
                    [VELMORA_SERVER_THREADS]  default: 16
  --rate-limit N    Account requests (sign-up, sign-in, account deletion) per client address per minute.
                    [VELMORA_SERVER_RATE_LIMIT]  default: 30
  --max-body BYTES  Largest request body accepted, whatever its framing (Content-Length, chunked).
                    [VELMORA_SERVER_MAX_BODY]  default: 8388608
  --max-anonymous-body BYTES
                    Largest body read before the request's token was checked (sign-up, sign-in, and any
                    request without a valid token). [VELMORA_SERVER_MAX_ANONYMOUS_BODY]  default: 65536

Time limits, in seconds; a connection that overruns one is closed:
  --handshake-timeout S  TLS handshake. [VELMORA_SERVER_HANDSHAKE_TIMEOUT]  default: 10
  --head-timeout S       Request line and headers, from their first byte. [VELMORA_SERVER_HEAD_TIMEOUT]
                         default: 10
  --body-timeout S       Request body. [VELMORA_SERVER_BODY_TIMEOUT]  default: 60
  --idle-timeout S       Keep-alive wait for the next request. [VELMORA_SERVER_IDLE_TIMEOUT]  default: 5

Connections:
  --max-per-address N    Open connections per client address; more are closed at once.
                         [VELMORA_SERVER_MAX_PER_ADDRESS]  default: 64
  --max-connections N    Open connections in all. [VELMORA_SERVER_MAX_CONNECTIONS]  default: 10000
  --connection-rate N    New connections per client address per second, on average; a connection over it
                         is closed at once, before its TLS handshake. [VELMORA_SERVER_CONNECTION_RATE]
                         default: 50
  --connection-burst N   New connections one client address may open at once before the rate applies.
                         [VELMORA_SERVER_CONNECTION_BURST]  default: 500

  --help            Print this text and exit.
  --version         Print the version and exit.

The key that encrypts the authenticator secrets is read from VELMORA_SERVER_SECRET_KEY (64 hex digits) or
DIR/server.key (made on first start, mode 0600). Keep it apart from database backups; without it nobody
can sign in.
)";
}

} // namespace velmora::server
