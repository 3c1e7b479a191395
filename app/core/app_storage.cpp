#include "core/app_storage.h"

#include "core/clock.h"
#include "core/document_read_ahead.h"
#include "core/latest_job_thread.h"
#include "core/notebook_pieces.h"
#include "platform/kept_file.h"
#include "platform/safe_file.h"
#include "platform/user_folders.h"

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
    // The text the file holds once every save handed over has run: lastWritten, or a newer text on its way (which
    // the save thread may still be putting together).
    std::shared_ptr<const notebook::DocumentText> expected;
    quint64 expectedGeneration = 0; // changes whenever expected does
    quint64 savedRevision = 0;      // NotebookData revision whose text is expected
    quint64 savedGeneration = 0;
    const void* pendingOwner = nullptr;
    std::function<void()> pendingSave; // setPendingSave
    // readAhead(): reading until init() takes its document, then building loaded()'s records until they are taken.
    std::unique_ptr<DocumentReadAhead> readAhead;
    std::unique_ptr<DocumentReadAhead> recordsAhead;

    // Shared with the save thread.
    std::mutex mutex;
    // The text the file holds, whole: kept on the file itself where it can be (so a large notebook's text is not
    // kept in memory), in memory otherwise.
    std::shared_ptr<const notebook::DocumentText> lastWritten;
    bool backgroundFailed = false; // a background save failed since the interface last looked
    // Declared last, so it is stopped (running what is left) while everything above still exists.
    LatestJobThread saves;
};

State& state() {
    static State s;
    return s;
}

// Every change of the file other than a background save starts with the pending save handed over and the
// background saves finished.
void finishBackgroundSaves() {
    AppStorage::runPendingSave();
    state().saves.waitUntilIdle();
}

std::shared_ptr<const notebook::DocumentText> whole(std::shared_ptr<const std::string> text) {
    return std::make_shared<const notebook::DocumentText>(std::move(text));
}

void setLastWritten(std::shared_ptr<const notebook::DocumentText> document) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.lastWritten = document;
        s.backgroundFailed = false;
    }
    s.expected = std::move(document);
    ++s.expectedGeneration;
}

void setLastWritten(std::shared_ptr<const std::string> text) {
    setLastWritten(whole(std::move(text)));
}

// After a failed background save the file holds what it held before it: the next save compares against that,
// so it writes again.
void takeBackgroundFailure() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.backgroundFailed)
        return;
    s.backgroundFailed = false;
    s.expected = s.lastWritten;
    ++s.expectedGeneration;
}

void diagnostic(const char* prefix, const std::string& error) {
    qWarning().noquote() << QString::fromUtf8(prefix) + QString::fromStdString(error);
}

QString locateDataDir() {
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = platform::userDataFolder();
    if (base.isEmpty())
        base = QDir::currentPath();
    return QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("Tarnwick")));
}

QString inDataDir(const QString& name) {
    return QDir::toNativeSeparators(QDir(*state().dataDir).filePath(name));
}

QString documentIn(const QString& dataDir) {
    return QDir::toNativeSeparators(QDir(dataDir).filePath(QStringLiteral("notebook_data.json")));
}

QString millisText() {
    return QString::number(Clock::nowEpochMillis());
}
} // namespace

namespace {
// The steps of a save: the text flushed to a temporary file, the old document linked as .bak.new, the temporary
// file renamed over the document, .bak.new renamed to .bak, the folder flushed. Throws with the reason.
void writeDocumentFile(const QString& file, const std::string& text) {
    safe_file::replaceDurably(file, text, file + QStringLiteral(".bak"));
}

// After document was written to file: its text is read from there from now on, once the file is seen to hold it
// (read back from the cache the write left, so whatever happened to the file meanwhile, the bytes are exact).
void keepWritten(const notebook::DocumentText& document, const QString& file, const std::string& text) {
    const auto kept = platform::KeptFile::open(file);
    if (kept && kept->holds(text))
        document.keepOnFile(kept);
}

// The document file's text, and the file held to read it back. A file written into while it is read is read
// again; where files are not kept (or it keeps changing), the text is read into memory and kept there.
std::shared_ptr<const notebook::DocumentText> readDocumentFile(const QString& path,
                                                               std::shared_ptr<const platform::KeptFile>& kept) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        kept = platform::KeptFile::open(path);
        if (!kept)
            break;
        try {
            return std::make_shared<const notebook::DocumentText>(std::make_shared<const std::string>(kept->readAll()));
        } catch (const std::exception&) {
            kept.reset();
        }
    }
    return std::make_shared<const notebook::DocumentText>(
        std::make_shared<const std::string>(safe_file::readAll(path)));
}

// The document file read (as above) and parsed. Throws when it cannot be read.
DocumentReadAhead::Opened openDocumentFile(const QString& path) {
    DocumentReadAhead::Opened opened;
    opened.text = readDocumentFile(path, opened.kept);
    opened.document = notebook::Document::parse(opened.text);
    return opened;
}
} // namespace

void AppStorage::readAhead() {
    State& s = state();
    if (!s.readAhead)
        s.readAhead = std::make_unique<DocumentReadAhead>(documentIn(locateDataDir()), openDocumentFile);
}

std::optional<AppStorage::ReadAheadRecords> AppStorage::takeReadAheadRecords(const notebook::Document& document) {
    State& s = state();
    if (!s.recordsAhead || s.loaded.get() != &document)
        return std::nullopt;
    const std::unique_ptr<DocumentReadAhead> ahead = std::move(s.recordsAhead);
    DocumentReadAhead::Records records = ahead->takeRecords();
    if (!records.data)
        return std::nullopt;
    return ReadAheadRecords{std::move(records.data), records.error};
}

void AppStorage::endReadAhead() {
    State& s = state();
    s.readAhead.reset();
    s.recordsAhead.reset();
}

void AppStorage::init() {
    finishBackgroundSaves();
    State& s = state();
    s.dataDir.reset();
    s.file.reset();
    s.recordsAhead.reset(); // built for the document read before
    try {
        const QString dir = locateDataDir();
        if (!QDir().mkpath(dir))
            throw std::runtime_error("cannot create the data folder " + dir.toStdString());
        s.dataDir = dir;
        s.file = documentIn(dir);
        // The file as the read-ahead read and parsed it, when it read this one; read now otherwise.
        std::unique_ptr<DocumentReadAhead> ahead = std::move(s.readAhead);
        std::optional<DocumentReadAhead::Opened> opened;
        if (ahead && ahead->file() == *s.file)
            opened = ahead->takeOpened();
        if (!opened) {
            ahead.reset();
            if (!QFileInfo::exists(*s.file))
                return;
            opened = openDocumentFile(*s.file);
        }
        const std::shared_ptr<const notebook::Document>& document = opened->document;
        if (document->kind() == notebook::Document::Kind::Object) {
            // Parsed: the bytes are read back from the file when needed (the first save's comparison, the runs
            // of the next document), not kept in memory.
            opened->text->keepOnFile(opened->kept);
            s.loaded = document;
            setLastWritten(opened->text);
            s.recordsAhead = std::move(ahead); // still filling this document's records, or none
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
    State& s = state();
    std::shared_ptr<const notebook::DocumentText> held;
    {
        std::lock_guard lock(s.mutex);
        held = s.lastWritten;
    }
    if (!held)
        return nullptr;
    try {
        return held->text();
    } catch (const std::exception& e) {
        diagnostic("Reading the saved document back failed: ", e.what());
        return nullptr;
    }
}

bool AppStorage::save(std::string text) {
    return save(std::make_shared<const std::string>(std::move(text)));
}

bool AppStorage::save(std::shared_ptr<const std::string> text) {
    return saveDocument(whole(std::move(text)));
}

bool AppStorage::saveDocument(std::shared_ptr<const notebook::DocumentText> document) {
    State& s = state();
    if (!s.file)
        return false;
    finishBackgroundSaves();
    takeBackgroundFailure();
    try {
        const std::shared_ptr<const std::string> text = document->text();
        if (s.expected && (s.expected == document || s.expected->equals(*text))) {
            document->keepLike(*s.expected); // the text the file holds already: kept once, not twice
            return true;
        }
        writeDocumentFile(*s.file, *text);
        keepWritten(*document, *s.file, *text);
        setLastWritten(std::move(document));
        return true;
    } catch (const std::exception& e) {
        diagnostic("Save failed: ", e.what());
        return false;
    }
}

bool AppStorage::saveInBackground(std::shared_ptr<const std::string> text) {
    return saveDocumentInBackground(whole(std::move(text)));
}

bool AppStorage::saveDocumentInBackground(std::shared_ptr<const notebook::DocumentText> document) {
    runPendingSave(); // handed over before this text, so never written after it
    State& s = state();
    if (!s.file)
        return false;
    takeBackgroundFailure();
    if (s.expected == document)
        return true;
    s.expected = document;
    ++s.expectedGeneration;
    // The text is put together, compared with the file's and written on the save thread: the interface thread
    // only planned it. The file's text is lastWritten there, since every other change of the file waits for the
    // save thread first.
    s.saves.post([file = *s.file, document = std::move(document)] {
        State& st = state();
        std::shared_ptr<const notebook::DocumentText> held;
        {
            std::lock_guard lock(st.mutex);
            held = st.lastWritten;
        }
        try {
            const std::shared_ptr<const std::string> text = document->text();
            if (held && (held == document || held->equals(*text))) {
                document->keepLike(*held);
                return;
            }
            writeDocumentFile(file, *text);
            keepWritten(*document, file, *text);
            std::lock_guard lock(st.mutex);
            st.lastWritten = document;
        } catch (const std::exception& e) {
            diagnostic("Save failed: ", e.what());
            std::lock_guard lock(st.mutex);
            st.backgroundFailed = true;
        }
    });
    return true;
}

void AppStorage::waitForSaves() {
    finishBackgroundSaves();
}

void AppStorage::setPendingSave(const void* owner, std::function<void()> save) {
    runPendingSave(); // an older one (another owner's) is not lost
    State& s = state();
    s.pendingOwner = owner;
    s.pendingSave = std::move(save);
}

void AppStorage::runPendingSave() {
    State& s = state();
    if (!s.pendingSave)
        return;
    const std::function<void()> save = std::move(s.pendingSave);
    s.pendingSave = nullptr;
    s.pendingOwner = nullptr;
    save();
}

void AppStorage::dropPendingSave(const void* owner) {
    State& s = state();
    if (s.pendingOwner != owner)
        return;
    s.pendingSave = nullptr;
    s.pendingOwner = nullptr;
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

namespace {
// Saves data through save (now or in the background) unless nothing was saved since data was: its revision is
// the one saved last, and no other text was written since. The text comes from the notebook's pieces, so only
// what changed is encoded, and an unchanged notebook is known without encoding.
template <class Save> bool saveNotebookWith(const NotebookData& data, Save save) {
    State& s = state();
    takeBackgroundFailure();
    if (s.file && data.revision == s.savedRevision && s.expectedGeneration == s.savedGeneration)
        return true;
    if (!save(notebook::piecesOf(data).touchedDocumentText(data)))
        return false;
    s.savedRevision = data.revision;
    s.savedGeneration = s.expectedGeneration;
    return true;
}
} // namespace

bool AppStorage::saveNotebook(const NotebookData& data) {
    finishBackgroundSaves(); // what it reports is on the disk, including a background save of the same text
    return saveNotebookWith(data, [](auto document) { return saveDocument(std::move(document)); });
}

bool AppStorage::saveNotebookInBackground(const NotebookData& data) {
    return saveNotebookWith(data, [](auto document) { return saveDocumentInBackground(std::move(document)); });
}

void AppStorage::keepDamagedCopy() {
    finishBackgroundSaves();
    State& s = state();
    if (!s.file || !QFileInfo::exists(*s.file))
        return;
    QFile::copy(*s.file, *s.file + QStringLiteral(".damaged-") + millisText()); // best effort
    s.loaded.reset();
    setLastWritten(std::make_shared<const std::string>());
}

void AppStorage::emptyKeepSettings() {
    finishBackgroundSaves();
    State& s = state();
    if (!s.file)
        return;
    std::optional<nlohmann::ordered_json> settings;
    if (s.loaded && s.loaded->settings())
        settings = *s.loaded->settings();
    s.loaded.reset();
    setLastWritten(std::make_shared<const std::string>());
    try {
        const QString backup = *s.file + QStringLiteral(".bak");
        for (const QString& path : {*s.file, backup, safe_file::pendingBackupOf(backup)}) {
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
    finishBackgroundSaves();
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
    finishBackgroundSaves();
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
