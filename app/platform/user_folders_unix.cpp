/*
 * Prefers the XDG variable, ignores it when relative, as the XDG specification asks, and otherwise
 * builds the default under HOME.
 */
#include "platform/user_folders.h"

#include <QDir>

namespace platform {

QString userDataFolder() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return {};
    return QDir(home).filePath(QStringLiteral(".local/share"));
}

} // namespace platform
