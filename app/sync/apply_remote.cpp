/*
 * Carries server records into the notebook and turns record data into short texts. applyRecord
 * picks a branch by kind, parses the data before it touches the lists, and builds its answer from
 * what the notebook then holds instead of echoing the server's JSON. mergeRemote first resolves
 * the clash of ids and then mostly hands over to applyRecord, except where balances or savings are
 * added up. describeRecord stands apart: it reads the raw JSON without the record types and falls
 * back to blanks or zero for missing fields.
 */
#include "sync/apply_remote.h"

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "planner/hour_slots.h"

#include <algorithm>
#include <cmath>

namespace syncing {
namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}

// An absent day and a null day both mean none, and placeDayItem then leaves the item out of the
// notebook; a day of another type throws.
std::optional<QString> dayOf(const Json& data) {
    const auto it = data.find("day");
    if (it == data.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RecordTypeError("\"day\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// The lists are keyed by day, so the day is written into the item's JSON here. The record id is
// prefix plus item id: "task:" and "t5" give "task:t5".
SyncRecord withDay(const char* prefix, const char* kind, const QString& itemId, Json json, const QString& day) {
    json["day"] = utf8(day);
    return SyncRecord{QString::fromLatin1(prefix) + itemId, QString::fromLatin1(kind), std::move(json)};
}

SyncRecord savingsRecord(const NotebookData& data) {
    Json values = Json::object();
    for (const auto& [code, amount] : data.savings)
        values[utf8(code)] = amount;
    Json savings = Json::object();
    savings["values"] = std::move(values);
    return {QStringLiteral("savings"), QStringLiteral("savings"), std::move(savings)};
}

SyncRecord settingsRecord(const NotebookData& data) {
    Json settings = Json::object();
    settings["defaultCurrency"] = utf8(data.defaultCurrency->code);
    if (data.weekStart)
        settings["weekStart"] = *data.weekStart;
    return {QStringLiteral("settings"), QStringLiteral("settings"), std::move(settings)};
}

// Null data marks a removed item and becomes a null pointer, which placeDayItem and replaceInList
// take as a request to delete. Other non-objects throw, so malformed data cannot pass for a
// deletion.
template <class T> std::unique_ptr<T> readItem(const Json& data) {
    if (data.is_null())
        return nullptr;
    if (!data.is_object())
        throw RecordTypeError("the record's data is not an object");
    return T::fromJson(data);
}

template <class T>
std::optional<SyncRecord> listRecord(const char* prefix, const char* kind, const QString& itemId, T* placed) {
    if (!placed)
        return std::nullopt;
    return SyncRecord{QString::fromLatin1(prefix) + itemId, QString::fromLatin1(kind), placed->toJson()};
}

QString twoDecimals(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number())
        return {};
    return QString::number(it->get<double>(), 'f', 2);
}

QString textIn(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it != data.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool trueIn(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

QString symbolOf(const QString& code) {
    return currencyByCode(code).symbol;
}

bool accountInUse(const NotebookData& data, const QString& name) {
    return std::any_of(data.transactions.begin(), data.transactions.end(),
                       [&](const auto& tx) { return tx->accountName == name || (tx->toRef && *tx->toRef == name); });
}

// Settles a server account whose id a local account also has. Without such a local account, or
// when the server deleted it, the record is simply applied. Otherwise an unused local account
// gives way, the same name and currency add the balances, and the remaining cases keep both
// accounts. Parsing comes before the first change, so refused data leaves the notebook as it was.
bool mergeAccount(NotebookData& data, const SyncRecord& record, const QString& itemId) {
    auto it = std::find_if(data.accounts.begin(), data.accounts.end(), [&](const auto& a) { return a->id == itemId; });
    auto server = readItem<WalletAccount>(record.data);
    if (it == data.accounts.end() || !server) {
        applyRecord(data, record);
        return false;
    }
    WalletAccount& local = **it;
    // A zero balance alone is not enough to discard the local account: income and spending may
    // cancel out while transactions still refer to it by name.
    if (local.balance == 0 && !accountInUse(data, local.name)) {
        applyRecord(data, record);
        return false;
    }
    // Local 100 and server 40 make 140 in the one local account. The true answer reports that it
    // was added to, not replaced.
    if (local.name == server->name && local.currency->code == server->currency->code) {
        local.balance += server->balance;
        return true;
    }
    // With a fresh id the local account no longer matches itemId, so applyRecord below appends the
    // server's account instead of overwriting this one.
    local.id = QStringLiteral("acc_") + QString::number(Clock::nowEpochMicros());
    // Transactions and plans refer to accounts by name, so two accounts called "Cash" could not be
    // told apart. The local one becomes "Cash (2)" and its references follow; oldName is a copy
    // because local.name changes before the comparisons.
    if (local.name == server->name) {
        const QString oldName = local.name;
        local.name = oldName + QStringLiteral(" (2)");
        for (auto& tx : data.transactions) {
            if (tx->accountName == oldName)
                tx->accountName = local.name;
            if (tx->toRef && *tx->toRef == oldName)
                tx->toRef = local.name;
        }
        for (auto& plan : data.installments)
            if (plan->accountName == oldName)
                plan->accountName = local.name;
    }
    applyRecord(data, record);
    return false;
}

// Adds the amounts per currency code: local USD 50 and server USD 20 give 70, and a code only one
// side has keeps its amount. Data without a "values" object changes nothing. The first loop checks
// the amounts before the second adds them, so a refused record leaves no partial sums.
bool mergeSavings(NotebookData& data, const Json& recordData) {
    const auto values = recordData.is_object() ? recordData.find("values") : recordData.end();
    if (!recordData.is_object() || values == recordData.end() || !values->is_object())
        return false;
    for (const auto& [code, amount] : values->items())
        if (!amount.is_number())
            throw RecordTypeError("a savings amount is not a number");
    bool serverHasAmount = false;
    for (const auto& [code, amount] : values->items()) {
        const double add = amount.get<double>();
        serverHasAmount = serverHasAmount || add != 0;
        const QString key = QString::fromStdString(code);
        const double* mine = data.savings.find(key);
        data.savings.insertOrAssign(key, (mine ? *mine : 0.0) + add);
    }
    const bool localHasAmount =
        std::any_of(data.savings.begin(), data.savings.end(), [](const auto& e) { return e.second != 0; });
    return serverHasAmount && localHasAmount;
}

template <class T>
void reIdDayItems(OrderedMap<QString, std::vector<std::unique_ptr<T>>>& days, const QString& itemId,
                  const QString& prefix) {
    for (auto& [day, list] : days)
        for (auto& item : list)
            if (item->id == itemId)
                item->id = newItemId(prefix);
}

} // namespace

std::optional<SyncRecord> applyRecord(NotebookData& data, const SyncRecord& record) {
    const QString itemId = idAfter(record.id);
    const Json& d = record.data;
    const QString& kind = record.kind;
    if (kind == u"task") {
        auto item = readItem<TaskItem>(d);
        const auto day = item ? dayOf(d) : std::nullopt;
        // Moving the unique_ptr leaves the object at its address, so this pointer stays valid once
        // the list owns the item. When placeDayItem answers nothing, the object may be destroyed
        // already, and the pointer is not used.
        TaskItem* placed = item.get();
        if (!placeDayItem(data.tasks, itemId, std::move(item), day))
            return std::nullopt;
        return withDay("task:", "task", itemId, placed->toJson(), *day);
    }
    if (kind == u"appointment") {
        auto item = readItem<AppointmentItem>(d);
        const auto day = item ? dayOf(d) : std::nullopt;
        AppointmentItem* placed = item.get();
        if (!placeDayItem(data.appointments, itemId, std::move(item), day))
            return std::nullopt;
        return withDay("appt:", "appointment", itemId, placed->toJson(), *day);
    }
    if (kind == u"account")
        return listRecord("acc:", "account", itemId, replaceInList(data.accounts, itemId, readItem<WalletAccount>(d)));
    // A transaction the notebook does not have yet goes to the front, while accounts and plans are
    // appended; a known one keeps its position.
    if (kind == u"transaction")
        return listRecord("tx:", "transaction", itemId,
                          replaceInList(data.transactions, itemId, readItem<WalletTransaction>(d), true));
    if (kind == u"installment")
        return listRecord("plan:", "installment", itemId,
                          replaceInList(data.installments, itemId, readItem<InstallmentPlan>(d)));
    // The server's set replaces the local one, so a code it lacks disappears. Amounts are checked
    // before clear(), which preserves the old savings when one is refused. Null data deletes
    // nothing here, and an empty result gets a USD entry of 0.
    if (kind == u"savings") {
        const auto values = d.is_object() ? d.find("values") : d.end();
        if (d.is_object() && values != d.end() && values->is_object()) {
            for (const auto& [code, amount] : values->items())
                if (!amount.is_number())
                    throw RecordTypeError("a savings amount is not a number");
            data.savings.clear();
            for (const auto& [code, amount] : values->items())
                data.savings.insertOrAssign(QString::fromStdString(code), amount.get<double>());
        }
        if (data.savings.empty())
            data.savings.insertOrAssign(QStringLiteral("USD"), 0.0);
        return savingsRecord(data);
    }
    if (kind == u"settings") {
        if (d.is_object()) {
            const auto currency = d.find("defaultCurrency");
            const auto week = d.find("weekStart");
            // Both fields are checked before either is stored, so a bad "weekStart" cannot leave
            // the new currency beside the old weekday.
            if (currency != d.end() && !currency->is_null() && !currency->is_string())
                throw RecordTypeError("\"defaultCurrency\" is not a text");
            if (week != d.end() && !week->is_null() && !week->is_number())
                throw RecordTypeError("\"weekStart\" is not a number");
            data.defaultCurrency = &currencyByCode(currency != d.end() && currency->is_string()
                                                       ? QString::fromStdString(currency->get<std::string>())
                                                       : QString());
            // Only a real weekday (1 = Monday … 7 = Sunday) is taken; anything else means automatic.
            std::optional<int> weekStart;
            if (week != d.end() && week->is_number()) {
                // The range is tested on the double before the cast, because converting a double
                // that does not fit an int is undefined. 7.9 is cut to 7 and taken; 0.9 becomes 0
                // and is dropped.
                const double value = std::trunc(week->get<double>());
                if (value >= 1 && value <= 7)
                    weekStart = static_cast<int>(value);
            }
            data.weekStart = weekStart;
        }
        return settingsRecord(data);
    }
    return std::nullopt;
}

bool mergeRemote(NotebookData& data, const SyncRecord& record) {
    const QString itemId = idAfter(record.id);
    const QString& kind = record.kind;
    if (kind == u"savings")
        return mergeSavings(data, record.data);
    if (kind == u"account")
        return mergeAccount(data, record, itemId);
    // A new id for the local item keeps both versions: applyRecord then finds no match and adds
    // the server's item. For the same reason the local item survives when the server's record is a
    // deletion.
    if (kind == u"task")
        reIdDayItems(data.tasks, itemId, QStringLiteral("t"));
    else if (kind == u"appointment")
        reIdDayItems(data.appointments, itemId, QStringLiteral("a"));
    else if (kind == u"transaction")
        for (auto& tx : data.transactions)
            if (tx->id == itemId)
                tx->id = newTxId();
    // Installments and settings arrive here without a new id, so the server's version takes the
    // place of the local one.
    applyRecord(data, record);
    return false;
}

QString describeRecord(const QString& kind, const Json& data, bool isEnglish) {
    auto t = [isEnglish](const char* ar, const char* en) {
        return pick(isEnglish, QString::fromUtf8(ar), QString::fromUtf8(en));
    };
    // The field lookups below need an object, so null and any other non-object are both reported
    // as deleted.
    if (data.is_null() || !data.is_object())
        return t("🗑️ محذوف", "🗑️ Deleted");
    if (kind == u"task") {
        QString out = QStringLiteral("📝 ") + textIn(data, "title");
        if (trueIn(data, "isDone"))
            out += QStringLiteral(" ✅");
        // Three sub-tasks add " (3 sub-tasks)"; an empty list, or a value that is not a list, adds
        // nothing.
        const auto subtasks = data.find("subtasks");
        const std::size_t count = subtasks != data.end() && subtasks->is_array() ? subtasks->size() : 0;
        if (count > 0)
            out += QStringLiteral(" (") + QString::number(count) + t(" مهام فرعية)", " sub-tasks)");
        return out;
    }
    if (kind == u"appointment") {
        const auto minute = data.find("minute");
        const int m = minute != data.end() && minute->is_number() ? static_cast<int>(minute->get<double>()) : 0;
        return QStringLiteral("📅 ") + textIn(data, "title") + QStringLiteral(" — ") + textIn(data, "day") +
               QLatin1Char(' ') + planner::timeLabel(planner::hourOfSlot(textIn(data, "hourSlot")), m);
    }
    if (kind == u"account")
        return QStringLiteral("💳 ") + textIn(data, "name") + QStringLiteral(": ") + twoDecimals(data, "balance") +
               QLatin1Char(' ') + symbolOf(textIn(data, "currency"));
    if (kind == u"transaction")
        return (trueIn(data, "isExpense") ? QStringLiteral("➖") : QStringLiteral("➕")) + QLatin1Char(' ') +
               textIn(data, "title") + QStringLiteral(": ") + twoDecimals(data, "amount") + QLatin1Char(' ') +
               textIn(data, "symbol") + QStringLiteral("  (") + textIn(data, "date") + QLatin1Char(')');
    if (kind == u"installment")
        return QStringLiteral("📆 ") + textIn(data, "title") + QStringLiteral(": ") + twoDecimals(data, "totalAmount");
    if (kind == u"savings") {
        QString out = QStringLiteral("🐷 ");
        const auto values = data.find("values");
        if (values != data.end() && values->is_object()) {
            QStringList parts;
            for (const auto& [code, amount] : values->items())
                parts << (amount.is_number() ? QString::number(amount.get<double>(), 'f', 2) : QString()) +
                             QLatin1Char(' ') + symbolOf(QString::fromStdString(code));
            out += parts.join(QStringLiteral("، "));
        }
        return out;
    }
    if (kind == u"settings")
        return QStringLiteral("⚙️ ") + t("العملة", "Currency") + QStringLiteral(": ") +
               textIn(data, "defaultCurrency");
    // An unknown kind is shown by its raw name, so the line is not blank.
    return kind;
}

} // namespace syncing
