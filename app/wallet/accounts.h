#pragma once

#include "wallet/texts.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct NotebookData;
struct WalletAccount;
struct WorldCurrency;

// Accounts, the savings box and money references. A reference ("ref") names where money is held: an account's
// name, or "savings:" followed by a currency code. Transactions and plans point at accounts by name.
namespace wallet {

QString savingsRef(const QString& code);
bool isSavingsRef(const QString& ref);
QString savingsCode(const QString& ref); // the text after "savings:"

// Account names in list order, then the savings refs in map order.
QStringList allRefs(const NotebookData& data);
// "Savings (EUR)" / "المدخرات (EUR)" for a savings ref, the account name otherwise.
Bilingual refLabel(const QString& ref);
QString refLabel(const QString& ref, bool english);
// The savings amount of the code (0 without an entry) or the named account's balance (0 without one).
double refBalance(const NotebookData& data, const QString& ref);
// Adds a signed amount to the place: a missing savings entry is created at the end of the map; an account name
// that no longer exists is skipped.
void applyToRef(NotebookData& data, const QString& ref, double amount);

const WalletAccount* accountByName(const NotebookData& data, const QString& name);
WalletAccount* accountByName(NotebookData& data, const QString& name);
WalletAccount* accountById(NotebookData& data, const QString& id);
// True when an account other than `except` has the same name, both trimmed.
bool accountNameTaken(const NotebookData& data, const QString& name, const WalletAccount* except = nullptr);

// "acc_" + milliseconds since the epoch; moved on by a millisecond while another account holds it.
QString newAccountId(const NotebookData& data);

// The first failing check of an account name (empty after trimming, then beginning with "savings:", then
// taken), or nothing.
std::optional<Bilingual> accountNameProblem(const NotebookData& data, const QString& name,
                                            const WalletAccount* except = nullptr);
// The initial balance of a new account: 0 for an empty field, else the typed amount (any sign); nothing when
// the text is not a number.
std::optional<double> initialBalance(const QString& text);

// Appends an account with the trimmed name. The caller has checked the name.
WalletAccount& addAccount(NotebookData& data, const QString& name, const WorldCurrency& currency, double balance);
// Gives the account the trimmed new name and follows it into transactions (accountName, toRef) and plans.
void renameAccount(NotebookData& data, WalletAccount& account, const QString& newName);

struct AccountLinks {
    int transactions = 0; // accountName or toRef is the account's name
    int plans = 0;        // accountName is the account's name
};
AccountLinks accountLinks(const NotebookData& data, const WalletAccount& account);
Bilingual deleteAccountMessage(const WalletAccount& account, const AccountLinks& links);
// Removes the account with its transactions, its plans and the plans' reminders. Balances elsewhere stay.
void deleteAccount(NotebookData& data, const WalletAccount& account);

// Savings: an entry below 0.005 in absolute value counts as empty.
bool isEmptySavings(double amount);
// Codes of empty entries, in map order.
QStringList emptySavingsCodes(const NotebookData& data);
// The removal entry is offered with at least two entries of which one is empty.
bool canRemoveEmptySavings(const NotebookData& data);
// Table currencies not yet in savings, in table order.
std::vector<const WorldCurrency*> savingsCandidates(const NotebookData& data);
void addSavingsCurrency(NotebookData& data, const QString& code);
// Removes an empty entry (its remainder below 0.005 is dropped); refuses to leave savings without entries.
bool removeEmptySavingsCurrency(NotebookData& data, const QString& code);

} // namespace wallet
