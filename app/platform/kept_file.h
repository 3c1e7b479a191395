#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A file held open so that bytes it is known to hold can be read back from it instead of being kept in memory:
// the document file after it was read or written. A save never writes into the document file; it renames a new
// file over it, so the file held keeps its bytes, under whatever name, for as long as it is held. A program that
// wrote into it in place would move its size or its modification time, which every read compares, before and
// after reading, with what they were when the file was opened. (The change time is not compared: linking the
// file as the backup, which every save does, moves it without touching a byte.)
// Reads at an offset share no file position, so several threads may read at once.
class KeptFile {
public:
    // Opens path for reading. Null when it cannot be opened, or where this system keeps no files open this way
    // (the caller then keeps the bytes in memory).
    static std::shared_ptr<const KeptFile> open(const QString& path);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // The size the file had when opened.
    std::size_t size() const { return size_; }
    // Whether the file still looks as it did when opened (its size and modification time).
    bool unchanged() const;
    // Copies n bytes from offset at to out. False when the file changed since it was opened, before or during
    // the read, when the range lies beyond its size, or when the read fails.
    bool read(std::size_t at, std::size_t n, char* out) const;
    // The whole file, with spare capacity after it so a JSON parser may read past its end. Throws
    // std::runtime_error when it cannot be read whole or changed while it was read.
    std::string readAll() const;
    // Whether the file holds exactly text. False when it changed since it was opened or cannot be read.
    bool holds(std::string_view text) const;

private:
    KeptFile(int handle, QString path, std::size_t size, long long modifiedNs)
        : handle_(handle), path_(std::move(path)), size_(size), modifiedNs_(modifiedNs) {}

    int handle_;
    QString path_; // for messages only
    std::size_t size_;
    long long modifiedNs_;
};

} // namespace platform
