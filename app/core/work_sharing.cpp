#include "core/work_sharing.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr int kHelpers = 3;

QThreadPool& helpers() {
    static QThreadPool pool;
    static const bool sized = (pool.setMaxThreadCount(kHelpers), true);
    Q_UNUSED(sized);
    return pool;
}

// The indices handed out and the ones finished; shared with the helpers, which may start after the caller is done.
struct Shared {
    std::function<void(int)> work;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    int finished = 0; // under mutex

    // Takes indices until none is left; returns how many this thread ran.
    void run() {
        int ran = 0;
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(i);
            ++ran;
        }
        if (ran == 0)
            return;
        std::lock_guard lock(mutex);
        finished += ran;
        if (finished == count)
            allDone.notify_all();
    }
};

} // namespace

void shareWork(int count, const std::function<void(int)>& work) {
    if (count <= 0)
        return;
    if (count == 1) {
        work(0);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->work = work;
    shared->count = count;
    for (int i = 0, n = std::min(kHelpers, count - 1); i < n; ++i)
        helpers().start([shared] { shared->run(); });
    shared->run();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->finished == count; });
}
