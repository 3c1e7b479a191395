/*
 * Carries out the steps of a durable save with POSIX calls: data is written and flushed, an old
 * file is kept through a hard link or a copy, a rename swaps names, and a folder flush makes the
 * renames last. Descriptors belong to an owner object that closes them when an exception passes,
 * and failures become exceptions with the errno text. The data flush has to come before the
 * rename, or a crash could leave the final name on incomplete data.
 */
#include "platform/safe_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace safe_file {
namespace {
// The error number is an argument so that it is read at the call, before building the message or
// closing a descriptor can overwrite errno.
[[noreturn]] void fail(const char* what, const QString& path, int err) {
    throw std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(err));
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Gives up ownership, so the destructor does not close the descriptor a second time; used
    // where the result of close itself must be checked.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

void writeAll(int fd, std::string_view data, const QString& path) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may take fewer bytes than offered: of 100 bytes with 60 taken, the next round
        // offers the last 40. A call interrupted by a signal took nothing and is repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", path, errno);
        }
        p += n;
        left -= std::size_t(n);
    }
}

void copyFile(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail("cannot open", from, errno);
    Fd out(::open(dst.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0)
        fail("cannot create", to, errno);
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read", from, errno);
        }
        if (n == 0)
            break;
        writeAll(out.get(), std::string_view(buf, std::size_t(n)), to);
    }
    // Some file systems report a delayed write error only at close, so it is done by hand and
    // checked.
    if (::close(out.release()) != 0)
        fail("cannot close", to, errno);
}
} // namespace

std::string readAll(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    Fd fd(::open(name.constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        fail("cannot read", path, errno);
    std::string text;
    // The size is only a hint for the first allocation: reading goes on to the end of the file, so
    // one that has grown since is still read whole.
    text.reserve(std::size_t(st.st_size) + 64);
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read", path, errno);
        }
        if (n == 0)
            break;
        text.append(buf, std::size_t(n));
    }
    if (text.capacity() < text.size() + 64)
        text.reserve(text.size() + 64);
    return text;
}

void writeDurably(const QString& path, std::string_view data) {
    const QByteArray name = QFile::encodeName(path);
    Fd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        fail("cannot create", path, errno);
    try {
        // In slices, each sent on its way to the disk as soon as it is written, so the disk works while the rest
        // is still being copied and the flush below waits for less. The flush alone vouches for the data.
        constexpr std::size_t slice = std::size_t(1) << 20;
        // Data of 2.5 MiB goes out as slices of 1, 1 and 0.5 MiB. Empty data skips the loop and
        // still leaves a flushed, empty file.
        for (std::size_t at = 0; at < data.size(); at += slice) {
            const std::size_t n = std::min(slice, data.size() - at);
            writeAll(fd.get(), data.substr(at, n), path);
#ifdef __linux__
            if (data.size() > slice)
                ::sync_file_range(fd.get(), off64_t(at), off64_t(n), SYNC_FILE_RANGE_WRITE);
#endif
        }
        if (::fsync(fd.get()) != 0)
            fail("cannot flush", path, errno);
        if (::close(fd.release()) != 0)
            fail("cannot close", path, errno);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
}

void keepPreviousAs(const QString& path, const QString& backup) {
    const QByteArray src = QFile::encodeName(path), dst = QFile::encodeName(backup);
    // link refuses a name that exists, so the older backup goes first; having none is fine.
    if (::unlink(dst.constData()) != 0 && errno != ENOENT)
        fail("cannot replace", backup, errno);
    // Both names now lead to the same file. Renaming another file over path later moves only that
    // name, so backup keeps the old text.
    if (::link(src.constData(), dst.constData()) == 0)
        return;
    copyFile(path, backup);
}

void replace(const QString& from, const QString& to) {
    // rename works only within one file system, so both paths must be on the same one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail("cannot rename to", to, errno);
}

void syncFolder(const QString& dir) {
    Fd fd(::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open folder", dir, errno);
    if (::fsync(fd.get()) != 0)
        fail("cannot flush folder", dir, errno);
}

} // namespace safe_file
