#include "core/notebook_pieces.h"

#include <QHash>

#include <atomic>
#include <cstring>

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

// Takes the pieces of the previous scan in the order of the data. The piece that was at the same place is
// tried first; a piece found elsewhere (the data was reordered, or something was inserted before it) is looked
// up by its key. Pieces left over belonged to entries that are gone.
template <class Piece, class Key, class KeyOf> class Matcher {
public:
    Matcher(std::vector<std::unique_ptr<Piece>>& old, KeyOf keyOf) : old_(old), keyOf_(keyOf) {}

    std::unique_ptr<Piece> take(std::size_t at, const Key& key) {
        if (at < old_.size() && old_[at] && keyOf_(*old_[at]) == key)
            return std::move(old_[at]);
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
        return std::move(old_[*it]);
    }
    // Whether some entry was not found at its old place (new, moved, or after a removal).
    bool moved() const { return moved_; }

private:
    std::vector<std::unique_ptr<Piece>>& old_;
    KeyOf keyOf_;
    bool indexed_ = false;
    bool moved_ = false;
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
    auto scanDays = [&](const auto& map, auto& pieces) {
        using PieceType = typename std::remove_reference_t<decltype(pieces)>::value_type::element_type;
        auto keyOf = [](const PieceType& p) { return p.day; };
        Matcher<PieceType, QString, decltype(keyOf)> matcher(pieces, keyOf);
        std::remove_reference_t<decltype(pieces)> next;
        next.reserve(map.size());
        std::size_t at = 0;
        for (const auto& [day, list] : map) {
            auto piece = matcher.take(at, day);
            if (!piece) {
                piece = std::make_unique<PieceType>();
                piece->day = day;
                piece->records = copyList(list);
                piece->stamp = newStamp();
                changed = true;
            } else if (!sameList(piece->records, list)) {
                piece->records = copyList(list);
                piece->stamp = newStamp();
                changed = true;
            }
            next.push_back(std::move(piece));
            ++at;
        }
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
        for (std::size_t at = 0; at < list.size(); ++at) {
            const auto& record = *list[at];
            auto piece = matcher.take(at, &record);
            if (!piece) {
                piece = std::make_unique<PieceType>();
                piece->source = &record;
                piece->record = record.clone();
                piece->stamp = newStamp();
                changed = true;
            } else if (!same(*piece->record, record)) {
                piece->record = record.clone();
                piece->stamp = newStamp();
                changed = true;
            }
            next.push_back(std::move(piece));
        }
        changed = changed || matcher.moved() || pieces.size() != next.size();
        pieces = std::move(next);
    };
    scanDays(data.tasks, taskDays_);
    scanDays(data.appointments, appointmentDays_);
    scanRecords(data.accounts, accounts_);
    scanRecords(data.transactions, transactions_);
    scanRecords(data.installments, plans_);
    if (scanSmallSections(data))
        changed = true;
    if (changed)
        newStamp(); // a removal or a reordering stamps no piece, but the notebook changed all the same
    return changed;
}

NotebookPieces& piecesOf(const NotebookData& data) {
    if (!data.pieces)
        data.pieces = std::make_unique<NotebookPieces>();
    return *data.pieces;
}

} // namespace notebook
