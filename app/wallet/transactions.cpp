/*
 * Books expenses, deposits and transfers and undoes them, keeping the balances in step with the
 * history. Each record function moves the money first and then inserts a line holding the amounts,
 * the direction and the names of what it moved. Editing and deleting work from those stored
 * fields, so a field changed elsewhere would make the reversal wrong. The record functions take
 * amounts as given; the tests for empty text and positive amounts are in the check functions, to
 * be run beforehand.
 */
#include "wallet/transactions.h"

#include "core/notebook_data.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"

#include <algorithm>

namespace wallet {
namespace {

const QString kDot = QStringLiteral("  •  ");

bool isInstallmentLabel(const QString& type) {
    return type == QStringLiteral("قسط") || type == QStringLiteral("Installment");
}

// Shared by the three public checks, which differ only in the warning for empty text. Exactly one
// half of the result is set: the problem on refusal, the amount on success.
AmountCheck checkTextAndAmount(const QString& text, const QString& amountText, const Bilingual& emptyText) {
    if (text.trimmed().isEmpty())
        return {std::nullopt, emptyText};
    const auto amount = parseAmount(amountText);
    if (!amount || *amount <= 0)
        return {std::nullopt, warnings::badAmount()};
    return {amount, std::nullopt};
}

// The reference is to the heap object rather than to its slot in the list, so it survives later
// insertions and ends when the line is deleted.
WalletTransaction& insertFront(NotebookData& data, std::unique_ptr<WalletTransaction> tx) {
    data.transactions.insert(data.transactions.begin(), std::move(tx));
    return *data.transactions.front();
}

} // namespace

TxKind kindOf(const WalletTransaction& tx) {
    if (tx.toRef)
        return TxKind::Transfer;
    if (isInstallmentLabel(tx.type))
        return TxKind::Installment;
    return tx.isExpense ? TxKind::Expense : TxKind::Deposit;
}

AmountCheck checkExpense(const QString& category, const QString& amountText) {
    return checkTextAndAmount(category, amountText, warnings::expenseCategoryEmpty());
}

AmountCheck checkDeposit(const QString& source, const QString& amountText) {
    return checkTextAndAmount(source, amountText, warnings::depositSourceEmpty());
}

AmountCheck checkEdit(const QString& description, const QString& amountText) {
    return checkTextAndAmount(description, amountText, warnings::descriptionEmpty());
}

WalletTransaction& recordExpense(NotebookData& data, WalletAccount& account, const QString& category, double amount,
                                 const QString& date, bool english) {
    account.balance -= amount;
    // The line stores the account's name and symbol as text, not a link to the account; edits and
    // deletions look the account up again by that name.
    return insertFront(data, std::make_unique<WalletTransaction>(
                                 account.name, amount, date, true, account.currency->symbol, category.trimmed(),
                                 pick(english, QStringLiteral("مصروف"), QStringLiteral("Expense"))));
}

WalletTransaction& recordDeposit(NotebookData& data, WalletAccount& account, const QString& source, double amount,
                                 const QString& date, bool english) {
    account.balance += amount;
    const QString label = pick(english, QStringLiteral("إيداع"), QStringLiteral("Deposit"));
    // The label serves twice: a source of " Salary " gives the title "Deposit: Salary" and the
    // type "Deposit".
    return insertFront(data,
                       std::make_unique<WalletTransaction>(account.name, amount, date, false, account.currency->symbol,
                                                           label + QStringLiteral(": ") + source.trimmed(), label));
}

WalletTransaction& recordTransfer(NotebookData& data, const QString& from, const QString& to, double sent,
                                  double received, const QString& date, bool english) {
    // Both symbols are taken before the booking, which may create a savings entry but changes no currency.
    const QString fromSymbol = refCurrency(data, from).symbol;
    const QString toSymbol = refCurrency(data, to).symbol;
    // Each side moves by its own amount in its own currency and nothing is converted here. Both
    // amounts are stored in the line, so a deletion can reverse them without needing the rates.
    applyToRef(data, from, -sent);
    applyToRef(data, to, received);
    const QString label = pick(english, QStringLiteral("تحويل"), QStringLiteral("Transfer"));
    const QString title =
        label + QStringLiteral(": ") + refLabel(from, english) + QStringLiteral(" ← ") + refLabel(to, english);
    // The source goes into the account name and the destination into toRef, whose presence marks a
    // transfer. isExpense is false although money leaves the source, so code that reads the
    // direction has to test toRef first.
    return insertFront(data, std::make_unique<WalletTransaction>(from, sent, date, false, fromSymbol, title, label,
                                                                 std::nullopt, true, to, received, toSymbol));
}

// Gives a pointer that the notebook still owns, good while the plan exists, or null when no
// payment names this line.
const InstallmentPlan* planOfTx(const NotebookData& data, const WalletTransaction& tx) {
    for (const auto& plan : data.installments)
        for (const auto& payment : plan->payments)
            if (payment->paidTxId && *payment->paidTxId == tx.id)
                return plan.get();
    return nullptr;
}

bool canEdit(const WalletTransaction& tx) {
    // An edit changes one amount on one account, which cannot describe the two sides of a
    // transfer. Plans are not consulted here; planOfTx answers that separately.
    return tx.countsInBalance && kindOf(tx) != TxKind::Transfer;
}

// Meant for lines that pass canEdit: neither the information-only mark nor a transfer's second
// side is looked at here.
void editTransaction(NotebookData& data, WalletTransaction& tx, const QString& description, double amount) {
    if (WalletAccount* account = accountByName(data, tx.accountName)) {
        // Has to be computed before the old amount is overwritten below. Raising an expense from
        // 50 to 70 gives 20 and lowers the balance by 20; the same change to a deposit raises it
        // by 20.
        const double delta = amount - tx.amount;
        account->balance += tx.isExpense ? -delta : delta;
    }
    // Replaces the whole title, including the label that recordDeposit put in front of the source.
    tx.title = description.trimmed();
    tx.amount = amount;
}

namespace {
// Describes what the transfer branch of deleteTransaction does, so the two must change together.
Bilingual deleteTransferMessage(const WalletTransaction& tx) {
    const QString sent = amountText(tx.amount) + u' ' + tx.symbol;
    const QString received = amountText(tx.toAmount.value_or(0.0)) + u' ' + tx.toSymbol.value_or(QString());
    const QString to = tx.toRef.value_or(QString());
    return {
        QStringLiteral("هل تريد حذف هذا التحويل؟\nسيُعاد ") + sent + QStringLiteral(" إلى \"") +
            refLabel(tx.accountName, false) + QStringLiteral("\"\nوسيُسحب ") + received + QStringLiteral(" من \"") +
            refLabel(to, false) + u'"',
        QStringLiteral("Delete this transfer?\n") + sent + QStringLiteral(" goes back to \"") +
            refLabel(tx.accountName, true) + QStringLiteral("\"\nand ") + received +
            QStringLiteral(" is taken from \"") + refLabel(to, true) + u'"',
    };
}
} // namespace

Bilingual deleteMessage(const WalletTransaction& tx) {
    // An information-only transfer goes on to the general text, because deleting it moves no
    // money.
    if (tx.toRef && tx.countsInBalance)
        return deleteTransferMessage(tx);
    const QString amount = amountText(tx.amount) + u' ' + tx.symbol;
    Bilingual consequence;
    // Must come before the direction is looked at, or the text would promise a balance change that
    // does not happen.
    if (!tx.countsInBalance)
        consequence = {QStringLiteral("لن يتغيّر الرصيد (هذا السطر للعلم فقط)."),
                       QStringLiteral("The balance will not change (this line was for information only).")};
    else if (!tx.isExpense)
        consequence = {QStringLiteral("سيُخصم مبلغ ") + amount + QStringLiteral(" من الحساب."),
                       amount + QStringLiteral(" will be taken off the account.")};
    else
        consequence = {QStringLiteral("سيُعاد مبلغ ") + amount + QStringLiteral(" إلى الحساب."),
                       amount + QStringLiteral(" will go back to the account.")};
    return {QStringLiteral("هل تريد حذف \"") + tx.title + QStringLiteral("\"؟\n") + consequence.ar,
            QStringLiteral("Delete \"") + tx.title + QStringLiteral("\"?\n") + consequence.en};
}

void deleteTransaction(NotebookData& data, const WalletTransaction& tx) {
    if (tx.toRef && tx.countsInBalance) {
        applyToRef(data, tx.accountName, tx.amount);
        // Takes back what arrived, not what was sent: a transfer of 100 that was received as 90
        // removes 90 here.
        applyToRef(data, *tx.toRef, -tx.toAmount.value_or(0.0));
    } else if (tx.countsInBalance && !tx.toRef) {
        // When the account is gone no balance moves, yet the line is still removed below.
        if (WalletAccount* account = accountByName(data, tx.accountName))
            account->balance += tx.isExpense ? tx.amount : -tx.amount;
    }
    // Compares addresses, so a second line with the same contents stays. This destroys tx itself,
    // so it has to be the last step, and the caller's reference is dead afterwards.
    std::erase_if(data.transactions, [&](const auto& t) { return t.get() == &tx; });
}

HistoryLine historyLine(const WalletTransaction& tx) {
    const TxKind kind = kindOf(tx);
    // A transfer's title already names both ends, so the subtitle leaves out the account name,
    // which may be a savings reference here.
    if (kind == TxKind::Transfer)
        return {kind, tx.title, tx.type + kDot + tx.date,
                transferMoney(tx.amount, tx.symbol, tx.toAmount.value_or(0.0), tx.toSymbol.value_or(QString()))};
    return {kind, tx.title, tx.accountName + kDot + tx.type + kDot + tx.date,
            signedMoney(tx.amount, tx.symbol, tx.isExpense)};
}

} // namespace wallet
