#include "updates/update_install.h"

#include "updates/installer_check.h"
#include "updates/update_download.h"
#include "updates/update_error.h"

#include <QFile>

namespace updates {

QCoro::Task<void> installUpdate(UpdateInfo info, InstallSteps steps) {
    // The offer was checked when the manifest was read; checked again here so that nothing older or equal is
    // ever installed, whoever hands this an UpdateInfo.
    if (compareVersions(info.version) <= 0)
        throw UpdateError("offered version is not newer");
    const QString file = co_await downloadUpdate(info, steps.progress, steps.folder);
    co_await verifyInstaller(info, file, steps.signer);
    if (steps.save)
        steps.save();
    if (steps.sync) {
        try {
            co_await steps.sync();
        } catch (...) {
            // A failed last sync is the sync's own business (it keeps the change pending); installing goes on.
        }
    }
    try {
        runInstaller(file);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    if (steps.quit)
        steps.quit();
}

} // namespace updates
