#include "core/notebook_pieces.h"

#include <QHash>

#include <algorithm>

#include <atomic>
#include <cstring>
#include <utility>

namespace notebook {
namespace {

template <class T> bool sameOptionalText(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || sameText(*a, *b));
}

// Doubles compare by their bits: the document writes -0.0 and 0.0 differently, and a NaN must equal itself.
bool sameNumber(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const TaskItem& a, const TaskItem& b);

bool sameTasks(const TaskList& a, const TaskList& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(*a[i], *b[i]))
            return false;
    return true;
}

bool same(const TaskItem& a, const TaskItem& b) {
    return a.isDone == b.isDone && sameText(a.id, b.id) && sameText(a.title, b.title) &&
           sameText(a.priority, b.priority) && sameOptionalText(a.doneKey, b.doneKey) &&
           sameTasks(a.subtasks, b.subtasks);
}

bool same(const AppointmentItem& a, const AppointmentItem& b) {
    return a.level == b.level && a.minute == b.minute && a.paymentIndex == b.paymentIndex && sameText(a.id, b.id) &&
           sameText(a.title, b.title) && sameText(a.hourSlot, b.hourSlot) && sameOptionalText(a.planId, b.planId);
}

bool same(const WalletAccount& a, const WalletAccount& b) {
    return a.currency == b.currency && sameNumber(a.balance, b.balance) && sameText(a.id, b.id) &&
           sameText(a.name, b.name);
}

bool same(const WalletTransaction& a, const WalletTransaction& b) {
    return sameNumber(a.amount, b.amount) && a.isExpense == b.isExpense && a.countsInBalance == b.countsInBalance &&
           a.toAmount.has_value() == b.toAmount.has_value() && (!a.toAmount || sameNumber(*a.toAmount, *b.toAmount)) &&
           sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.accountName, b.accountName) &&
           sameText(a.symbol, b.symbol) && sameText(a.type, b.type) && sameText(a.date, b.date) &&
           sameOptionalText(a.toRef, b.toRef) && sameOptionalText(a.toSymbol, b.toSymbol);
}

bool same(const InstallmentPayment& a, const InstallmentPayment& b) {
    return sameNumber(a.amount, b.amount) && a.dueDate == b.dueDate && a.isPaid == b.isPaid &&
           sameOptionalText(a.paidTxId, b.paidTxId);
}

bool same(const InstallmentPlan& a, const InstallmentPlan& b) {
    if (!sameNumber(a.totalAmount, b.totalAmount) || !sameText(a.id, b.id) || !sameText(a.title, b.title) ||
        !sameText(a.accountName, b.accountName) || a.payments.size() != b.payments.size())
        return false;
    for (std::size_t i = 0; i < a.payments.size(); ++i)
        if (!same(*a.payments[i], *b.payments[i]))
            return false;
    return true;
}

template <class Record>
bool sameList(const std::vector<std::unique_ptr<Record>>& a, const std::vector<std::unique_ptr<Record>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(*a[i], *b[i]))
            return false;
    return true;
}

template <class Record>
std::vector<std::unique_ptr<Record>> copyList(const std::vector<std::unique_ptr<Record>>& list) {
    std::vector<std::unique_ptr<Record>> out;
    out.reserve(list.size());
    for (const auto& r : list)
        out.push_back(r->clone());
    return out;
}

void addSources(const TaskItem& task, std::vector<const TaskItem*>& out) {
    out.push_back(&task);
    for (const auto& subtask : task.subtasks)
        addSources(*subtask, out);
}

void addSources(const AppointmentItem& appointment, std::vector<const AppointmentItem*>& out) {
    out.push_back(&appointment);
}

template <class Record> std::vector<const Record*> sourcesOf(const std::vector<std::unique_ptr<Record>>& list) {
    std::vector<const Record*> out;
    out.reserve(list.size());
    for (const auto& r : list)
        addSources(*r, out);
    return out;
}

// Whether the list is made of the records at the addresses seen (at) and after.
bool sameSources(const TaskList& list, const std::vector<const TaskItem*>& seen, std::size_t& at) {
    for (const auto& task : list) {
        if (at >= seen.size() || seen[at++] != task.get() || !sameSources(task->subtasks, seen, at))
            return false;
    }
    return true;
}

bool sameSources(const AppointmentList& list, const std::vector<const AppointmentItem*>& seen, std::size_t& at) {
    for (const auto& appointment : list)
        if (at >= seen.size() || seen[at++] != appointment.get())
            return false;
    return true;
}

template <class Record>
bool sameSources(const std::vector<std::unique_ptr<Record>>& list, const std::vector<const Record*>& seen) {
    std::size_t at = 0;
    return sameSources(list, seen, at) && at == seen.size();
}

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

} // namespace

quint64 NotebookPieces::newStamp() {
    // Stamps are unique across notebooks, so a cache keyed by a piece's or a notebook's address can never mistake
    // a new one at a reused address for the old one.
    static std::atomic<quint64> stamps{0};
    return lastChange_ = ++stamps;
}

bool NotebookPieces::scan(const NotebookData& data) {
    bool changed = false;
    NotebookChange found;
    auto scanDays = [&](const auto& map, auto& pieces, QSet<QString>& changedDays, QSet<QString>* groupDays,
                        bool& order) {
        using PieceType = typename std::remove_reference_t<decltype(pieces)>::value_type::element_type;
        auto keyOf = [](const PieceType& p) -> const QString& { return p.day; };
        Matcher<PieceType, QString, decltype(keyOf)> matcher(pieces, keyOf);
        std::remove_reference_t<decltype(pieces)> next;
        next.reserve(map.size());
        std::size_t at = 0;
        for (const auto& [day, list] : map) {
            auto piece = matcher.take(at, day);
            bool dayChanged = false;
            if (!piece) {
                piece = std::make_unique<PieceType>();
                piece->day = day;
                piece->records = copyList(list);
                piece->sources = sourcesOf(list);
                piece->stamp = newStamp();
                changed = dayChanged = true;
            } else if (!sameList(piece->records, list)) {
                if (groupDays && holdsGroup(piece->records))
                    groupDays->insert(day);
                piece->records = copyList(list);
                piece->sources = sourcesOf(list);
                piece->stamp = newStamp();
                changed = dayChanged = true;
            } else if (!sameSources(list, piece->sources)) {
                piece->sources = sourcesOf(list); // the same document; new records for the views
                dayChanged = true;
            }
            if (dayChanged) {
                changedDays.insert(day);
                if (groupDays && holdsGroup(list))
                    groupDays->insert(day);
            }
            next.push_back(std::move(piece));
            ++at;
        }
        matcher.forEachLeft([&](const PieceType& gone) {
            changedDays.insert(gone.day);
            if (groupDays && holdsGroup(gone.records))
                groupDays->insert(gone.day);
        });
        order = order || matcher.reordered();
        // A day that is gone, or days in another order, change the document even when no day did.
        changed = changed || matcher.moved() || pieces.size() != next.size();
        pieces = std::move(next);
    };
    auto scanRecords = [&](const auto& list, auto& pieces) {
        using PieceType = typename std::remove_reference_t<decltype(pieces)>::value_type::element_type;
        using Source = decltype(PieceType::source);
        auto keyOf = [](const PieceType& p) { return p.source; };
        Matcher<PieceType, Source, decltype(keyOf)> matcher(pieces, keyOf);
        std::remove_reference_t<decltype(pieces)> next;
        next.reserve(list.size());
        bool listChanged = false;
        for (std::size_t at = 0; at < list.size(); ++at) {
            const auto& record = *list[at];
            auto piece = matcher.take(at, &record);
            if (!piece) {
                piece = std::make_unique<PieceType>();
                piece->source = &record;
                piece->record = record.clone();
                piece->stamp = newStamp();
                listChanged = true;
            } else if (!same(*piece->record, record)) {
                piece->record = record.clone();
                piece->stamp = newStamp();
                listChanged = true;
            }
            next.push_back(std::move(piece));
        }
        listChanged = listChanged || matcher.moved() || pieces.size() != next.size();
        pieces = std::move(next);
        changed = changed || listChanged;
        return listChanged;
    };
    scanDays(data.tasks, taskDays_, found.taskDays, &found.groupTaskDays, found.taskDayOrder);
    scanDays(data.appointments, appointmentDays_, found.appointmentDays, nullptr, found.appointmentDayOrder);
    found.accounts = scanRecords(data.accounts, accounts_);
    found.transactions = scanRecords(data.transactions, transactions_);
    found.plans = scanRecords(data.installments, plans_);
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
    if (scanned_ && data.revision == scannedRevision_)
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
