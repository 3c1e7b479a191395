#include "sync/sync_startup.h"

#include "core/deployment.h"
#include "sync/velmora_sync.h"

#include <QCoreApplication>
#include <QFile>

void startSyncEngine(const std::optional<QString>& syncFile) {
    // A certificate file that cannot be read leaves the pin empty: every call is then refused as offline.
    // A build without one names none (and an empty name is not tried, which Qt would warn about).
    QByteArray pem;
    if (const QString certFile = deployment::syncCertFile(); !certFile.isEmpty()) {
        QFile cert(certFile);
        if (cert.open(QIODevice::ReadOnly))
            pem = cert.readAll();
    }
    auto api = std::make_shared<HttpVelmoraApi>(deployment::syncUrl(), pem);
    auto* engine = new VelmoraSync(std::move(api), syncFile, QCoreApplication::instance());
    engine->load();
    appSync = engine;
}
