#pragma once

#include <cstddef>
#include <cstdint>

// While the program starts, its main thread allocates a few megabytes on the heap, and every fresh 4 KiB page it
// first touches is a page fault, served far more slowly than the work done on the page. A HeapAhead, made at the
// start of main(), grows the main thread's heap by `bytes` at once; fill(), called on another thread, puts the
// heap's pages in place, so that the main thread's allocations land on pages already there. The margin stays a free
// block of the heap (not returned to the system as the heap's free end would be) until the app first gives freed
// memory back after its first frame, which returns what was not used. No setting of the allocator is changed for
// good, so the other threads' heaps are not affected. Where the system allocator is not glibc's on Linux (or is
// replaced, as under a sanitiser) it does nothing.
class HeapAhead {
public:
    explicit HeapAhead(std::size_t bytes);
    HeapAhead(const HeapAhead&) = delete;
    HeapAhead& operator=(const HeapAhead&) = delete;

    // Puts in place every page of the heap as a write would, without writing (the main thread may be using them):
    // the margin, and the pages in use that a fork of the process left shared with its copy (each would otherwise be
    // copied or claimed back on its next write). Safe to call from any thread, at any time, more than once.
    void fill() const;

private:
    std::uintptr_t heldEnd_ = 0; // where the block holding the heap's end begins; 0 when the heap was not grown
};
