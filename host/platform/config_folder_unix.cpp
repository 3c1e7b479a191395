#include "platform/config_folder.h"

#include <QDir>

namespace {

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are ignored, as the XDG base directory rules ask.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString tarnwickConfigFolder() {
    return QDir(configHome()).filePath(QStringLiteral("Tarnwick"));
}

QString autostartFolder() {
    return QDir(configHome()).filePath(QStringLiteral("autostart"));
}
