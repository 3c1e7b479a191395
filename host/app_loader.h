#pragma once

#include "engine/engine_context.h"

#include <QLibrary>
#include <QString>

#include <memory>

// Loads data/app.so from the folder of the running executable (never the current directory)
// and resolves its entry point.
class AppLoader final {
public:
    explicit AppLoader(const QString& executableDir);

    bool load(); // false with error() set when the library or symbol is missing
    VelmoraAppMainFn entry() const { return entry_; }
    QString dataDir() const { return dataDir_; }
    QString error() const { return error_; }

private:
    QString dataDir_;
    std::unique_ptr<QLibrary> library_;
    VelmoraAppMainFn entry_ = nullptr;
    QString error_;
};
