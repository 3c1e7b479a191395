#pragma once

#include <functional>

struct NotebookData;

// The screen state's link to the document file: what it reads at start and writes after each change.
namespace state_persistence {
bool hasLoadedDocument();
// Fills the data from the loaded document (the records filled ahead at start-up replace everything in it but
// isEnglish); throws when the document holds wrong types.
void loadInto(NotebookData& data);
// Copies the unusable document aside and forgets it.
void keepDamagedCopy();
// Hands the data to the save thread when its text changed; never throws, never waits for the disk.
void save(const NotebookData& data);
// Writes the data as the document now, after the saves handed over before, when its text changed; never throws.
// False when the write failed.
bool saveNow(const NotebookData& data);
// Blocks until the saves handed over have reached the disk.
void finishSaves();
// A save put off until runPendingSave(), or until the storage next touches the file (AppStorage::setPendingSave).
void saveLater(const void* owner, std::function<void()> save);
void runPendingSave();
void dropPendingSave(const void* owner);
} // namespace state_persistence
