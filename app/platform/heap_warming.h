#pragma once

#include <cstddef>
#include <cstdint>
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

// This thread's heap grown by about `bytes` ahead on ordinary pages, for a thread with other work to do before it
// fills its heap with many small records (reading and parsing the text they come from). Blocks are carved from the
// heap one after another as above and freed, a small one after them kept so the allocator keeps the freed part for
// this thread's next allocations; fill() then puts its pages in place in one call per piece, as writes would but
// without writing, and may run on another thread while this one works. Nothing is grown where the allocator does
// not carve blocks from a heap one after another (another allocator, a sanitiser's).
class HeapMargin {
public:
    HeapMargin() = default;
    HeapMargin(HeapMargin&& other) noexcept;
    HeapMargin& operator=(HeapMargin&&) = delete;
    ~HeapMargin(); // frees the block kept after the margin

    bool grown() const { return to_ > from_; }
    void fill() const; // any thread, at any time: a page the heap gave back meanwhile ends it

private:
    friend HeapMargin growThreadHeap(std::size_t bytes);
    void* kept_ = nullptr;
    std::uintptr_t from_ = 0, to_ = 0;
};

HeapMargin growThreadHeap(std::size_t bytes);

} // namespace platform
