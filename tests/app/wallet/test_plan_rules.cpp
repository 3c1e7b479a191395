// Installment plans after saving: derived values, overdue state, paying and un-paying, renaming and deleting with
// the reminders on the planner pages.

#include "core/notebook_data.h"
#include "wallet/installments.h"
#include "wallet/transactions.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;

namespace {

// "Car": three payments of 100, 100 and 120 from the dollar account "Cash" (balance 500), due on the first of
// April, May and June 2026, each with its reminder; and an unrelated appointment on the first reminder's day.
struct CarPlan {
    // Owns everything the test touches, including the plan below. Members are set up in the order
    // they are declared, so the notebook is ready when the constructor body fills it.
    std::unique_ptr<NotebookData> data = basicNotebook();
    // Points into the notebook and owns nothing. It must not be used once the plan has been
    // deleted.
    InstallmentPlan* plan;
    CarPlan() {
        data->accounts[0]->balance = 500;
        plan = &wallet::addPlan(
            *data, "Car", "Cash", 320,
            {{100, LocalDateTime(2026, 4, 1)}, {100, LocalDateTime(2026, 5, 1)}, {120, LocalDateTime(2026, 6, 1)}},
            true);
        // Added after the plan, so on this day the reminder is at index 0 and the dentist at index
        // 1. The tests rely on that order.
        data->appointments["2026-4-1"].push_back(std::make_unique<AppointmentItem>("Dentist", "09:00 AM", 1));
    }
    // The day must have an entry, since the result of find() is dereferenced at once. A day whose
    // appointments were all removed still works as long as its empty list is there.
    const AppointmentList& day(const char* key) { return *data->appointments.find(key); }
};

} // namespace

class PlanRulesTest : public QObject {
    Q_OBJECT

private slots:
    void derivedValues() {
        CarPlan car;
        InstallmentPlan& plan = *car.plan;
        QCOMPARE(wallet::paidCount(plan), 0);
        QCOMPARE(wallet::remainingAmount(plan), 320.0);
        QCOMPARE(wallet::nextUnpaid(plan), plan.payments[0].get());
        // The flag is set directly, without a transaction or a change of balance. The values that
        // follow come from the payments alone.
        plan.payments[0]->isPaid = true;
        QCOMPARE(wallet::paidCount(plan), 1);
        QCOMPARE(wallet::paidAmount(plan), 100.0);
        QCOMPARE(wallet::remainingAmount(plan), 220.0);
        QCOMPARE(wallet::nextUnpaid(plan), plan.payments[1].get());
        // Due order decides, by full date-time; equal due dates keep list order.
        plan.payments[2]->dueDate = LocalDateTime(2026, 5, 1);
        // Payments 2 and 3 are now both due on 1 May at midnight, and the one earlier in the list
        // wins.
        QCOMPARE(wallet::nextUnpaid(plan), plan.payments[1].get());
        // One minute before 1 May is enough to put the third payment ahead of the second.
        plan.payments[2]->dueDate = LocalDateTime(2026, 4, 30, 23, 59);
        QCOMPARE(wallet::nextUnpaid(plan), plan.payments[2].get());
        for (auto& payment : plan.payments)
            payment->isPaid = true;
        QCOMPARE(wallet::nextUnpaid(plan), nullptr);
        QCOMPARE(wallet::planProgress(plan), 1.0);
        PaymentList none;
        // No payments and a total of 0, the case where a share of the total would be zero divided
        // by zero.
        InstallmentPlan empty("inst_2", "Empty", "Cash", 0, std::move(none));
        QCOMPARE(wallet::planProgress(empty), 0.0);
        // No payment is unpaid, so the plan counts as fully paid although its progress is 0. The
        // two answers are not derived from each other.
        QCOMPARE(wallet::planState(empty, QDate(2026, 1, 1)), wallet::PlanState::FullyPaid);
    }

    void overdueAndState_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("paidUpTo"); // payments before this index are paid
        // States are stored as int, a type that test columns accept and can print when a
        // comparison fails.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("line");
        // A payment may still be made during its due day. It becomes overdue on the following day,
        // as the next row shows.
        QTest::newRow("due today is not overdue")
            << QDate(2026, 4, 1) << 0 << int(wallet::PlanState::Open) << "Next: 1/4/2026";
        QTest::newRow("due yesterday") << QDate(2026, 4, 2) << 0 << int(wallet::PlanState::Overdue)
                                       << "⚠️ A payment is overdue!";
        // The same day as the row above, but with the April payment made, so the next one is due
        // on 1 May.
        QTest::newRow("paid yesterday's") << QDate(2026, 4, 2) << 1 << int(wallet::PlanState::Open) << "Next: 1/5/2026";
        // Once nothing is unpaid, the date no longer matters.
        QTest::newRow("all paid, long after")
            << QDate(2027, 1, 1) << 3 << int(wallet::PlanState::FullyPaid) << "✅ Fully paid";
    }
    void overdueAndState() {
        QFETCH(QDate, today);
        QFETCH(int, paidUpTo);
        QFETCH(int, state);
        QFETCH(QString, line);
        CarPlan car;
        // Paying goes through the real function, and 500 in the account covers all three payments,
        // 320 together.
        for (int i = 0; i < paidUpTo; ++i)
            QVERIFY(wallet::setPaymentPaid(*car.data, *car.plan, i, true, true, "1/4/2026"));
        // Today is passed in, so this test needs no fixed clock.
        QCOMPARE(int(wallet::planState(*car.plan, today)), state);
        QCOMPARE(wallet::planStateLine(*car.plan, today).en, line);
    }

    void boxAndDetailsTexts() {
        CarPlan car;
        wallet::setPaymentPaid(*car.data, *car.plan, 0, true, true, "1/4/2026");
        // One day after the second payment's due date and before the third's, so the three rows
        // show paid, overdue and upcoming.
        const QDate today(2026, 5, 2);
        // 320 - 100 = 220 is left.
        QCOMPARE(wallet::planBoxSummary(*car.data, *car.plan).en, QStringLiteral("Paid 1 of 3 • Left 220.00 $"));
        QCOMPARE(wallet::planBoxSummary(*car.data, *car.plan).ar, QStringLiteral("مدفوع 1 من 3 • المتبقي 220.00 $"));
        QCOMPARE(wallet::planStateLine(*car.plan, today).ar, QStringLiteral("⚠️ توجد دفعة متأخرة!"));
        QCOMPARE(wallet::planDetailsSummary(*car.data, *car.plan).en,
                 QStringLiteral("Account: Cash\nPaid: 100.00 $  •  Remaining: 220.00 $"));
        QCOMPARE(wallet::planDetailsSummary(*car.data, *car.plan).ar,
                 QStringLiteral("الحساب: Cash\nالمدفوع: 100.00 $  •  الباقي: 220.00 $"));
        // The index counts from zero and the shown number from one, so index 2 reads as payment 3.
        QCOMPARE(wallet::paymentRowText(*car.data, *car.plan, 2).en, QStringLiteral("Payment 3: 120.00 $"));
        QCOMPARE(wallet::paymentRowText(*car.data, *car.plan, 2).ar, QStringLiteral("الدفعة 3: 120.00 $"));
        QCOMPARE(wallet::paymentRowDue(*car.plan, 0, today).en, QStringLiteral("✅ Paid • due 1/4/2026"));
        QCOMPARE(wallet::paymentRowDue(*car.plan, 1, today).en, QStringLiteral("⚠️ Overdue! Was due 1/5/2026"));
        QCOMPARE(wallet::paymentRowDue(*car.plan, 2, today).ar, QStringLiteral("موعدها 1/6/2026"));
        // A plan whose account is gone writes its amounts without a symbol.
        car.plan->accountName = "Gone";
        // The symbol is looked up through the account's name. When it is not found, the space in
        // front of it stays, which is why the text ends in a blank.
        QCOMPARE(wallet::paymentRowText(*car.data, *car.plan, 2).en, QStringLiteral("Payment 3: 120.00 "));
    }

    void payAndUnpayPaymentTwoOfThree() {
        CarPlan car;
        // An older expense that has to survive the un-paying below. It also shows that new lines
        // go to the front of the history.
        wallet::recordExpense(*car.data, *car.data->accounts[0], "Fuel", 20, "3/5/2026", true);
        QVERIFY(wallet::setPaymentPaid(*car.data, *car.plan, 1, true, true, "2/5/2026"));
        // 500 - 20 for fuel - 100 for the payment = 380.
        QCOMPARE(car.data->accounts[0]->balance, 380.0);
        const WalletTransaction& tx = *car.data->transactions.front();
        QCOMPARE(tx.title, QStringLiteral("Installment Payment: Car (2/3)"));
        QCOMPARE(tx.type, QStringLiteral("Installment"));
        QCOMPARE(tx.date, QStringLiteral("2/5/2026"));
        // The payment remembers the id of its history line. Un-paying uses it to find the line to
        // remove.
        QCOMPARE(car.plan->payments[1]->paidTxId, std::optional<QString>(tx.id));
        QCOMPARE(wallet::planOfTx(*car.data, tx), car.plan);
        QCOMPARE(wallet::unpayQuestion(*car.data, *car.plan, 1).ar,
                 QStringLiteral("هل تريد إعادة الدفعة 2 من \"Car\" إلى غير مدفوعة؟\nسيُعاد مبلغ 100.00 $ إلى الحساب."));

        // Un-paying takes the line out of the history instead of adding an opposite one, and the
        // balance goes back from 380 to 480.
        QVERIFY(wallet::setPaymentPaid(*car.data, *car.plan, 1, false, true, "4/5/2026"));
        QCOMPARE(car.data->transactions.size(), std::size_t(1));
        QCOMPARE(car.data->transactions.front()->title, QStringLiteral("Fuel"));
        QCOMPARE(car.data->accounts[0]->balance, 480.0);
        // The id is cleared together with the line, so the payment does not point to something
        // that is gone.
        QVERIFY(!car.plan->payments[1]->paidTxId);

        // Paid again in Arabic, then its line removed by hand: un-paying still gives the payment's amount back.
        QVERIFY(wallet::setPaymentPaid(*car.data, *car.plan, 1, true, false, "5/5/2026"));
        // The title follows the language passed when paying, not the one the plan was made in.
        QCOMPARE(car.data->transactions.front()->title, QStringLiteral("دفعة قسط: Car (2/3)"));
        // Taking the line out of the list directly leaves the balance at 380 and the payment
        // marked as paid, with an id that matches no line.
        car.data->transactions.erase(car.data->transactions.begin());
        QVERIFY(wallet::setPaymentPaid(*car.data, *car.plan, 1, false, false, "6/5/2026"));
        // 380 + 100 = 480. The amount comes from the payment itself, since there is no line left
        // to read it from.
        QCOMPARE(car.data->accounts[0]->balance, 480.0);
        QCOMPARE(car.data->transactions.size(), std::size_t(1));
    }

    void renameRebuildsRemindersOnly() {
        CarPlan car;
        wallet::setPaymentPaid(*car.data, *car.plan, 0, true, true, "1/4/2026");
        // A reminder pointing past the payments keeps its title.
        car.data->appointments["2026-7-1"].push_back(
            std::make_unique<AppointmentItem>("Stray", "10:00 AM", 2, std::nullopt, car.plan->id, 9));
        // The new title comes with spaces around it, which are trimmed. The false asks for Arabic,
        // so reminders first written in English change their language too.
        wallet::renamePlan(*car.data, *car.plan, "  Family car ", false);
        QCOMPARE(car.plan->title, QStringLiteral("Family car"));
        // The first payment is already paid, yet its reminder is rewritten as well.
        QCOMPARE(car.day("2026-4-1")[0]->title, QStringLiteral("استحقاق قسط: Family car (100.00 $)"));
        QCOMPARE(car.day("2026-4-1")[1]->title, QStringLiteral("Dentist"));
        QCOMPARE(car.day("2026-6-1")[0]->title, QStringLiteral("استحقاق قسط: Family car (120.00 $)"));
        QCOMPARE(car.day("2026-7-1")[0]->title, QStringLiteral("Stray"));
        // The history keeps the title under which the payment was made, in its old name and
        // language.
        QCOMPARE(car.data->transactions.front()->title, QStringLiteral("Installment Payment: Car (1/3)"));
    }

    void deleteKeepsPaidRemindersAndHistory() {
        CarPlan car;
        wallet::setPaymentPaid(*car.data, *car.plan, 0, true, true, "1/4/2026");
        // One payment is paid and two are not, and the message counts both groups so that the user
        // knows what is kept and what goes.
        QCOMPARE(wallet::deletePlanMessage(*car.plan).en,
                 QStringLiteral("Delete the installment \"Car\"?\nPaid payments (1) stay in the history.\n"
                                "Reminders for unpaid payments (2) will be removed."));
        QCOMPARE(wallet::deletePlanMessage(*car.plan).ar,
                 QStringLiteral("هل تريد حذف القسط \"Car\"؟\nالدفعات المسدَّدة (1) ستبقى في السجل.\n"
                                "مواعيد الدفعات غير المسدَّدة (2) ستُحذف من المفكرة."));
        // A reminder without a payment index goes too.
        car.data->appointments["2026-7-1"].push_back(
            std::make_unique<AppointmentItem>("Stray", "10:00 AM", 2, std::nullopt, car.plan->id));
        // Kept as a copy, to show after the deletion that the same line is still there and not a
        // new one.
        const QString txId = car.data->transactions.front()->id;

        // The plan is gone from the notebook after this, so car.plan is not used in the checks
        // that follow.
        wallet::deletePlan(*car.data, *car.plan);
        QVERIFY(car.data->installments.empty());
        // The reminder of the paid payment stays, next to the dentist.
        QCOMPARE(car.day("2026-4-1").size(), std::size_t(2));
        const AppointmentItem& kept = *car.day("2026-4-1")[0];
        QCOMPARE(kept.title, QStringLiteral("Installment Due: Car (100.00 $)"));
        // Its links are cleared, which turns it into an ordinary appointment that no longer names
        // a deleted plan.
        QVERIFY(!kept.planId && !kept.paymentIndex);
        QCOMPARE(car.day("2026-4-1")[1]->title, QStringLiteral("Dentist"));
        // The day's list is empty, but its entry is still there, and day() depends on that.
        QVERIFY(car.day("2026-5-1").empty());
        QVERIFY(car.day("2026-6-1").empty());
        QVERIFY(car.day("2026-7-1").empty());
        QCOMPARE(car.data->transactions.size(), std::size_t(1));
        QCOMPARE(car.data->transactions.front()->id, txId);
        // 500 - 100 = 400: deleting a plan does not give back what was paid.
        QCOMPARE(car.data->accounts[0]->balance, 400.0);
        // The line is an ordinary one now: no plan, so it can be edited and deleted from the history.
        QCOMPARE(wallet::planOfTx(*car.data, *car.data->transactions.front()), nullptr);
    }
};

// These rules work on plain data without widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(PlanRulesTest)
#include "test_plan_rules.moc"
