#include "core/state_persistence.h"

#include "core/app_storage.h"
#include "core/notebook_json.h"

namespace state_persistence {

bool hasLoadedDocument() {
    return AppStorage::loaded() != nullptr;
}

void loadInto(NotebookData& data) {
    if (auto document = AppStorage::loaded())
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
