#include "platform/heap_warming.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

WarmHeap::~WarmHeap() {
    for (void* block : kept_)
        std::free(block);
}

#if defined(__linux__)

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1; older systems answer EINVAL and nothing is put in place
#endif

WarmHeap warmThreadHeap(std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    // Under the allocator's smallest threshold for blocks mapped on their own (128 KiB), so it carves them from
    // the heap; the allocator's own header before each is well under kGapAtMost.
    constexpr std::size_t kBlock = 112 * 1024;
    constexpr std::uintptr_t kGapAtMost = 256;
    const std::size_t largePages = (bytes + kLargePage / 2) / kLargePage;
    WarmHeap out;
    if (largePages == 0)
        return out;

    // Blocks one right after another, until they reach past the last large page wanted.
    std::vector<char*> blocks;
    blocks.reserve((largePages + 1) * (kLargePage / kBlock) + 1);
    std::uintptr_t from = 0, to = 0; // the large pages wanted
    bool inOneRun = true;
    for (;;) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        if (!block) {
            inOneRun = false;
            break;
        }
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        if (!blocks.empty()) {
            const auto previousEnd = reinterpret_cast<std::uintptr_t>(blocks.back()) + kBlock;
            if (at < previousEnd || at - previousEnd > kGapAtMost)
                inOneRun = false; // not the heap's next memory: nothing is put in place
        }
        blocks.push_back(block);
        if (!inOneRun)
            break;
        if (!from) {
            from = (at + kLargePage - 1) & ~(kLargePage - 1);
            to = from + largePages * kLargePage;
        }
        if (at + kBlock >= to)
            break;
    }

    const bool placed = inOneRun && madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE) == 0;
    if (!placed) {
        for (char* block : blocks)
            std::free(block);
        return out;
    }
    // The blocks before the first large page stay allocated, so the freed memory starts on it.
    for (char* block : blocks) {
        if (reinterpret_cast<std::uintptr_t>(block) < from)
            out.kept_.push_back(block);
    }
    if (void* after = std::malloc(16))
        out.kept_.push_back(after); // keeps the freed part from being the end of the heap
    for (char* block : blocks) {
        if (reinterpret_cast<std::uintptr_t>(block) >= from)
            std::free(block);
    }
    return out;
}

#else

WarmHeap warmThreadHeap(std::size_t) {
    return {};
}

#endif

} // namespace platform
