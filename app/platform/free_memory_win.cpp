#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void releaseFreedMemory() {
    _heapmin();
}

void returnLargeBlocksAtOnce() {} // the Windows heap gives large blocks their own pages already

} // namespace platform
