#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0); // every arena, also the pages of free chunks inside the heap
#endif
}

void returnLargeBlocksAtOnce() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 512 * 1024); // a fixed size also keeps the allocator from raising it
#endif
}

} // namespace platform
