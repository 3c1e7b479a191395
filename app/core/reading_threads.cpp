#include "core/reading_threads.h"

#include "core/record_reader.h"
#include "platform/heap_warming.h"

#include <algorithm>
#include <atomic>

struct ReadingThreads::Batch {
    const std::function<void(int)>* job = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    int finished = 0; // under mutex

    // Takes jobs until none is left, with a text pool of this thread's open meanwhile.
    void take() {
        const record_reader::TextPool pool;
        int ran = 0;
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            (*job)(i);
            ++ran;
        }
        if (ran == 0)
            return; // a helper that came late: the batch (and job) may be gone already
        std::lock_guard lock(mutex);
        finished += ran;
        if (finished == count)
            allDone.notify_all();
    }
};

ReadingThreads::ReadingThreads(int helpers, std::size_t warmBytes) {
    threads_.reserve(std::size_t(std::max(helpers, 0)));
    try {
        for (int i = 0; i < helpers; ++i)
            threads_.emplace_back([this, warmBytes] { helper(warmBytes); });
    } catch (...) { // no thread to be had: the ones started end before the failure goes on
        stop();
        throw;
    }
}

ReadingThreads::~ReadingThreads() {
    stop();
}

void ReadingThreads::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
}

std::size_t ReadingThreads::warmBytesFor(std::size_t bytes, int threads) {
    // A notebook's records take about twice their text's size in heap memory.
    return threads > 0 ? bytes / std::size_t(threads) * 2 : 0;
}

void ReadingThreads::helper(std::size_t warmBytes) {
    const platform::WarmHeap warm = platform::warmThreadHeap(warmBytes);
    std::shared_ptr<Batch> seen;
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || batch_ != seen; });
            if (batch_ == seen) // stopping, and nothing new to run
                break;
            batch = seen = batch_;
        }
        batch->take();
    }
}

void ReadingThreads::run(int count, const std::function<void(int)>& job) {
    if (count <= 0)
        return;
    auto batch = std::make_shared<Batch>();
    batch->job = &job;
    batch->count = count;
    {
        std::lock_guard lock(mutex_);
        batch_ = batch;
    }
    wake_.notify_all();
    batch->take();
    std::unique_lock lock(batch->mutex);
    batch->allDone.wait(lock, [&] { return batch->finished == count; });
}
