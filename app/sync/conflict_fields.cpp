/*
 * Gives a record's fields readable names and values. fieldName searches one table, in which a row
 * may be tied to a kind; fieldValueText goes by the JSON type of the value and looks at the field
 * name only where the type is not enough, as for money, dates and lists. Neither depends on a
 * field being known: an unknown name is shown as it is, and an unforeseen value as JSON.
 */
#include "sync/conflict_fields.h"

#include "core/currency.h"
#include "wallet/amounts.h"

#include <QStringList>

namespace syncing {
namespace {

// One table row; the texts are UTF-8 literals, so they must be read with fromUtf8, while kind and
// field are plain ASCII.
struct FieldName {
    const char* kind; // nullptr: any kind
    const char* field;
    const char* ar;
    const char* en;
};

// Kind-specific names first: "title" is a description on a transaction and a title elsewhere.
constexpr FieldName kFieldNames[] = {
    {"transaction", "title", "الوصف", "Description"},
    {"settings", "defaultCurrency", "العملة", "Currency"},
    {nullptr, "title", "العنوان", "Title"},
    {nullptr, "priority", "الأولوية", "Priority"},
    {nullptr, "isDone", "تم الإنجاز", "Done"},
    {nullptr, "subtasks", "المهام الفرعية", "Sub-tasks"},
    {nullptr, "doneKey", "يوم الإنجاز", "Done on"},
    {nullptr, "day", "اليوم", "Day"},
    {nullptr, "hourSlot", "الساعة", "Hour"},
    {nullptr, "minute", "الدقيقة", "Minute"},
    {nullptr, "level", "الأهمية", "Level"},
    {nullptr, "name", "الاسم", "Name"},
    {nullptr, "currency", "العملة", "Currency"},
    {nullptr, "balance", "الرصيد", "Balance"},
    {nullptr, "accountName", "الحساب", "Account"},
    {nullptr, "amount", "المبلغ", "Amount"},
    {nullptr, "symbol", "رمز العملة", "Currency symbol"},
    {nullptr, "isExpense", "مصروف", "Expense"},
    {nullptr, "type", "النوع", "Type"},
    {nullptr, "date", "التاريخ", "Date"},
    {nullptr, "countsInBalance", "يحتسب في الرصيد", "Counts in the balance"},
    {nullptr, "toRef", "إلى", "To"},
    {nullptr, "toAmount", "المبلغ المستلَم", "Amount received"},
    {nullptr, "toSymbol", "رمز العملة المستلَمة", "Received currency symbol"},
    {nullptr, "totalAmount", "المبلغ الكلي", "Total amount"},
    {nullptr, "payments", "الدفعات", "Payments"},
    {nullptr, "values", "المدخرات", "Savings"},
    {nullptr, "weekStart", "أول أيام الأسبوع", "First day of the week"},
};

// These fields are formatted as amounts; other numbers, such as "minute" or "priority", go through
// numberText.
bool isMoney(const QString& field) {
    return field == u"balance" || field == u"amount" || field == u"toAmount" || field == u"totalAmount";
}

// Integers are printed digit by digit, because the double format below would turn large ones into
// exponent form. With 15 significant digits, 0.1 shows as "0.1" without binary rounding noise.
QString numberText(const Json& value) {
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString::number(value.get<double>(), 'g', 15);
}

} // namespace

// The first matching row wins, so a row for one kind must stand before the general row of the same
// field: "title" gives "Description" for a transaction and "Title" for a task.
Bilingual fieldName(const QString& kind, const QString& field) {
    for (const auto& name : kFieldNames)
        if ((!name.kind || kind == QLatin1String(name.kind)) && field == QLatin1String(name.field))
            return {QString::fromUtf8(name.ar), QString::fromUtf8(name.en)};
    return {field, field};
}

QString fieldValueText(const QString& kind, const QString& field, const Json& data, bool english) {
    const auto it = data.is_object() ? data.find(field.toStdString()) : data.end();
    // A missing field and a null one look the same, as does a whole record that is not an object,
    // for example a deleted one.
    if (it == data.end() || it->is_null())
        return QStringLiteral("—");
    const Json& value = *it;
    if (value.is_boolean())
        return value.get<bool>() ? pick(english, QStringLiteral("✅ نعم"), QStringLiteral("✅ Yes"))
                                 : pick(english, QStringLiteral("لا"), QStringLiteral("No"));
    if (value.is_number()) {
        if (!isMoney(field))
            return numberText(value);
        QString text = wallet::amountText(value.get<double>());
        // An account's currency is a separate field of the same record, so its symbol is fetched
        // to complete the balance. Other kinds show the bare amount.
        if (kind == u"account")
            if (const auto currency = data.find("currency"); currency != data.end() && currency->is_string())
                text += QLatin1Char(' ') + currencyByCode(QString::fromStdString(currency->get<std::string>())).symbol;
        return text;
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        // Day keys and dates read left to right inside Arabic too.
        return field == u"day" || field == u"doneKey" || field == u"date" ? ltrIsolate(text) : text;
    }
    if (value.is_array()) {
        const QString count = QString::number(value.size());
        if (field == u"subtasks")
            return count + pick(english, QStringLiteral(" مهام فرعية"), QStringLiteral(" sub-tasks"));
        if (field == u"payments")
            return count + pick(english, QStringLiteral(" دفعات"), QStringLiteral(" payments"));
        return count + pick(english, QStringLiteral(" عناصر"), QStringLiteral(" items"));
    }
    // Savings are an object of code and amount, so they need this branch before the JSON fallback.
    // A non-numeric amount is left blank, but its currency symbol still appears.
    if (field == u"values") {
        QStringList parts;
        for (const auto& [code, amount] : value.items())
            parts << (amount.is_number() ? wallet::amountText(amount.get<double>()) : QString()) + QLatin1Char(' ') +
                         currencyByCode(QString::fromStdString(code)).symbol;
        return parts.join(QStringLiteral("، "));
    }
    return QString::fromStdString(value.dump());
}

} // namespace syncing
