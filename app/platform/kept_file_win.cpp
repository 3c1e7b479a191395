// Windows keeps no document file open for reading back: a file held open there can block the rename that puts the
// next document in place. The caller keeps the bytes in memory instead.
#include "platform/kept_file.h"

#include <stdexcept>

namespace platform {

std::shared_ptr<const KeptFile> KeptFile::open(const QString&) {
    return nullptr;
}

KeptFile::~KeptFile() = default;

bool KeptFile::unchanged() const {
    return false;
}

bool KeptFile::read(std::size_t, std::size_t, char*) const {
    return false;
}

std::string KeptFile::readAll() const {
    throw std::runtime_error("no kept files on this system");
}

bool KeptFile::holds(std::string_view) const {
    return false;
}

} // namespace platform
