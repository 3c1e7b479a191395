#include "platform/heap_warming.h"

namespace platform {

WarmHeap::~WarmHeap() = default; // nothing is kept: the heap is not warmed here

WarmHeap warmThreadHeap(std::size_t) {
    return {};
}

} // namespace platform
