// Large pages for large buffers: asking for them never changes a byte of memory, inside the block or around it,
// whatever the block's size and alignment; the sizes to allocate keep what the caller asked for; and the document's
// text read through a kept file, which asks for them, is the file's bytes with the parser's room after them.

#include "platform/kept_file.h"
#include "platform/large_pages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

unsigned char patternAt(std::size_t i) {
    return static_cast<unsigned char>((i * 131) ^ (i >> 12));
}

} // namespace

class TestLargePages : public QObject {
    Q_OBJECT
private slots:
    void blockSizes_data() {
        QTest::addColumn<qulonglong>("asked");
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(4095), kMiB - 1, kMiB, 2 * kMiB - 128,
                              2 * kMiB - 127, 2 * kMiB, std::size_t(8688430 + 64), 10 * kMiB})
            QTest::addRow("%zu", n) << qulonglong(n);
    }
    void blockSizes() {
        QFETCH(qulonglong, asked);
        const std::size_t size = platform::largeBlockSize(asked);
        QVERIFY(size >= asked);
#if defined(__linux__)
        if (asked < kMiB) {
            QCOMPARE(size, std::size_t(asked)); // small blocks are not blown up
        } else {
            QCOMPARE((size + 128) % (2 * kMiB), std::size_t(0)); // whole large pages with the allocator's header
            QVERIFY(size - asked < 2 * kMiB);
        }
#endif
    }

    // Blocks at every alignment, with a used part before, at and past their end: the memory around and inside
    // keeps every byte, and stays writable.
    void memoryKeepsItsBytes_data() {
        QTest::addColumn<qulonglong>("offset");
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<qulonglong>("used");
        QTest::newRow("empty") << 0ull << 0ull << 0ull;
        QTest::newRow("less than a page") << 100ull << 3000ull << 3000ull;
        QTest::newRow("inside one large page") << 4096ull << qulonglong(kMiB) << 0ull;
        QTest::newRow("unaligned, nothing used") << 12345ull << qulonglong(7 * kMiB) << 0ull;
        QTest::newRow("unaligned, part used") << 12345ull << qulonglong(7 * kMiB) << qulonglong(3 * kMiB + 7);
        QTest::newRow("aligned, all used") << 0ull << qulonglong(6 * kMiB) << qulonglong(6 * kMiB);
        QTest::newRow("used past the end") << 777ull << qulonglong(5 * kMiB) << qulonglong(9 * kMiB);
    }
    void memoryKeepsItsBytes() {
        QFETCH(qulonglong, offset);
        QFETCH(qulonglong, size);
        QFETCH(qulonglong, used);
        const std::size_t total = 12 * kMiB;
        std::unique_ptr<unsigned char[]> memory(new unsigned char[total]);
        // Only the first half written: the rest of the block is as the allocator gave it, and must become readable
        // and writable like any memory.
        for (std::size_t i = 0; i < total / 2; ++i)
            memory[i] = patternAt(i);
        unsigned char* block = memory.get() + offset;
        if (used == 0)
            platform::preferLargePages(block, size);
        else
            platform::preferLargePages(block, size, used);
        for (std::size_t i = 0; i < total / 2; ++i)
            if (memory[i] != patternAt(i))
                QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(i);
        for (std::size_t i = 0; i < size; ++i)
            if (block[i] != static_cast<unsigned char>(i))
                QFAIL(qPrintable(QStringLiteral("block byte %1 not kept").arg(i)));
    }

    // A block as the allocator maps one of largeBlockSize bytes (on a large page's boundary, as the system places
    // such a mapping, with the allocator's header written before it) lies on large pages once filled, its first
    // large page too, and the header keeps its bytes: left to 4 KiB pages, that first page alone takes 512 faults.
    void blockAfterTheAllocatorsHeaderFillsInLargePages() {
#if defined(__linux__)
        QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        if (!enabled.open(QIODevice::ReadOnly) || enabled.readAll().contains("[never]"))
            QSKIP("no large pages on this system");
        const std::size_t mapped = 10 * kMiB;
        void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        const auto boundary = (reinterpret_cast<std::uintptr_t>(mapping) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
        unsigned char* header = reinterpret_cast<unsigned char*>(boundary);
        for (std::size_t i = 0; i < 16; ++i)
            header[i] = static_cast<unsigned char>(0xa0 + i);
        unsigned char* block = header + 16;
        const std::size_t size = 6 * kMiB - 16;
        platform::preferLargePages(block, size, size);
        std::memset(block, 1, size);
        bool headerKept = true;
        for (std::size_t i = 0; i < 16; ++i)
            headerKept = headerKept && header[i] == static_cast<unsigned char>(0xa0 + i);
        // The large pages backing the mapping part the block is in (its own, after the system split the mapping
        // where large pages were asked for), as the system reports them.
        qlonglong largeKiB = -1;
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QVERIFY(smaps.open(QIODevice::ReadOnly));
        bool inside = false;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            const int dash = line.indexOf('-');
            const int space = line.indexOf(' ');
            bool startOk = false, endOk = false;
            const qulonglong start = dash > 0 ? line.left(dash).toULongLong(&startOk, 16) : 0;
            const qulonglong end = space > dash ? line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16) : 0;
            if (startOk && endOk)
                inside = start <= boundary && boundary < end;
            else if (inside && line.startsWith("AnonHugePages:"))
                largeKiB = line.mid(14).trimmed().split(' ').first().toLongLong();
        }
        munmap(mapping, mapped);
        QVERIFY(headerKept);
        QCOMPARE(largeKiB, qlonglong(6 * 1024));
#else
        QSKIP("large pages are asked for on Linux only");
#endif
    }

    // The used part of a block is in place before anything is written to it where large pages do not cover it (a
    // small block; the head of a block not starting on a large page's boundary; the tail after its last large page),
    // and nothing far past the used part is: those pages would otherwise be a fault each as they are written. Whole
    // large pages come as touched, a fault per 2 MiB.
    void usedPartIsInPlace_data() {
        QTest::addColumn<qulonglong>("offset"); // of the block in a mapping that starts on a large page's boundary
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<qulonglong>("used");
        QTest::newRow("small block") << 100ull << qulonglong(kMiB) << qulonglong(300 * 1024 + 5);
        QTest::newRow("head before the first large page")
            << qulonglong(kMiB + kMiB / 2) << qulonglong(5 * kMiB) << qulonglong(3 * kMiB);
        QTest::newRow("tail after the last large page") << 16ull << qulonglong(5 * kMiB) << qulonglong(5 * kMiB);
    }
    void usedPartIsInPlace() {
#if defined(__linux__)
        QFETCH(qulonglong, offset);
        QFETCH(qulonglong, size);
        QFETCH(qulonglong, used);
        const std::size_t page = 4096;
        const std::size_t mapped = 12 * kMiB;
        void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        const auto boundary = (reinterpret_cast<std::uintptr_t>(mapping) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
        auto* block = reinterpret_cast<unsigned char*>(boundary + offset);
        platform::preferLargePages(block, size, used);
        // Residency of each page of the mapping, read before anything is written.
        std::vector<unsigned char> resident(mapped / page);
        QCOMPARE(mincore(mapping, mapped, resident.data()), 0);
        const auto pageOf = [&](const unsigned char* at) {
            return (reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(mapping)) / page;
        };
        // The block's whole large pages, as the allocator places a block on them (from a boundary at most its
        // header before the block, or else the next one).
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t largeFrom =
            (at & (2 * kMiB - 1)) <= 128 ? (at & ~(2 * kMiB - 1)) : ((at + 2 * kMiB - 1) & ~(2 * kMiB - 1));
        const std::uintptr_t largeTo = (at + size) & ~(2 * kMiB - 1);
        std::size_t missing = 0, ordinary = 0;
        for (std::size_t i = pageOf(block); i <= pageOf(block + used - 1); ++i) {
            const std::uintptr_t pageAt = reinterpret_cast<std::uintptr_t>(mapping) + i * page;
            if (largeFrom < largeTo && largeFrom <= pageAt && pageAt < largeTo)
                continue;
            ++ordinary;
            missing += (resident[i] & 1) ? 0 : 1;
        }
        const std::size_t farPast = pageOf(block + used) + 2 * kMiB / page + 1; // past the large page used ends in
        const bool farPastInPlace = farPast < resident.size() && (resident[farPast] & 1);
        munmap(mapping, mapped);
        QVERIFY(ordinary > 0);
        QCOMPARE(missing, std::size_t(0));
        QVERIFY(!farPastInPlace);
#else
        QSKIP("pages are put in place ahead on Linux only");
#endif
    }

    // The kept file's text (read into a block on large pages) is the file's bytes, with room after them for the
    // parser's look-ahead, at sizes on both sides of where large pages start.
    void keptFileReadsTheWholeText_data() {
        QTest::addColumn<qulonglong>("size");
        for (std::size_t n : {std::size_t(0), std::size_t(5000), kMiB - 64, kMiB, 2 * kMiB - 128 - 64, 2 * kMiB - 64,
                              std::size_t(8688430)})
            QTest::addRow("%zu", n) << qulonglong(n);
    }
    void keptFileReadsTheWholeText() {
        QFETCH(qulonglong, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("notebook_data.json"));
        std::string bytes(size, '\0');
        std::mt19937 random{unsigned(size)};
        for (char& c : bytes)
            c = static_cast<char>(random());
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        const auto kept = platform::KeptFile::open(path);
        if (!kept)
            QSKIP("this system keeps no files open");
        const std::string text = kept->readAll();
        QVERIFY(text == bytes);
        QVERIFY(text.capacity() >= text.size() + 64);
    }
};

QTEST_GUILESS_MAIN(TestLargePages)
#include "test_large_pages.moc"
