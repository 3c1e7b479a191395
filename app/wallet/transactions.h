#pragma once

#include "wallet/texts.h"

#include <QString>
#include <QStringList>

#include <optional>

struct NotebookData;
struct WalletAccount;
struct WalletTransaction;
struct InstallmentPlan;

// Expenses, deposits and transfers: their effect on balances, how their lines read in the history, and how an
// edit or a deletion reverses that effect exactly. New lines go to the front of the history (newest first).
namespace wallet {

enum class TxKind { Transfer, Installment, Expense, Deposit };
// Tested in this order: a receiving ref makes a transfer, an installment label (either language) an
// installment, then expense or deposit by isExpense.
TxKind kindOf(const WalletTransaction& tx);

// Checks of the expense and deposit dialogs, in field order: the text (category or source), then an amount
// greater than zero. Gives the warning to show, or the amount.
struct AmountCheck {
    std::optional<double> amount;
    std::optional<Bilingual> problem;
};
AmountCheck checkExpense(const QString& category, const QString& amountText);
AmountCheck checkDeposit(const QString& source, const QString& amountText);
AmountCheck checkEdit(const QString& description, const QString& amountText);

// Books the expense (balance down, may go negative) / deposit (balance up) and inserts its line at the front.
// Labels are written in the language of the moment.
WalletTransaction& recordExpense(NotebookData& data, WalletAccount& account, const QString& category, double amount,
                                 const QString& date, bool english);
WalletTransaction& recordDeposit(NotebookData& data, WalletAccount& account, const QString& source, double amount,
                                 const QString& date, bool english);
// Takes sent from `from`, adds received to `to` and inserts the transfer line at the front.
WalletTransaction& recordTransfer(NotebookData& data, const QString& from, const QString& to, double sent,
                                  double received, const QString& date, bool english);

// The plan whose payment booked this line, if any: such lines are edited and deleted from the plan only.
const InstallmentPlan* planOfTx(const NotebookData& data, const WalletTransaction& tx);
// Edit is offered for lines that count in the balance and are not transfers.
bool canEdit(const WalletTransaction& tx);

// Changes title and amount; the account (when it still exists) moves by the difference: down for an expense,
// up for a deposit.
void editTransaction(NotebookData& data, WalletTransaction& tx, const QString& description, double amount);

// The confirmation text of a deletion, with its consequence for the balances.
Bilingual deleteMessage(const WalletTransaction& tx);
// Removes the line and reverses its effect: an expense's amount goes back, a deposit's is taken off, a transfer
// gives the amount back to its source and takes the received amount from its destination (recreating a removed
// savings entry). Information-only lines change no balance, transfers among them.
void deleteTransaction(NotebookData& data, const WalletTransaction& tx);

// The history line as shown.
struct HistoryLine {
    TxKind kind;
    QString title;
    QString subtitle;
    QString amount;
};
HistoryLine historyLine(const WalletTransaction& tx);

} // namespace wallet
