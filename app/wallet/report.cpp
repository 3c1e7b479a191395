/*
 * Turns the transaction history and the installment plans into totals in the default currency,
 * then into the texts the wallet shows. buildReport is the base: one pass over the transactions
 * collects money already moved, a second over the plans collects payments still open. The month
 * figure, the dialog lines and the top categories are all read from its result. suggestionFor
 * judges a net figure, and the two prefill functions take such an amount, positive and in the
 * default currency, and turn it into a proposed transfer. No function here changes a balance.
 */
#include "wallet/report.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"

#include <algorithm>
#include <cmath>

namespace wallet {

namespace {

// A line keeps the label of the language in use when it was written, so both spellings count
// whatever the language is now.
bool isInstallmentType(const QString& type) {
    return type == QStringLiteral("قسط") || type == QStringLiteral("Installment");
}

// Looks for the line's id among the payments of the plans, so an expense that paid an installment
// is recognised even when its type label says something else.
bool paysAPlan(const NotebookData& data, const QString& txId) {
    for (const auto& plan : data.installments)
        for (const auto& payment : plan->payments)
            if (payment->paidTxId == txId)
                return true;
    return false;
}

bool inPeriod(const QDate& day, const Period& period) {
    return day >= period.from && day <= period.to;
}

} // namespace

const WorldCurrency& txCurrency(const NotebookData& data, const WalletTransaction& tx) {
    // The account comes first because a symbol alone can be ambiguous, as "¥" is.
    if (const WalletAccount* account = accountByName(data, tx.accountName))
        return *account->currency;
    if (const WorldCurrency* bySymbol = currencyBySymbol(tx.symbol))
        return *bySymbol;
    return *data.defaultCurrency;
}

FinanceReport buildReport(const NotebookData& data, const Period& period) {
    FinanceReport report;
    const WorldCurrency& target = *data.defaultCurrency;
    for (const auto& tx : data.transactions) {
        // Transfers move money between the user's own accounts and savings, and information-only
        // lines move none, so neither is income or expense.
        if (tx->toRef || !tx->countsInBalance)
            continue;
        const std::optional<QDate> day = bookingDay(*tx);
        // A line without a usable booking day is left out of every period.
        if (!day || !inPeriod(*day, period))
            continue;
        const double value = convert(data, tx->amount, txCurrency(data, *tx), target);
        if (!tx->isExpense) {
            // Decided before the installment test, so a line that is not an expense counts as
            // income even under an installment label.
            report.income += value;
        } else if (isInstallmentType(tx->type) || paysAPlan(data, tx->id)) {
            // Installment expenses stay out of byCategory, which therefore splits up the ordinary
            // expenses alone.
            report.installmentsPaid += value;
        } else {
            report.expenses += value;
            report.byCategory[tx->title.trimmed()] += value;
        }
    }
    for (const auto& plan : data.installments) {
        const WalletAccount* account = accountByName(data, plan->accountName);
        // The amounts of a plan whose account is gone are taken as being in the default currency
        // already.
        const WorldCurrency& currency = account ? *account->currency : target;
        // Open payments are placed by due date, paid ones above by booking day. A payment due on
        // 31 March and booked as paid on 2 April counts in April's installmentsPaid and no longer
        // in March's installmentsDue.
        for (const auto& payment : plan->payments)
            if (!payment->isPaid && inPeriod(payment->dueDate.date(), period))
                report.installmentsDue += convert(data, payment->amount, currency, target);
    }
    return report;
}

Period monthOf(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // The last day is found by going to the first of the next month and one day back, which
    // handles every month length: for February in a leap year, 1 March less one day is the 29th.
    return {first, first.addMonths(1).addDays(-1)};
}

FinanceReport thisMonthReport(const NotebookData& data, const QDate& today) {
    return buildReport(data, monthOf(today));
}

Period presetPeriod(int index, const QDate& today) {
    switch (index) {
    case 1:
        // Stepping back from the first of the month also works across a year's end: 15 January
        // leads to 1 December of the year before.
        return monthOf(QDate(today.year(), today.month(), 1).addMonths(-1));
    case 2:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    // The custom preset, index 3, has no range of its own here and gets this month, as an unknown
    // index does.
    default:
        return monthOf(today);
    }
}

Bilingual presetLabel(int index) {
    switch (index) {
    case 1:
        return {QStringLiteral("الشهر الماضي"), QStringLiteral("Last month")};
    case 2:
        return {QStringLiteral("هذه السنة"), QStringLiteral("This year")};
    case 3:
        return {QStringLiteral("فترة أخرى…"), QStringLiteral("Custom…")};
    default:
        return {QStringLiteral("هذا الشهر"), QStringLiteral("This month")};
    }
}

Bilingual periodText(const Period& period) {
    const QString from = fmtDate(period.from);
    const QString to = fmtDate(period.to);
    return {QStringLiteral("من %1 إلى %2").arg(from, to), QStringLiteral("From %1 to %2").arg(from, to)};
}

MonthFigure monthFigure(const NotebookData& data, const QDate& today) {
    const double net = thisMonthReport(data, today).net();
    const QString& symbol = data.defaultCurrency->symbol;
    // A net of exactly zero counts as a surplus. In a deficit the sign is dropped, since the
    // wording already tells it.
    if (net >= 0) {
        const QString figure = money(net, symbol);
        return {{QStringLiteral("📅 هذا الشهر: فائض ") + figure, QStringLiteral("📅 This month: surplus ") + figure},
                true};
    }
    const QString figure = money(-net, symbol);
    return {{QStringLiteral("📅 هذا الشهر: عجز ") + figure, QStringLiteral("📅 This month: deficit ") + figure}, false};
}

std::vector<ReportLine> reportLines(const FinanceReport& report, const QString& symbol) {
    const double net = report.net();
    const bool surplus = net >= 0;
    std::vector<ReportLine> lines{
        {{QStringLiteral("الإيداعات (الدخل)"), QStringLiteral("Deposits (income)")},
         money(report.income, symbol),
         LineTone::Green},
        {{QStringLiteral("المصاريف"), QStringLiteral("Expenses")}, money(report.expenses, symbol), LineTone::Red},
        {{QStringLiteral("دفعات أقساط مسدَّدة"), QStringLiteral("Installments paid")},
         money(report.installmentsPaid, symbol),
         LineTone::Amber},
        {surplus ? Bilingual{QStringLiteral("الفائض"), QStringLiteral("Surplus")}
                 : Bilingual{QStringLiteral("العجز"), QStringLiteral("Deficit")},
         // A zero net (also -0.0) is written 0.00, never -0.00.
         money(net == 0 ? 0.0 : std::fabs(net), symbol), surplus ? LineTone::Green : LineTone::Red, true},
    };
    // The two extra lines appear only when something is still due, so the list has four or six
    // entries.
    if (report.installmentsDue > 0) {
        // This figure keeps its sign, unlike the surplus or deficit line above: a net of 100 with
        // 150 due is passed on as -50, in red.
        const double after = net - report.installmentsDue;
        lines.push_back({{QStringLiteral("أقساط مستحقة غير مسدَّدة في هذه الفترة"),
                          QStringLiteral("Unpaid installments in this period")},
                         money(report.installmentsDue, symbol),
                         LineTone::Amber});
        lines.push_back({{QStringLiteral("بعد الأقساط"), QStringLiteral("After installments")},
                         money(after, symbol),
                         after >= 0 ? LineTone::Green : LineTone::Red,
                         true});
    }
    return lines;
}

std::vector<std::pair<QString, double>> topCategories(const FinanceReport& report, std::size_t limit) {
    std::vector<std::pair<QString, double>> categories(report.byCategory.begin(), report.byCategory.end());
    // Sorts a copy, so the report's own order stays intact.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Without this test, resize would pad a shorter list with empty names at zero.
    if (categories.size() > limit)
        categories.resize(limit);
    return categories;
}

Suggestion suggestionFor(double net, double savingsTotal, const QString& symbol) {
    // The comparisons are strict on both sides: a net of 0.005 suggests nothing, 0.006 is a
    // surplus and -0.006 a deficit.
    if (net > kSuggestionThreshold) {
        const QString figure = money(net, symbol);
        return {SuggestionKind::SaveSurplus,
                {QStringLiteral("لديك فائض %1. يمكنك تحويله إلى المدخرات 🐷").arg(figure),
                 QStringLiteral("You have a surplus of %1. You can move it to savings 🐷").arg(figure)},
                Bilingual{QStringLiteral("تحويل إلى المدخرات"), QStringLiteral("Move to savings")},
                net};
    }
    if (net < -kSuggestionThreshold) {
        const QString figure = money(-net, symbol);
        // Savings are held to the same threshold, so a remainder of 0.005 or less is treated as
        // empty.
        if (savingsTotal > kSuggestionThreshold)
            return {SuggestionKind::CoverDeficit,
                    {QStringLiteral("لديك عجز %1. يمكنك تغطيته من المدخرات").arg(figure),
                     QStringLiteral("You have a deficit of %1. You can cover it from savings").arg(figure)},
                    Bilingual{QStringLiteral("سحب من المدخرات"), QStringLiteral("Withdraw from savings")},
                    -net};
        return {SuggestionKind::DeficitNoSavings,
                {QStringLiteral("لديك عجز %1، والمدخرات فارغة.").arg(figure),
                 QStringLiteral("You have a deficit of %1, and savings are empty.").arg(figure)},
                std::nullopt,
                -net};
    }
    return {};
}

TransferPrefill suggestSaveSurplus(const NotebookData& data, double surplus) {
    // Needs at least one account in the notebook, since front() has nothing to give on an empty
    // list.
    const WalletAccount& account = *data.accounts.front();
    double amount = convert(data, surplus, *data.defaultCurrency, *account.currency);
    // With 80 in the account, a surplus worth 100 is cut to 80. At a zero or negative balance
    // there is no cap and the full 100 is proposed.
    if (account.balance > 0 && amount > account.balance)
        amount = account.balance;
    // Empty savings must be caught here, because begin() would then point at no entry. The chosen
    // code may name a savings entry that does not exist yet.
    const QString code = data.savings.contains(account.currency->code) || data.savings.empty()
                             ? account.currency->code
                             : data.savings.begin()->first;
    return {amount, account.name, savingsRef(code)};
}

std::optional<TransferPrefill> suggestCoverDeficit(const NotebookData& data, double deficit) {
    std::vector<std::pair<QString, double>> candidates;
    for (const auto& [code, amount] : data.savings)
        if (amount > 0)
            candidates.emplace_back(code, amount);
    if (candidates.empty())
        return std::nullopt;
    // Amounts in different currencies can be ranked only by their worth in the default currency;
    // equal worths keep the order of the savings.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        return toDefault(data, a.second, currencyByCode(a.first)) > toDefault(data, b.second, currencyByCode(b.first));
    });
    const QString& defaultCode = data.defaultCurrency->code;
    const double* defaultEntry = data.savings.find(defaultCode);
    // The pointer is null when savings have no entry in the default currency, so it is tested
    // before its value.
    const QString code = defaultEntry && *defaultEntry > 0 ? defaultCode : candidates.front().first;
    // The lookup cannot miss: the code is either the default entry just found or a candidate taken
    // from the same savings.
    const double held = *data.savings.find(code);
    // Both sides of the minimum are in the entry's currency. A deficit worth 100 against 40 held
    // proposes 40 and covers just a part.
    const double amount = std::min(convert(data, deficit, *data.defaultCurrency, currencyByCode(code)), held);
    return TransferPrefill{amount, savingsRef(code), data.accounts.front()->name};
}

} // namespace wallet
