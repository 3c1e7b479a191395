#include "platform/safe_file.h"

#include <QFile>
#include <QFileInfo>

namespace safe_file {

QString pendingBackupOf(const QString& backup) {
    return backup + QStringLiteral(".new");
}

void replaceDurably(const QString& path, std::string_view data, const std::optional<QString>& backup) {
    const QString tmp = path + QStringLiteral(".tmp");
    try {
        writeDurably(tmp, data);
        // The old text is kept under a new name first and takes the backup's name only once the new text is in
        // place: dropping the older backup frees all its blocks, which takes milliseconds on a large file and
        // need not delay the new text. A crash in between leaves the new text in place and the older backup.
        const bool keep = backup && QFileInfo::exists(path);
        const QString kept = backup ? pendingBackupOf(*backup) : QString();
        if (keep)
            keepPreviousAs(path, kept);
        replace(tmp, path);
        if (keep)
            replace(kept, *backup);
        syncFolder(QFileInfo(path).absolutePath());
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

} // namespace safe_file
