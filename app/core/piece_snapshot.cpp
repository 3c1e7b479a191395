#include "core/piece_snapshot.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace notebook {

static_assert(sizeof(QString) % sizeof(quint64) == 0 && alignof(QString) <= alignof(quint64),
              "texts are kept in the snapshot's block of words");

Snapshot::~Snapshot() {
    release();
}

Snapshot::Snapshot(Snapshot&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), words_(std::exchange(other.words_, 0)),
      texts_(std::exchange(other.texts_, 0)) {}

Snapshot& Snapshot::operator=(Snapshot&& other) noexcept {
    if (this != &other) {
        release();
        block_ = std::exchange(other.block_, nullptr);
        words_ = std::exchange(other.words_, 0);
        texts_ = std::exchange(other.texts_, 0);
    }
    return *this;
}

void Snapshot::release() {
    if (!block_)
        return;
    QString* texts = const_cast<QString*>(this->texts());
    for (quint32 i = 0; i < texts_; ++i)
        texts[i].~QString();
    ::operator delete(block_);
    block_ = nullptr;
    words_ = texts_ = 0;
}

// Collects what describe() says, then puts it into one block.
class SnapshotWriter {
public:
    bool address(const void* at) { return word(quint64(quintptr(at))); }
    bool word(quint64 value) {
        words_.push_back(value);
        return true;
    }
    bool text(const QString& value) {
        texts_.push_back(value);
        return true;
    }

    Snapshot take() {
        Snapshot out;
        constexpr std::size_t wordsPerText = sizeof(QString) / sizeof(quint64);
        const std::size_t size = words_.size() + texts_.size() * wordsPerText;
        if (size > 0) {
            out.block_ = static_cast<quint64*>(::operator new(size * sizeof(quint64)));
            std::memcpy(out.block_, words_.data(), words_.size() * sizeof(quint64));
            QString* texts = reinterpret_cast<QString*>(out.block_ + words_.size());
            for (std::size_t i = 0; i < texts_.size(); ++i)
                new (texts + i) QString(std::move(texts_[i]));
            out.words_ = quint32(words_.size());
            out.texts_ = quint32(texts_.size());
        }
        words_.clear();
        texts_.clear();
        return out;
    }

private:
    std::vector<quint64> words_;
    std::vector<QString> texts_;
};

namespace {

// Walks a snapshot alongside describe() and stops at the first difference. Addresses are compared apart from the
// rest: a record replaced by an equal copy is the same document but a change for the views.
class Comparing {
public:
    explicit Comparing(const Snapshot& seen)
        : words_(seen.words()), wordsEnd_(seen.words() + seen.wordCount()), texts_(seen.texts()),
          textsEnd_(seen.texts() + seen.textCount()) {}

    bool address(const void* at) {
        if (words_ == wordsEnd_)
            return false;
        if (*words_++ != quint64(quintptr(at)))
            moved_ = true;
        return true;
    }
    bool word(quint64 value) { return words_ != wordsEnd_ && *words_++ == value; }
    bool text(const QString& value) { return texts_ != textsEnd_ && sameText(*texts_++, value); }

    Seen result(bool agreed) const {
        if (!agreed || words_ != wordsEnd_ || texts_ != textsEnd_)
            return Seen::Differs; // something differs, or the snapshot holds more
        return moved_ ? Seen::SameElsewhere : Seen::Same;
    }

private:
    const quint64* words_;
    const quint64* wordsEnd_;
    const QString* texts_;
    const QString* textsEnd_;
    bool moved_ = false;
};

// Doubles by their bits: the document writes -0.0 and 0.0 differently, and a NaN must equal itself.
quint64 bitsOf(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

quint64 flags(std::initializer_list<bool> bits) {
    quint64 out = 0, bit = 1;
    for (const bool b : bits) {
        if (b)
            out |= bit;
        bit <<= 1;
    }
    return out;
}

// Every field of a record in a fixed order, counts and presence flags before what they govern: the snapshot is
// written and compared by the same functions, so what is compared is exactly what was kept. Returns false at the
// first difference (comparing only).

template <class V> bool optionalText(V& v, const std::optional<QString>& text) {
    return !text || v.text(*text);
}

template <class V> bool describeTasks(V& v, const TaskList& list);

template <class V> bool describe(V& v, const TaskItem& t) {
    return v.address(&t) && v.word(flags({t.isDone, t.doneKey.has_value()})) && v.text(t.title) && v.text(t.priority) &&
           v.text(t.id) && optionalText(v, t.doneKey) && describeTasks(v, t.subtasks);
}

template <class V> bool describeTasks(V& v, const TaskList& list) {
    if (!v.word(list.size()))
        return false;
    for (const auto& task : list)
        if (!describe(v, *task))
            return false;
    return true;
}

template <class V> bool describe(V& v, const AppointmentItem& a) {
    return v.address(&a) && v.word(quint64(quint32(a.level)) | quint64(quint32(a.minute)) << 32) &&
           v.word(flags({a.planId.has_value(), a.paymentIndex.has_value()}) |
                  quint64(quint32(a.paymentIndex.value_or(0))) << 32) &&
           v.text(a.title) && v.text(a.hourSlot) && v.text(a.id) && optionalText(v, a.planId);
}

template <class V> bool describeAppointments(V& v, const AppointmentList& list) {
    if (!v.word(list.size()))
        return false;
    for (const auto& appointment : list)
        if (!describe(v, *appointment))
            return false;
    return true;
}

template <class V> bool describe(V& v, const WalletAccount& a) {
    return v.word(quint64(quintptr(a.currency))) && v.word(bitsOf(a.balance)) && v.text(a.id) && v.text(a.name);
}

template <class V> bool describe(V& v, const WalletTransaction& t) {
    return v.word(bitsOf(t.amount)) &&
           v.word(flags({t.isExpense, t.countsInBalance, t.toRef.has_value(), t.toAmount.has_value(),
                         t.toSymbol.has_value()})) &&
           (!t.toAmount || v.word(bitsOf(*t.toAmount))) && v.text(t.id) && v.text(t.title) && v.text(t.accountName) &&
           v.text(t.symbol) && v.text(t.type) && v.text(t.date) && optionalText(v, t.toRef) &&
           optionalText(v, t.toSymbol);
}

static_assert(sizeof(LocalDateTime) == 2 * sizeof(quint64) && std::is_trivially_copyable_v<LocalDateTime>,
              "a due date is kept as two words, its day and its time, and compared by them");

template <class V> bool describe(V& v, const InstallmentPayment& p) {
    quint64 due[2];
    std::memcpy(due, &p.dueDate, sizeof due);
    return v.word(bitsOf(p.amount)) && v.word(due[0]) && v.word(due[1]) &&
           v.word(flags({p.isPaid, p.paidTxId.has_value()})) && optionalText(v, p.paidTxId);
}

template <class V> bool describe(V& v, const InstallmentPlan& p) {
    if (!v.word(bitsOf(p.totalAmount)) || !v.word(p.payments.size()) || !v.text(p.id) || !v.text(p.title) ||
        !v.text(p.accountName))
        return false;
    for (const auto& payment : p.payments)
        if (!describe(v, *payment))
            return false;
    return true;
}

SnapshotWriter& writer() {
    thread_local SnapshotWriter w;
    return w;
}

// The wallet's records are found by their address, which is not part of their snapshot.
template <class Record> Snapshot snapshotOfRecord(const Record& record) {
    describe(writer(), record);
    return writer().take();
}

template <class Record> Seen compareRecord(const Snapshot& seen, const Record& record) {
    Comparing comparing(seen);
    return comparing.result(describe(comparing, record));
}

} // namespace

Snapshot Snapshot::of(const TaskList& list) {
    describeTasks(writer(), list);
    return writer().take();
}
Snapshot Snapshot::of(const AppointmentList& list) {
    describeAppointments(writer(), list);
    return writer().take();
}
Snapshot Snapshot::of(const WalletAccount& account) {
    return snapshotOfRecord(account);
}
Snapshot Snapshot::of(const WalletTransaction& transaction) {
    return snapshotOfRecord(transaction);
}
Snapshot Snapshot::of(const InstallmentPlan& plan) {
    return snapshotOfRecord(plan);
}

Seen compare(const Snapshot& seen, const TaskList& list) {
    Comparing comparing(seen);
    return comparing.result(describeTasks(comparing, list));
}
Seen compare(const Snapshot& seen, const AppointmentList& list) {
    Comparing comparing(seen);
    return comparing.result(describeAppointments(comparing, list));
}
Seen compare(const Snapshot& seen, const WalletAccount& account) {
    return compareRecord(seen, account);
}
Seen compare(const Snapshot& seen, const WalletTransaction& transaction) {
    return compareRecord(seen, transaction);
}
Seen compare(const Snapshot& seen, const InstallmentPlan& plan) {
    return compareRecord(seen, plan);
}

} // namespace notebook
