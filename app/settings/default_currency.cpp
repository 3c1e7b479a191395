/*
 * Switches the default currency and converts the first account's balance to it, returning the old
 * and new figures for the message. Other accounts keep their currency and balance.
 */
#include "settings/default_currency.h"

#include "core/notebook_data.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"

#include <cmath>

namespace settings {

// Rates count units per one common base: 100 at rate 4 is 25 in the base, and 50 at rate 2.
// fromRate must not be zero.
double convertBalanceToCents(double balance, double fromRate, double toRate) {
    return wallet::roundToCents(balance / fromRate * toRate);
}

std::optional<MainAccountConversion> changeDefaultCurrency(NotebookData& data, const WorldCurrency& currency) {
    // Only the address is kept, here and in the account, so the currency must outlive the notebook
    // data.
    data.defaultCurrency = &currency;
    if (data.accounts.empty())
        return std::nullopt;
    WalletAccount& main = *data.accounts.front();
    const WorldCurrency& from = *main.currency;
    // Currencies are compared by code, so equal ones need no conversion; the default has been set
    // by then all the same.
    if (from.code == currency.code)
        return std::nullopt;
    // Taken before the account is changed, as the old balance is overwritten next; the 0 is filled
    // in afterwards.
    MainAccountConversion conversion{main.name, main.balance, from.symbol, 0, currency.symbol};
    main.balance = convertBalanceToCents(main.balance, wallet::rateOf(data, from), wallet::rateOf(data, currency));
    main.currency = &currency;
    conversion.newBalance = main.balance;
    return conversion;
}

Bilingual conversionMessage(const MainAccountConversion& c) {
    const QString from = wallet::amountText(c.oldBalance) + u' ' + c.oldSymbol;
    const QString to = wallet::amountText(c.newBalance) + u' ' + c.newSymbol;
    return {QStringLiteral("تم تحويل رصيد \"") + c.accountName + QStringLiteral("\" من ") + from +
                QStringLiteral(" إلى ") + to + QStringLiteral(" (سعر تقريبي)"),
            QStringLiteral("Converted \"") + c.accountName + QStringLiteral("\" from ") + from +
                QStringLiteral(" to ") + to + QStringLiteral(" (approximate rate)")};
}

} // namespace settings
