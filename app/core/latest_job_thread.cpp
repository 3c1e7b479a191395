/*
 * Hands jobs to one worker through a single slot, pending_, guarded by mutex_. post() fills the
 * slot and wakes run(), which empties it and calls the job unlocked, so posting does not wait for
 * a running job.
 */
#include "core/latest_job_thread.h"

LatestJobThread::~LatestJobThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void LatestJobThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(job);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void LatestJobThread::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !running_; });
}

bool LatestJobThread::idle() {
    std::lock_guard lock(mutex_);
    return !pending_ && !running_;
}

void LatestJobThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        // The slot decides, not stopping_, so a job still waiting at destruction runs before the
        // thread ends.
        if (!pending_)
            return; // stopping, nothing left to run
        std::function<void()> job = std::move(pending_);
        // A moved-from std::function may still test as filled, so the slot is emptied explicitly.
        pending_ = nullptr;
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        if (!pending_)
            idle_.notify_all();
    }
}
