#pragma once

struct NotebookData;

// The screen state's link to the document file: what it reads at start and writes after each change.
namespace state_persistence {
bool hasLoadedDocument();
// Fills the data from the loaded document; throws when the document holds wrong types.
void loadInto(NotebookData& data);
// Copies the unusable document aside and forgets it.
void keepDamagedCopy();
// Writes the data as the document when its text changed; never throws. False when the write failed.
bool save(const NotebookData& data);
} // namespace state_persistence
