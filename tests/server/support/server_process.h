#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace velmora::test {

// The real velmora-server binary, started on a free port of 127.0.0.1 and stopped by its PID. Its output is
// collected so tests can read the log.
class ServerProcess {
public:
    // `dataDir` holds the certificate; `db` is the --db value; `extraArgs` more options.
    ServerProcess(const std::filesystem::path& dataDir, const std::string& db,
                  const std::vector<std::string>& extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string certFile() const { return (dataDir_ / "cert.pem").string(); }
    std::string output(); // everything written so far (stdout and stderr)

    // SIGTERM and wait; the exit status as waitpid gives it.
    int terminate();
    void kill9();

private:
    void readOutput(int fd);

    std::filesystem::path dataDir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool closed_ = false;
};

std::string serverBinary();

} // namespace velmora::test
