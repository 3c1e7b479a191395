#pragma once

#include "sync/sync_records.h"

#include <QHash>
#include <QString>

#include <optional>

// The merge base of every synced record: its data as the server last confirmed it to this device, with the
// version that confirmation carried. Kept in its own file beside the state file (sync_base.json), so the state
// file stays as it is and is still small to write.
//
// The engine saves the notebook document first, then this file, then the state file. So a base is always of a
// version whose content the document already holds (taken, merged or pushed from it), and a crash between the
// saves leaves a base at the version the state file remembers or at a later one, never an earlier one. baseFor
// takes either: the document derives from the base's version in both cases. A base older than the remembered
// version (no such order writes one) is not used; that record then settles as one without a base.
class MergeBases {
public:
    struct Entry {
        qint64 version = 0;
        Json data; // an object; deleted records have no base
    };

    // The base of the record for the version the state file remembers, or null (see above).
    const Json* baseFor(const QString& id, qint64 rememberedVersion) const;
    // The server confirmed data (null: deleted) for the record at version.
    void confirm(const QString& id, qint64 version, const Json& data);
    void erase(const QString& id);
    void clear();
    std::size_t size() const { return entries_.size(); }

    // The file beside the state file.
    static QString pathBeside(const QString& stateFile);
    // Reads the file; a missing file gives no bases. Throws std::runtime_error for a damaged one.
    void load(const QString& path);
    // The file's text: [["<record id>", version, data], ...], compact.
    std::string encoded() const;
    // Whether something changed since the file was last written or read.
    bool changed() const { return changed_; }
    void markWritten() { changed_ = false; }

private:
    QHash<QString, Entry> entries_;
    bool changed_ = false;
};
