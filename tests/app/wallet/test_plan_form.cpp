// The add-plan dialog's state: adding payments with its four checks, saving with its tolerance, and the plan
// with its reminders that saving makes.

#include "core/clock.h"
#include "core/notebook_data.h"
#include "wallet/plan_form.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;
using wallet::PlanForm;

namespace {

// The time of day is 11:30, not midnight, so the due date tests can tell whether a time is carried
// along or dropped. The saving test also sets the clock to this moment, which makes the id of the
// new plan predictable.
const LocalDateTime kOpened(2026, 12, 17, 11, 30);

// Adds each amount and returns the message of the last one (none when it was added).
std::optional<PlanForm::Message> addAll(PlanForm& form, const QStringList& amounts) {
    // An empty list of amounts also gives no message, just like a last amount that was added.
    std::optional<PlanForm::Message> last;
    // The loop goes on after a refusal, and the message of an earlier amount is overwritten by the
    // next one. A test that cares about an earlier amount has to look at payments() as well.
    for (const QString& amount : amounts) {
        form.paymentText = amount;
        last = form.add();
    }
    return last;
}

} // namespace

// Each test builds its own notebook and form, so no payment or account carries over to the next.
// Qt Test runs a function once for each row of the function with the same name plus "_data".
class PlanFormTest : public QObject {
    Q_OBJECT

private slots:
    void sumLineTurnsGreenWhenPaymentsReachTheTotal() {
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        form.titleText = "Car";
        form.totalText = "300";
        // No message means that both amounts went in: 100 + 100 = 200, still 100 below the total.
        QVERIFY(!addAll(form, {"100", "100"}));
        QVERIFY(!form.sumMatches());
        QCOMPARE(form.sumLine().en, QStringLiteral("Sum: 200.00 / 300.00 $"));
        QCOMPARE(form.sumLine().ar, QStringLiteral("المجموع: 200.00 / 300.00 $"));
        // The amount is 100 in Arabic-Indic digits. It has to be read as the same number as "100"
        // for the sum to reach 300.
        QVERIFY(!addAll(form, {"١٠٠"}));
        QVERIFY(form.sumMatches());
        QCOMPARE(form.paymentsHeading().en, QStringLiteral("Added Payments (3):"));
        QVERIFY(!form.saveProblem());
        // Cents that do not add up exactly in binary still reach their total.
        PlanForm cents(*data, kOpened);
        // As doubles, 0.1 + 0.2 gives 0.30000000000000004, slightly more than 0.3. Without some
        // tolerance the second payment would be refused as beyond the total, and the sum would not
        // match either.
        cents.totalText = "0.3";
        QVERIFY(!addAll(cents, {"0.1", "0.2"}));
        QVERIFY(cents.sumMatches());
    }

    void addChecksInOrder_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("message"); // empty: the last amount was added
        // Whether the message is marked red. A missing total gives a plain hint, the other
        // refusals are red.
        QTest::addColumn<bool>("red");
        QTest::newRow("no total") << "" << QStringList{"10"} << "Enter total amount first." << false;
        // A total of zero is treated like an empty one, so the user is asked for the total before
        // anything is said about the payment.
        QTest::newRow("zero total") << "0" << QStringList{"10"} << "Enter total amount first." << false;
        QTest::newRow("letters") << "300" << QStringList{"abc"} << "⚠️ Enter the amount as a number, e.g. 50"
                                 << true;
        QTest::newRow("zero payment") << "300" << QStringList{"0"} << "⚠️ Enter the amount as a number, e.g. 50"
                                      << true;
        // 100 + 150 = 250 leaves 50 of the 300, so 60 is refused and the message names the 50 that
        // would still fit.
        QTest::newRow("over by 10") << "300" << QStringList{"100", "150", "60"}
                                    << "⚠️ Exceeded total! Remaining allowed: 50.00 $" << true;
        // 250 + 50 lands exactly on 300 and must be accepted. The red value has no effect here,
        // because the test returns early for an empty message.
        QTest::newRow("exact rest") << "300" << QStringList{"100", "150", "50"} << "" << true;
        // With 300 of 300 in place nothing is left, and the message says so instead of offering a
        // remaining 0.00.
        QTest::newRow("total reached") << "300" << QStringList{"100", "150", "50", "1"}
                                       << "⚠️ Installments total reached! Cannot add more payments." << true;
        // The total check comes before the amount is read.
        QTest::newRow("reached before reading")
            << "300" << QStringList{"300", "abc"} << "⚠️ Installments total reached! Cannot add more payments."
            << true;
        // 60 + 39.995 = 99.995, which leaves half a cent open. The saves row of the save checks
        // uses the same amounts and expects them to be enough.
        QTest::newRow("tiny rest allowed") << "100" << QStringList{"60", "39.995"} << "" << true;
    }
    void addChecksInOrder() {
        QFETCH(QString, total);
        QFETCH(QStringList, amounts);
        QFETCH(QString, message);
        QFETCH(bool, red);
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        form.totalText = total;
        // The highest number of payments possible when the last amount is refused. Rows need at
        // least one amount, since an empty list would turn the -1 into a huge unsigned number.
        const std::size_t before = amounts.size() - 1;
        const auto result = addAll(form, amounts);
        if (message.isEmpty()) {
            QVERIFY(!result);
            // A successful add empties the input, ready for the next amount.
            QCOMPARE(form.paymentText, QString());
            return;
        }
        // QVERIFY leaves the function when it fails, so the lines below can read the message
        // without checking again.
        QVERIFY(result);
        QCOMPARE(result->text.en, message);
        QCOMPARE(result->red, red);
        QVERIFY(form.payments().size() <= before);
        QCOMPARE(form.paymentText, amounts.back()); // the typed amount stays
    }

    // "Reaches the total" and "goes beyond it" forgive the rounding of binary sums, and nothing more, however
    // large the total.
    void exactnessIgnoresOnlyBinaryNoise_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("amounts");
        // How many of the amounts end up in the list. A refused one is left out, which is how a
        // row tells "beyond the total" from "short of it".
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("matches");
        QTest::newRow("cents") << "0.3" << QStringList{"0.1", "0.2"} << 2 << true;
        // Ten times 0.1 adds up to 0.9999999999999999 in doubles, just under 1. Here the noise
        // falls below the total, while in the row above it falls over it.
        QTest::newRow("many cents") << "1" << QStringList(10, "0.1") << 10 << true;
        // Near five billion, neighbouring doubles are about a millionth apart. A fixed tolerance
        // much finer than that could miss a sum that is right to the cent.
        QTest::newRow("billions with cents")
            << "5000000000.3" << QStringList{"2500000000.1", "2500000000.2"} << 2 << true;
        // The sum would be 5000000004, so the second payment is refused and one remains. A
        // tolerance that grows with the total, such as a billionth of it, would be 5 here and
        // would let the extra 4 through.
        QTest::newRow("billions, 4 over") << "5000000000" << QStringList{"2500000000", "2500000004"} << 1 << false;
        // Being short is no reason to refuse a payment, so both go in, but 4999999996 must not
        // count as reaching the total.
        QTest::newRow("billions, 4 short") << "5000000000" << QStringList{"2500000000", "2499999996"} << 2 << false;
        QTest::newRow("billions, a cent short")
            << "5000000000" << QStringList{"2500000000", "2499999999.99"} << 2 << false;
        // Even at this size doubles lie about 0.0005 apart, so an extra cent is a real difference
        // and not noise.
        QTest::newRow("trillions, a cent over")
            << "4000000000000" << QStringList{"2000000000000", "2000000000000.01"} << 1 << false;
    }
    void exactnessIgnoresOnlyBinaryNoise() {
        QFETCH(QString, total);
        QFETCH(QStringList, amounts);
        QFETCH(int, added);
        QFETCH(bool, matches);
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        // saveProblem() also checks the title, so it needs one here for the sums alone to decide.
        form.titleText = "House";
        form.totalText = total;
        // The returned message is ignored because some rows end in a refusal on purpose. The
        // number of payments shows what happened.
        addAll(form, amounts);
        QCOMPARE(int(form.payments().size()), added);
        QCOMPARE(form.sumMatches(), matches);
        if (matches)
            QVERIFY(!form.saveProblem());
    }

    void exceededMessageInArabic() {
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        form.totalText = "300";
        const auto result = addAll(form, {"100", "150", "60"});
        QCOMPARE(
            result->text.ar,
            QStringLiteral("⚠️ تجاوزت الإجمالي! المتبقي المسموح به هو 50.00 $"));
    }

    void saveChecksInOrder_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("lowerTotalTo"); // changes the total after adding
        QTest::addColumn<QString>("problem");
        // The payments come to 99.995, and the missing 0.005 is forgiven when saving.
        QTest::newRow("saves") << "Car"
                               << "100" << QStringList{"60", "39.995"} << ""
                               << "";
        // 60 + 39.98 = 99.98. Together with the row above this places the saving tolerance between
        // half a cent and two cents.
        QTest::newRow("two cents short") << "Car"
                                         << "100" << QStringList{"60", "39.98"} << ""
                                         << "⚠️ Payments are 0.02 $ short of the total";
        // The payments fitted when they were added, but the total can still be edited afterwards.
        // The shortfall is 90 - 100 = -10, and it is written with its minus sign.
        QTest::newRow("total lowered") << "Car"
                                       << "100" << QStringList{"60", "40"} << "90"
                                       << "⚠️ Payments are -10.00 $ short of the total";
        // A title of spaces counts as missing, even though total and payments are fine.
        QTest::newRow("blank title") << "  "
                                     << "100" << QStringList{"100"} << ""
                                     << "⚠️ Enter the installment title";
        QTest::newRow("total gone") << "Car"
                                    << "100" << QStringList{"100"} << "x"
                                    << "⚠️ Enter the amount as a number, e.g. 50";
        // The payments are also 100 short here, so this row shows that the empty list is reported
        // before the shortfall.
        QTest::newRow("no payments") << "Car"
                                     << "100" << QStringList{} << ""
                                     << "⚠️ Add at least one payment";
    }
    void saveChecksInOrder() {
        QFETCH(QString, title);
        QFETCH(QString, total);
        QFETCH(QStringList, amounts);
        QFETCH(QString, lowerTotalTo);
        QFETCH(QString, problem);
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        form.titleText = title;
        form.totalText = total;
        addAll(form, amounts);
        // The total is changed after adding, because with "x" in place from the start no payment
        // would get in.
        if (!lowerTotalTo.isEmpty())
            form.totalText = lowerTotalTo;
        const auto result = form.saveProblem();
        // No problem is compared as an empty string, which lets the saves row share this check
        // with the refusals.
        QCOMPARE(result ? result->en : QString(), problem);
    }

    void shortMessageInArabic() {
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        form.titleText = "Car";
        form.totalText = "100";
        addAll(form, {"60", "39.98"});
        QCOMPARE(form.saveProblem()->ar,
                 QStringLiteral("⚠️ مجموع الدفعات ناقص 0.02 $ عن المبلغ الكامل"));
    }

    void dueDatesFallThirtyDaysApart() {
        auto data = basicNotebook();
        PlanForm form(*data, kOpened);
        // 2,592,000 seconds are 30 days of 86,400 seconds. The first payment is due one such step
        // after opening, not on the opening day.
        QCOMPARE(form.nextDue(), kOpened.addSecs(2'592'000));
        form.totalText = "400";
        addAll(form, {"100", "100"});
        // 30 days after 17 December is 16 January, and 30 more give 15 February. The steps are
        // days, not calendar months, so the day of the month drifts while 11:30 stays.
        QCOMPARE(form.payments()[0].dueDate, LocalDateTime(2027, 1, 16, 11, 30));
        QCOMPARE(form.payments()[1].dueDate, LocalDateTime(2027, 2, 15, 11, 30));
        // Indexes count from zero, so 1 is the second payment. Day and month are written without
        // leading zeros.
        QCOMPARE(form.dueLine(1).en, QStringLiteral("Due Date: 15/2/2027"));
        QCOMPARE(form.paymentLine(1).ar, QStringLiteral("قيمة القسط: 100.00 $"));
        // Removing a payment leaves the next due date where it was.
        form.removePayment(0);
        QCOMPARE(form.payments().size(), std::size_t(1));
        // This is 15 February plus 30 days, the date set by the second add. It is not worked out
        // again from the payments that remain.
        QCOMPARE(form.nextDue(), LocalDateTime(2027, 3, 17, 11, 30));
        // A picked date is taken at midnight, and the next one is 30 days after it.
        form.setNextDue(QDate(2027, 5, 1));
        addAll(form, {"100"});
        QCOMPARE(form.payments().back().dueDate, LocalDateTime(2027, 5, 1));
        QCOMPARE(form.nextDue(), LocalDateTime(2027, 5, 31));
    }

    void accountPickerFollowsTheAccount() {
        auto data = basicNotebook();
        addAccount(*data, "Bank", "EUR", 5);
        PlanForm form(*data, kOpened);
        QCOMPARE(form.accountChoices(), (QStringList{"Cash ($)", "Bank (€)"}));
        QCOMPARE(form.account().name, QStringLiteral("Cash"));
        form.setAccountIndex(1);
        QCOMPARE(form.totalLabel().en, QStringLiteral("Total Amount (€)"));
        QCOMPARE(form.paymentLabel().ar, QStringLiteral("قيمة القسط (€)"));
        // There are two accounts, so 7 is out of range and the earlier choice must stay instead of
        // falling back to the first account.
        form.setAccountIndex(7); // ignored
        QCOMPARE(form.account().name, QStringLiteral("Bank"));
    }

    void savingMakesThePlanAndItsReminders() {
        // save() takes no time, so the clock is held still to make the id below predictable.
        ScopedManualClock clock(kOpened);
        auto data = basicNotebook();
        addAccount(*data, "Bank", "EUR", 5);
        PlanForm form(*data, kOpened);
        form.setAccountIndex(1);
        form.titleText = "  Fridge ";
        form.totalText = "300";
        addAll(form, {"100", "100", "100"});
        QVERIFY(!form.saveProblem());
        // The reference points into the notebook and is read again after the second save. It stays
        // valid because the notebook holds its plans by pointer.
        InstallmentPlan& plan = form.save(*data, true);

        QCOMPARE(data->installments.size(), std::size_t(1));
        QCOMPARE(plan.id, QStringLiteral("inst_%1").arg(kOpened.toEpochMillis()));
        QCOMPARE(plan.title, QStringLiteral("Fridge"));
        QCOMPARE(plan.accountName, QStringLiteral("Bank"));
        QCOMPARE(plan.totalAmount, 300.0);
        QCOMPARE(plan.payments.size(), std::size_t(3));
        QVERIFY(!plan.payments[0]->isPaid);
        // Saving a plan moves no money: the history stays empty and the bank balance keeps its 5.
        QVERIFY(data->transactions.empty());
        QCOMPARE(data->accounts[1]->balance, 5.0);

        // The planner's day keys have no leading zeros, and a reminder is looked up by exactly
        // this text.
        const QStringList days{"2027-1-16", "2027-2-15", "2027-3-17"};
        for (int i = 0; i < 3; ++i) {
            const AppointmentList* list = data->appointments.find(days[i]);
            QVERIFY2(list && list->size() == 1, qPrintable(days[i]));
            const AppointmentItem& reminder = *list->front();
            QCOMPARE(reminder.title, QStringLiteral("Installment Due: Fridge (100.00 €)"));
            // The payments are due at 11:30, but the reminder sits at 10:00. It takes its day from
            // the due date and not its hour.
            QCOMPARE(reminder.hourSlot, QStringLiteral("10:00 AM"));
            QCOMPARE(reminder.minute, 0);
            QCOMPARE(reminder.level, 2);
            // Plan id and payment index tie the reminder to its payment. Renaming and deleting a
            // plan find its reminders through them.
            QCOMPARE(reminder.planId, std::optional<QString>(plan.id));
            QCOMPARE(reminder.paymentIndex, std::optional<int>(i));
            QVERIFY(reminder.id.startsWith("a_"));
        }

        // A second plan made in the same millisecond gets its own id; Arabic reminders when made in Arabic.
        PlanForm second(*data, kOpened);
        // This form keeps the account it starts with, the dollar one, so its reminder shows $
        // where the first plan's show €.
        second.titleText = "Car";
        second.totalText = "50";
        addAll(second, {"50"});
        InstallmentPlan& car = second.save(*data, false);
        QVERIFY(car.id != plan.id);
        // Both plans have a payment due on 16 January. The new reminder is added behind the
        // existing one, so it is the last of that day.
        QCOMPARE(data->appointments.find("2027-1-16")->back()->title, QStringLiteral("استحقاق قسط: Car (50.00 $)"));
    }
};

QTEST_GUILESS_MAIN(PlanFormTest)
#include "test_plan_form.moc"
