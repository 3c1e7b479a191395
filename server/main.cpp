// velmora-server: the sync server. Parses the options, makes the data folder, the certificate and the server
// key on first start, opens the store and serves HTTPS until SIGTERM or SIGINT.

#include "context.h"
#include "http/server.h"
#include "options.h"
#include "store/store.h"
#include "sync/records.h"
#include "tls/certificate.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace velmora::server;

namespace {

// Fills certFile and keyFile in place, so it has to run after the data folder exists and before
// either path is read. A certFile from the options is kept and keyFile left alone. Otherwise the
// pair in the data folder is reused only if both files are there; with one missing,
// writeSelfSigned is called for both.
void ensureCertificate(Options& o) {
    if (!o.certFile.empty())
        return;
    o.certFile = (fs::path(o.dataDir) / "cert.pem").string();
    o.keyFile = (fs::path(o.dataDir) / "key.pem").string();
    if (fs::exists(o.certFile) && fs::exists(o.keyFile))
        return;
    auto addresses = tls::addressesFor(o.listen);
    tls::writeSelfSigned(o.certFile, o.keyFile, addresses);
    std::string list;
    for (const auto& a : addresses)
        list += (list.empty() ? "" : ", ") + a;
    std::printf("velmora-server: made a self-signed certificate for %s\n", list.c_str());
}

// Returns 0 after a stop and throws when startup fails, which main() turns into exit code 1. The
// store and ctx are declared before the server because its router keeps a reference to ctx, and
// locals are destroyed in reverse order.
int run(Options o) {
    std::error_code ec;
    fs::create_directories(o.dataDir, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder " + o.dataDir + ": " + ec.message());
    // The umask only shapes what is created from now on; replacing the mode also narrows a folder
    // that already existed.
    fs::permissions(o.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    ensureCertificate(o);
    std::printf("velmora-server: certificate to pin in the app: %s\n", fs::absolute(o.certFile).c_str());

    auto store = store::openStore(o.db, o.dataDir);
    Context ctx{*store, auth::SecretBox::load(o.dataDir), systemNow, Limits{}};
    ctx.limits.accountRequestsPerMinute = o.rateLimit;

    http::ServerSettings settings;
    settings.certFile = o.certFile;
    settings.keyFile = o.keyFile;
    settings.threads = o.threads;
    settings.maxBody = o.maxBody;
    // A chunked body on a route without a token is held to the anonymous limit alone, so that
    // limit must not exceed maxBody: with maxBody at 32 KiB and 64 KiB here, 32 KiB applies.
    settings.maxAnonymousBody = std::min(o.maxAnonymousBody, o.maxBody);
    settings.handshake = std::chrono::seconds(o.handshakeSeconds);
    settings.head = std::chrono::seconds(o.headSeconds);
    settings.body = std::chrono::seconds(o.bodySeconds);
    settings.idle = std::chrono::seconds(o.idleSeconds);
    settings.maxPerAddress = o.maxPerAddress;
    settings.maxConnections = o.maxConnections;
    settings.connectionRate = o.connectionRate;
    settings.connectionBurst = o.connectionBurst;
    http::HttpServer server(ctx, settings);
    int port = server.bind(o.listen, o.port);
    if (port < 0)
        throw std::runtime_error("cannot listen on " + o.listen + ":" + std::to_string(o.port));
    std::printf("velmora-server: %s store, listening on https://%s:%d\n", store->dialect().c_str(),
                o.listen.find(':') != std::string::npos ? ("[" + o.listen + "]").c_str() : o.listen.c_str(), port);
    // listen() blocks below, and a piped stdout would hold these lines in its buffer until exit.
    std::fflush(stdout);

    // Guards stopping and listenDone, which this thread, signals and purger share; wake announces
    // a change to either.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool listenDone = false;

    // Signals are blocked in every thread and taken here, so a SIGTERM stops the server cleanly.
    std::thread signals([&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        int sig = 0;
        sigwait(&set, &sig);
        std::unique_lock lock(mutex);
        stopping = true;
        wake.notify_all();
        // A signal that comes before the server loop has started finds nothing to stop yet: ask again until
        // the loop has ended.
        while (!listenDone) {
            // Released during stop() so that the main thread can set listenDone meanwhile.
            lock.unlock();
            server.stop();
            lock.lock();
            wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return listenDone; });
        }
    });
    // Purges once at start and then hourly, unlocked so that stopping can be set during a purge.
    // An exception leaving the thread would end the process, so a failure is logged and the next
    // round tries again.
    std::thread purger([&] {
        std::unique_lock lock(mutex);
        while (!stopping) {
            lock.unlock();
            try {
                sync::purgeExpired(ctx);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "purge failed: %s\n", e.what());
            }
            lock.lock();
            wake.wait_for(lock, std::chrono::hours(1), [&] { return stopping; });
        }
    });

    server.listen();
    {
        std::lock_guard lock(mutex);
        listenDone = true;
    }
    wake.notify_all();
    // Without this, signals could stay in sigwait and the join would hang. Once woken it sets
    // stopping, which also releases purger, and skips its loop because listenDone is already true.
    pthread_kill(signals.native_handle(), SIGTERM); // when listening ended on its own
    signals.join();
    purger.join();
    std::printf("velmora-server: stopped\n");
    return 0;
}

} // namespace

// Exit codes: 0 for help, version or a normal stop, 1 for a failure in run(), 2 for bad options.
int main(int argc, char** argv) {
    ::umask(077); // the database, keys and logs the server writes are its own
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Has to come before any thread starts, since threads inherit the mask; one left unblocked
    // could take SIGTERM with its default action and end the process before sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a closed pipe or socket then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    try {
        options =
            parseOptions(std::vector<std::string>(argv + 1, argv + argc), [](const char* n) { return std::getenv(n); });
    } catch (const OptionError& e) {
        std::fprintf(stderr, "velmora-server: %s\nTry velmora-server --help\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velmora-server %s\n", VELMORA_VERSION);
        return 0;
    }
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-server: %s\n", e.what());
        return 1;
    }
}
