// A thread's heap put in place ahead: what the thread allocates next lands in it, without a page fault per page
// (where large pages can be had), and the memory holds whatever is written into it; what it kept is freed with it.

#include "platform/heap_warming.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

struct Filled {
    bool warm = false;
    long faults = 0; // while filling
    bool intact = true;
};

enum class Ahead { LargePages, MarginFilledElsewhere };

// Warms `warmBytes` (0: not at all) on this thread, on large pages or as a margin whose pages another thread puts
// in place, then fills about 3 MiB with small blocks as records are, checks what it wrote and frees it all.
Filled fill(std::size_t warmBytes, Ahead ahead = Ahead::LargePages) {
    Filled out;
    const platform::WarmHeap warm = platform::warmThreadHeap(ahead == Ahead::LargePages ? warmBytes : std::size_t(0));
    const platform::HeapMargin margin =
        platform::growThreadHeap(ahead == Ahead::MarginFilledElsewhere ? warmBytes : std::size_t(0));
    if (margin.grown())
        std::thread([&margin] { margin.fill(); }).join();
    out.warm = warm.warm() || margin.grown();
#if defined(__linux__)
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
#endif
    std::vector<unsigned char*> blocks;
    blocks.reserve(40000);
    for (std::size_t i = 0; i < 40000; ++i) {
        const std::size_t size = 40 + (i % 5) * 16;
        auto* block = static_cast<unsigned char*>(std::malloc(size));
        std::memset(block, int(i & 0xff), size);
        blocks.push_back(block);
    }
#if defined(__linux__)
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    out.faults = after.ru_minflt - before.ru_minflt;
#endif
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t size = 40 + (i % 5) * 16;
        for (std::size_t j = 0; j < size; ++j)
            out.intact = out.intact && blocks[i][j] == (i & 0xff);
        std::free(blocks[i]);
    }
    return out;
}

// fill() for each of `warmBytes` at once, each on a thread of its own, all alive until each has filled: each
// thread then has a heap of its own, none taken over from a thread that ended (whose memory would be in place).
struct Ask {
    std::size_t bytes;
    Ahead ahead = Ahead::LargePages;
};

std::vector<Filled> fillOnThreads(const std::vector<Ask>& asks) {
    std::vector<Filled> out(asks.size());
    std::latch filled(std::ptrdiff_t(asks.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < asks.size(); ++i)
        threads.emplace_back([&, i] {
            out[i] = fill(asks[i].bytes, asks[i].ahead);
            filled.arrive_and_wait();
        });
    for (std::thread& t : threads)
        t.join();
    return out;
}

} // namespace

class TestHeapWarming : public QObject {
    Q_OBJECT
private slots:
    // First, while no thread has ended: the blocks filled after warming hardly fault (the warmed part was put in
    // place at once, on large pages or by another thread); without warming, the same filling faults in page after
    // page. Counts, not times: the same on a busy machine.
    void fillingAfterwardsFaultsNoMore() {
        const std::vector<Filled> filled =
            fillOnThreads({{0}, {4 * kMiB, Ahead::LargePages}, {4 * kMiB, Ahead::MarginFilledElsewhere}});
        const Filled& cold = filled[0];
        QVERIFY(cold.intact);
        QVERIFY(!cold.warm);
        QVERIFY2(cold.faults > 200, qPrintable(QString::number(cold.faults)));
        bool anyWarm = false;
        for (const Filled* warmed : {&filled[1], &filled[2]}) {
            QVERIFY(warmed->intact);
            if (!warmed->warm)
                continue; // no large pages here, or an allocator that does not carve blocks from a heap
            anyWarm = true;
            QVERIFY2(warmed->faults < cold.faults / 4,
                     qPrintable(QStringLiteral("%1 faults warmed, %2 cold").arg(warmed->faults).arg(cold.faults)));
        }
        if (!anyWarm)
            QSKIP("nothing could be put in place ahead here");
    }

    // Warmed heaps given back again and again (each thread's kept blocks freed with it) hold nothing: a leak check
    // under the sanitizers, and the memory keeps what is written into it every time.
    void warmedAgainAndAgain() {
        for (int i = 0; i < 4; ++i)
            for (const Ahead ahead : {Ahead::LargePages, Ahead::MarginFilledElsewhere})
                for (const Filled& f : fillOnThreads({{3 * kMiB, ahead}, {5 * kMiB, ahead}, {0}}))
                    QVERIFY(f.intact);
    }
};

QTEST_GUILESS_MAIN(TestHeapWarming)
#include "test_heap_warming.moc"
