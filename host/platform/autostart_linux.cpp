/*
 * Writes or removes the desktop entry that starts the program with the session.
 */
#include "platform/autostart.h"

#include "platform/config_folder.h"
#include "platform/desktop_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace autostart {

void set(bool on) {
    const QString entry = QDir(autostartFolder()).filePath(QStringLiteral("Tarnwick.desktop"));
    if (!on) {
        QFile::remove(entry); // already gone is fine
        return;
    }
    const std::string text = desktop_entry::autostartText(QCoreApplication::applicationFilePath().toStdString());
    // The text is empty when the path holds a line break; an older entry then stays.
    if (text.empty() || !QDir().mkpath(autostartFolder()))
        return;
    // QSaveFile replaces the entry only at commit(), so a failed write leaves the older one whole.
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.commit();
}

} // namespace autostart
