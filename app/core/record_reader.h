#pragma once

// The reading rules of the six records, written once over any JSON view (json_view.h).
// Internal to app/core: included by the .cpp files that read records from nlohmann::json and from simdjson.

#include "core/json_view.h"
#include "core/records.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace record_reader {

[[noreturn]] inline void typeError(const char* record, const char* key, const char* expected, JsonKind found) {
    throw RecordTypeError(std::string(record) + " \"" + key + "\": expected " + expected + ", found " +
                          kindName(found));
}

// The text of s (as QString::fromUtf8 reads it), in a block just large enough for its characters: fromUtf8
// reserves one UTF-16 unit per byte, twice what an Arabic text needs, and the records keep their texts for as long
// as the program runs. The text is decoded into a buffer of this thread that is used again, then copied into its
// own block; a text of ASCII alone needs no such step.
inline QString toQString(std::string_view s) {
    const auto size = qsizetype(s.size());
    unsigned char high = 0;
    for (const char c : s)
        high |= static_cast<unsigned char>(c);
    if (high < 0x80) // ASCII: as many characters as bytes
        return QString::fromLatin1(s.data(), size);
    thread_local std::vector<char16_t> decoded;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless); // drops a leading BOM, as fromUtf8 does
    const qsizetype room = utf8.requiredSpace(size);
    if (qsizetype(decoded.size()) < room)
        decoded.resize(std::size_t(room));
    auto* begin = reinterpret_cast<QChar*>(decoded.data());
    const QChar* end = utf8.appendToBuffer(begin, QByteArrayView(s.data(), size));
    return QString(begin, end - begin);
}

// A notebook repeats values in many places: the four priorities, the 24 hour rows, day keys, dates, account names,
// currency symbols, transaction types, and titles (a weekly task, a monthly payment, a regular appointment). While
// a TextPool is open on a thread, those fields are read into one shared text per distinct value (Qt's texts are
// copy-on-write, so changing one record never reaches another): a notebook then holds one text per distinct value
// instead of one per field, which saves memory and allocations. Ids, which never repeat, are read as they are.
//
// The pool keeps its keys and entries in memory of its own, in blocks of 1 MiB and more, which the allocator maps
// apart from its heaps: nothing of the pool lies between the records read meanwhile, and when the pool closes all
// of it goes back to the system, however many distinct texts it held.
class TextPool {
public:
    TextPool() : outer_(current()) { current() = this; }
    ~TextPool() { current() = outer_; }
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // s as a text: the pool's shared one when a pool is open on this thread, a new one otherwise.
    static QString text(std::string_view s) {
        TextPool* pool = current();
        if (!pool)
            return toQString(s);
        const auto it = pool->texts_.find(s);
        if (it != pool->texts_.end())
            return it->second;
        auto* key = static_cast<char*>(pool->memory_.allocate(s.size(), 1));
        std::memcpy(key, s.data(), s.size());
        return pool->texts_.emplace(std::string_view(key, s.size()), toQString(s)).first->second;
    }

private:
    struct Hash {
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static TextPool*& current(); // this thread's open pool (records.cpp)

    TextPool* outer_;
    std::pmr::monotonic_buffer_resource memory_{std::size_t(1) << 20};
    std::pmr::unordered_map<std::string_view, QString, Hash> texts_{&memory_}; // keys in memory_
};

// Member slots filled in one pass over an object; a repeated key keeps its last value, as JSON readers do.
template <class V> using Slot = std::optional<V>;

template <class V> bool isAbsentOrNull(const Slot<V>& s) {
    return !s || s->kind() == JsonKind::Null;
}

template <class V> QString requiredText(const Slot<V>& s, const char* record, const char* key) {
    if (!s)
        typeError(record, key, "text", JsonKind::Null);
    if (s->kind() != JsonKind::String)
        typeError(record, key, "text", s->kind());
    return toQString(s->string());
}

template <class V> std::optional<QString> optionalText(const Slot<V>& s, const char* record, const char* key) {
    if (isAbsentOrNull(s))
        return std::nullopt;
    if (s->kind() != JsonKind::String)
        typeError(record, key, "text", s->kind());
    return toQString(s->string());
}

// The same for the fields whose values repeat (TextPool).
template <class V> QString requiredSharedText(const Slot<V>& s, const char* record, const char* key) {
    if (!s)
        typeError(record, key, "text", JsonKind::Null);
    if (s->kind() != JsonKind::String)
        typeError(record, key, "text", s->kind());
    return TextPool::text(s->string());
}

template <class V> std::optional<QString> optionalSharedText(const Slot<V>& s, const char* record, const char* key) {
    if (isAbsentOrNull(s))
        return std::nullopt;
    if (s->kind() != JsonKind::String)
        typeError(record, key, "text", s->kind());
    return TextPool::text(s->string());
}

template <class V> double numberValue(const V& v) {
    switch (v.kind()) {
    case JsonKind::Int64:
        return double(v.int64());
    case JsonKind::Uint64:
        return double(v.uint64());
    default:
        return v.real();
    }
}

// Truncated toward zero and held within int, so no document can overflow an int field.
template <class V> int truncatedInt(const V& v) {
    switch (v.kind()) {
    case JsonKind::Int64: {
        const std::int64_t i = v.int64();
        return i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : int(i);
    }
    case JsonKind::Uint64: {
        const std::uint64_t u = v.uint64();
        return u > std::uint64_t(INT_MAX) ? INT_MAX : int(u);
    }
    default: {
        const double d = std::trunc(v.real());
        return d >= double(INT_MAX) ? INT_MAX : d <= double(INT_MIN) ? INT_MIN : int(d);
    }
    }
}

template <class V> double requiredNumber(const Slot<V>& s, const char* record, const char* key) {
    if (!s)
        typeError(record, key, "number", JsonKind::Null);
    if (!isNumberKind(s->kind()))
        typeError(record, key, "number", s->kind());
    return numberValue(*s);
}

template <class V> std::optional<double> optionalNumber(const Slot<V>& s, const char* record, const char* key) {
    if (isAbsentOrNull(s))
        return std::nullopt;
    if (!isNumberKind(s->kind()))
        typeError(record, key, "number", s->kind());
    return numberValue(*s);
}

template <class V> std::optional<int> optionalInt(const Slot<V>& s, const char* record, const char* key) {
    if (isAbsentOrNull(s))
        return std::nullopt;
    if (!isNumberKind(s->kind()))
        typeError(record, key, "number", s->kind());
    return truncatedInt(*s);
}

template <class V> bool exactlyTrue(const Slot<V>& s) {
    return s && s->kind() == JsonKind::Bool && s->boolean();
}
template <class V> bool exactlyFalse(const Slot<V>& s) {
    return s && s->kind() == JsonKind::Bool && !s->boolean();
}

template <class V> void requireObject(const V& v, const char* record) {
    if (v.kind() != JsonKind::Object)
        throw RecordTypeError(std::string(record) + ": expected object, found " + kindName(v.kind()));
}

template <class V> std::unique_ptr<TaskItem> readTask(const V& json) {
    requireObject(json, "TaskItem");
    Slot<V> id, title, priority, isDone, subtasks, doneKey;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "id")
            id = v;
        else if (k == "title")
            title = v;
        else if (k == "priority")
            priority = v;
        else if (k == "isDone")
            isDone = v;
        else if (k == "subtasks")
            subtasks = v;
        else if (k == "doneKey")
            doneKey = v;
    });
    QString titleText = requiredSharedText(title, "TaskItem", "title");
    QString priorityText = requiredSharedText(priority, "TaskItem", "priority");
    TaskList inside;
    if (!isAbsentOrNull(subtasks)) {
        if (subtasks->kind() != JsonKind::Array)
            typeError("TaskItem", "subtasks", "list", subtasks->kind());
        subtasks->forEachElement([&](const V& e) { inside.push_back(readTask(e)); });
    }
    std::optional<QString> idText = optionalText(id, "TaskItem", "id");
    return std::make_unique<TaskItem>(
        std::move(titleText), std::move(priorityText),
        idText ? std::move(idText) : std::optional<QString>(newItemId(QStringLiteral("t"))), exactlyTrue(isDone),
        std::move(inside), optionalSharedText(doneKey, "TaskItem", "doneKey"));
}

template <class V> std::unique_ptr<AppointmentItem> readAppointment(const V& json) {
    requireObject(json, "AppointmentItem");
    Slot<V> id, title, hourSlot, level, planId, paymentIndex, minute;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "id")
            id = v;
        else if (k == "title")
            title = v;
        else if (k == "hourSlot")
            hourSlot = v;
        else if (k == "level")
            level = v;
        else if (k == "planId")
            planId = v;
        else if (k == "paymentIndex")
            paymentIndex = v;
        else if (k == "minute")
            minute = v;
    });
    const char* r = "AppointmentItem";
    QString titleText = requiredSharedText(title, r, "title");
    QString slotText = requiredSharedText(hourSlot, r, "hourSlot");
    std::optional<QString> idText = optionalText(id, r, "id");
    return std::make_unique<AppointmentItem>(
        std::move(titleText), std::move(slotText), optionalInt(level, r, "level").value_or(1),
        idText ? std::move(idText) : std::optional<QString>(newItemId(QStringLiteral("a"))),
        optionalSharedText(planId, r, "planId"), optionalInt(paymentIndex, r, "paymentIndex"),
        optionalInt(minute, r, "minute").value_or(0));
}

template <class V> std::unique_ptr<WalletAccount> readAccount(const V& json) {
    requireObject(json, "WalletAccount");
    Slot<V> id, name, currency, balance;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "id")
            id = v;
        else if (k == "name")
            name = v;
        else if (k == "currency")
            currency = v;
        else if (k == "balance")
            balance = v;
    });
    const char* r = "WalletAccount";
    QString idText = requiredText(id, r, "id");
    QString nameText = requiredText(name, r, "name");
    const std::optional<QString> code = optionalText(currency, r, "currency");
    const double amount = requiredNumber(balance, r, "balance");
    return std::make_unique<WalletAccount>(std::move(idText), std::move(nameText),
                                           currencyByCode(code ? QStringView(*code) : QStringView()), amount);
}

template <class V> std::unique_ptr<WalletTransaction> readTransaction(const V& json) {
    requireObject(json, "WalletTransaction");
    Slot<V> id, title, accountName, amount, symbol, isExpense, type, date, countsInBalance, toRef, toAmount, toSymbol;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "id")
            id = v;
        else if (k == "title")
            title = v;
        else if (k == "accountName")
            accountName = v;
        else if (k == "amount")
            amount = v;
        else if (k == "symbol")
            symbol = v;
        else if (k == "isExpense")
            isExpense = v;
        else if (k == "type")
            type = v;
        else if (k == "date")
            date = v;
        else if (k == "countsInBalance")
            countsInBalance = v;
        else if (k == "toRef")
            toRef = v;
        else if (k == "toAmount")
            toAmount = v;
        else if (k == "toSymbol")
            toSymbol = v;
    });
    const char* r = "WalletTransaction";
    QString titleText = requiredSharedText(title, r, "title");
    QString typeText = requiredSharedText(type, r, "type");
    QString accountText = requiredSharedText(accountName, r, "accountName");
    QString symbolText = requiredSharedText(symbol, r, "symbol");
    QString dateText = requiredSharedText(date, r, "date");
    std::optional<QString> idText = optionalText(id, r, "id");
    const double value = requiredNumber(amount, r, "amount");
    // Legacy schedule lines never count, whatever the key holds: true is never written, so reading them any
    // other way would flip on the next load.
    const bool counts = !exactlyFalse(countsInBalance) && !isLegacyInstallmentLine(typeText, titleText);
    auto tx = std::make_unique<WalletTransaction>(
        std::move(accountText), value, std::move(dateText), exactlyTrue(isExpense), std::move(symbolText),
        std::move(titleText), std::move(typeText), idText ? std::move(idText) : std::optional<QString>(newTxId()),
        counts, optionalSharedText(toRef, r, "toRef"), optionalNumber(toAmount, r, "toAmount"),
        optionalSharedText(toSymbol, r, "toSymbol"));
    return tx;
}

template <class V> std::unique_ptr<InstallmentPayment> readPayment(const V& json) {
    requireObject(json, "InstallmentPayment");
    Slot<V> amount, dueDate, isPaid, paidTxId;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "amount")
            amount = v;
        else if (k == "dueDate")
            dueDate = v;
        else if (k == "isPaid")
            isPaid = v;
        else if (k == "paidTxId")
            paidTxId = v;
    });
    const char* r = "InstallmentPayment";
    const double value = requiredNumber(amount, r, "amount");
    const LocalDateTime due = LocalDateTime::parseIso(requiredText(dueDate, r, "dueDate"));
    return std::make_unique<InstallmentPayment>(value, due, exactlyTrue(isPaid), optionalText(paidTxId, r, "paidTxId"));
}

template <class V> std::unique_ptr<InstallmentPlan> readPlan(const V& json) {
    requireObject(json, "InstallmentPlan");
    Slot<V> id, title, accountName, totalAmount, payments;
    json.forEachMember([&](std::string_view k, const V& v) {
        if (k == "id")
            id = v;
        else if (k == "title")
            title = v;
        else if (k == "accountName")
            accountName = v;
        else if (k == "totalAmount")
            totalAmount = v;
        else if (k == "payments")
            payments = v;
    });
    const char* r = "InstallmentPlan";
    QString idText = requiredText(id, r, "id");
    QString titleText = requiredSharedText(title, r, "title");
    QString accountText = requiredSharedText(accountName, r, "accountName");
    const double total = requiredNumber(totalAmount, r, "totalAmount");
    if (!payments)
        typeError(r, "payments", "list", JsonKind::Null);
    if (payments->kind() != JsonKind::Array)
        typeError(r, "payments", "list", payments->kind());
    PaymentList list;
    payments->forEachElement([&](const V& e) { list.push_back(readPayment(e)); });
    return std::make_unique<InstallmentPlan>(std::move(idText), std::move(titleText), std::move(accountText), total,
                                             std::move(list));
}

} // namespace record_reader
