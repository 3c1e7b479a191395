#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs the newest of the jobs handed to it: a job handed over while another runs waits, and is
// replaced by any newer one handed over before its turn. The document's saves use it, so that the interface
// never waits for the disk, a save in flight is always followed by one save of the newest text, and texts that
// were overtaken are never written. The thread starts with the first job; the destructor runs what is left.
class LatestJobThread {
public:
    LatestJobThread() = default;
    ~LatestJobThread();
    LatestJobThread(const LatestJobThread&) = delete;
    LatestJobThread& operator=(const LatestJobThread&) = delete;

    void post(std::function<void()> job);
    // Blocks until no job is waiting or running.
    void waitUntilIdle();
    bool idle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::function<void()> pending_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
