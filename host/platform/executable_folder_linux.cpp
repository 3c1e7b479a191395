/*
 * Resolves the /proc/self/exe link to find the running program's folder.
 */
#include "platform/executable_folder.h"

#include <QFileInfo>

QString executableFolder() {
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    const QString path = executable.symLinkTarget();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}
