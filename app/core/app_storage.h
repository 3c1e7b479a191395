#pragma once

#include "core/document_text.h"
#include "core/notebook_json.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The document file notebook_data.json in the data folder: read once at start, rewritten safely after
// every change (temporary file flushed to disk, previous version kept as .bak, atomic rename, folder
// flushed), set aside when damaged, emptied down to the interface settings on sign-out.
// All static; nothing here throws. Problems are single diagnostic lines on the debug output.
class AppStorage {
public:
    AppStorage() = delete;

    // Finds or makes the data folder and reads the document: APPDATA when set; otherwise on Linux the XDG data
    // folder ($XDG_DATA_HOME, default ~/.local/share), on Windows HOME; otherwise the current directory;
    // followed by "Tarnwick". A document that is not UTF-8, not JSON or not a JSON object is copied aside
    // (.damaged-<ms>) and forgotten, so the program starts empty without losing it.
    static void init();

    // Starts reading and parsing the document, and filling its records, on a thread of its own (start-up calls it
    // before Qt's application object exists, so the work overlaps Qt's start). init() then takes the parsed
    // document instead of reading the file, and the first screen takes the records (takeReadAheadRecords).
    static void readAhead();
    // The records filled on that thread from `document`, when it is loaded() and they were not taken yet (waits
    // for them); otherwise none, and the caller fills its own. `error` is what filling them threw: `data` then
    // holds what was read before the failure, as notebook::loadFrom leaves it.
    struct ReadAheadRecords {
        std::unique_ptr<NotebookData> data;
        std::exception_ptr error;
    };
    static std::optional<ReadAheadRecords> takeReadAheadRecords(const notebook::Document& document);
    // Waits for the read-ahead's thread and drops what was not taken (the first page did not need the records).
    static void endReadAhead();

    static std::optional<QString> dataDir();
    static std::optional<QString> file();     // the document, or none when there is no data folder
    static std::optional<QString> syncFile(); // sync_state.json beside it, or none

    // The document as last read from disk (at start or at the last reload), or null. Never updated by saving.
    // notebook::loadFrom(data, *loaded()) fills a NotebookData from it and then frees its parsed tree.
    static std::shared_ptr<const notebook::Document> loaded();
    // The exact text last read from or written to the document file; null before anything was read,
    // empty after the document was set aside or emptied. A large text is not kept in memory but read back from the
    // file it was read from or written to (null, with a diagnostic, if that file was written into meanwhile).
    static std::shared_ptr<const std::string> lastWritten();

    // Writes text as the document unless it equals the text the file holds. Returns whether the file now holds
    // text. Background saves handed over before are finished first.
    static bool save(std::string text);
    static bool save(std::shared_ptr<const std::string> text);
    static bool save(const nlohmann::ordered_json& document); // in the document's format (dump with indent 1)
    // The same steps on the save thread: returns at once. Of the texts handed over while a save runs, only the
    // newest is written after it. A failed background save is reported on the debug output, and the next save
    // writes again. A kill at any moment leaves the last or the previous complete document.
    static bool saveInBackground(std::shared_ptr<const std::string> text);
    // The two saves above for a document that may still have to be put together (document_text.h): the background
    // one copies its bytes together, compares them with the file's and writes them all on the save thread, so the
    // interface thread only hands over the plan.
    static bool saveDocument(std::shared_ptr<const notebook::DocumentText> document);
    static bool saveDocumentInBackground(std::shared_ptr<const notebook::DocumentText> document);
    // Blocks until every background save has run (before a quit, and before tests read the file). A pending save
    // runs first.
    static void waitForSaves();

    // A save put off to a better moment: the notebook's first save at start waits until the first frame is on the
    // screen (the loaded text is on the disk already, so nothing is at stake meanwhile). It runs at
    // runPendingSave(), and before anything else the storage does with the file (every save and wait, reload,
    // damaged copy, emptying), so nothing can overtake it. One at a time: a newer one replaces it. owner names it
    // for dropPendingSave, which forgets it unrun (its owner is going, or saved by other means).
    static void setPendingSave(const void* owner, std::function<void()> save);
    static void runPendingSave();
    static void dropPendingSave(const void* owner);

    // Encodes and saves data, unless data.revision is the revision this function last saved and nothing
    // else wrote the file since: the caller must touch() data on every change of saved data. Only the pieces
    // of the notebook that changed since the last save are encoded again (notebook_pieces.h).
    static bool saveNotebook(const NotebookData& data);
    static bool saveNotebookInBackground(const NotebookData& data);

    // Copies the document file aside (.damaged-<ms>) and forgets the loaded document.
    static void keepDamagedCopy();
    // Deletes the document and its backup, then writes a document holding only the interface settings of the
    // document as last read (without "defaultCurrency" and "weekStart").
    static void emptyKeepSettings();
    // Copies the document aside for a later restore (notebook_data.before-login-<ms>.json), then empties it.
    static void backupAndClear();
    // Forgets the loaded document and the last written text, then init() again.
    static void reload();

    static bool hasUserData();  // the loaded document holds anything the user made
    static bool savedEnglish(); // the loaded document's settings say "isEnglish": true
};
