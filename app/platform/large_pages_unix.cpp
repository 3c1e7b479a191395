#include "platform/large_pages.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

#if defined(__linux__)
namespace {

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1; older systems answer EINVAL and the page fills as touched
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL and the pages come as touched
#endif

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kPiece = 256 * 1024; // of ordinary pages put in place in one call

struct Span {
    std::uintptr_t begin = 0, end = 0;
};

constexpr std::size_t kHeaderRoom = 128; // more than the allocator's header and a string's terminator

// The whole large pages inside [data, data + size), with the one data starts in when data lies no further than the
// allocator's header past its boundary: a block of largeBlockSize bytes starts there, its mapping at the boundary
// with only the allocator's header before it. Asking for large pages never changes memory, so a page that begins
// with another block's last bytes is no harm either.
Span largePagesIn(void* data, std::size_t size) {
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t boundary = first & ~(kLargePage - 1);
    const Span span{first - boundary <= kHeaderRoom ? boundary : boundary + kLargePage,
                    (first + size) & ~(kLargePage - 1)};
    return span.begin < span.end ? span : Span{};
}

// Puts [from, to) in place as a write would, a piece at a time. The system holds the program's memory map for
// reading through each call, and a thread that changes the map (a library loaded, a heap grown) waits for the call
// to end, with every other thread's page fault queued behind that thread: short calls keep those waits short.
void putInPlace(std::uintptr_t from, std::uintptr_t to) {
    for (std::uintptr_t at = from; at < to; at += kPiece)
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, to - at), MADV_POPULATE_WRITE) != 0)
            return; // not supported here: the pages come as touched
}

// Whether the span's first large page is the one data starts in (data just past the allocator's header).
bool startsBefore(const Span& span, void* data) {
    return span.begin && span.begin < reinterpret_cast<std::uintptr_t>(data);
}

} // namespace

std::size_t largeBlockSize(std::size_t n) {
    if (n < (std::size_t(1) << 20))
        return n;
    return ((n + kHeaderRoom + kLargePage - 1) & ~(kLargePage - 1)) - kHeaderRoom;
}

void preferLargePages(void* data, std::size_t size) {
    if (const Span span = largePagesIn(data, size); span.begin)
        madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
}

void preferLargePages(void* data, std::size_t size, std::size_t used) {
    used = std::min(used, size);
    const Span span = largePagesIn(data, size);
    // The used part's ordinary pages, outside the large pages: the block's head up to its first large page (a block
    // the allocator did not place on a large page's boundary), its tail after the last, or all of it (a block too
    // small for any). Put in place ahead: each touched one by one would be a fault.
    const auto first = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
    const auto usedEnd = (reinterpret_cast<std::uintptr_t>(data) + used + kPage - 1) & ~(kPage - 1);
    if (used > 0) {
        putInPlace(first, span.begin ? std::min(usedEnd, span.begin) : usedEnd);
        if (span.begin)
            putInPlace(std::max(first, span.end), usedEnd);
    }
    if (!span.begin)
        return;
    madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
    // The allocator wrote its header into the first page before the block was handed out, so that page is mapped
    // on its own and the rest of its large page could only be filled 4 KiB at a time (512 faults, each served far
    // more slowly than the copy into it): it is made a large page at once instead, the header's bytes copied over.
    if (startsBefore(span, data) && used > 0)
        madvise(reinterpret_cast<void*>(span.begin), kLargePage, MADV_COLLAPSE);
    // The other large pages come whole at their first touch, a fault each. Put in place ahead they would cost the
    // same, but the system would hold the program's memory map through the call, which page faults do not take.
}
#else
std::size_t largeBlockSize(std::size_t n) {
    return n;
}
void preferLargePages(void*, std::size_t) {}
void preferLargePages(void*, std::size_t, std::size_t) {}
#endif

} // namespace platform
