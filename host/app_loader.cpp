#include "app_loader.h"

#include <QDir>
#include <QFileInfo>

AppLoader::AppLoader(const QString& executableDir) : dataDir_(QDir(executableDir).filePath(QStringLiteral("data"))) {}

bool AppLoader::load() {
    const QString path = QDir(dataDir_).filePath(QStringLiteral("app.so"));
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) {
        error_ = QStringLiteral("app library not found: ") + path;
        return false;
    }
    library_ = std::make_unique<QLibrary>(path);
    if (!library_->load()) {
        error_ = library_->errorString();
        return false;
    }
    entry_ = reinterpret_cast<VelmoraAppMainFn>(library_->resolve(kVelmoraAppMainSymbol));
    if (!entry_) {
        error_ = QStringLiteral("entry point missing in ") + path;
        return false;
    }
    return true;
}
