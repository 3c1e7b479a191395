#pragma once

#include <cstddef>

namespace platform {

// Large buffers that are filled once, right after they are allocated (the document's text as read, a parser's
// buffers), cost one page fault per 4 KiB page touched when backed by ordinary pages: thousands of faults for a
// document of megabytes, each of which the system takes far longer to serve than the copy into it. These ask for
// large pages (2 MiB, transparent huge pages on Linux) for the part of a block that whole large pages cover, so
// filling it takes a fault per 2 MiB. The block must come straight from the system (the allocator maps blocks
// from half a megabyte on their own pages: returnLargeBlocksAtOnce) and not be touched yet. Nothing happens
// where the system offers no such pages or refuses; the memory stays what it was either way.

// The size to allocate for a block of at least n bytes that should lie on large pages: from a megabyte on, rounded
// up to whole large pages less room for the allocator's header, so the allocator asks the system for whole large
// pages, which the system then places on a large-page boundary (no partly covered page at its start); n otherwise.
std::size_t largeBlockSize(std::size_t n);

// The block's large-page part gets large pages as it is touched.
void preferLargePages(void* data, std::size_t size);
// The same, for a block about to be written through: the part of its first `used` bytes on ordinary pages (a block
// too small for large pages, or the parts of one before its first and after its last large page) is put in place
// at once, one call to the system instead of a fault per 4 KiB page. Its large pages come whole as touched, a fault
// per 2 MiB; the first one at once where the allocator's header already sits in it.
void preferLargePages(void* data, std::size_t size, std::size_t used);

} // namespace platform
