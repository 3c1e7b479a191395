#include "platform/heap_ahead.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#endif

#if defined(__linux__) && defined(__GLIBC__)
namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older systems answer EINVAL and the pages come as touched
#endif

constexpr std::size_t kPage = 4096;
constexpr std::size_t kMost = std::size_t(16) << 20;
constexpr int kGlibcMmapThreshold = 128 * 1024; // glibc's own at the start; the app sets its own later

// The heap's range as the system has it now ([heap] in the process's map), or nothing.
bool heapRange(std::uintptr_t& from, std::uintptr_t& to) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.endsWith("[heap]"))
            continue;
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        bool fromOk = false;
        bool toOk = false;
        from = line.left(dash).toULongLong(&fromOk, 16);
        to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
        return fromOk && toOk && from < to;
    }
    return false;
}

} // namespace

HeapAhead::HeapAhead(std::size_t bytes) {
    bytes = std::min(bytes, kMost);
    // A block of that size taken from the heap, which grows for it, then a second one of the same size, then the first
    // given back. Freed, the first stays a free block of the heap that the next allocations are carved from: as the
    // heap's free end it would be returned to the system at once (glibc keeps 128 KiB there), but the second, kept
    // for good and never touched beyond its first bytes, holds the end beyond it. The first came from the heap's end,
    // so no free block was as large, and the second comes from the end too, just after it. The app's give-back of
    // freed memory after its first frame returns the pages of the first still free then.
    if (mallopt(M_MMAP_THRESHOLD, int(bytes + kPage)) != 1)
        return; // another allocator answers malloc (a sanitiser's): its heap is not this one
    void* block = std::malloc(bytes);
    void* end = block ? std::malloc(bytes) : nullptr;
    __asm__ volatile("" : : "r"(block), "r"(end) : "memory"); // taken for real: the compiler may not drop them
    mallopt(M_MMAP_THRESHOLD, kGlibcMmapThreshold);
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const auto after = reinterpret_cast<std::uintptr_t>(end);
    if (after > first && after - first <= bytes + 64) {
        heldEnd_ = after & ~(kPage - 1);
        std::free(block);
        return;
    }
    std::free(end); // not just after the first (the heap could not grow in place): nothing is held
    std::free(block);
}

void HeapAhead::fill() const {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    if (!heldEnd_ || !heapRange(from, to))
        return;
    to = std::min(to, heldEnd_); // the block holding the end is never used
    // In pieces, so that the program's other threads mapping memory meanwhile (loading libraries) are not held up
    // behind one long call.
    constexpr std::uintptr_t kPiece = 256 * 1024;
    for (std::uintptr_t at = from; at < to; at += kPiece)
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, to - at), MADV_POPULATE_WRITE) != 0)
            return; // an older system, or the heap shrank meanwhile: the rest comes as touched
}
#else
HeapAhead::HeapAhead(std::size_t) {}

void HeapAhead::fill() const {}
#endif
