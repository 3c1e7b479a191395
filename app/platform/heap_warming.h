#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// This thread's heap memory put in place ahead, on large pages, for what the thread is about to allocate. A block
// of a few megabytes filled with many small records otherwise faults in one fresh 4 KiB page after another while
// it is filled, each fault far slower than the writes into the page; on large pages (2 MiB, transparent huge pages
// on Linux) the same memory is put in place with one step per 2 MiB.
//
// warmThreadHeap allocates blocks small enough that the allocator carves them from this thread's heap, one after
// another, until they cover `bytes` (rounded to whole large pages) from a large-page boundary on; it has that part
// put in place on large pages and frees its blocks, keeping allocated the ones before the boundary and a small one
// after the part: so the freed part is the first free memory this thread's next allocations take, and the
// allocator keeps it instead of giving it back to the system. What it keeps is freed when the result goes, once the
// thread is done with the memory. Where large pages cannot be had, nothing is put in place and nothing is kept.
class WarmHeap {
public:
    WarmHeap() = default;
    WarmHeap(WarmHeap&& other) noexcept : kept_(std::move(other.kept_)) {}
    WarmHeap& operator=(WarmHeap&&) = delete;
    ~WarmHeap();

    // Whether memory was put in place.
    bool warm() const { return !kept_.empty(); }

private:
    friend WarmHeap warmThreadHeap(std::size_t bytes);
    std::vector<void*> kept_;
};

WarmHeap warmThreadHeap(std::size_t bytes);

} // namespace platform
