#include "core/piece_snapshot.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace notebook {

namespace {

// A text slot is one of:
//  - a buffer of Qt's (QArrayData, aligned to 8 at least) on which the snapshot holds a reference, the text's
//    characters starting at the buffer's start: the pointer as it is;
//  - characters not in a buffer of Qt's (literals, raw data; never changed): their address with bit 0 set;
//  - anything else (characters not at their buffer's start, or more than 2^32 - 1 of them): a QString copy owned
//    by the snapshot, with bit 1 set (and bit 0 clear: a raw address may have bit 1 set, so bit 0 is read first).
using TextData = QTypedArrayData<char16_t>;
constexpr quintptr kRaw = 1, kCopy = 2;
static_assert(sizeof(quintptr) == sizeof(quint64), "text slots are words");

const char16_t* startOf(QArrayData* d) {
    return TextData::dataStart(d, alignof(TextData::AlignmentDummy));
}

quintptr slotOf(const QString& text, quint32& size) {
    const QString::DataPointer& data = text.data_ptr();
    size = 0;
    if (quint64(text.size()) > std::numeric_limits<quint32>::max())
        return quintptr(new QString(text)) | kCopy;
    QArrayData* d = const_cast<QString::DataPointer&>(data).d_ptr(); // only read (d_ptr() has no const form)
    if (!d) {
        size = quint32(text.size());
        return quintptr(data.data()) | kRaw;
    }
    if (data.data() == startOf(d) && (quintptr(d) & (kRaw | kCopy)) == 0) {
        d->ref();
        size = quint32(text.size());
        return quintptr(d);
    }
    return quintptr(new QString(text)) | kCopy;
}

void releaseSlot(quintptr slot) {
    if (slot & kRaw)
        return;
    if (slot & kCopy) {
        delete reinterpret_cast<QString*>(slot & ~kCopy);
        return;
    }
    auto* d = reinterpret_cast<QArrayData*>(slot);
    if (!d->deref())
        TextData::deallocate(d);
}

// Whether text is the one kept in slot (with size): by where its characters are when it is the same buffer,
// character by character when not.
bool sameAsSlot(quintptr slot, quint32 size, const QString& text) {
    if ((slot & (kRaw | kCopy)) == kCopy) // a raw address may have bit 1 set too
        return sameText(*reinterpret_cast<const QString*>(slot & ~kCopy), text);
    const char16_t* kept =
        (slot & kRaw) ? reinterpret_cast<const char16_t*>(slot & ~kRaw) : startOf(reinterpret_cast<QArrayData*>(slot));
    if (text.size() != qsizetype(size))
        return false;
    return text.data_ptr().data() == kept || QStringView(kept, qsizetype(size)) == QStringView(text);
}

} // namespace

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
    const quintptr* kept = textSlots();
    for (quint32 i = 0; i < texts_; ++i)
        releaseSlot(kept[i]);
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
        texts_.push_back(&value);
        return true;
    }

    Snapshot take() {
        Snapshot out;
        const std::size_t texts = texts_.size();
        const std::size_t size = words_.size() + texts + (texts + 1) / 2; // lengths: two to a word
        if (size > 0) {
            out.block_ = static_cast<quint64*>(::operator new(size * sizeof(quint64)));
            std::memcpy(out.block_, words_.data(), words_.size() * sizeof(quint64));
            out.words_ = quint32(words_.size());
            out.texts_ = quint32(texts);
            auto* kept = const_cast<quintptr*>(out.textSlots());
            auto* sizes = const_cast<quint32*>(out.textSizes());
            for (std::size_t i = 0; i < texts; ++i)
                kept[i] = slotOf(*texts_[i], sizes[i]);
        }
        words_.clear();
        texts_.clear();
        return out;
    }

private:
    std::vector<quint64> words_;
    std::vector<const QString*> texts_; // the records' own texts, read while the snapshot is made
};

namespace {

// Walks a snapshot alongside describe() and stops at the first difference. Addresses are compared apart from the
// rest: a record replaced by an equal copy is the same document but a change for the views.
class Comparing {
public:
    explicit Comparing(const Snapshot& seen)
        : words_(seen.words()), wordsEnd_(seen.words() + seen.wordCount()), slots_(seen.textSlots()),
          slotsEnd_(seen.textSlots() + seen.textCount()), sizes_(seen.textSizes()) {}

    bool address(const void* at) {
        if (words_ == wordsEnd_)
            return false;
        if (*words_++ != quint64(quintptr(at)))
            moved_ = true;
        return true;
    }
    bool word(quint64 value) { return words_ != wordsEnd_ && *words_++ == value; }
    bool text(const QString& value) { return slots_ != slotsEnd_ && sameAsSlot(*slots_++, *sizes_++, value); }

    Seen result(bool agreed) const {
        if (!agreed || words_ != wordsEnd_ || slots_ != slotsEnd_)
            return Seen::Differs; // something differs, or the snapshot holds more
        return moved_ ? Seen::SameElsewhere : Seen::Same;
    }

private:
    const quint64* words_;
    const quint64* wordsEnd_;
    const quintptr* slots_;
    const quintptr* slotsEnd_;
    const quint32* sizes_;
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
