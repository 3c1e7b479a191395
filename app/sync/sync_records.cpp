/*
 * Turns a notebook's data into a flat list of sync records and works out which of them differ from
 * the entries of a MetaMap. localRecords() derives the whole list at once, while
 * RecordCache::records() keeps its last list and remakes the records of pieces whose stamp moved;
 * both walk the data in the same order. LocalRecords holds the records as shared nodes beside an
 * index from id to position, and the two must change together. pendingChanges() and
 * hasPendingChanges() compare hashes of canonical JSON text with those in the entries and detect
 * deletions by counting.
 */
#include "sync/sync_records.h"

#include "core/notebook_data.h"
#include "core/notebook_pieces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

void LocalRecords::add(SyncRecord record) {
    add(std::make_shared<const Node>(Node{std::move(record), std::nullopt}));
}

// An id already present keeps its place and kind and takes over the newer data and hash, so an id
// stands in the list once. The merged flag notes that positions no longer match the sequence
// handed in: adding a, b, a leaves two nodes, not three.
void LocalRecords::add(std::shared_ptr<const Node> node) {
    if (const auto it = index_.constFind(node->record.id); it != index_.cend()) {
        // This reference points into the old node, which stays alive until the finished new node
        // is assigned over it.
        const SyncRecord& earlier = nodes_[*it]->record;
        nodes_[*it] =
            std::make_shared<const Node>(Node{SyncRecord{earlier.id, earlier.kind, node->record.data}, node->hash});
        merged_ = true;
        return;
    }
    index_.insert(node->record.id, nodes_.size());
    nodes_.push_back(std::move(node));
}

// Feeds the nodes through add(), so repeated ids are merged and the merged flag is worked out
// afresh.
void LocalRecords::rebuild(Nodes nodes) {
    nodes_.clear();
    index_.clear();
    merged_ = false;
    nodes_.reserve(nodes.size());
    index_.reserve(qsizetype(nodes.size()));
    for (auto& node : nodes)
        add(std::move(node));
}

// Gives the same list as rebuild() but touches the index only where an id changed place. Going
// from a, b, c to a, c, places 1 and 2 count as moved: b and c leave the index, then c enters at
// 1.
void LocalRecords::assign(Nodes nodes) {
    if (merged_)
        return rebuild(std::move(nodes));
    // Places whose id changed: the ids that were there leave the index, the new ones enter it.
    auto movedAt = [&](std::size_t i) {
        // Comparing pointers first spares the id comparison for nodes carried over. A new node
        // with the same id does not count as moved, because the index holds positions, not nodes.
        return i >= nodes_.size() || i >= nodes.size() ||
               (nodes_[i] != nodes[i] && nodes_[i]->record.id != nodes[i]->record.id);
    };
    const std::size_t places = std::max(nodes_.size(), nodes.size());
    std::size_t first = 0;
    while (first < places && !movedAt(first))
        ++first;
    // Old ids must all leave before a new one enters. Otherwise an id that merely shifted, still
    // indexed at its former place, would look like a repeat below.
    for (std::size_t i = first; i < nodes_.size(); ++i)
        if (movedAt(i))
            index_.remove(nodes_[i]->record.id);
    for (std::size_t i = first; i < nodes.size(); ++i) {
        if (!movedAt(i))
            continue;
        // Ids at unmoved places are still indexed, so a hit here means a repeat within the new
        // list. The new list has not been moved from yet, so rebuild() receives it whole.
        const auto it = index_.constFind(nodes[i]->record.id);
        if (it != index_.cend())
            return rebuild(std::move(nodes)); // an id twice: merged as add() merges it
        index_.insert(nodes[i]->record.id, i);
    }
    nodes_ = std::move(nodes);
}

// A record given for a known id takes that id's place, an unknown one is appended, and no record
// means removal. The record must carry the same id as the argument, since the index is left alone
// when a node is swapped.
void LocalRecords::replace(const QString& id, const std::optional<SyncRecord>& record) {
    const auto it = index_.constFind(id);
    if (record) {
        if (it != index_.cend())
            nodes_[*it] = std::make_shared<const Node>(Node{*record, std::nullopt});
        else
            add(*record);
        return;
    }
    if (it == index_.cend())
        return;
    const std::size_t pos = *it;
    index_.erase(it);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Each node behind the gap moved down by one, so its index entry is rewritten; removing near
    // the front costs the most.
    for (std::size_t i = pos; i < nodes_.size(); ++i)
        index_[nodes_[i]->record.id] = i;
}

// Returns null for an unknown id. The pointer leads into a node and lasts only while something
// still holds that node.
const SyncRecord* LocalRecords::find(const QString& id) const {
    const auto it = index_.constFind(id);
    return it == index_.cend() ? nullptr : &nodes_[*it]->record;
}

// The hash is computed on the first request and kept in the node, so lists that share the node
// share the result. A changed record therefore needs a new node, not an edit in place.
const QString& LocalRecords::hashAt(std::size_t i) const {
    const Node& node = *nodes_[i];
    if (!node.hash)
        node.hash = syncing::recordHash(node.record.data);
    return *node.hash;
}

namespace syncing {
namespace {

constexpr double kIntegralLimit = 1e15;

bool isCanonInteger(double d) {
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kIntegralLimit;
}

// FNV-1a fed with the compact JSON text of canon(value), written piece by piece without building it.
class CanonHasher {
public:
    // Recurses through the value and must treat numbers as canon() does, or equal data would hash
    // differently. The integer 3, the unsigned 3 and the float 3.0 all feed the single byte '3'.
    void value(const Json& v) {
        switch (v.type()) {
        case Json::value_t::object: {
            byte('{');
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first)
                    byte(',');
                first = false;
                string(key);
                byte(':');
                value(item);
            }
            byte('}');
            break;
        }
        case Json::value_t::array: {
            byte('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first)
                    byte(',');
                first = false;
                value(item);
            }
            byte(']');
            break;
        }
        case Json::value_t::string:
            string(v.get_ref<const std::string&>());
            break;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            if (isCanonInteger(d))
                integer(static_cast<std::int64_t>(d));
            else
                text(v.dump());
            break;
        }
        case Json::value_t::number_integer:
            integer(v.get<std::int64_t>());
            break;
        case Json::value_t::boolean:
            literal(v.get<bool>() ? "true" : "false");
            break;
        case Json::value_t::null:
            literal("null");
            break;
        default:
            text(v.dump()); // unsigned integers
        }
    }

    std::uint64_t result() const { return hash_; }

private:
    // The xor comes before the multiplication, which is what makes it FNV-1a; the product wraps
    // modulo 2^64, as unsigned arithmetic does.
    void byte(unsigned char c) {
        hash_ ^= c;
        hash_ *= 0x100000001b3ULL;
    }
    void integer(std::int64_t value) {
        // The longest 64-bit value, the lowest negative one, takes 20 characters, so to_chars
        // always has room. It writes no terminator, hence the loop up to its end pointer.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        for (const char* c = buffer; c != end; ++c)
            byte(static_cast<unsigned char>(*c));
    }
    void literal(const char* s) {
        for (; *s; ++s)
            byte(static_cast<unsigned char>(*s));
    }
    void text(const std::string& s) {
        for (const char c : s)
            byte(static_cast<unsigned char>(c));
    }
    // The escapes of the JSON writer: \" \\ \b \f \n \r \t, other controls as \u00xx; the rest as it is.
    void string(const std::string& s) {
        static const char* hex = "0123456789abcdef";
        byte('"');
        for (const char ch : s) {
            // Without the unsigned conversion, UTF-8 bytes from 0x80 up could be negative and
            // would fall under the control character test below.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                text("\\\"");
                break;
            case '\\':
                text("\\\\");
                break;
            case '\b':
                text("\\b");
                break;
            case '\f':
                text("\\f");
                break;
            case '\n':
                text("\\n");
                break;
            case '\r':
                text("\\r");
                break;
            case '\t':
                text("\\t");
                break;
            default:
                if (c < 0x20) {
                    text("\\u00");
                    byte(hex[c >> 4]);
                    byte(hex[c & 15]);
                } else {
                    byte(c);
                }
            }
        }
        byte('"');
    }

    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

} // namespace

// Reads the bits as a signed number and writes sign and magnitude in hex: 255 gives "ff", all bits
// set gives "-1". Zero gives "0", so the text is never empty.
QString signedHex(std::uint64_t bits) {
    const auto value = static_cast<std::int64_t>(bits);
    if (value >= 0)
        return QString::number(static_cast<qulonglong>(value), 16);
    // The magnitude of a negative value, including the lowest one, fits in 64 unsigned bits.
    return QLatin1Char('-') + QString::number(static_cast<qulonglong>(0 - bits), 16);
}

namespace {

// The day becomes part of the data, so moving an item to another day changes its hash even when
// the item itself is the same.
SyncRecord dayRecord(const char* prefix, const char* kind, const QString& itemId, Json json, const QString& day) {
    json["day"] = day.toStdString();
    return SyncRecord{QString::fromLatin1(prefix) + itemId, QString::fromLatin1(kind), std::move(json)};
}

bool inConflict(const std::vector<SyncConflict>& conflicts, const QString& id) {
    for (const auto& c : conflicts)
        if (c.id == id)
            return true;
    return false;
}

SyncRecord taskRecord(const TaskItem& task, const QString& day) {
    return dayRecord("task:", "task", task.id, task.toJson(), day);
}
SyncRecord appointmentRecord(const AppointmentItem& appt, const QString& day) {
    return dayRecord("appt:", "appointment", appt.id, appt.toJson(), day);
}
SyncRecord accountRecord(const WalletAccount& account) {
    return {QStringLiteral("acc:") + account.id, QStringLiteral("account"), account.toJson()};
}
SyncRecord transactionRecord(const WalletTransaction& tx) {
    return {QStringLiteral("tx:") + tx.id, QStringLiteral("transaction"), tx.toJson()};
}
SyncRecord planRecord(const InstallmentPlan& plan) {
    return {QStringLiteral("plan:") + plan.id, QStringLiteral("installment"), plan.toJson()};
}

// The two records every notebook has, at its end.
SyncRecord savingsRecord(const NotebookData& data) {
    Json values = Json::object();
    for (const auto& [code, amount] : data.savings)
        values[code.toStdString()] = amount;
    Json savings = Json::object();
    savings["values"] = std::move(values);
    return {QStringLiteral("savings"), QStringLiteral("savings"), std::move(savings)};
}
// An unset week start leaves its key out instead of writing a null, so setting it later changes
// the hash. The default currency is dereferenced and must be present.
SyncRecord settingsRecord(const NotebookData& data) {
    Json settings = Json::object();
    settings["defaultCurrency"] = data.defaultCurrency->code.toStdString();
    if (data.weekStart)
        settings["weekStart"] = *data.weekStart;
    return {QStringLiteral("settings"), QStringLiteral("settings"), std::move(settings)};
}

std::shared_ptr<const LocalRecords::Node> nodeOf(SyncRecord record) {
    return std::make_shared<const LocalRecords::Node>(LocalRecords::Node{std::move(record), std::nullopt});
}

} // namespace

// Derives every record anew and merges repeated ids through add(). The order of the sections must
// stay the same as in RecordCache::records(), so that both yield the same list.
LocalRecords localRecords(const NotebookData& data) {
    LocalRecords out;
    for (const auto& [day, list] : data.tasks)
        for (const auto& task : list)
            out.add(taskRecord(*task, day));
    for (const auto& [day, list] : data.appointments)
        for (const auto& appt : list)
            out.add(appointmentRecord(*appt, day));
    for (const auto& account : data.accounts)
        out.add(accountRecord(*account));
    for (const auto& tx : data.transactions)
        out.add(transactionRecord(*tx));
    for (const auto& plan : data.installments)
        out.add(planRecord(*plan));
    out.add(savingsRecord(data));
    out.add(settingsRecord(data));
    return out;
}

LocalRecords RecordCache::records(const NotebookData& data) {
    notebook::NotebookPieces& pieces = notebook::piecesOf(data);
    // The scan has to come before lastChange() and the stamps are read, since the comparisons
    // below rely on them being up to date.
    pieces.scanIfTouched(data); // the screen state and the sync's writes touch the data on every change
    if (assembledFrom_ == &data && assembledAt_ == pieces.lastChange())
        return assembled_;
    // Merging shortens the list: if the first two pieces both gave the same id, the third piece's
    // record sits at 1, not at the noted 2. With the notes gone, each piece is derived again.
    if (assembledFrom_ != &data || assembled_.merged())
        derived_.clear(); // the places noted are not those of the pieces' records

    // The records of each piece in order: copied from the assembled list while the piece's stamp holds, made
    // again from the data when it moved. A piece is looked for at its own place first, then by its address.
    const LocalRecords::Nodes& before = assembled_.nodes();
    LocalRecords::Nodes nodes;
    nodes.reserve(before.size() + 64);
    std::vector<Derived> next;
    next.reserve(derived_.size() + 64);
    std::unordered_map<const void*, std::size_t> placeOf;
    // Appends one piece's records to the new list and notes where they went. Pieces must be passed
    // in list order, because the number noted so far serves as the guess for the piece's former
    // place.
    auto derive = [&](const notebook::Piece& piece, auto make) {
        const Derived* old = nullptr;
        if (const std::size_t k = next.size(); k < derived_.size() && derived_[k].piece == &piece) {
            old = &derived_[k];
        } else {
            // Built at the first miss and used for the rest of the run. After one piece is
            // removed, the later ones all sit one place off and are found by address.
            if (placeOf.empty())
                for (std::size_t i = 0; i < derived_.size(); ++i)
                    placeOf.emplace(derived_[i].piece, i);
            if (const auto it = placeOf.find(&piece); it != placeOf.end())
                old = &derived_[it->second];
        }
        Derived now{&piece, piece.stamp, nodes.size(), 0};
        // Copying the pointers keeps the hashes already computed. A day noted at 4 with count 3
        // brings over nodes 4 to 6.
        if (old && old->stamp == piece.stamp)
            nodes.insert(nodes.end(), before.begin() + std::ptrdiff_t(old->at),
                         before.begin() + std::ptrdiff_t(old->at + old->count));
        else
            make(nodes);
        now.count = nodes.size() - now.at;
        next.push_back(now);
    };
    // After the scan the i-th piece of each list belongs to the i-th entry of the data's map or list.
    std::size_t i = 0;
    for (const auto& [day, list] : data.tasks)
        derive(*pieces.taskDays()[i++], [&](LocalRecords::Nodes& out) {
            for (const auto& task : list)
                out.push_back(nodeOf(taskRecord(*task, day)));
        });
    i = 0;
    for (const auto& [day, list] : data.appointments)
        derive(*pieces.appointmentDays()[i++], [&](LocalRecords::Nodes& out) {
            for (const auto& appt : list)
                out.push_back(nodeOf(appointmentRecord(*appt, day)));
        });
    for (std::size_t k = 0; k < data.accounts.size(); ++k)
        derive(*pieces.accounts()[k],
               [&](LocalRecords::Nodes& out) { out.push_back(nodeOf(accountRecord(*data.accounts[k]))); });
    for (std::size_t k = 0; k < data.transactions.size(); ++k)
        derive(*pieces.transactions()[k],
               [&](LocalRecords::Nodes& out) { out.push_back(nodeOf(transactionRecord(*data.transactions[k]))); });
    for (std::size_t k = 0; k < data.installments.size(); ++k)
        derive(*pieces.plans()[k],
               [&](LocalRecords::Nodes& out) { out.push_back(nodeOf(planRecord(*data.installments[k]))); });
    // These two belong to no piece, so they are made again, without a hash, on each assembly.
    nodes.push_back(nodeOf(savingsRecord(data)));
    nodes.push_back(nodeOf(settingsRecord(data)));

    // The old nodes were read through a reference into this list, so it may be replaced only after
    // the last piece. The notes, the change mark and the data's address follow, and all four must
    // describe the same state.
    assembled_.assign(std::move(nodes));
    derived_ = std::move(next);
    assembledAt_ = pieces.lastChange();
    assembledFrom_ = &data;
    return assembled_;
}

// Cuts at the first colon only: "tx:a:b" gives "a:b", and "savings", having none, comes back
// whole.
QString idAfter(const QString& recordId) {
    const qsizetype colon = recordId.indexOf(QLatin1Char(':'));
    return colon < 0 ? recordId : recordId.mid(colon + 1);
}

// Rebuilds the value with whole floats turned into integers at every depth: {"a":[2.0,2.5]}
// becomes {"a":[2,2.5]}. CanonHasher follows the same rule without building the copy.
Json canon(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        return isCanonInteger(d) ? Json(static_cast<std::int64_t>(d)) : value;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (const auto& [key, item] : value.items())
            out[key] = canon(item);
        return out;
    }
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(canon(item));
        return out;
    }
    default:
        return value;
    }
}

// Null data gives an empty hash, which no other value can give; an empty hash in a MetaMap entry
// likewise marks one that is not live.
QString recordHash(const Json& data) {
    if (data.is_null())
        return {};
    CanonHasher hasher;
    hasher.value(data);
    return signedHex(hasher.result());
}

namespace {
// Finds the entries of meta for records that come mostly in meta's own order (the records were confirmed in the
// notebook's order): the entry after the last one found is tried first, by its id's buffer when it shares it with
// the record's (no hashing, no lookup), and the index is asked only when that is not the one.
class MetaCursor {
public:
    explicit MetaCursor(const MetaMap& meta) : meta_(meta), next_(meta.begin()) {}

    // A miss leaves the cursor where it is: with entries a, b and records a, x, b, the lookup of x
    // fails through the index and b is still hit directly. The map must not change while the
    // cursor is in use.
    const Meta* find(const QString& id) {
        if (next_ != meta_.end() && notebook::sameText(next_->first, id))
            return &(next_++)->second;
        const std::size_t at = meta_.indexOf(id);
        if (at == meta_.size())
            return nullptr;
        next_ = meta_.begin() + std::ptrdiff_t(at) + 1;
        return &(meta_.begin() + std::ptrdiff_t(at))->second;
    }

private:
    const MetaMap& meta_;
    MetaMap::const_iterator next_;
};

// How many entries of meta the server holds as live records; when every one of them was found among the local
// records, no deletion is waiting and the entries need not be looked up one by one.
qsizetype liveEntries(const MetaMap& meta) {
    qsizetype live = 0;
    for (const auto& [id, entry] : meta)
        if (!entry.hash.isEmpty())
            ++live;
    return live;
}
} // namespace

// Lists new and changed records first, then deletions, leaving out ids in conflict. Each change
// carries as its base the version of the entry it was compared with.
Json pendingChanges(const LocalRecords& local, const MetaMap& meta, const std::vector<SyncConflict>& conflicts) {
    Json changes = Json::array();
    const auto records = local.list();
    qsizetype liveFound = 0; // local ids are unique, so each finds a different entry
    MetaCursor cursor(meta);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SyncRecord& record = records[i];
        const Meta* entry = cursor.find(record.id);
        // Counted before conflicts are skipped, because a record in conflict is still present
        // locally. Counting later would leave the total short and run the deletion loop for
        // nothing.
        if (entry && !entry->hash.isEmpty())
            ++liveFound;
        if (!conflicts.empty() && inConflict(conflicts, record.id))
            continue;
        if (entry && entry->hash == local.hashAt(i))
            continue;
        Json change = Json::object();
        change["id"] = record.id.toStdString();
        change["kind"] = record.kind.toStdString();
        // A record without an entry starts from base 0. An entry with an empty hash still supplies
        // its version, so a record that reappears builds on that.
        change["base"] = entry ? entry->version : qint64(0);
        change["data"] = record.data;
        changes.push_back(std::move(change));
    }
    // With five live entries and five found, nothing was deleted; with four found, one entry has
    // no local record and the loop below looks for it.
    if (liveFound == liveEntries(meta))
        return changes;
    for (const auto& [id, entry] : meta) {
        if (entry.hash.isEmpty() || local.contains(id) || inConflict(conflicts, id))
            continue;
        Json change = Json::object();
        change["id"] = id.toStdString();
        change["kind"] = entry.kind.toStdString();
        change["base"] = entry.version;
        change["deleted"] = true;
        changes.push_back(std::move(change));
    }
    return changes;
}

// Stops at the first new or changed record and builds no JSON. Conflicts are not considered, so
// this can be true while pendingChanges() returns an empty array.
bool hasPendingChanges(const LocalRecords& local, const MetaMap& meta) {
    const auto records = local.list();
    qsizetype liveFound = 0;
    MetaCursor cursor(meta);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Meta* entry = cursor.find(records[i].id);
        if (!entry || entry->hash != local.hashAt(i))
            return true;
        ++liveFound; // a live entry: its hash equals a fingerprint, which is never empty
    }
    return liveFound != liveEntries(meta);
}

} // namespace syncing
