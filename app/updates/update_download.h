#pragma once

#include "updates/timed_get.h"
#include "updates/update_info.h"

#include <QDir>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace updates {

// An installer smaller than this is not a real one (an error page, a cut-off transfer).
inline constexpr qint64 kMinInstallerBytes = 1'048'576;

// 15 s to connect. The head and the pauses in the body get a minute each: the progress dialog cannot be
// dismissed, so a transfer that stalls must end in a failure rather than hold it open for ever.
inline constexpr RequestLimits kDownloadLimits{15'000, 60'000, 60'000};

// "VelmoraAI-Setup-" and the version, with the ending programs need here (".exe" on Windows).
QString installerFileName(const QString& version);

// Downloads the installer into folder (the system's temporary folder) as installerFileName(version).
// An older file of that name is removed and the new one created exclusively, readable and writable by its
// owner only. onProgress gets received ÷ declared length after each piece when the response declared a
// length. Fails with UpdateError ("status N" for a status other than 200, "download too small" under 1 MiB,
// or what went wrong on the way); a failed download leaves no file behind. Gives the file's path.
QCoro::Task<QString> downloadUpdate(UpdateInfo info, std::function<void(double)> onProgress,
                                    QString folder = QDir::tempPath(), RequestLimits limits = kDownloadLimits);

} // namespace updates
