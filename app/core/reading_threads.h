#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The threads that read a large document's records, its long lists cut into parts (document_reader.h). The
// helpers start when the object is made, and each may first put some of its heap in place on large pages for the
// records it is about to read (platform/heap_warming.h): the records then fill memory already in place instead of
// faulting in page after page. The caller meanwhile starts on the jobs.
class ReadingThreads {
public:
    // Starts `helpers` threads; each first puts `warmBytes` of its heap in place as above (0: none).
    explicit ReadingThreads(int helpers, std::size_t warmBytes = 0);
    ~ReadingThreads(); // waits for the helpers (and any memory they are still making present)
    ReadingThreads(const ReadingThreads&) = delete;
    ReadingThreads& operator=(const ReadingThreads&) = delete;

    // Runs job(0) … job(count - 1), each once, on the helpers and the calling thread at once, and returns when all
    // have run. Each thread takes the next job not yet taken, so the caller never waits for a helper that is slow
    // to come: it runs the jobs itself then. Each thread keeps one text pool (record_reader::TextPool) open while
    // it runs jobs. Jobs must not throw. One run at a time.
    void run(int count, const std::function<void(int)>& job);

    int helpers() const { return int(threads_.size()); }

    // How much heap a helper should put in place ahead for the records of a document of `bytes` read by
    // `threads` helpers: its share of the memory the records take (about twice the size of their text).
    static std::size_t warmBytesFor(std::size_t bytes, int threads);

    struct Batch; // the jobs of one run, shared with the helpers

private:
    void helper(std::size_t warmBytes);
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Batch> batch_; // under mutex_: the latest run's, or null
    bool stop_ = false;            // under mutex_
    std::vector<std::thread> threads_;
};
