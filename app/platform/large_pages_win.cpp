#include "platform/large_pages.h"

namespace platform {

// Large pages on Windows need a privilege users do not hold: blocks keep the pages they have.
std::size_t largeBlockSize(std::size_t n) {
    return n;
}
void preferLargePages(void*, std::size_t) {}
void preferLargePages(void*, std::size_t, std::size_t) {}

} // namespace platform
