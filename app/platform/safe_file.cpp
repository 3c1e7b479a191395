#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>

namespace safe_file {

void replaceDurably(const QString& path, std::string_view data, const std::optional<QString>& backup) {
    const QString tmp = path + QStringLiteral(".tmp");
    try {
        writeDurably(tmp, data);
        if (backup && QFileInfo::exists(path))
            keepPreviousAs(path, *backup);
        replace(tmp, path);
        syncFolder(QFileInfo(path).absolutePath());
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

} // namespace safe_file
