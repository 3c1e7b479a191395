/*
 * Runs the server as a child process with stdout and stderr joined in one pipe, and learns its
 * port from the log. A reader thread appends to the shared output under the mutex and signals the
 * condition that the constructor waits on. Stopping first reaps the child, then joins the reader,
 * which ends once nobody holds the write end of the pipe.
 */
#include "server_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::test {

std::string serverBinary() {
    if (const char* env = std::getenv("VELMORA_SERVER_BINARY"))
        return env;
    return VELMORA_SERVER_BINARY_PATH;
}

ServerProcess::ServerProcess(const std::filesystem::path& dataDir, const std::string& db,
                             const std::vector<std::string>& extraArgs)
    : dataDir_(dataDir) {
    // Port 0 lets the system choose a free one, so several servers can run side by side.
    std::vector<std::string> args = {serverBinary(), "--data", dataDir.string(), "--listen", "127.0.0.1",
                                     "--port",       "0"};
    if (!db.empty()) {
        args.push_back("--db");
        args.push_back(db);
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of children; the copies made on 1 and 2
    // do not carry the flag and survive.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the reader would never see the end of the output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    reader_ = std::thread([this, fd = pipeFds[0]] { readOutput(fd); });

    static const std::regex listening(R"(listening on https://[0-9.]+:([0-9]+))");
    std::unique_lock lock(mutex_);
    // Output that closes early ends the wait too; port_ is then still 0, which tells a dead server
    // from a ready one.
    bool ready = changed_.wait_for(lock, std::chrono::seconds(60), [&] {
        std::smatch m;
        if (std::regex_search(output_, m, listening)) {
            port_ = std::stoi(m[1]);
            return true;
        }
        return closed_;
    });
    if (!ready || port_ == 0) {
        std::string out = output_;
        // kill9 joins the reader, which needs this mutex to finish; keeping the lock would
        // deadlock. The destructor does not run after a throw here, so the cleanup must happen
        // now.
        lock.unlock();
        kill9();
        throw std::runtime_error("the server did not start:\n" + out);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0)
        kill9();
    if (reader_.joinable())
        reader_.join();
}

void ServerProcess::readOutput(int fd) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::string ServerProcess::output() {
    std::lock_guard lock(mutex_);
    return output_;
}

int ServerProcess::terminate() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Bounded: a server that ignores SIGTERM for 30 s is killed and reported as such.
    for (int i = 0; i < 3000; ++i) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Once reaped, the PID may be reused by the system; -1 keeps later calls from
            // signalling a stranger. The join makes output() complete.
            pid_ = -1;
            if (reader_.joinable())
                reader_.join();
            return status;
        }
        usleep(10000);
    }
    kill9();
    return -1;
}

void ServerProcess::kill9() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (reader_.joinable())
        reader_.join();
}

} // namespace velmora::test
