#include "platform/heap_warming.h"

namespace platform {

WarmHeap::~WarmHeap() = default; // nothing is kept: the heap is not warmed here

WarmHeap warmThreadHeap(std::size_t) {
    return {};
}

HeapMargin::HeapMargin(HeapMargin&&) noexcept {}
HeapMargin::~HeapMargin() = default;
void HeapMargin::fill() const {}

HeapMargin growThreadHeap(std::size_t) {
    return {}; // the Windows heap is not grown ahead here
}

} // namespace platform
