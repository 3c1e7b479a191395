/*
 * Stands between a downloaded installer and its launch: verifyInstaller either completes or
 * removes the file and throws, and runInstaller checks no signature itself, so it may be called
 * only after the former has completed for the same path.
 */
#include "updates/installer_check.h"

#include "platform/installer_signature.h"
#include "platform/program_file.h"
#include "updates/update_error.h"

#include <QFile>
#include <QProcess>

namespace updates {

QCoro::Task<void> verifyInstaller(UpdateInfo info, QString file, QString signer, RequestLimits limits) {
    QByteArray signature;
    // Stays true where no detached signature is used: verify then gets an empty signature, and a
    // refusal is reported as a mismatch, not as a missing signature.
    bool fetched = true;
    if (installer_signature::usesDetachedSignature()) {
        const auto answer =
            co_await fetchBody(QUrl(info.installerUrl + QStringLiteral(".sig")), limits, kMaxSignatureBytes);
        fetched = answer && answer->status == 200;
        if (fetched)
            signature = answer->body;
    }
    if (!fetched || !installer_signature::verify(file, signature, signer)) {
        QFile::remove(file);
        throw UpdateError(fetched ? "installer signature does not match" : "installer signature missing");
    }
}

void runInstaller(const QString& file) {
    if (!platform::makeRunnableByOwner(file))
        throw UpdateError("installer cannot be made executable");
    const QStringList arguments{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                QStringLiteral("/NORESTART")};
    if (!QProcess::startDetached(file, arguments))
        throw UpdateError("installer did not start");
}

} // namespace updates
