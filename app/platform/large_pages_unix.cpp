#include "platform/large_pages.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

#if defined(__linux__)
namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL and the pages come as touched
#endif

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

struct Span {
    std::uintptr_t begin = 0, end = 0;
};

// The whole large pages inside [data, data + size).
Span largePagesIn(void* data, std::size_t size) {
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const Span span{(first + kLargePage - 1) & ~(kLargePage - 1), (first + size) & ~(kLargePage - 1)};
    return span.begin < span.end ? span : Span{};
}

} // namespace

std::size_t largeBlockSize(std::size_t n) {
    constexpr std::size_t kHeaderRoom = 128; // more than the allocator's header and a string's terminator
    if (n < (std::size_t(1) << 20))
        return n;
    return ((n + kHeaderRoom + kLargePage - 1) & ~(kLargePage - 1)) - kHeaderRoom;
}

void preferLargePages(void* data, std::size_t size) {
    if (const Span span = largePagesIn(data, size); span.begin)
        madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
}

void preferLargePages(void* data, std::size_t size, std::size_t used) {
    const Span span = largePagesIn(data, size);
    if (!span.begin)
        return;
    madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
    // The large pages the used part reaches into (each is put in place whole when touched anyway).
    const std::uintptr_t usedEnd =
        std::min(span.end, (reinterpret_cast<std::uintptr_t>(data) + used + kLargePage - 1) & ~(kLargePage - 1));
    if (usedEnd > span.begin)
        madvise(reinterpret_cast<void*>(span.begin), usedEnd - span.begin, MADV_POPULATE_WRITE);
}
#else
std::size_t largeBlockSize(std::size_t n) {
    return n;
}
void preferLargePages(void*, std::size_t) {}
void preferLargePages(void*, std::size_t, std::size_t) {}
#endif

} // namespace platform
