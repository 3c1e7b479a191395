/*
 * Converts money between currencies through their dollar rates and totals accounts and savings in
 * the default currency. Conversions read each rate through rateOf, so values accepted by
 * applyFetchedRates affect the next calculation without further steps.
 */
#include "wallet/rates.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "wallet/accounts.h"

#include <cmath>

namespace wallet {

double rateOf(const NotebookData& data, const WorldCurrency& currency) {
    const double* rate = data.rates.find(currency.code);
    return rate ? *rate : currency.usdRate;
}

// Dividing by the source rate gives dollars, multiplying gives the target: 100 at rate 4 into rate
// 2 is 25 dollars, then 50.
double convert(const NotebookData& data, double amount, const WorldCurrency& from, const WorldCurrency& to) {
    return amount / rateOf(data, from) * rateOf(data, to);
}

double toDefault(const NotebookData& data, double amount, const WorldCurrency& currency) {
    return convert(data, amount, currency, *data.defaultCurrency);
}

// The savings form is tested first, so such a reference is never looked up as an account name.
const WorldCurrency& refCurrency(const NotebookData& data, const QString& ref) {
    if (isSavingsRef(ref))
        return currencyByCode(savingsCode(ref));
    if (const WalletAccount* account = accountByName(data, ref))
        return *account->currency;
    return *data.defaultCurrency;
}

double totalInDefault(const NotebookData& data) {
    double total = 0.0;
    for (const auto& account : data.accounts)
        total += toDefault(data, account->balance, *account->currency);
    return total;
}

double savingsTotalInDefault(const NotebookData& data) {
    double total = 0.0;
    for (const auto& [code, amount] : data.savings)
        total += toDefault(data, amount, currencyByCode(code));
    return total;
}

void applyFetchedRates(NotebookData& data, const QHash<QString, double>& fetched) {
    for (auto& [code, rate] : data.rates) {
        // A zero rate would make convert divide by zero.
        const auto it = fetched.constFind(code);
        if (it != fetched.cend() && std::isfinite(*it) && *it > 0)
            rate = *it;
    }
}

bool ratesNeedRefresh(const NotebookData& data, const LocalDateTime& now) {
    if (!data.ratesUpdated)
        return true;
    // Compared in microseconds: exactly 21,600,000,000 is still fresh, one more is not.
    return now.toEpochMicros() - data.ratesUpdated->toEpochMicros() > kRatesMaxAgeSeconds * 1'000'000;
}

} // namespace wallet
