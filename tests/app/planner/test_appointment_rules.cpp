/*
 * Checks how appointments are booked, edited, deleted and sorted into hour rows, and how a
 * reminder leads to its plan payment. The booking and row tests fill a day list or map by hand and
 * read it back as titles in row order, while the plan tests each start from a fresh PlanFixture.
 * The test methods share no state, so they can run in any order. Inside one method the order of
 * steps matters, since each step works on the list the previous one left.
 */
#include "core/notebook_data.h"
#include "planner/appointments.h"
#include "planner/hour_slots.h"
#include "wallet/installments.h"

#include "plan_fixture.h"

#include <QTest>

using namespace planner;

namespace {

// Appends without sorting, so the order of the calls is the stored order that the row tests count
// on. planId and paymentIndex stay unset, which makes the item an ordinary appointment. The
// reference survives later calls because the list holds pointers.
AppointmentItem& add(AppointmentList& day, const QString& title, const QString& slot, int minute, int level = 1) {
    day.push_back(
        std::make_unique<AppointmentItem>(title, slot, level, std::nullopt, std::nullopt, std::nullopt, minute));
    return *day.back();
}

QStringList titles(const std::vector<AppointmentItem*>& items) {
    QStringList out;
    for (const AppointmentItem* item : items)
        out << item->title;
    return out;
}

// Names the row by its 24-hour number: 21 becomes the label "09:00 PM" before the lookup.
QStringList rowTitles(const AppointmentList& day, int hour) {
    return titles(appointmentsInRow(&day, slotForHour(hour)));
}

} // namespace

class TestAppointmentRules : public QObject {
    Q_OBJECT
private slots:
    void rowsHoldExactLabelsSortedByMinute() {
        AppointmentList day;
        // Stored as b 40, a 5, c 40, d 0 and expected as d, a, b, c: b and c have the same minute
        // and keep their stored order, so the sort must be stable.
        add(day, "b", "09:00 PM", 40);
        add(day, "a", "09:00 PM", 5);
        add(day, "c", "09:00 PM", 40);
        add(day, "d", "09:00 PM", 0);
        add(day, "odd", "9:00 AM", 0);
        add(day, "morning", "09:00 AM", 0);
        QCOMPARE(rowTitles(day, 21), (QStringList{"d", "a", "b", "c"}));
        QCOMPARE(rowTitles(day, 9), QStringList{"morning"});
        // Adding up all rows shows that the odd label is not placed in some other row: six items
        // are stored and five are counted.
        int shown = 0;
        for (const QString& slot : hourSlots())
            shown += int(appointmentsInRow(&day, slot).size());
        QCOMPARE(shown, 5); // "9:00 AM" is in no row
        // A null list reads as a day without appointments.
        QVERIFY(appointmentsInRow(nullptr, "09:00 AM").empty());
    }

    void quickBookingTakesTheBarAsItIs() {
        // A title of spaces only gives no booking, so a caller must test the result before using
        // it. Other titles lose the spaces at both ends.
        QVERIFY(!quickBooking("   ", QDate(2026, 4, 3), "09:00 AM", 0, 1));
        const auto booking = quickBooking("  Dentist ", QDate(2026, 4, 3), "12:00 PM", 30, 2);
        QVERIFY(booking);
        QCOMPARE(booking->title, QString("Dentist"));
        QCOMPARE(booking->dayKey, QString("2026-4-3"));
        QCOMPARE(booking->slot, QString("12:00 PM"));
        QCOMPARE(booking->minute, 30);
        QCOMPARE(booking->level, 2);
    }

    // 12:00 PM: minute 0 exists; minute 30 books freely, a second minute 30 clashes.
    void clashAtMinuteThirty_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("keep both") << false << QStringList{"lunch", "call", "review"};
        QTest::newRow("replace it") << true << QStringList{"lunch", "review"};
    }
    void clashAtMinuteThirty() {
        QFETCH(bool, replace);
        QFETCH(QStringList, row);
        AppointmentMap map;
        add(map["2026-4-1"], "lunch", "12:00 PM", 0);
        // A clash needs the same slot and the same minute, so lunch at minute 0 does not stand in
        // the way of call at minute 30. The later review clashes with call alone. Keeping both
        // leaves call before review, as booked; replacing removes call and leaves lunch untouched.
        const auto call = *quickBooking("call", QDate(2026, 4, 1), "12:00 PM", 30, 1);
        QVERIFY(findClashes(map.find(call.dayKey), call.slot, call.minute).empty());
        bookAppointment(map, call, false);

        const auto review = *quickBooking("review", QDate(2026, 4, 1), "12:00 PM", 30, 0);
        QCOMPARE(titles(findClashes(map.find(review.dayKey), review.slot, review.minute)), QStringList{"call"});
        // Only the flag is passed, not the clashes found above, so the booking has to work out by
        // itself which items to replace.
        AppointmentItem& booked = bookAppointment(map, review, replace);
        QCOMPARE(booked.level, 0);
        QVERIFY(booked.id.startsWith("a_"));
        QVERIFY(!booked.planId && !booked.paymentIndex);
        QCOMPARE(rowTitles(map["2026-4-1"], 12), row);
    }

    void bookingMakesTheDayList() {
        AppointmentMap map;
        // The lookup of a day that has no list must count as no clash, because a first booking is
        // checked this way too.
        QVERIFY(findClashes(map.find("2026-4-3"), "09:00 AM", 0).empty());
        // Asking to replace when nothing clashes still books the item.
        bookAppointment(map, *quickBooking("x", QDate(2026, 4, 3), "09:00 AM", 0, 1), true);
        QCOMPARE(map.find("2026-4-3")->size(), std::size_t(1));
        // Uses contains because indexing the map would create the very list whose absence is
        // checked.
        QVERIFY(!map.contains("2026-4-1"));
    }

    void editMovesIntoTheNewRowAfterSmallerMinutes() {
        AppointmentList day;
        add(day, "late", "09:00 PM", 40);
        add(day, "early", "09:00 PM", 10);
        AppointmentItem& moved = add(day, "moved", "08:00 AM", 0);
        add(day, "same", "09:00 PM", 15);
        // The edit receives the item but not its list, so it cannot change the stored order; the
        // new place comes from reading the row. At minute 15 moved ties with same and comes first,
        // because it is stored ahead of it.
        QVERIFY(editAppointment(moved, "  moved  ", 21, 15, 2));
        QCOMPARE(moved.hourSlot, QString("09:00 PM"));
        QCOMPARE(moved.level, 2);
        QCOMPARE(rowTitles(day, 21), (QStringList{"early", "moved", "same", "late"}));
        QVERIFY(rowTitles(day, 8).isEmpty());
        // A blank title refuses the whole edit: the slot stays "09:00 PM" and does not go to hour
        // 3.
        QVERIFY(!editAppointment(moved, " ", 3, 0, 0));
        QCOMPARE(moved.hourSlot, QString("09:00 PM"));
        QCOMPARE(emptyAppointmentWarning().ar, QString("⚠️ اكتب الموعد"));
    }

    void editKeepsThePlanLink() {
        PlanFixture f;
        // Title, hour, minute and level may change, but the plan id and payment index must
        // survive, since they are what ties the reminder to its payment.
        QVERIFY(editAppointment(f.reminder(0), "renamed", 11, 5, 0));
        QCOMPARE(f.reminder(0).planId, std::optional<QString>("inst_1"));
        QCOMPARE(f.reminder(0).paymentIndex, std::optional<int>(0));
    }

    void reminderEntriesFollowThePayment() {
        PlanFixture f;
        auto reminder = reminderOf(f.data, f.reminder(1));
        QVERIFY(reminder);
        QCOMPARE(reminder->plan, f.plan);
        QVERIFY(!reminder->paid());
        QCOMPARE(reminderActions(reminder),
                 (std::vector<ReminderAction>{ReminderAction::MarkPaid, ReminderAction::OpenPlan}));
        QCOMPARE(reminderActionLabel(ReminderAction::MarkPaid).en, QString("I paid it ✅"));

        // The mark is set on payment 1, not on the reminder. The reminder is then resolved again,
        // and its first action flips from MarkPaid to MarkUnpaid while OpenPlan stays second.
        QVERIFY(wallet::setPaymentPaid(f.data, *f.plan, 1, true, true, "1/5/2026"));
        QVERIFY(reminderOf(f.data, f.reminder(1))->paid());
        QCOMPARE(reminderActions(reminderOf(f.data, f.reminder(1))),
                 (std::vector<ReminderAction>{ReminderAction::MarkUnpaid, ReminderAction::OpenPlan}));
        QCOMPARE(reminderActionLabel(ReminderAction::MarkUnpaid).ar, QString("إعادتها إلى غير مدفوعة"));
    }

    void brokenLinksAreOrdinaryAppointments() {
        PlanFixture f;
        // Payments run from 0 to 2, so 3 is one past the end and -1 is below the start; the third
        // link names a plan id that is not in the data.
        f.reminder(0).paymentIndex = 3;
        f.reminder(1).paymentIndex = -1;
        f.reminder(2).planId = QStringLiteral("inst_gone");
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!reminderOf(f.data, f.reminder(i)));
            // An unresolved reminder can be passed straight on and yields no actions.
            QVERIFY(reminderActions(reminderOf(f.data, f.reminder(i))).empty());
        }
        AppointmentList day;
        QVERIFY(!reminderOf(f.data, add(day, "plain", "09:00 AM", 0)));
    }

    void deletingAReminderLeavesThePlan() {
        PlanFixture f;
        AppointmentList& day = f.data.appointments["2026-4-1"];
        QVERIFY(deleteAppointment(day, day.front().get()));
        QVERIFY(day.empty());
        // Deletion does not follow the link: the plan still has all three payments.
        QCOMPARE(f.plan->payments.size(), std::size_t(3));
        QVERIFY(!deleteAppointment(day, nullptr));
        QCOMPARE(deleteAppointmentQuestion(f.reminder(1)).en,
                 QString("Delete the appointment \"Installment Due: Car (100.00 $)\"?"));
    }

    void datePickerRange_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("opens");
        // Both ends of the range, 1 January 2024 and 1 January 2035, can be picked. Days outside
        // go to the nearer end, and an invalid date opens at the lower one.
        QTest::newRow("inside") << QDate(2026, 4, 3) << QDate(2026, 4, 3);
        QTest::newRow("before") << QDate(2023, 12, 31) << QDate(2024, 1, 1);
        QTest::newRow("last day") << QDate(2035, 1, 1) << QDate(2035, 1, 1);
        QTest::newRow("after") << QDate(2035, 1, 2) << QDate(2035, 1, 1);
        QTest::newRow("invalid") << QDate() << QDate(2024, 1, 1);
    }
    void datePickerRange() {
        QFETCH(QDate, day);
        QFETCH(QDate, opens);
        QCOMPARE(clampToPickable(day), opens);
    }

    void texts() {
        // The day comes before the month, so 9 January reads 9/1.
        QCOMPARE(dateChipText(QDate(2026, 1, 9)), QString("9/1"));
        QCOMPARE(bookedOnOtherDayMessage(QDate(2026, 4, 3)).en,
                 QString("Appointment scheduled on Friday, Apr 3, 2026"));
        QCOMPARE(bookedOnOtherDayMessage(QDate(2026, 4, 3)).ar,
                 QString("تم تسجيل الموعد في صفحة يوم الجمعة، 3 أبريل 2026"));
        QCOMPARE(clashIntro("12:30 PM").en, QString("At 12:30 PM you have:"));
        // The time keeps its left-to-right order inside the Arabic sentence.
        QCOMPARE(clashIntro("12:30 PM").ar,
                 QString("لديك في الساعة ") + QChar(0x2066) + "12:30 PM" + QChar(0x2069) + ":");
        QCOMPARE(levelName(0).en, QString("Normal"));
        QCOMPARE(levelName(2).ar, QString("طارئ"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for the
// slots to be found.
QTEST_GUILESS_MAIN(TestAppointmentRules)
#include "test_appointment_rules.moc"
