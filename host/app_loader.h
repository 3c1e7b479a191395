#pragma once

#include "engine/engine_context.h"

#include <QLibrary>
#include <QString>

#include <memory>

// Loads data/app.so from the folder of the running executable (never the current directory)
// and resolves its entry points. load() needs no application object and may run on another thread than the
// one that made the loader (the library object is made here, so it belongs to the loader's thread).
class AppLoader final {
public:
    explicit AppLoader(const QString& executableDir);

    bool load(); // false with error() set when the library or symbol is missing
    // Starts the app's work that needs no application object (the library's optional velmora_app_prepare).
    void prepare() const;
    VelmoraAppMainFn entry() const { return entry_; }
    QString dataDir() const { return dataDir_; }
    QString error() const { return error_; }

private:
    QString dataDir_;
    QString path_;
    std::unique_ptr<QLibrary> library_;
    VelmoraAppMainFn entry_ = nullptr;
    VelmoraAppPrepareFn prepare_ = nullptr;
    QString error_;
};
