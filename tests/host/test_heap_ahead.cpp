// The heap grown ahead and filled: what the thread that made it allocates next (a few megabytes in ordinary small
// blocks, freed and allocated again as a start does) finds its pages already in place, the margin is kept while
// blocks come and go, and after a fork of the process the blocks in use are writable again without a fault each.
// Page faults are counted per thread by the system, so the figures do not depend on the machine's load.

#include "platform/heap_ahead.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kUse = std::size_t(4) << 20;

long faultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Blocks of the sizes a start allocates (well under glibc's own-mapping size), `bytes` in all, written through.
struct Block {
    void* at;
    std::size_t size;
};

std::vector<Block> allocate(std::size_t bytes) {
    std::vector<Block> blocks;
    blocks.reserve(bytes / 1024);
    std::size_t used = 0;
    for (std::size_t size = 48; used < bytes; size = size * 7 % 60000 + 48) {
        void* block = std::malloc(size);
        std::memset(block, 0x5a, size);
        blocks.push_back({block, size});
        used += size;
    }
    return blocks;
}

void release(const std::vector<Block>& blocks) {
    for (const Block& block : blocks)
        std::free(block.at);
}

// The page faults this thread takes to allocate and write `bytes`; the blocks are freed after.
long faultsToUse(std::size_t bytes) {
    const long before = faultsOfThisThread();
    const std::vector<Block> blocks = allocate(bytes);
    const long faults = faultsOfThisThread() - before;
    release(blocks);
    return faults;
}

// The page faults this thread takes to write all the blocks once more.
long faultsToWriteAgain(const std::vector<Block>& blocks) {
    const long before = faultsOfThisThread();
    for (const Block& block : blocks)
        std::memset(block.at, 0xa5, block.size);
    return faultsOfThisThread() - before;
}

void forkAndReap() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
}

QString figures(long faults, long control) {
    return QStringLiteral("%1 faults, %2 without").arg(faults).arg(control);
}

} // namespace

class HeapAheadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitiser's allocator answers malloc: there is no glibc heap to grow");
#elif !defined(__linux__) || !defined(__GLIBC__)
        QSKIP("the heap is grown ahead on Linux with glibc only");
#endif
    }

    // The controls first (each test function runs once, in order, in this process): what the same use costs on a
    // heap not grown ahead, fresh and after a fork.
    void allocationsLandOnPagesInPlace() {
        const long fresh = faultsToUse(kUse);
        QVERIFY2(fresh > long(kUse / 4096 / 2), qPrintable(QString::number(fresh)));

        const HeapAhead ahead(std::size_t(8) << 20);
        std::thread(&HeapAhead::fill, &ahead).join();
        const long first = faultsToUse(kUse);
        const long again = faultsToUse(kUse); // the freed blocks went back to the margin, which stays in place
        QVERIFY2(first < fresh / 10, qPrintable(figures(first, fresh)));
        QVERIFY2(again < fresh / 10, qPrintable(figures(again, fresh)));
    }

    void blocksInUseAreWritableAfterAFork() {
        const std::vector<Block> blocks = allocate(kUse);
        forkAndReap();
        const long shared = faultsToWriteAgain(blocks);
        QVERIFY2(shared > long(kUse / 4096 / 2), qPrintable(QString::number(shared)));

        forkAndReap();
        const HeapAhead ahead(std::size_t(1) << 20);
        std::thread(&HeapAhead::fill, &ahead).join();
        const long filled = faultsToWriteAgain(blocks);
        QVERIFY2(filled < shared / 10, qPrintable(figures(filled, shared)));
        release(blocks);
    }
};

QTEST_GUILESS_MAIN(HeapAheadTest)
#include "test_heap_ahead.moc"
