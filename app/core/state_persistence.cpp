#include "core/state_persistence.h"

#include "core/notebook_data.h"

// Until the document file joins, the notebook lives in memory only.
namespace state_persistence {
bool hasLoadedDocument() { return false; }
void loadInto(NotebookData&) {}
void keepDamagedCopy() {}
void save(const NotebookData&) {}
} // namespace state_persistence
