#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void releaseFreedMemory() {
    _heapmin();
}

} // namespace platform
