#pragma once

// What the account screens need in a test: a data folder of their own (APPDATA), the token key and home in a
// temporary folder, and appSync over the real server client (or over a closed local port when offline).

#include "core/app_storage.h"
#include "sync/velmora_sync.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace accounttest {

// A data folder of its own for the length of a test; the folder in use before comes back afterwards (folders
// nest: a second device's folder inside a test that has one).
struct DataFolder {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("APPDATA");
    DataFolder() {
        qputenv("APPDATA", dir.path().toUtf8());
        AppStorage::reload();
    }
    ~DataFolder() {
        qputenv("APPDATA", previous);
        AppStorage::reload();
    }
    QString path(const QString& name) const { return dir.filePath("Tarnwick/" + name); }
    QString document() const { return path("notebook_data.json"); }
    QString syncFile() const { return path("sync_state.json"); }
    void writeDocument(const QByteArray& text) {
        QDir().mkpath(dir.filePath("Tarnwick"));
        QFile f(document());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        AppStorage::reload();
    }
    // The file as it is once the saves handed to the save thread are written.
    QByteArray read(const QString& name) const {
        AppStorage::waitForSaves();
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// appSync for the length of a test.
struct ScopedEngine {
    std::unique_ptr<VelmoraSync> engine;
    ScopedEngine(std::shared_ptr<VelmoraApi> api, const QString& file) {
        engine = std::make_unique<VelmoraSync>(std::move(api), file);
        engine->load();
        engine->debounceMs = 20;
        appSync = engine.get();
    }
    // A pass still on its way finishes first: the engine lives for the whole run in the app, so its passes
    // expect it to outlive them.
    ~ScopedEngine() {
        QElapsedTimer waited;
        waited.start();
        while (engine->passRunning && waited.elapsed() < 30000)
            QTest::qWait(20);
        appSync = nullptr;
        engine.reset();
    }
    VelmoraSync* operator->() const { return engine.get(); }
};

// Token keys stay out of the real home.
inline void keepHomeInside(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
}

} // namespace accounttest
