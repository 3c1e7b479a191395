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

} // namespace platform
