#include "platform/heap_ahead.h"

// The Windows heap commits and grows its own way; nothing is done ahead there.
HeapAhead::HeapAhead(std::size_t) {}

void HeapAhead::fill() const {}
