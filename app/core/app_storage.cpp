#include "core/app_storage.h"

#include "core/clock.h"
#include "core/safe_file.h"

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
struct State {
    std::optional<QString> dataDir;
    std::optional<QString> file;
    std::shared_ptr<const notebook::Document> loaded;
    std::shared_ptr<const std::string> lastWritten;
    quint64 writtenGeneration = 0; // changes whenever lastWritten does
    quint64 savedRevision = 0;     // NotebookData revision whose text is lastWritten
    quint64 savedGeneration = 0;
};

State& state() {
    static State s;
    return s;
}

void setLastWritten(std::shared_ptr<const std::string> text) {
    state().lastWritten = std::move(text);
    ++state().writtenGeneration;
}

void diagnostic(const char* prefix, const std::string& error) {
    qWarning().noquote() << QString::fromUtf8(prefix) + QString::fromStdString(error);
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QString locateDataDir() {
    QString base = env("APPDATA");
#ifdef Q_OS_WIN
    if (base.isEmpty())
        base = env("HOME");
#else
    if (base.isEmpty()) {
        const QString xdg = env("XDG_DATA_HOME");
        if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
            base = xdg;
        else if (!env("HOME").isEmpty())
            base = QDir(env("HOME")).filePath(QStringLiteral(".local/share"));
    }
#endif
    if (base.isEmpty())
        base = QDir::currentPath();
    return QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("Tarnwick")));
}

QString inDataDir(const QString& name) {
    return QDir::toNativeSeparators(QDir(*state().dataDir).filePath(name));
}

QString millisText() {
    return QString::number(Clock::nowEpochMillis());
}
} // namespace

void AppStorage::init() {
    State& s = state();
    s.dataDir.reset();
    s.file.reset();
    try {
        const QString dir = locateDataDir();
        if (!QDir().mkpath(dir))
            throw std::runtime_error("cannot create the data folder " + dir.toStdString());
        s.dataDir = dir;
        s.file = inDataDir(QStringLiteral("notebook_data.json"));
        if (!QFileInfo::exists(*s.file))
            return;
        auto text = std::make_shared<const std::string>(safe_file::readAll(*s.file));
        auto document = notebook::Document::parse(text);
        if (document->kind() == notebook::Document::Kind::Object) {
            s.loaded = std::move(document);
            setLastWritten(std::move(text));
            return;
        }
        // Not UTF-8, not JSON, or not an object: set aside so it is not lost when the next save replaces it.
        diagnostic("Storage init failed: ", "unusable document " + s.file->toStdString() + ": " + document->error());
        keepDamagedCopy();
    } catch (const std::exception& e) {
        diagnostic("Storage init failed: ", e.what());
    }
}

std::optional<QString> AppStorage::dataDir() {
    return state().dataDir;
}
std::optional<QString> AppStorage::file() {
    return state().file;
}
std::optional<QString> AppStorage::syncFile() {
    if (!state().dataDir)
        return std::nullopt;
    return inDataDir(QStringLiteral("sync_state.json"));
}
std::shared_ptr<const notebook::Document> AppStorage::loaded() {
    return state().loaded;
}
std::shared_ptr<const std::string> AppStorage::lastWritten() {
    return state().lastWritten;
}

bool AppStorage::save(std::string text) {
    State& s = state();
    if (!s.file)
        return false;
    if (s.lastWritten && *s.lastWritten == text)
        return true;
    const QString tmp = *s.file + QStringLiteral(".tmp");
    try {
        safe_file::writeDurably(tmp, text);
        if (QFileInfo::exists(*s.file))
            safe_file::keepPreviousAs(*s.file, *s.file + QStringLiteral(".bak"));
        safe_file::replace(tmp, *s.file);
        safe_file::syncFolder(*s.dataDir);
        setLastWritten(std::make_shared<const std::string>(std::move(text)));
        return true;
    } catch (const std::exception& e) {
        QFile::remove(tmp);
        diagnostic("Save failed: ", e.what());
        return false;
    }
}

bool AppStorage::save(const nlohmann::ordered_json& document) {
    std::string text;
    try {
        text = document.dump(1);
    } catch (const std::exception& e) {
        diagnostic("Save failed: ", e.what());
        return false;
    }
    return save(std::move(text));
}

bool AppStorage::saveNotebook(const NotebookData& data) {
    State& s = state();
    if (s.file && data.revision == s.savedRevision && s.writtenGeneration == s.savedGeneration)
        return true;
    if (!save(notebook::toJson(data)))
        return false;
    s.savedRevision = data.revision;
    s.savedGeneration = s.writtenGeneration;
    return true;
}

void AppStorage::keepDamagedCopy() {
    State& s = state();
    if (!s.file || !QFileInfo::exists(*s.file))
        return;
    QFile::copy(*s.file, *s.file + QStringLiteral(".damaged-") + millisText()); // best effort
    s.loaded.reset();
    setLastWritten(std::make_shared<const std::string>());
}

void AppStorage::emptyKeepSettings() {
    State& s = state();
    if (!s.file)
        return;
    std::optional<nlohmann::ordered_json> settings;
    if (s.loaded && s.loaded->settings())
        settings = *s.loaded->settings();
    s.loaded.reset();
    setLastWritten(std::make_shared<const std::string>());
    try {
        for (const QString& path : {*s.file, *s.file + QStringLiteral(".bak")}) {
            QFile f(path);
            if (f.exists() && !f.remove())
                throw std::runtime_error("cannot delete " + path.toStdString() + ": " + f.errorString().toStdString());
        }
        if (settings) {
            settings->erase("defaultCurrency");
            settings->erase("weekStart");
            nlohmann::ordered_json document = nlohmann::ordered_json::object();
            document["version"] = 1;
            document["settings"] = std::move(*settings);
            save(document);
        }
    } catch (const std::exception& e) {
        diagnostic("Clear failed: ", e.what());
    }
}

void AppStorage::backupAndClear() {
    State& s = state();
    if (s.file && QFileInfo::exists(*s.file)) {
        // Only the file name loses ".json": a folder whose name holds ".json" stays where it is.
        const QFileInfo info(*s.file);
        QString stem = info.fileName();
        stem.remove(QStringLiteral(".json"));
        const QString copy = QDir::toNativeSeparators(
            info.dir().filePath(stem + QStringLiteral(".before-login-") + millisText() + QStringLiteral(".json")));
        QFile::copy(*s.file, copy); // best effort
    }
    emptyKeepSettings();
}

void AppStorage::reload() {
    state().loaded.reset();
    setLastWritten(std::make_shared<const std::string>());
    init();
}

bool AppStorage::hasUserData() {
    return state().loaded && state().loaded->hasUserData();
}
bool AppStorage::savedEnglish() {
    return state().loaded && state().loaded->savedEnglish();
}
