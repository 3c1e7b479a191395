#include "core/notebook_pieces.h"

#include "core/work_sharing.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace notebook {
namespace {

bool holdsGroup(const TaskList& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& task) { return task->isGroup(); });
}
bool holdsGroup(const AppointmentList&) {
    return false;
}

// Takes the pieces of the previous scan in the order of the data. The piece that was at the same place is
// tried first; a piece found elsewhere (the data was reordered, or something was inserted before it) is looked
// up by its key. Pieces left over belonged to entries that are gone.
template <class Piece, class Key, class KeyOf> class Matcher {
public:
    Matcher(std::vector<std::unique_ptr<Piece>>& old, KeyOf keyOf) : old_(old), keyOf_(keyOf) {}

    std::unique_ptr<Piece> take(std::size_t at, const Key& key) {
        if (at < old_.size() && old_[at] && keyOf_(*old_[at]) == key)
            return takeAt(at);
        moved_ = true;
        if (!indexed_) {
            indexed_ = true;
            for (std::size_t i = 0; i < old_.size(); ++i)
                if (old_[i])
                    index_.insert(keyOf_(*old_[i]), i);
        }
        const auto it = index_.constFind(key);
        if (it == index_.cend() || !old_[*it])
            return nullptr;
        return takeAt(*it);
    }
    // Whether some entry was not found at its old place (new, moved, or after a removal).
    bool moved() const { return moved_; }
    // Whether the entries found are in another order than before (removals and insertions aside).
    bool reordered() const { return reordered_; }
    // The pieces of entries that are gone.
    template <class F> void forEachLeft(F f) const {
        for (const auto& piece : old_)
            if (piece)
                f(*piece);
    }

private:
    std::unique_ptr<Piece> takeAt(std::size_t i) {
        if (taken_ && i < lastTaken_)
            reordered_ = true;
        taken_ = true;
        lastTaken_ = i;
        return std::move(old_[i]);
    }

    std::vector<std::unique_ptr<Piece>>& old_;
    KeyOf keyOf_;
    bool indexed_ = false;
    bool moved_ = false;
    bool reordered_ = false;
    bool taken_ = false;
    std::size_t lastTaken_ = 0;
    QHash<Key, std::size_t> index_;
};

// The costly part of a scan, comparing every record with its snapshot, done before the pieces are rearranged and
// shared among a few threads: each piece still at the place of its entry (the same day, the same record) is
// compared there. The scan then uses these findings for the pieces it takes from that place.
constexpr quint8 kNotCompared = 0xFF;

template <class Map, class Pieces> class DayComparisons {
public:
    DayComparisons(const Map& map, const Pieces& pieces)
        : map_(map), pieces_(pieces), seen_(map.size(), kNotCompared) {}
    std::size_t size() const { return map_.size(); }
    void compareRange(std::size_t from, std::size_t to) {
        to = std::min({to, map_.size(), pieces_.size()});
        for (std::size_t i = from; i < to; ++i) {
            const auto& [day, list] = *(map_.begin() + std::ptrdiff_t(i));
            if (sameText(pieces_[i]->day, day))
                seen_[i] = quint8(compare(pieces_[i]->seen, list));
        }
    }
    quint8 at(std::size_t i) const { return seen_[i]; }
    bool linedUp() const {
        return pieces_.size() == map_.size() && std::find(seen_.begin(), seen_.end(), kNotCompared) == seen_.end();
    }

private:
    const Map& map_;
    const Pieces& pieces_;
    std::vector<quint8> seen_;
};

template <class List, class Pieces> class RecordComparisons {
public:
    RecordComparisons(const List& list, const Pieces& pieces)
        : list_(list), pieces_(pieces), seen_(list.size(), kNotCompared) {}
    std::size_t size() const { return list_.size(); }
    void compareRange(std::size_t from, std::size_t to) {
        to = std::min({to, list_.size(), pieces_.size()});
        for (std::size_t i = from; i < to; ++i)
            if (pieces_[i]->source == list_[i].get())
                seen_[i] = quint8(compare(pieces_[i]->seen, *list_[i]));
    }
    quint8 at(std::size_t i) const { return seen_[i]; }
    bool linedUp() const {
        return pieces_.size() == list_.size() && std::find(seen_.begin(), seen_.end(), kNotCompared) == seen_.end();
    }

private:
    const List& list_;
    const Pieces& pieces_;
    std::vector<quint8> seen_;
};

// Compares all lists, cut into ranges of about the same number of records, on a few threads; a small notebook
// on the calling thread alone (starting helpers would cost more than they save).
template <class... Comparisons> void compareAll(Comparisons&... lists) {
    static constexpr std::size_t kRange = 512; // entries (days or wallet records) per range
    constexpr std::size_t kAlone = 4096;       // entries up to which one thread compares everything
    std::vector<std::function<void()>> ranges;
    std::size_t entries = 0;
    auto cut = [&](auto& list) {
        entries += list.size();
        for (std::size_t from = 0; from < list.size(); from += kRange)
            ranges.push_back([&list, from] { list.compareRange(from, from + kRange); });
    };
    (cut(lists), ...);
    if (entries <= kAlone) {
        for (const auto& range : ranges)
            range();
        return;
    }
    shareWork(int(ranges.size()), [&](int i) { ranges[std::size_t(i)](); });
}

} // namespace

quint64 NotebookPieces::newStamp() {
    // Stamps are unique across notebooks, so a cache keyed by a piece's or a notebook's address can never mistake
    // a new one at a reused address for the old one.
    static std::atomic<quint64> stamps{0};
    return lastChange_ = ++stamps;
}

bool NotebookPieces::scan(const NotebookData& data) {
    DayComparisons taskComparisons(data.tasks, taskDays_);
    DayComparisons appointmentComparisons(data.appointments, appointmentDays_);
    RecordComparisons accountComparisons(data.accounts, accounts_);
    RecordComparisons transactionComparisons(data.transactions, transactions_);
    RecordComparisons planComparisons(data.installments, plans_);
    compareAll(taskComparisons, appointmentComparisons, accountComparisons, transactionComparisons, planComparisons);

    bool changed = false;
    NotebookChange found;
    auto scanDays = [&](const auto& map, auto& pieces, const auto& comparisons, QSet<QString>& changedDays,
                        QSet<QString>* groupDays, bool& order) {
        using PieceType = typename std::remove_reference_t<decltype(pieces)>::value_type::element_type;
        bool listChanged = false;
        // What was found of one day's piece (null: a new day).
        auto update = [&](std::unique_ptr<PieceType>& piece, const QString& day, const auto& list, Seen seen) {
            if (seen == Seen::Same)
                return;
            if (seen == Seen::Differs) {
                if (!piece) {
                    piece = std::make_unique<PieceType>();
                    piece->day = day;
                } else if (groupDays && piece->heldGroup) {
                    groupDays->insert(day);
                }
                piece->stamp = newStamp();
                listChanged = true;
            }
            // Also for the same records in other objects: the same document, new records for the views.
            piece->seen = Snapshot::of(list);
            piece->heldGroup = holdsGroup(list);
            if (groupDays && piece->heldGroup)
                groupTaskDays_.insert(day);
            else if (groupDays)
                groupTaskDays_.remove(day);
            changedDays.insert(day);
            if (groupDays && piece->heldGroup)
                groupDays->insert(day);
        };
        if (comparisons.linedUp()) { // the usual case: the pieces stay where they are
            std::size_t at = 0;
            for (const auto& [day, list] : map) {
                update(pieces[at], day, list, Seen(comparisons.at(at)));
                ++at;
            }
            changed = changed || listChanged;
            return listChanged;
        }
        auto keyOf = [](const PieceType& p) -> const QString& { return p.day; };
        Matcher<PieceType, QString, decltype(keyOf)> matcher(pieces, keyOf);
        std::remove_reference_t<decltype(pieces)> next;
        next.reserve(map.size());
        std::size_t at = 0;
        for (const auto& [day, list] : map) {
            const PieceType* compared = at < pieces.size() ? pieces[at].get() : nullptr;
            auto piece = matcher.take(at, day);
            Seen seen = Seen::Differs;
            if (piece && piece.get() == compared && comparisons.at(at) != kNotCompared)
                seen = Seen(comparisons.at(at));
            else if (piece)
                seen = compare(piece->seen, list);
            update(piece, day, list, seen);
            next.push_back(std::move(piece));
            ++at;
        }
        matcher.forEachLeft([&](const PieceType& gone) {
            changedDays.insert(gone.day);
            if (groupDays && gone.heldGroup)
                groupDays->insert(gone.day);
            if (groupDays)
                groupTaskDays_.remove(gone.day);
        });
        order = order || matcher.reordered();
        // A day that is gone, or days in another order, change the document even when no day did.
        listChanged = listChanged || matcher.moved() || pieces.size() != next.size();
        changed = changed || listChanged;
        pieces = std::move(next);
        return listChanged;
    };
    auto scanRecords = [&](const auto& list, auto& pieces, const auto& comparisons) {
        using PieceType = typename std::remove_reference_t<decltype(pieces)>::value_type::element_type;
        bool listChanged = false;
        auto update = [&](std::unique_ptr<PieceType>& piece, const auto& record, Seen seen) {
            if (seen == Seen::Same)
                return;
            if (!piece) {
                piece = std::make_unique<PieceType>();
                piece->source = &record;
            }
            piece->seen = Snapshot::of(record);
            piece->stamp = newStamp();
            listChanged = true;
        };
        if (comparisons.linedUp()) {
            for (std::size_t at = 0; at < list.size(); ++at)
                update(pieces[at], *list[at], Seen(comparisons.at(at)));
        } else {
            using Source = decltype(PieceType::source);
            auto keyOf = [](const PieceType& p) { return p.source; };
            Matcher<PieceType, Source, decltype(keyOf)> matcher(pieces, keyOf);
            std::remove_reference_t<decltype(pieces)> next;
            next.reserve(list.size());
            for (std::size_t at = 0; at < list.size(); ++at) {
                const auto& record = *list[at];
                const PieceType* compared = at < pieces.size() ? pieces[at].get() : nullptr;
                auto piece = matcher.take(at, &record);
                Seen seen = Seen::Differs;
                if (piece && piece.get() == compared && comparisons.at(at) != kNotCompared)
                    seen = Seen(comparisons.at(at));
                else if (piece)
                    seen = compare(piece->seen, record);
                update(piece, record, seen);
                next.push_back(std::move(piece));
            }
            listChanged = listChanged || matcher.moved() || pieces.size() != next.size();
            pieces = std::move(next);
        }
        changed = changed || listChanged;
        return listChanged;
    };
    const bool lists[] = {
        scanDays(data.tasks, taskDays_, taskComparisons, found.taskDays, &found.groupTaskDays, found.taskDayOrder),
        scanDays(data.appointments, appointmentDays_, appointmentComparisons, found.appointmentDays, nullptr,
                 found.appointmentDayOrder),
        found.accounts = scanRecords(data.accounts, accounts_, accountComparisons),
        found.transactions = scanRecords(data.transactions, transactions_, transactionComparisons),
        found.plans = scanRecords(data.installments, plans_, planComparisons),
    };
    for (std::size_t i = 0; i < std::size(lists); ++i)
        if (lists[i])
            listStamps_[i] = newStamp();
    if (scanSmallSections(data, found))
        changed = true;
    if (changed)
        newStamp(); // a removal or a reordering stamps no piece, but the notebook changed all the same
    found_.merge(found);
    scanned_ = true;
    scannedRevision_ = data.revision;
    return changed;
}

bool NotebookPieces::scanIfTouched(const NotebookData& data) {
    // A list of another length than its pieces was changed without a touch: scanned all the same, so that the
    // pieces always line up with the data for whoever walks both.
    const bool aligned = taskDays_.size() == data.tasks.size() && appointmentDays_.size() == data.appointments.size() &&
                         accounts_.size() == data.accounts.size() && transactions_.size() == data.transactions.size() &&
                         plans_.size() == data.installments.size();
    if (scanned_ && data.revision == scannedRevision_ && aligned)
        return false;
    return scan(data);
}

NotebookChange NotebookPieces::takeChange() {
    return std::exchange(found_, NotebookChange());
}

NotebookPieces& piecesOf(const NotebookData& data) {
    if (!data.pieces)
        data.pieces = std::make_unique<NotebookPieces>();
    return *data.pieces;
}

} // namespace notebook
