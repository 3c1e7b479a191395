// Accounts, money references and the savings box.

#include "wallet/accounts.h"
#include "wallet/texts.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;

// Checks the account rules of the wallet: how a text reference resolves to an account or a savings
// entry, which names are accepted, and what renaming or deleting an account changes in the rest of
// the notebook. Each test builds its own notebook, so none depends on the changes of another. Most
// start from basicNotebook(), which gives one account, Cash with 100, and one USD savings entry;
// the savings tests at the end fill a bare NotebookData to control each amount. A test with a
// _data partner runs once per row, and QTest pairs the two by name.
class WalletAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void refs() {
        auto data = basicNotebook();
        addAccount(*data, "Bank", "EUR", 5);
        data->savings.insertOrAssign("EUR", 7);
        // Accounts come first, then savings, each in the order they were added, so USD from the
        // fixture stands before the new EUR.
        QCOMPARE(wallet::allRefs(*data), (QStringList{"Cash", "Bank", "savings:USD", "savings:EUR"}));
        // refLabel gets no notebook and works from the text alone: the savings prefix is
        // translated and the code kept, while an account name passes through unchanged.
        QCOMPARE(wallet::refLabel("savings:EUR", true), QStringLiteral("Savings (EUR)"));
        QCOMPARE(wallet::refLabel("savings:EUR", false), QStringLiteral("المدخرات (EUR)"));
        QCOMPARE(wallet::refLabel("Bank", false), QStringLiteral("Bank"));
        QCOMPARE(wallet::refBalance(*data, "savings:EUR"), 7.0);
        // A reference without a target reads as 0 instead of failing, for a currency without a
        // savings entry as well as for an unknown account.
        QCOMPARE(wallet::refBalance(*data, "savings:GBP"), 0.0);
        QCOMPARE(wallet::refBalance(*data, "Bank"), 5.0);
        QCOMPARE(wallet::refBalance(*data, "Gone"), 0.0);
    }

    void applyToRef() {
        auto data = basicNotebook();
        // EUR has no entry yet, so the amount creates one: 0 - 50 = -50. Savings may go below zero
        // here.
        wallet::applyToRef(*data, "savings:EUR", -50);
        QCOMPARE(data->savings.size(), std::size_t(2));
        // Savings keep insertion order, so a new entry is the last one and USD stays in front of
        // it.
        QCOMPARE((data->savings.end() - 1)->first, QStringLiteral("EUR"));
        QCOMPARE(*data->savings.find("EUR"), -50.0);
        wallet::applyToRef(*data, "Cash", 25);
        QCOMPARE(data->accounts[0]->balance, 125.0);
        wallet::applyToRef(*data, "Gone", 25); // nothing at all
        // Unlike a savings currency, an unknown account name must not be created on demand.
        QCOMPARE(data->accounts.size(), std::size_t(1));
    }

    void accountNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem"); // 0 none, 1 empty, 2 taken, 3 reserved for savings
        QTest::newRow("fresh") << "Wallet" << 0;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("blank") << "   " << 1;
        // The name is trimmed before the comparison, so this collides with the existing Bank.
        QTest::newRow("same with spaces") << "  Bank " << 2;
        // The comparison respects case: "bank" may stand beside "Bank".
        QTest::newRow("other case") << "bank" << 0;
        // A name like a savings reference would be taken for the savings box (a transfer from it moved savings).
        QTest::newRow("savings ref") << "savings:USD" << 3;
        // The prefix is looked for in the trimmed name too, so leading spaces don't get around the
        // rule.
        QTest::newRow("savings ref with spaces") << "  savings:EUR " << 3;
        // The prefix with its colon is enough; no currency code has to follow. Without the colon,
        // as in the next row, the word is an ordinary name.
        QTest::newRow("bare savings prefix") << "savings:" << 3;
        QTest::newRow("savings word alone") << "savings" << 0;
        QTest::newRow("savings later in the name") << "my savings:USD" << 0;
        QTest::newRow("capital savings") << "Savings: holiday" << 0; // savings refs are lower case
    }

    void accountNames() {
        QFETCH(QString, name);
        QFETCH(int, problem);
        auto data = basicNotebook();
        // The rows for a taken name and for other case need this second account to compare with.
        addAccount(*data, "Bank", "EUR", 0);
        const auto found = wallet::accountNameProblem(*data, name);
        // The problem number of a row is the index into this array, so its order must match the
        // numbers listed at the column. A new kind of problem needs an entry here as well, or the
        // index runs past the end.
        const std::optional<Bilingual> expected[] = {std::nullopt, wallet::warnings::accountNameEmpty(),
                                                     wallet::warnings::accountNameTaken(),
                                                     wallet::warnings::accountNameReserved()};
        QCOMPARE(found, expected[problem]);
    }

    void renameToOwnNameIsAccepted() {
        auto data = basicNotebook();
        WalletAccount& cash = *data->accounts[0];
        // Passing the account itself leaves it out of the search for a taken name; otherwise "
        // Cash ", trimmed, would collide with its own current name.
        QVERIFY(!wallet::accountNameProblem(*data, " Cash ", &cash));
        // The rename trims on its own, so callers may hand over the text as typed.
        wallet::renameAccount(*data, cash, " Cash ");
        QCOMPARE(cash.name, QStringLiteral("Cash"));
    }

    void initialBalance_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("balance");
        // An empty or blank field is accepted and means 0; text that isn't a number gives no value
        // at all.
        QTest::newRow("empty") << "" << true << 0.0;
        QTest::newRow("blank") << "  " << true << 0.0;
        QTest::newRow("negative") << "-50" << true << -50.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
    }

    void initialBalance() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, balance);
        const auto value = wallet::initialBalance(text);
        QCOMPARE(value.has_value(), valid);
        // QCOMPARE leaves the test when it fails, so past this point valid also means that value
        // holds something and may be dereferenced.
        if (valid)
            QCOMPARE(*value, balance);
    }

    void addAccountTrimsAndAppends() {
        auto data = basicNotebook();
        WalletAccount& added = wallet::addAccount(*data, "  Bank ", currencyByCode(u"ILS"), 12);
        // The result must refer to the stored account, not to a copy, so that changes made through
        // it reach the notebook.
        QCOMPARE(data->accounts.back().get(), &added);
        QCOMPARE(added.name, QStringLiteral("Bank"));
        QVERIFY(added.id.startsWith("acc_"));
        // The list holds pointers, so the reference to the first account stays usable after this
        // append, even if the list moves its storage.
        WalletAccount& second = wallet::addAccount(*data, "Other", currencyByCode(u"ILS"), 0);
        // Ids must differ even for two accounts created right after each other.
        QVERIFY(second.id != added.id);
        QVERIFY(data->transactions.empty()); // no line for the initial balance
    }

    void renameFollowsIntoTransactionsTransfersAndPlans() {
        auto data = basicNotebook();
        addAccount(*data, "Bank", "USD", 0);
        addTx(*data, "Cash", 5, true, "Food", "Expense");
        // A transfer names two accounts, the source in accountName and the target in toRef. Here
        // only the target is Cash, so the rename may touch just that side.
        WalletTransaction& in = addTx(*data, "Bank", 5, false, "Transfer", "Transfer");
        in.toRef = "Cash";
        in.toAmount = 5;
        // Starts with "Cash" but is another name: the rename has to compare whole names, not
        // beginnings.
        addTx(*data, "Cashier", 5, true, "Other", "Expense");
        data->installments.push_back(std::make_unique<InstallmentPlan>("inst_1", "Phone", "Cash", 100, PaymentList{}));

        // Lines and plans point to an account by its name, not its id, so every place that holds
        // the old name must be rewritten or it would lose its account.
        wallet::renameAccount(*data, *data->accounts[0], "Wallet");
        QCOMPARE(data->transactions[0]->accountName, QStringLiteral("Wallet"));
        QCOMPARE(*data->transactions[1]->toRef, QStringLiteral("Wallet"));
        QCOMPARE(data->transactions[1]->accountName, QStringLiteral("Bank"));
        QCOMPARE(data->transactions[2]->accountName, QStringLiteral("Cashier"));
        QCOMPARE(data->installments[0]->accountName, QStringLiteral("Wallet"));
    }

    void deleteRemovesLinesPlansAndReminders() {
        auto data = basicNotebook();
        WalletAccount& bank = addAccount(*data, "Bank", "EUR", 10.5);
        for (int i = 0; i < 3; ++i)
            addTx(*data, "Bank", 1, true, "Own", "Expense");
        // Booked on Cash but going to Bank. It counts as a link through toRef, which makes 3 + 1 =
        // 4 transactions, and it is deleted with Bank.
        WalletTransaction& in = addTx(*data, "Cash", 20, false, "In", "Transfer");
        in.toRef = "Bank";
        in.toAmount = 18;
        addTx(*data, "Cash", 1, true, "Keep", "Expense");
        data->installments.push_back(std::make_unique<InstallmentPlan>("inst_1", "Car", "Bank", 100, PaymentList{}));
        data->installments.push_back(std::make_unique<InstallmentPlan>("inst_2", "Tv", "Cash", 100, PaymentList{}));
        // The plan id ties a reminder to its plan. Both payments share a day, so the delete must
        // pick out one item and not drop the whole day.
        data->appointments["2026-3-1"].push_back(
            std::make_unique<AppointmentItem>("Pay car", "09:00 AM", 1, std::nullopt, "inst_1", 0));
        data->appointments["2026-3-1"].push_back(
            std::make_unique<AppointmentItem>("Pay tv", "09:00 AM", 1, std::nullopt, "inst_2", 0));
        data->appointments["2026-3-2"].push_back(std::make_unique<AppointmentItem>("Dentist", "10:00 AM", 1));

        // The links are counted while the account still exists, because the question shown before
        // deleting is built from them.
        const auto links = wallet::accountLinks(*data, bank);
        QCOMPARE(links.transactions, 4);
        QCOMPARE(links.plans, 1);
        const auto message = wallet::deleteAccountMessage(bank, links);
        QCOMPARE(message.en, QStringLiteral("Delete the account \"Bank\"?\nBalance: 10.50 €\n4 transactions and 1 "
                                            "installments will be deleted with it.\nThis cannot be undone."));
        QCOMPARE(message.ar, QStringLiteral("هل تريد حذف الحساب \"Bank\"؟\nرصيده: 10.50 €\nسيتم حذف 4 حركة و 1 قسط "
                                            "معه.\nلا يمكن التراجع عن هذا الحذف."));

        // bank refers to the account that leaves the notebook here, so the checks below read only
        // data.
        wallet::deleteAccount(*data, bank);
        QCOMPARE(data->accounts.size(), std::size_t(1));
        QCOMPARE(data->transactions.size(), std::size_t(1));
        QCOMPARE(data->transactions[0]->title, QStringLiteral("Keep"));
        QCOMPARE(data->installments.size(), std::size_t(1));
        QCOMPARE(data->installments[0]->id, QStringLiteral("inst_2"));
        QCOMPARE(data->appointments.find("2026-3-1")->size(), std::size_t(1));
        QCOMPARE(data->appointments.find("2026-3-2")->size(), std::size_t(1));
        QCOMPARE(data->accounts[0]->balance, 100.0); // nothing reversed
    }

    void savingsRemoval_data() {
        QTest::addColumn<QList<double>>("amounts"); // USD, EUR, GBP ... in that order
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("empty");
        // The entry is reported as empty, yet removal isn't offered, because the last savings
        // entry has to stay.
        QTest::newRow("one empty entry") << QList<double>{0.0} << false << QStringList{"USD"};
        QTest::newRow("tiny and ten") << QList<double>{0.004, 10} << true << QStringList{"USD"};
        // The size of the amount decides, not its sign: -0.0049 is as empty as 0.0049.
        QTest::newRow("negative tiny") << QList<double>{-0.0049, 10} << true << QStringList{"USD"};
        // The limit itself is outside: an entry is empty only below 0.005, so 0.005 is kept.
        QTest::newRow("half a cent is not empty") << QList<double>{0.005, 10} << false << QStringList{};
        QTest::newRow("two empty") << QList<double>{0, 10, 0} << true << QStringList{"USD", "GBP"};
    }

    void savingsRemoval() {
        QFETCH(QList<double>, amounts);
        QFETCH(bool, offered);
        QFETCH(QStringList, empty);
        NotebookData data;
        const QStringList codes{"USD", "EUR", "GBP"};
        // Amounts are paired with codes by position: {0, 10, 0} becomes USD 0, EUR 10, GBP 0. A
        // row may hold three amounts at most.
        for (int i = 0; i < amounts.size(); ++i)
            data.savings.insertOrAssign(codes[i], amounts[i]);
        QCOMPARE(wallet::canRemoveEmptySavings(data), offered);
        QCOMPARE(wallet::emptySavingsCodes(data), empty);
    }

    void savingsAddAndRemove() {
        NotebookData data;
        data.savings.insertOrAssign("USD", 0.004);
        // The table has 24 currencies and USD is already held, which leaves 23.
        QCOMPARE(wallet::savingsCandidates(data).size(), std::size_t(23));
        QCOMPARE(wallet::savingsCandidates(data).front()->code, QStringLiteral("ILS"));
        QVERIFY(!wallet::removeEmptySavingsCurrency(data, "USD")); // never the last entry
        // With a second entry present, USD is no longer the last one, so the call refused above
        // now succeeds with the same 0.004.
        wallet::addSavingsCurrency(data, "EUR");
        QCOMPARE(*data.savings.find("EUR"), 0.0);
        QVERIFY(wallet::removeEmptySavingsCurrency(data, "USD"));
        QCOMPARE(data.savings.size(), std::size_t(1));
        // The loop also passes EUR, which is already held; afterwards no currency of the table is
        // left to offer.
        for (const auto& c : worldCurrencies())
            wallet::addSavingsCurrency(data, c.code);
        QVERIFY(wallet::savingsCandidates(data).empty());
    }
};

// No window is opened, so an application object without GUI is enough. The moc file has to follow
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(WalletAccountsTest)
#include "test_wallet_accounts.moc"
