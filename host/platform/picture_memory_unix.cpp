#include "platform/picture_memory.h"

#if defined(__linux__)
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#endif

#if defined(__linux__)
namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL and the pages come as touched
#endif

constexpr std::size_t kLargePage = std::size_t(2) << 20;

struct Mapping {
    void* at;
    std::size_t size;
};

void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->at, mapping->size);
    delete mapping;
}

// Whole large pages, on a large-page boundary: mapped with one large page to spare, the spare cut off.
void* mapLargePages(std::size_t size) {
    const std::size_t spare = size + kLargePage;
    void* mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (first + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > first)
        munmap(mapped, aligned - first);
    if (const std::uintptr_t end = aligned + size; end < first + spare)
        munmap(reinterpret_cast<void*>(end), first + spare - end);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    // A large page per call: the system holds the program's memory map through each, and the interface thread,
    // loading libraries or growing its heap meanwhile, waits for the call to end.
    for (std::size_t at = 0; at < size; at += kLargePage)
        if (madvise(static_cast<char*>(block) + at, std::min(kLargePage, size - at), MADV_POPULATE_WRITE) != 0)
            break; // not supported here: the pages come as touched
    return block;
}

} // namespace

QImage pictureOnLargePages(QSize size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth != 32)
        return QImage(size, format);
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    const std::size_t mapped = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* block = mapLargePages(mapped);
    if (!block)
        return QImage(size, format);
    return QImage(static_cast<uchar*>(block), size.width(), size.height(), bytesPerLine, format, unmap,
                  new Mapping{block, mapped});
}
#else
QImage pictureOnLargePages(QSize size, QImage::Format format) {
    return QImage(size, format);
}
#endif
