/*
 * Reports only whether the file exists; no permission is changed here.
 */
#include "platform/program_file.h"

#include <QFile>

namespace platform {

QString programFileSuffix() {
    return QStringLiteral(".exe");
}

bool makeRunnableByOwner(const QString& file) {
    return QFile::exists(file);
}

} // namespace platform
