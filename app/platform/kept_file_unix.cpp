/*
 * Reads a file back through one descriptor held from open to destruction. open records the size
 * and modification time, unchanged compares them with a new fstat, and read and holds check this
 * on both sides of their pread loops. readAll builds on read and turns its failure into an
 * exception.
 */
#include "platform/kept_file.h"
#include "platform/large_pages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

long long modifiedNsOf(const struct stat& st) {
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// Reads exactly n bytes at offset at; false on an error or an early end.
bool readExactly(int fd, std::size_t at, std::size_t n, char* out) {
    // pread may return less than asked: with n = 10 and got = 4, the next turn reads 6 bytes from
    // at + 4.
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, n, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        at += std::size_t(got);
        n -= std::size_t(got);
    }
    return true;
}

} // namespace

std::shared_ptr<const KeptFile> KeptFile::open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Asks the descriptor, not the path, so a rename after the open cannot supply another file's
    // values.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const KeptFile>(new KeptFile(fd, path, std::size_t(st.st_size), modifiedNsOf(st)));
}

KeptFile::~KeptFile() {
    ::close(handle_);
}

bool KeptFile::unchanged() const {
    struct stat st {};
    return ::fstat(handle_, &st) == 0 && std::size_t(st.st_size) == size_ && modifiedNsOf(st) == modifiedNs_;
}

bool KeptFile::read(std::size_t at, std::size_t n, char* out) const {
    // Subtracting avoids the wrap that at + n could have: with size 100 and at 90, n = 20 exceeds
    // the 10 left.
    if (at > size_ || n > size_ - at)
        return false;
    return unchanged() && readExactly(handle_, at, n, out) && unchanged();
}

std::string KeptFile::readAll() const {
    std::string text;
    // Room for a parser's look-ahead past the end; a large text is put on large pages before it is written.
    text.reserve(largeBlockSize(size_ + 64));
    // Must come before resize, which writes zeros and so touches the pages; the reserved capacity
    // keeps resize from moving the block.
    preferLargePages(text.data(), text.capacity(), size_);
    text.resize(size_);
    if (!read(0, size_, text.data()))
        throw std::runtime_error("cannot read " + path_.toStdString() + ": it changed while it was read");
    return text;
}

bool KeptFile::holds(std::string_view text) const {
    if (text.size() != size_ || !unchanged())
        return false;
    // Bounds the extra memory to 1 MiB: a file of 2.5 MiB is compared in three slices, stopping at
    // the first difference.
    constexpr std::size_t slice = std::size_t(1) << 20;
    std::string buffer(std::min(slice, size_), '\0');
    for (std::size_t at = 0; at < size_; at += slice) {
        const std::size_t n = std::min(slice, size_ - at);
        if (!readExactly(handle_, at, n, buffer.data()) || text.compare(at, n, std::string_view(buffer.data(), n)) != 0)
            return false;
    }
    return unchanged();
}

} // namespace platform
