#pragma once

#include "core/bilingual.h"

#include <QString>

#include <optional>

struct NotebookData;
struct WorldCurrency;

// Choosing the default currency in the settings: the currency of totals and reports, which also moves the main
// account (the first of the list) into that currency at the current rate. No other record is touched.
namespace settings {

// What moved the main account, for the message that tells the user.
struct MainAccountConversion {
    QString accountName;
    double oldBalance = 0;
    QString oldSymbol;
    double newBalance = 0;
    QString newSymbol;
};

// balance ÷ rate(from) × rate(to), taken to two decimals with halves away from zero.
double convertBalanceToCents(double balance, double fromRate, double toRate);

// Makes currency the default currency. When the main account exists and is in another currency, its balance
// is converted (rounded to cents) and it takes the new currency; the conversion is returned for the message.
std::optional<MainAccountConversion> changeDefaultCurrency(NotebookData& data, const WorldCurrency& currency);

// "Converted "N" from B S to A T (approximate rate)", numbers with two decimals.
Bilingual conversionMessage(const MainAccountConversion& conversion);
inline constexpr int kConversionMessageMs = 6'000;

} // namespace settings
