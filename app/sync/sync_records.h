#pragma once

#include "core/ordered_map.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct NotebookData;
using Json = nlohmann::ordered_json;

// One piece of the notebook as the server stores it. data is an object, or null for a deleted record.
struct SyncRecord {
    QString id;   // "task:t_…", "appt:a_…", "acc:…", "tx:…", "plan:…", "savings", "settings"
    QString kind; // "task", "appointment", "account", "transaction", "installment", "savings", "settings"
    Json data;

    bool deleted() const { return data.is_null(); }
};

// What the server last confirmed for one record (kept per id in the sync state).
struct Meta {
    qint64 version = 0;
    QString hash; // recordHash of the data at that version; "" when the server holds it as deleted
    QString kind; // kept so that a deletion can be sent after the local item is gone
};
using MetaMap = OrderedMap<QString, Meta>;

// A record changed both here and on the server, waiting for the user's choice.
struct SyncConflict {
    QString id;
    QString kind;
    Json local;  // this device's data, null when deleted here
    Json remote; // the server's data, null when deleted there
    qint64 version = 0;
    // The fields both sides changed to different values, when the record's merge base was known (empty for a
    // deletion against an edit, or without a base: then the whole record is chosen).
    QStringList fields = {};
    Json base = nullptr; // the merge base of the record, null when none was known
};

// The notebook's records by id, in the notebook's order. Records are shared between copies and never change
// once added (replace puts a new one in place), so each keeps its fingerprint once it was computed.
class LocalRecords {
public:
    struct Node {
        SyncRecord record;
        mutable std::optional<QString> hash; // recordHash(record.data), once asked for
    };
    using Nodes = std::vector<std::shared_ptr<const Node>>;

    // The records in order: for (const SyncRecord& r : records.list()).
    class List {
    public:
        class iterator {
        public:
            explicit iterator(Nodes::const_iterator it) : it_(it) {}
            const SyncRecord& operator*() const { return (*it_)->record; }
            const SyncRecord* operator->() const { return &(*it_)->record; }
            iterator& operator++() {
                ++it_;
                return *this;
            }
            bool operator==(const iterator& other) const = default;

        private:
            Nodes::const_iterator it_;
        };
        explicit List(const Nodes& nodes) : nodes_(nodes) {}
        iterator begin() const { return iterator(nodes_.begin()); }
        iterator end() const { return iterator(nodes_.end()); }
        std::size_t size() const { return nodes_.size(); }
        const SyncRecord& operator[](std::size_t i) const { return nodes_[i]->record; }

    private:
        const Nodes& nodes_;
    };

    // A second record with an id already present replaces that record's data and keeps its position.
    void add(SyncRecord record);
    void add(std::shared_ptr<const Node> node);
    // The records become nodes, in that order, as if each were added to an empty list. The index entries of ids
    // that keep their place are kept, so a list that changed in a few places costs a pass over the nodes.
    void assign(Nodes nodes);
    const Nodes& nodes() const { return nodes_; }
    // Whether some record was added with an id already present (then nodes() is not the list of records added).
    bool merged() const { return merged_; }
    // Sets the record of that id (appended when new) or removes it (none).
    void replace(const QString& id, const std::optional<SyncRecord>& record);
    const SyncRecord* find(const QString& id) const;
    bool contains(const QString& id) const { return index_.contains(id); }
    List list() const { return List(nodes_); }
    std::size_t size() const { return nodes_.size(); }
    // The fingerprint of the i-th record: computed once per record, then kept with it.
    const QString& hashAt(std::size_t i) const;

private:
    void rebuild(Nodes nodes);

    Nodes nodes_;
    QHash<QString, std::size_t> index_;
    bool merged_ = false;
};

namespace syncing {

// The notebook's records kept from one sync pass to the next: a piece of the notebook that did not change since
// (a day's tasks or appointments, an account, a transaction, a plan; notebook_pieces.h) keeps its records and
// their fingerprints, and an unchanged notebook gives the same records at once. The records equal
// localRecords(data) at every call, provided whoever changed the data touch()ed it (a revision already seen is
// not scanned again).
class RecordCache {
public:
    LocalRecords records(const NotebookData& data);

private:
    // Where the records of one piece lie in the assembled list, and the piece's stamp when they were made.
    struct Derived {
        const void* piece = nullptr;
        quint64 stamp = 0;
        std::size_t at = 0, count = 0;
    };
    std::vector<Derived> derived_; // in the order of the assembled list
    LocalRecords assembled_;
    quint64 assembledAt_ = 0;
    const NotebookData* assembledFrom_ = nullptr;
};

// Cuts the notebook into records: tasks and appointments day by day (with "day" added), accounts,
// transactions, installment plans, then "savings" and "settings". Fresh data, nothing shared.
LocalRecords localRecords(const NotebookData& data);

// The item's own id inside a record id: the text after the first ":", or the whole id.
QString idAfter(const QString& recordId);

// Whole floating-point numbers below 10^15 become integers (5.0 → 5, -0.0 → 0); maps keep their key order.
Json canon(const Json& value);

// A 64-bit value read as signed two's complement, in lowercase hexadecimal ("-8000000000000000" at the bottom).
QString signedHex(std::uint64_t bits);

// 64-bit FNV-1a over the compact JSON of canon(data), as signed lowercase hexadecimal; "" for null.
QString recordHash(const Json& data);

// The changes waiting to go up: changed or new records (not in conflict), then deletions of records the
// server holds that are gone here. Change objects: {"id","kind","base","data"} or {"id","kind","base","deleted"}.
Json pendingChanges(const LocalRecords& local, const MetaMap& meta, const std::vector<SyncConflict>& conflicts);

// Whether anything differs from what the server confirmed; records in conflict count.
bool hasPendingChanges(const LocalRecords& local, const MetaMap& meta);

} // namespace syncing
