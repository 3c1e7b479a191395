#include "platform/heap_warming.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

WarmHeap::~WarmHeap() {
    for (void* block : kept_)
        std::free(block);
}

HeapMargin::HeapMargin(HeapMargin&& other) noexcept
    : kept_(std::exchange(other.kept_, nullptr)), from_(std::exchange(other.from_, 0)),
      to_(std::exchange(other.to_, 0)) {}

HeapMargin::~HeapMargin() {
    std::free(kept_);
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

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL and the pages come as touched
#endif

HeapMargin growThreadHeap(std::size_t bytes) {
    constexpr std::size_t kBlock = 112 * 1024; // carved from the heap, as above
    constexpr std::uintptr_t kGapAtMost = 256;
    constexpr std::uintptr_t kPage = 4096;
    HeapMargin out;
    if (bytes == 0)
        return out;
    std::vector<char*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    bool inOneRun = true;
    for (std::size_t covered = 0; covered < bytes; covered += kBlock) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        if (!block) {
            inOneRun = false;
            break;
        }
        if (!blocks.empty()) {
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            const auto previousEnd = reinterpret_cast<std::uintptr_t>(blocks.back()) + kBlock;
            if (at < previousEnd || at - previousEnd > kGapAtMost)
                inOneRun = false; // not the heap's next memory: nothing is kept
        }
        blocks.push_back(block);
        if (!inOneRun)
            break;
    }
    if (inOneRun && !blocks.empty())
        out.kept_ = std::malloc(16); // after the blocks: keeps them from being the heap's end once freed
    if (out.kept_) {
        out.from_ = (reinterpret_cast<std::uintptr_t>(blocks.front()) + kPage - 1) & ~(kPage - 1);
        out.to_ = (reinterpret_cast<std::uintptr_t>(blocks.back()) + kBlock) & ~(kPage - 1);
    }
    for (char* block : blocks)
        std::free(block);
    return out;
}

void HeapMargin::fill() const {
    // In pieces, so that other threads mapping memory meanwhile are not held up behind one long call.
    constexpr std::uintptr_t kPiece = 256 * 1024;
    for (std::uintptr_t at = from_; at < to_; at += kPiece)
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, to_ - at), MADV_POPULATE_WRITE) != 0)
            return; // an older system, or the heap gave that part back meanwhile: the rest comes as touched
}

#else

WarmHeap warmThreadHeap(std::size_t) {
    return {};
}

void HeapMargin::fill() const {}

HeapMargin growThreadHeap(std::size_t) {
    return {};
}

#endif

} // namespace platform
