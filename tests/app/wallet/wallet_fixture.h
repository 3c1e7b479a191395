/*
 * Two helpers append heap-allocated records to lists in a notebook the caller owns and return
 * references to them; a third uses the first to build a ready notebook. Because each record sits
 * behind a unique_ptr, a returned reference stays valid when more records are added.
 */
#pragma once

// Builds small notebooks for the wallet tests.

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"

#include <memory>

namespace testsupport {

// The name "Cash" gives "acc_Cash", so adding the same name twice repeats that string too.
inline WalletAccount& addAccount(NotebookData& data, const QString& name, const char* code, double balance) {
    data.accounts.push_back(std::make_unique<WalletAccount>(QStringLiteral("acc_") + name, name,
                                                            currencyByCode(QString::fromLatin1(code)), balance));
    return *data.accounts.back();
}

// The account name is passed on without a look at data.accounts, so the account need not exist.
inline WalletTransaction& addTx(NotebookData& data, const QString& accountName, double amount, bool isExpense,
                                const QString& title, const QString& type, bool counts = true) {
    data.transactions.push_back(std::make_unique<WalletTransaction>(accountName, amount, QStringLiteral("1/2/2026"),
                                                                    isExpense, QStringLiteral("$"), title, type,
                                                                    std::nullopt, counts));
    return *data.transactions.back();
}

// A notebook with a USD account "Cash" holding 100 and savings {"USD": 0}.
inline std::unique_ptr<NotebookData> basicNotebook() {
    auto data = std::make_unique<NotebookData>();
    addAccount(*data, QStringLiteral("Cash"), "USD", 100);
    data->savings.insertOrAssign(QStringLiteral("USD"), 0.0);
    return data;
}

} // namespace testsupport
