/*
 * Reads and edits the places in a NotebookData that hold money. The "savings:" prefix sends a ref
 * to the savings map, and any other ref is looked up as an account name. Transactions and plans
 * are tied to accounts by name text alone, so renaming and deleting must walk those lists to keep
 * them in step. Neither addAccount nor renameAccount checks a name, so accountNameProblem has to
 * be asked first.
 */
#include "wallet/accounts.h"

#include "core/clock.h"
#include "core/currency.h"
#include "core/notebook_data.h"
#include "wallet/amounts.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace wallet {
namespace {
const QString kSavingsPrefix = QStringLiteral("savings:");
}

QString savingsRef(const QString& code) {
    return kSavingsPrefix + code;
}

bool isSavingsRef(const QString& ref) {
    return ref.startsWith(kSavingsPrefix);
}

// Cuts off the first eight characters without looking at them, so callers test isSavingsRef first.
// "savings:EUR" gives "EUR".
QString savingsCode(const QString& ref) {
    return ref.mid(kSavingsPrefix.size());
}

QStringList allRefs(const NotebookData& data) {
    QStringList refs;
    refs.reserve(qsizetype(data.accounts.size() + data.savings.size()));
    for (const auto& account : data.accounts)
        refs << account->name;
    for (const auto& entry : data.savings)
        refs << savingsRef(entry.first);
    return refs;
}

Bilingual refLabel(const QString& ref) {
    if (!isSavingsRef(ref))
        return {ref, ref};
    const QString code = savingsCode(ref);
    return {QStringLiteral("المدخرات (%1)").arg(code), QStringLiteral("Savings (%1)").arg(code)};
}

QString refLabel(const QString& ref, bool english) {
    return refLabel(ref).in(english);
}

double refBalance(const NotebookData& data, const QString& ref) {
    if (isSavingsRef(ref)) {
        const double* amount = data.savings.find(savingsCode(ref));
        return amount ? *amount : 0.0;
    }
    const WalletAccount* account = accountByName(data, ref);
    return account ? account->balance : 0.0;
}

void applyToRef(NotebookData& data, const QString& ref, double amount) {
    if (isSavingsRef(ref)) {
        // The sum is neither rounded nor kept above zero: taking 30 from an entry of 20 leaves
        // -10.
        data.savings[savingsCode(ref)] += amount;
        return;
    }
    if (WalletAccount* account = accountByName(data, ref))
        account->balance += amount;
}

const WalletAccount* accountByName(const NotebookData& data, const QString& name) {
    for (const auto& account : data.accounts)
        if (account->name == name)
            return account.get();
    return nullptr;
}

WalletAccount* accountById(NotebookData& data, const QString& id) {
    for (const auto& account : data.accounts)
        if (account->id == id)
            return account.get();
    return nullptr;
}

WalletAccount* accountByName(NotebookData& data, const QString& name) {
    // as_const picks the const overload; without it this function would call itself without end.
    return const_cast<WalletAccount*>(accountByName(std::as_const(data), name));
}

// except is matched by address, so it must be the account held in data, not a copy. Passing the
// account being renamed lets it keep its own name.
bool accountNameTaken(const NotebookData& data, const QString& name, const WalletAccount* except) {
    const QString wanted = name.trimmed();
    return std::any_of(data.accounts.begin(), data.accounts.end(), [&](const auto& account) {
        return account.get() != except && account->name.trimmed() == wanted;
    });
}

QString newAccountId(const NotebookData& data) {
    QSet<QString> taken;
    for (const auto& account : data.accounts)
        taken.insert(account->id);
    qint64 millis = Clock::nowEpochMillis();
    QString id = QStringLiteral("acc_%1").arg(millis);
    // With acc_1000 and acc_1001 taken at millisecond 1000, the result is acc_1002.
    while (taken.contains(id))
        id = QStringLiteral("acc_%1").arg(++millis);
    return id;
}

std::optional<Bilingual> accountNameProblem(const NotebookData& data, const QString& name,
                                            const WalletAccount* except) {
    if (name.trimmed().isEmpty())
        return warnings::accountNameEmpty();
    // Tested on the trimmed name because that is what gets stored: " savings:EUR" would otherwise
    // become an account whose name reads as a savings ref.
    if (isSavingsRef(name.trimmed()))
        return warnings::accountNameReserved();
    if (accountNameTaken(data, name, except))
        return warnings::accountNameTaken();
    return std::nullopt;
}

std::optional<double> initialBalance(const QString& text) {
    // Needs its own case, since parseAmount gives nothing for a text without digits.
    if (text.trimmed().isEmpty())
        return 0.0;
    return parseAmount(text);
}

WalletAccount& addAccount(NotebookData& data, const QString& name, const WorldCurrency& currency, double balance) {
    data.accounts.push_back(std::make_unique<WalletAccount>(newAccountId(data), name.trimmed(), currency, balance));
    return *data.accounts.back();
}

// If newName already belongs to another account, the records of both end up under one name and can
// no longer be told apart.
void renameAccount(NotebookData& data, WalletAccount& account, const QString& newName) {
    const QString oldName = account.name;
    const QString name = newName.trimmed();
    account.name = name;
    if (oldName == name)
        return;
    for (const auto& tx : data.transactions) {
        if (tx->accountName == oldName)
            tx->accountName = name;
        if (tx->toRef && *tx->toRef == oldName)
            tx->toRef = name;
    }
    for (const auto& plan : data.installments)
        if (plan->accountName == oldName)
            plan->accountName = name;
}

AccountLinks accountLinks(const NotebookData& data, const WalletAccount& account) {
    AccountLinks links;
    // A transaction naming the account on both sides counts once. The test matches the one in
    // deleteAccount, so the message announces what is really removed.
    for (const auto& tx : data.transactions)
        if (tx->accountName == account.name || (tx->toRef && *tx->toRef == account.name))
            ++links.transactions;
    for (const auto& plan : data.installments)
        if (plan->accountName == account.name)
            ++links.plans;
    return links;
}

Bilingual deleteAccountMessage(const WalletAccount& account, const AccountLinks& links) {
    const QString balance = amountText(account.balance);
    const QString& symbol = account.currency->symbol;
    return {
        QStringLiteral("هل تريد حذف الحساب \"") + account.name + QStringLiteral("\"؟\nرصيده: ") + balance + u' ' +
            symbol + QStringLiteral("\nسيتم حذف ") + QString::number(links.transactions) + QStringLiteral(" حركة و ") +
            QString::number(links.plans) + QStringLiteral(" قسط معه.\nلا يمكن التراجع عن هذا الحذف."),
        QStringLiteral("Delete the account \"") + account.name + QStringLiteral("\"?\nBalance: ") + balance + u' ' +
            symbol + u'\n' + QString::number(links.transactions) + QStringLiteral(" transactions and ") +
            QString::number(links.plans) +
            QStringLiteral(" installments will be deleted with it.\nThis cannot be undone."),
    };
}

void deleteAccount(NotebookData& data, const WalletAccount& account) {
    const QString name = account.name;
    // A transfer goes when either side is this account. After a transfer of 50 from A to B,
    // deleting B removes the record and A stays 50 lower.
    std::erase_if(data.transactions,
                  [&](const auto& tx) { return tx->accountName == name || (tx->toRef && *tx->toRef == name); });
    // Appointments point at plans by id, so the ids are gathered while the plans still exist.
    QSet<QString> planIds;
    for (const auto& plan : data.installments)
        if (plan->accountName == name)
            planIds.insert(plan->id);
    if (!planIds.isEmpty()) {
        // A day whose appointments all go keeps its entry with an empty list.
        for (auto& [day, appointments] : data.appointments)
            std::erase_if(appointments, [&](const auto& a) { return a->planId && planIds.contains(*a->planId); });
        std::erase_if(data.installments, [&](const auto& plan) { return planIds.contains(plan->id); });
    }
    // Comes last and compares addresses, so another account of the same name stays. The caller's
    // reference is dangling from here on.
    std::erase_if(data.accounts, [&](const auto& a) { return a.get() == &account; });
}

bool isEmptySavings(double amount) {
    // 0.004 and -0.004 count as empty, 0.01 does not.
    return std::fabs(amount) < 0.005;
}

QStringList emptySavingsCodes(const NotebookData& data) {
    QStringList codes;
    for (const auto& [code, amount] : data.savings)
        if (isEmptySavings(amount))
            codes << code;
    return codes;
}

bool canRemoveEmptySavings(const NotebookData& data) {
    return data.savings.size() >= 2 && !emptySavingsCodes(data).isEmpty();
}

std::vector<const WorldCurrency*> savingsCandidates(const NotebookData& data) {
    std::vector<const WorldCurrency*> out;
    for (const WorldCurrency& currency : worldCurrencies())
        if (!data.savings.contains(currency.code))
            out.push_back(&currency);
    return out;
}

void addSavingsCurrency(NotebookData& data, const QString& code) {
    // Without this test, adding a code that already holds 120 would reset it to 0.
    if (!data.savings.contains(code))
        data.savings.insertOrAssign(code, 0.0);
}

bool removeEmptySavingsCurrency(NotebookData& data, const QString& code) {
    const double* amount = data.savings.find(code);
    // Repeats the conditions of canRemoveEmptySavings for this one code, so a call with an unknown
    // code or a filled entry changes nothing. Of two entries one may go, the last one stays.
    if (!amount || !isEmptySavings(*amount) || data.savings.size() < 2)
        return false;
    data.savings.erase(code);
    return true;
}

} // namespace wallet
