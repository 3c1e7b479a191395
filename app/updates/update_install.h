#pragma once

#include "updates/update_info.h"

#include <QDir>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace updates {

// What installing needs from the running program, apart from the network and the file system.
struct InstallSteps {
    std::function<void(double)> progress;    // download progress, 0..1
    std::function<void()> save;              // write the notebook document
    std::function<QCoro::Task<void>()> sync; // a last sync pass; unset without a sync engine
    std::function<void()> quit;              // ask the host to quit completely (not waited for)
    QString folder = QDir::tempPath();       // where the installer is saved
    QString signer;                          // the expected installer signer
};

// Downloads the installer, checks its signature, saves and syncs the notebook, starts the installer and asks
// the host to quit. Nothing runs unless the offered version is newer than the running one and the signature
// holds. Fails with UpdateError (nothing started, no file left behind) at the first step that fails.
QCoro::Task<void> installUpdate(UpdateInfo info, InstallSteps steps);

} // namespace updates
