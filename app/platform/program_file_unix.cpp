/*
 * Sets the owner's read, write and run rights and clears those of everyone else.
 */
#include "platform/program_file.h"

#include <QFile>

namespace platform {

QString programFileSuffix() {
    return {};
}

bool makeRunnableByOwner(const QString& file) {
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace platform
