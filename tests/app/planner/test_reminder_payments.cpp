/*
 * Pays and unpays installments through setPaymentPaid and checks that the plan, the account
 * balance and the transaction list change together. Paying takes the amount from the account, puts
 * a transaction at the front of the list and stores its id in the payment; unpaying undoes all
 * three. The payment index counts from 0, while titles and questions count from 1.
 */
#include "core/notebook_data.h"
#include "wallet/installments.h"

#include "plan_fixture.h"

#include <QTest>

class TestReminderPayments : public QObject {
    Q_OBJECT
private slots:
    void payingAndUnpayingBooksAndRestores() {
        PlanFixture f;
        QVERIFY(wallet::setPaymentPaid(f.data, *f.plan, 1, true, true, "1/5/2026"));
        QVERIFY(!wallet::setPaymentPaid(f.data, *f.plan, 1, true, true, "1/5/2026")); // already paid
        // The refused second call charged nothing: 500 less one payment of 100 is 400.
        QCOMPARE(f.data.accounts[0]->balance, 400.0);
        QCOMPARE(f.data.transactions.size(), std::size_t(1));
        const WalletTransaction& tx = *f.data.transactions.front();
        QCOMPARE(tx.title, QString("Installment Payment: Car (2/3)"));
        QCOMPARE(tx.type, QString("Installment"));
        QCOMPARE(tx.accountName, QString("Main"));
        QCOMPARE(tx.amount, 100.0);
        QCOMPARE(tx.symbol, QString("$"));
        QVERIFY(tx.isExpense);
        QCOMPARE(f.plan->payments[1]->paidTxId, std::optional<QString>(tx.id));

        // Arabic payment of another one goes to the front.
        QVERIFY(wallet::setPaymentPaid(f.data, *f.plan, 0, true, false, "2/5/2026"));
        QCOMPARE(f.data.transactions.front()->title, QString("دفعة قسط: Car (1/3)"));
        QCOMPARE(f.data.transactions.front()->type, QString("قسط"));

        QCOMPARE(wallet::unpayQuestion(f.data, *f.plan, 1).en,
                 QString("Mark payment 2 of \"Car\" as not paid?\n100.00 $ will go back to the account."));
        QVERIFY(wallet::setPaymentPaid(f.data, *f.plan, 1, false, true, "3/5/2026"));
        // Unpaying payment 1 removes its own transaction, which is no longer the front one, and
        // leaves the later payment's in place.
        QCOMPARE(f.data.transactions.size(), std::size_t(1));
        QCOMPARE(f.data.transactions.front()->title, QString("دفعة قسط: Car (1/3)"));
        // Two payments had brought the balance to 300, and giving one back makes it 400.
        QCOMPARE(f.data.accounts[0]->balance, 400.0);
        QVERIFY(!f.plan->payments[1]->isPaid);
        QVERIFY(!f.plan->payments[1]->paidTxId);
        // The plan has three payments, so index 7 is refused with false.
        QVERIFY(!wallet::setPaymentPaid(f.data, *f.plan, 7, true, true, "3/5/2026"));
    }

    void planWithoutItsAccountChangesNoBalance() {
        PlanFixture f;
        // No account has this name. The payment is still booked, but there is no balance to charge
        // and the transaction's symbol stays empty.
        f.plan->accountName = QStringLiteral("Gone");
        QVERIFY(wallet::setPaymentPaid(f.data, *f.plan, 0, true, true, "1/5/2026"));
        QCOMPARE(f.data.accounts[0]->balance, 500.0);
        QCOMPARE(f.data.transactions.front()->symbol, QString());
    }
};

QTEST_GUILESS_MAIN(TestReminderPayments)
#include "test_reminder_payments.moc"
