/*
 * Passes the screen state's load and save requests on to AppStorage. Loading takes records read
 * ahead for the current document when there are some and otherwise parses the document on the
 * spot, while the save functions forward their arguments and hold no state of their own.
 */
#include "core/state_persistence.h"

#include "core/app_storage.h"
#include "core/notebook_json.h"

namespace state_persistence {

bool hasLoadedDocument() {
    return AppStorage::loaded() != nullptr;
}

void loadInto(NotebookData& data) {
    const auto document = AppStorage::loaded();
    if (!document)
        return;
    // Filled while the program started, when they were: the same records loadFrom gives, ready sooner.
    if (auto ahead = AppStorage::takeReadAheadRecords(*document)) {
        const bool english = data.isEnglish; // not a document member: the caller's
        // Replaces the whole structure, language included, hence the copy taken above and put back
        // below.
        data = std::move(*ahead->data);
        data.isEnglish = english;
        // Rethrown only after the move, so the caller's catch runs as if the parsing had failed
        // here.
        if (ahead->error)
            std::rethrow_exception(ahead->error);
        return;
    }
    notebook::loadFrom(data, *document);
}

void keepDamagedCopy() {
    AppStorage::keepDamagedCopy();
}

void save(const NotebookData& data) {
    AppStorage::saveNotebookInBackground(data);
}

bool saveNow(const NotebookData& data) {
    return AppStorage::saveNotebook(data);
}

void finishSaves() {
    AppStorage::waitForSaves();
}

void saveLater(const void* owner, std::function<void()> save) {
    AppStorage::setPendingSave(owner, std::move(save));
}

void runPendingSave() {
    AppStorage::runPendingSave();
}

void dropPendingSave(const void* owner) {
    AppStorage::dropPendingSave(owner);
}

} // namespace state_persistence
