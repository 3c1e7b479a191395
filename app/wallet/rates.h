#pragma once

#include "core/local_date_time.h"

#include <QHash>
#include <QString>

struct NotebookData;
struct WorldCurrency;

// Exchange rates (units of a currency per one US dollar) and conversion between currencies.
namespace wallet {

// The current rate of a currency; its built-in rate when the rates map lacks the code.
double rateOf(const NotebookData& data, const WorldCurrency& currency);
// amount / rate(from) * rate(to), in that order, never rounded.
double convert(const NotebookData& data, double amount, const WorldCurrency& from, const WorldCurrency& to);
double toDefault(const NotebookData& data, double amount, const WorldCurrency& currency);
// The currency of a money reference: the savings code's, the named account's, else the default currency.
const WorldCurrency& refCurrency(const NotebookData& data, const QString& ref);
// Sum of all account balances (list order) and of all savings (map order) in the default currency.
double totalInDefault(const NotebookData& data);
double savingsTotalInDefault(const NotebookData& data);

// Overwrites the rate of every code already in the map with the fetched value when that value is a finite number
// greater than zero; codes missing from the answer keep their rate, unknown codes are ignored.
void applyFetchedRates(NotebookData& data, const QHash<QString, double>& fetched);

// Automatic refresh at start: never refreshed, or last refreshed strictly more than six hours before now.
// A refresh time in the future (the clock was set back) does not refresh.
bool ratesNeedRefresh(const NotebookData& data, const LocalDateTime& now);
inline constexpr qint64 kRatesMaxAgeSeconds = 21'600;

} // namespace wallet
