#pragma once

#include "updates/timed_get.h"
#include "updates/update_info.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace updates {

// The detached signature is a few dozen bytes: 10 s to connect and 20 s to the head, and nothing larger read.
inline constexpr RequestLimits kSignatureLimits{10'000, 20'000, 20'000};
inline constexpr qint64 kMaxSignatureBytes = 4096;

// Checks a downloaded installer before anything runs it: where installers carry a detached signature, fetches
// "<installer URL>.sig" and checks it against signer; on Windows checks the installer's own code signature.
// A failed check deletes the file and fails with UpdateError, like a failed download.
QCoro::Task<void> verifyInstaller(UpdateInfo info, QString file, QString signer,
                                  RequestLimits limits = kSignatureLimits);

// Starts the verified installer as a new process with "/SILENT", "/SUPPRESSMSGBOXES" and "/NORESTART", and does
// not wait for it. Elsewhere than on Windows the file is first made executable by its owner (it was saved
// without that right). Fails with UpdateError when the process cannot be started.
void runInstaller(const QString& file);

} // namespace updates
