/*
 * Locates the app library under the executable's data folder, opens it and looks up its entry
 * points. Until load() has resolved them, entry() is null and prepare() does nothing.
 */
#include "app_loader.h"

#include <QDir>
#include <QFileInfo>

AppLoader::AppLoader(const QString& executableDir)
    : dataDir_(QDir(executableDir).filePath(QStringLiteral("data"))),
      path_(QDir(dataDir_).filePath(QStringLiteral("app.so"))), library_(std::make_unique<QLibrary>(path_)) {}

bool AppLoader::load() {
    const QString& path = path_;
    // A bare name could make QLibrary search the system's library paths, so an absolute, existing
    // file is required.
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) {
        error_ = QStringLiteral("app library not found: ") + path;
        return false;
    }
    if (!library_->load()) {
        error_ = library_->errorString();
        return false;
    }
    entry_ = reinterpret_cast<VelmoraAppMainFn>(library_->resolve(kVelmoraAppMainSymbol));
    if (!entry_) {
        error_ = QStringLiteral("entry point missing in ") + path;
        return false;
    }
    // A null result here is no failure; prepare() checks for it.
    prepare_ = reinterpret_cast<VelmoraAppPrepareFn>(library_->resolve(kVelmoraAppPrepareSymbol));
    return true;
}

void AppLoader::prepare() const {
    if (prepare_)
        prepare_(kVelmoraEngineAbi);
}
