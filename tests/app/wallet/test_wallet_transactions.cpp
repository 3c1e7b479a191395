// Expenses, deposits, transfers: effects, validation, history lines, edits and exact reversal.

#include "wallet/accounts.h"
#include "wallet/transactions.h"
#include "wallet/transfer_form.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;
using wallet::TransferForm;

// Checks the booking functions and the TransferForm model directly on notebook data, without
// widgets. Typed text goes through a check that yields either a problem or an amount; the record
// functions then move balances and put a line at the front of the history. Editing and deleting
// work back from that line to the account, found by name, or to the savings, found as "savings:"
// plus a currency code. basicNotebook gives an account "Cash" with 100 $ and empty dollar savings;
// the expected balances build on that.
class WalletTransactionsTest : public QObject {
    Q_OBJECT

private slots:
    void checks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("warning"); // English; empty = accepted
        const QString bad = wallet::warnings::badAmount().en;
        QTest::newRow("expense ok") << "expense"
                                    << "Food"
                                    << "20"
                                    << "";
        // Text and amount are both wrong here, and the text's warning must win. Spaces alone count
        // as empty.
        QTest::newRow("expense empty category first") << "expense"
                                                      << "  "
                                                      << "abc" << wallet::warnings::expenseCategoryEmpty().en;
        QTest::newRow("expense zero") << "expense"
                                      << "Food"
                                      << "0" << bad;
        QTest::newRow("expense negative") << "expense"
                                          << "Food"
                                          << "-5" << bad;
        QTest::newRow("expense letters") << "expense"
                                         << "Food"
                                         << "abc" << bad;
        QTest::newRow("deposit empty source") << "deposit"
                                              << ""
                                              << "5" << wallet::warnings::depositSourceEmpty().en;
        // 50 in Arabic-Indic digits.
        QTest::newRow("deposit arabic digits") << "deposit"
                                               << "Salary"
                                               << "٥٠"
                                               << "";
        QTest::newRow("edit empty description") << "edit"
                                                << " "
                                                << "5" << wallet::warnings::descriptionEmpty().en;
        QTest::newRow("edit zero") << "edit"
                                   << "x"
                                   << "0" << bad;
    }

    void checks() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, amount);
        QFETCH(QString, warning);
        // The "edit" rows take the last branch, as would a kind that matches neither name.
        const auto check = kind == "expense"   ? wallet::checkExpense(text, amount)
                           : kind == "deposit" ? wallet::checkDeposit(text, amount)
                                               : wallet::checkEdit(text, amount);
        QCOMPARE(check.problem ? check.problem->en : QString(), warning);
        // An amount is present exactly when there is no problem, so a caller may read it once
        // problem is empty.
        QCOMPARE(check.amount.has_value(), warning.isEmpty());
    }

    void expenseAndDeposit() {
        auto data = basicNotebook();
        WalletAccount& cash = *data->accounts[0];
        cash.balance = 5;
        // 5 - 20 = -15, so the account may go below zero. The final false asks for Arabic, which
        // fixes the stored type text; the title is trimmed.
        wallet::recordExpense(*data, cash, " Food ", 20, "9/1/2026", false);
        QCOMPARE(cash.balance, -15.0);
        const WalletTransaction& expense = *data->transactions.front();
        QCOMPARE(expense.title, QStringLiteral("Food"));
        QCOMPARE(expense.type, QStringLiteral("مصروف"));
        QCOMPARE(wallet::historyLine(expense).amount, QStringLiteral("-20.00 $"));
        QCOMPARE(wallet::historyLine(expense).subtitle, QStringLiteral("Cash  •  مصروف  •  9/1/2026"));

        wallet::recordDeposit(*data, cash, "Salary", 30, "9/1/2026", true);
        QCOMPARE(cash.balance, 15.0);
        const WalletTransaction& deposit = *data->transactions.front(); // newest first
        // The prefix becomes part of the stored title, in the language of the booking, so it does
        // not change with the display language later.
        QCOMPARE(deposit.title, QStringLiteral("Deposit: Salary"));
        QCOMPARE(deposit.type, QStringLiteral("Deposit"));
        QCOMPARE(wallet::kindOf(deposit), wallet::TxKind::Deposit);
        QCOMPARE(wallet::historyLine(deposit).amount, QStringLiteral("+30.00 $"));
        QCOMPARE(data->transactions.size(), std::size_t(2));
    }

    void kinds() {
        NotebookData data;
        // The kind is recognised from the type text, in Arabic as well as in English.
        WalletTransaction& inst = addTx(data, "Cash", 5, true, "Phone", "قسط");
        QCOMPARE(wallet::kindOf(inst), wallet::TxKind::Installment);
        WalletTransaction& t = addTx(data, "Cash", 5, false, "T", "Expense");
        // A destination makes the line a transfer, even though its type still says Expense.
        t.toRef = "savings:USD";
        QCOMPARE(wallet::kindOf(t), wallet::TxKind::Transfer);
        QVERIFY(!wallet::canEdit(t));
        // The last argument marks a line that never moved a balance. Such a line cannot be edited,
        // and neither can a transfer.
        QVERIFY(!wallet::canEdit(addTx(data, "Cash", 5, true, "Info", "Expense", false)));
        QVERIFY(wallet::canEdit(addTx(data, "Cash", 5, true, "Food", "Expense")));
    }

    void editMovesByTheDifference() {
        auto data = basicNotebook();
        WalletAccount& cash = *data->accounts[0];
        WalletTransaction& expense = wallet::recordExpense(*data, cash, "Food", 30, "1/1/2026", true);
        // The expense left 70. Going from 30 to 50 takes 20 more, which gives 50.
        wallet::editTransaction(*data, expense, " Dinner ", 50);
        QCOMPARE(cash.balance, 50.0);
        QCOMPARE(expense.title, QStringLiteral("Dinner"));
        WalletTransaction& deposit = wallet::recordDeposit(*data, cash, "Gift", 30, "1/1/2026", true);
        // For a deposit the difference goes the other way: 50 + 30 = 80, and raising 30 to 50 adds
        // 20, which gives 100.
        wallet::editTransaction(*data, deposit, "Gift", 50);
        QCOMPARE(cash.balance, 100.0);
        // Names an account the notebook does not have, so there is no balance to move.
        WalletTransaction orphan("Gone", 10, "1/1/2026", true, "$", "x", "Expense");
        wallet::editTransaction(*data, orphan, "y", 20); // only the line changes
        QCOMPARE(orphan.amount, 20.0);
        QCOMPARE(cash.balance, 100.0);
    }

    void deleteReversesExactly() {
        auto data = basicNotebook();
        WalletAccount& cash = *data->accounts[0];
        // 100 - 12.5 = 87.5, and the deletion below brings back exactly 100.
        wallet::recordExpense(*data, cash, "Food", 12.5, "1/1/2026", true);
        QCOMPARE(wallet::deleteMessage(*data->transactions[0]).en,
                 QStringLiteral("Delete \"Food\"?\n12.50 $ will go back to the account."));
        wallet::deleteTransaction(*data, *data->transactions[0]);
        QCOMPARE(cash.balance, 100.0);

        wallet::recordDeposit(*data, cash, "Gift", 30, "1/1/2026", false);
        // The question follows the direction of the line: an expense is given back, a deposit is
        // taken out. It quotes the title as stored.
        QCOMPARE(wallet::deleteMessage(*data->transactions[0]).ar,
                 QStringLiteral("هل تريد حذف \"إيداع: Gift\"؟\nسيُخصم مبلغ 30.00 $ من الحساب."));
        wallet::deleteTransaction(*data, *data->transactions[0]);
        QCOMPARE(cash.balance, 100.0);

        WalletTransaction& info = addTx(*data, "Cash", 40, true, "Plan", "Installment", false);
        QCOMPARE(wallet::deleteMessage(info).en,
                 QStringLiteral("Delete \"Plan\"?\nThe balance will not change (this line was for information only)."));
        // The line is gone after this, so info must not be used any more.
        wallet::deleteTransaction(*data, info);
        QCOMPARE(cash.balance, 100.0);
        QVERIFY(data->transactions.empty());
    }

    void transferFormDefaults() {
        auto data = basicNotebook();
        addAccount(*data, "Bank", "EUR", 0);
        // Without preferences the form takes the first account as source and the next one as
        // destination.
        TransferForm plain(*data);
        QCOMPARE(plain.from(), QStringLiteral("Cash"));
        QCOMPARE(plain.to(), QStringLiteral("Bank"));
        QCOMPARE(plain.sentText(), QString());
        QCOMPARE(plain.receivedText(), QString());
        // References that no longer exist fall back to the same defaults, and a prefilled amount
        // is shown with two decimals.
        TransferForm unknown(*data, 12.345, QString("Gone"), QString("Gone"));
        QCOMPARE(unknown.from(), QStringLiteral("Cash"));
        QCOMPARE(unknown.to(), QStringLiteral("Bank"));
        QCOMPARE(unknown.sentText(), QStringLiteral("12.35"));
        // Source and destination may not be equal. The source is kept and the destination moves to
        // the first other choice.
        TransferForm same(*data, std::nullopt, QString("Bank"), QString("Bank"));
        QCOMPARE(same.to(), QStringLiteral("Cash"));
        // The source, Bank, is left out of the destinations.
        QCOMPARE(same.toRefs(), (QStringList{"Cash", "savings:USD"}));
        QCOMPARE(same.refChoiceText("Cash", true), QStringLiteral("Cash  •  100.00 $"));
    }

    void transferFormFollowsTheRateUntilTyped() {
        auto data = basicNotebook();
        data->savings.insertOrAssign("EUR", 0);
        TransferForm form(*data, 100.0, QString("Cash"), QString("savings:EUR"));
        QCOMPARE(form.receivedText(), QStringLiteral("92.00"));
        QCOMPARE(form.rateLine().en, QStringLiteral("Today's rate: 1 $ = 0.9200 €. If you got a different rate, "
                                                    "change the received amount."));
        QCOMPARE(form.receivedLabel().ar, QStringLiteral("المبلغ المستلَم (€)"));
        form.setReceivedText("90");
        // The received amount was typed by hand just before, so it stays at 90 and does not become
        // 184.00.
        form.setSentText("200");
        QCOMPARE(form.receivedText(), QStringLiteral("90"));
        // A new destination drops the typed amount and starts following the rate again. Dollars to
        // dollars is one to one, so 200 gives 200.00.
        form.setTo("savings:USD");
        QVERIFY(!form.receivedEdited());
        QCOMPARE(form.receivedText(), QStringLiteral("200.00"));
        QVERIFY(form.sameCurrency());
        // With no readable sent amount there is nothing to convert, so the received field is
        // emptied.
        form.setSentText("x");
        QCOMPARE(form.receivedText(), QString());
        form.setFrom("savings:USD"); // meets the destination, which moves on
        QCOMPARE(form.to(), QStringLiteral("Cash"));
    }

    void sameCurrencyRecordsSentAsReceived() {
        auto data = basicNotebook();
        addAccount(*data, "Bank", "USD", 0);
        TransferForm form(*data, 40.0, QString("Cash"), QString("Bank"));
        form.setReceivedText("1"); // hidden field, ignored when currencies match
        const auto checked = form.check();
        QVERIFY(!checked.problem);
        // The sent 40 counts, not the 1 set above.
        QCOMPARE(checked.received, 40.0);
    }

    void savingsTolerance_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all of it") << "50" << true;
        QTest::newRow("within 0.001") << "50.0005" << true;
        // The limit is inclusive: exactly 0.001 over the 50 saved still passes.
        QTest::newRow("at the edge") << "50.001" << true;
        QTest::newRow("a cent more") << "50.01" << false;
    }

    void savingsTolerance() {
        QFETCH(QString, sent);
        QFETCH(bool, accepted);
        auto data = basicNotebook();
        data->savings.insertOrAssign("USD", 50);
        TransferForm form(*data, std::nullopt, QString("savings:USD"), QString("Cash"));
        form.setSentText(sent);
        const auto checked = form.check();
        QCOMPARE(!checked.problem, accepted);
        if (!accepted) {
            QCOMPARE(checked.problem->en, QStringLiteral("⚠️ Savings only has 50.00 $"));
            QCOMPARE(checked.problem->ar, QStringLiteral("⚠️ رصيد المدخرات 50.00 $ فقط"));
        }
    }

    void transferAmountsMustBePositive() {
        auto data = basicNotebook();
        // Needs a second currency, because the received amount is ignored when both sides use the
        // same one.
        data->savings.insertOrAssign("EUR", 0);
        TransferForm form(*data, 10.0, QString("Cash"), QString("savings:EUR"));
        // The sent 10 is fine, so the refusal comes from the received side. Further down the roles
        // are swapped.
        form.setReceivedText("0");
        QCOMPARE(form.check().problem, std::optional(wallet::warnings::badAmount()));
        form.setReceivedText("9");
        form.setSentText("-1");
        QCOMPARE(form.check().problem, std::optional(wallet::warnings::badAmount()));
    }

    void transferThenDeleteRecreatesRemovedSavings() {
        auto data = basicNotebook();
        WalletAccount& cash = *data->accounts[0];
        data->rates.insertOrAssign("EUR", 1.0); // keep the amounts round
        wallet::addSavingsCurrency(*data, "EUR");

        WalletTransaction& in = wallet::recordTransfer(*data, "Cash", "savings:EUR", 50, 50, "1/1/2026", true);
        QCOMPARE(in.title, QStringLiteral("Transfer: Cash ← Savings (EUR)"));
        QCOMPARE(in.symbol, QStringLiteral("$"));
        QCOMPARE(*in.toSymbol, QStringLiteral("€"));
        QCOMPARE(wallet::historyLine(in).amount, QStringLiteral("50.00 $ → 50.00 €"));
        QCOMPARE(wallet::historyLine(in).subtitle, QStringLiteral("Transfer  •  1/1/2026"));
        QCOMPARE(cash.balance, 50.0);
        QCOMPARE(*data->savings.find("EUR"), 50.0);

        // Sends the 50 € back, which leaves the euro savings at 0 so that they can be removed.
        wallet::recordTransfer(*data, "savings:EUR", "Cash", 50, 50, "1/1/2026", false);
        QCOMPARE(cash.balance, 100.0);
        QVERIFY(wallet::removeEmptySavingsCurrency(*data, "EUR"));
        QVERIFY(!data->savings.contains("EUR"));

        // New lines go to the front, so the last one is the first transfer.
        const WalletTransaction& first = *data->transactions.back();
        QCOMPARE(wallet::deleteMessage(first).en,
                 QStringLiteral("Delete this transfer?\n50.00 $ goes back to \"Cash\"\nand 50.00 € is taken from "
                                "\"Savings (EUR)\""));
        QCOMPARE(wallet::deleteMessage(first).ar,
                 QStringLiteral("هل تريد حذف هذا التحويل؟\nسيُعاد 50.00 $ إلى \"Cash\"\nوسيُسحب 50.00 € من "
                                "\"المدخرات (EUR)\""));
        // Undoing the first transfer returns 50 $ to Cash, 100 + 50 = 150. The euro savings no
        // longer exist, so they are created again and go to 0 - 50 = -50.
        wallet::deleteTransaction(*data, first);
        QCOMPARE(cash.balance, 150.0);
        QCOMPARE(*data->savings.find("EUR"), -50.0);
        QCOMPARE(data->transactions.size(), std::size_t(1));
    }

    void transferWithRemovedAccountSkipsIt() {
        auto data = basicNotebook();
        WalletTransaction& t = wallet::recordTransfer(*data, "Cash", "savings:USD", 10, 10, "1/1/2026", true);
        // Stands for an account deleted since the transfer; Cash no longer matches the line.
        t.accountName = "Gone";
        wallet::deleteTransaction(*data, t);
        // The missing side is skipped, so Cash stays at 100 - 10 = 90, while the savings still
        // give back their 10.
        QCOMPARE(data->accounts[0]->balance, 90.0);
        QCOMPARE(*data->savings.find("USD"), 0.0);
    }

    void planPaymentLinesAreFound() {
        auto data = basicNotebook();
        WalletTransaction& paid = addTx(*data, "Cash", 10, true, "Phone", "Installment");
        PaymentList payments;
        // The link to the history line is this id; the matching title plays no part in the check
        // below.
        payments.push_back(std::make_unique<InstallmentPayment>(10, LocalDateTime(2026, 1, 1), true, paid.id));
        data->installments.push_back(
            std::make_unique<InstallmentPlan>("inst_1", "Phone", "Cash", 10, std::move(payments)));
        // Compares addresses: the result is the notebook's own plan and not a copy.
        QCOMPARE(wallet::planOfTx(*data, paid), data->installments[0].get());
        // A line that no payment refers to gives null.
        QVERIFY(!wallet::planOfTx(*data, addTx(*data, "Cash", 1, true, "x", "Expense")));
    }
};

QTEST_GUILESS_MAIN(WalletTransactionsTest)
#include "test_wallet_transactions.moc"
