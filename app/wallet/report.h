#pragma once

#include "core/ordered_map.h"
#include "wallet/texts.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct NotebookData;
struct WalletTransaction;
struct WorldCurrency;

// The financial report: money in and out over a period, in the default currency at the rates of the moment it is
// built, with the categories of the expenses and a suggestion to save a surplus or cover a deficit. Computed on
// demand from the history and the plans; nothing of it is stored.
namespace wallet {

struct FinanceReport {
    double income = 0;
    double expenses = 0;                    // ordinary expenses
    double installmentsPaid = 0;            // expenses that paid installments
    double installmentsDue = 0;             // unpaid payments falling due in the period
    OrderedMap<QString, double> byCategory; // ordinary expenses by trimmed title, in the order first met

    // Installments still due are not part of it.
    double net() const { return income - expenses - installmentsPaid; }
};

// Both days included.
struct Period {
    QDate from;
    QDate to;
    bool operator==(const Period&) const = default;
};

// The currency a line is counted in: its account's; for a line whose account is gone, the first currency with
// the line's symbol ("¥" is the yen); else the default currency.
const WorldCurrency& txCurrency(const NotebookData& data, const WalletTransaction& tx);

FinanceReport buildReport(const NotebookData& data, const Period& period);
Period monthOf(const QDate& day);
FinanceReport thisMonthReport(const NotebookData& data, const QDate& today);

// The preset periods of the report's chips, counted from today: 0 this month, 1 last month, 2 this year.
Period presetPeriod(int index, const QDate& today);
Bilingual presetLabel(int index); // 0..3, 3 being "Custom…"
inline constexpr int kPresetCount = 4;
inline constexpr int kCustomPreset = 3;
// The custom range picker's limits.
inline const QDate kCustomFirstDay{2020, 1, 1};
inline const QDate kCustomLastDay{2040, 1, 1};

Bilingual periodText(const Period& period); // "From 1/3/2026 to 31/3/2026"

// The third figure of the wallet's totals line: this month's surplus (green) or deficit (red).
struct MonthFigure {
    Bilingual text;
    bool surplus;
};
MonthFigure monthFigure(const NotebookData& data, const QDate& today);

// The lines of the report dialog.
enum class LineTone { Green, Red, Amber };
struct ReportLine {
    Bilingual label;
    QString amount;
    LineTone tone;
    bool bold = false;
};
std::vector<ReportLine> reportLines(const FinanceReport& report, const QString& symbol);

// The categories with the largest amounts first, at most `limit`; equal amounts keep the order first met.
std::vector<std::pair<QString, double>> topCategories(const FinanceReport& report, std::size_t limit = 6);

// At most one suggestion: move a surplus to savings, cover a deficit from savings, or a deficit with empty
// savings (no button). Nets within 0.005 of zero suggest nothing.
enum class SuggestionKind { None, SaveSurplus, CoverDeficit, DeficitNoSavings };
struct Suggestion {
    SuggestionKind kind = SuggestionKind::None;
    Bilingual text;
    std::optional<Bilingual> button;
    double amount = 0; // the surplus or the deficit, positive
};
Suggestion suggestionFor(double net, double savingsTotal, const QString& symbol);
inline constexpr double kSuggestionThreshold = 0.005;

// What the transfer dialog opens with for a suggestion.
struct TransferPrefill {
    double amount;
    QString from;
    QString to;
    bool operator==(const TransferPrefill&) const = default;
};
// From the first account into savings: the surplus in the account's currency, no more than a positive balance,
// into the savings entry of the account's currency or else the first entry.
TransferPrefill suggestSaveSurplus(const NotebookData& data, double surplus);
// From savings into the first account: the default currency's entry when it holds money, else the entry worth
// most; no more than the entry holds. Nothing when savings hold no money.
std::optional<TransferPrefill> suggestCoverDeficit(const NotebookData& data, double deficit);

} // namespace wallet
