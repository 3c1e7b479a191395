/*
 * Works the schedule page as a user would, through its quick bar, hour list and dialogs, and
 * checks the chips, the stored appointments and the texts shown. Starting data goes into the
 * PageFixture before the page is created, and the page then follows the shared screen state for
 * the shown day and the quick bar's date, slot and minute. A menu's answer is set before the click
 * that opens it. What follows a menu may come later, so those checks use the QTRY macros, which
 * run the event loop while they wait.
 */
#include "core/ui/notice_bar.h"
#include "core/ui/ui_metrics.h"
#include "planner/hour_slots.h"
#include "planner/ui/schedule_hour_list.h"
#include "planner/ui/schedule_page.h"
#include "planner/ui/schedule_quick_bar.h"

#include "../plan_fixture.h"
#include "planner_page_fixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Puts an appointment straight into the data, without the page's clash check, at the end of the
// day's list. The slot text is stored as given, so a test can use one that is no row label. The
// fixture's clock stands at 10 March 2026, so "2026-3-10" is the day a new page shows.
void add(NotebookData& data, const QString& day, const QString& title, const QString& slot, int minute) {
    data.appointments[day].push_back(
        std::make_unique<AppointmentItem>(title, slot, 1, std::nullopt, std::nullopt, std::nullopt, minute));
}

QStringList chipTitles(SchedulePage* page, int hour) {
    QStringList out;
    for (const auto& chip : page->hours()->chipsOf(hour))
        out << HourListView::chipTitle(chip);
    return out;
}

// Counts by row, so an appointment whose slot matches none of the 24 rows is left out although it
// is stored.
int shownChips(SchedulePage* page) {
    int n = 0;
    for (int row = 0; row < 24; ++row)
        n += int(page->hours()->chipsOf(row).size());
    return n;
}

// The click goes to the hour list itself, at the middle of the chip. The index is the chip's place
// in its row as shown, which can differ from the order the appointments were added in.
void clickChip(SchedulePage* page, int row, int index) {
    QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->chipRect(row, index).center());
}

} // namespace

class TestSchedulePage : public QObject {
    Q_OBJECT
private slots:
    // The title fits the room of the page's first layout, beside a card over the page's corner (given before the
    // page is laid out, as the planner's month calendar is), also when the page is laid out and drawn before it
    // is ever shown, as the window's first frame is: whole at its full size where that fits, else smaller, then
    // shortened.
    void titleFitsItsFirstLayout_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("room"); // 0: no card
        for (bool english : {false, true})
            for (int room : {0, 200, 120})
                QTest::addRow("%s room %d", english ? "en" : "ar", room) << english << room;
    }
    void titleFitsItsFirstLayout() {
        QFETCH(bool, english);
        QFETCH(int, room);
        constexpr int width = 760;
        PageFixture f(english);
        auto* page = new SchedulePage(f.state, nullptr, &f.window);
        f.window.layout()->addWidget(page);
        const QMargins margins = page->layout()->contentsMargins();
        // The stretch the title may use without a card: the window's width less the page's side
        // margins. A room of 0 in the table is replaced by this full width below.
        const QRect label(margins.left(), 0, width - margins.left() - margins.right(), 48);
        constexpr int gap = 8;
        // The card starts 8 pixels past the wanted room and reaches the window's edge. English
        // text starts at the left, so the card covers the right side: with room 200 it begins 208
        // pixels after the label's left edge. Arabic is the mirror image.
        if (room > 0)
            page->keepTitleClearOf(english ? QRect(QPoint(label.left() + room + gap, 10), QPoint(width - 1, 110))
                                           : QRect(QPoint(0, 10), QPoint(label.right() - room - gap, 110)));
        else
            room = label.width();
        f.window.resize(width, 720);
        // activate() lays the page out at once, and grab() draws the window without showing it, so
        // no show event can help the title to fit.
        f.window.layout()->activate();
        f.window.grab();
        QVERIFY(!f.window.isVisible());
        QCOMPARE(page->width(), width);

        const QString whole =
            english ? QStringLiteral("Appointments & Schedule") : QStringLiteral("المواعيد والجدول الزمني");
        const QLabel* title = page->title();
        const double fullSize = pixelsToPoints(21);
        // Measured with the text and font the label really has, so the same check holds for the
        // full, the smaller and the shortened title.
        QVERIFY2(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= room,
                 qPrintable(
                     QStringLiteral("%1 at %2 pt in %3").arg(title->text()).arg(title->font().pointSizeF()).arg(room)));
        // Text widths depend on the fonts installed, so the test measures whether the whole title
        // fits at full size instead of fixing the answer for each row.
        if (QFontMetrics(sizedFont(title->font(), 21, QFont::Bold)).horizontalAdvance(whole) <= room) {
            QCOMPARE(title->text(), whole);
            QCOMPARE(title->font().pointSizeF(), fullSize);
        } else {
            QVERIFY(title->font().pointSizeF() < fullSize);
        }
        // The tooltip gives the whole title only when the label shows a shortened one.
        QCOMPARE(title->toolTip(), title->text() == whole ? QString() : whole);
    }

    // Minute 30 of 12:00 PM is taken on the shown day: the question, then each answer.
    void clashQuestion_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("fieldAfter");
        for (bool english : {false, true}) {
            const char* lang = english ? "en" : "ar";
            QTest::addRow("%s keep both", lang)
                << english << "clashKeepBoth" << QStringList{"lunch", "call", "review"} << "";
            QTest::addRow("%s replace", lang) << english << "clashReplace" << QStringList{"lunch", "review"} << "";
            QTest::addRow("%s cancel", lang) << english << "clashCancel" << QStringList{"lunch", "call"} << "review";
        }
    }
    void clashQuestion() {
        QFETCH(bool, english);
        QFETCH(QString, button);
        QFETCH(QStringList, row);
        QFETCH(QString, fieldAfter);
        PageFixture f(english);
        // Lunch is in the same hour at minute 0. It never clashes with 12:30, so it must survive
        // each answer, "replace" included.
        add(f.data(), "2026-3-10", "lunch", "12:00 PM", 0);
        auto* page = f.show<SchedulePage>(nullptr);
        f.state.setViewState([&] {
            f.state.quickSlot = QStringLiteral("12:00 PM");
            f.state.quickMinute = 30;
        });
        QLineEdit* field = page->bar()->field();
        field->setText("call");
        QTest::keyClick(field, Qt::Key_Return); // minute 30 is free: no question
        QVERIFY(!f.dialog());
        QCOMPARE(chipTitles(page, 12), (QStringList{"lunch", "call"}));

        // The first booking left the slot and minute as they were, so this text is for 12:30 again
        // and meets "call".
        field->setText("review");
        page->bar()->saveButton()->click();
        QVERIFY(f.dialog());
        QCOMPARE(f.dialog()->objectName(), QString("clashDialog"));
        QCOMPARE(f.dialog()->title(),
                 english ? QString("This hour is already booked") : QString("يوجد موعد في هذا الوقت"));
        // Only the appointment at the same minute is listed; lunch in the same hour is not.
        QCOMPARE(f.inDialog<QLabel>("clashList")->text(), QString("• call"));
        // Read while the question is open, so the check after cancelling shows that the answer
        // itself changed nothing in the document.
        const quint64 before = f.data().revision;
        f.inDialog<QPushButton>(button.toLatin1().constData())->click();
        QCOMPARE(chipTitles(page, 12), row);
        // After cancelling, the typed text stays in the field so that the user can pick another
        // time; after a booking the field is cleared.
        QCOMPARE(field->text(), fieldAfter);
        if (button == "clashCancel")
            QCOMPARE(f.data().revision, before);
    }

    void escapeCancelsTheQuestion() {
        PageFixture f(true);
        add(f.data(), "2026-3-10", "standup", "09:00 AM", 0);
        auto* page = f.show<SchedulePage>(nullptr);
        page->bar()->field()->setText("dentist");
        // No time was chosen, so the quick bar still has its starting 09:00 AM and meets the
        // standup.
        page->submitQuickAppointment();
        QVERIFY(f.dialog());
        QTest::keyClick(f.dialog(), Qt::Key_Escape);
        QVERIFY(!f.dialog());
        // Escape counts as cancel: the row is unchanged and the typed text is kept.
        QCOMPARE(chipTitles(page, 9), QStringList{"standup"});
        QCOMPARE(page->bar()->field()->text(), QString("dentist"));
    }

    void bookingOnAnotherDay_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("ar") << false << QString("تم تسجيل الموعد في صفحة يوم الجمعة، 3 أبريل 2026");
        QTest::newRow("en") << true << QString("Appointment scheduled on Friday, Apr 3, 2026");
    }
    void bookingOnAnotherDay() {
        QFETCH(bool, english);
        QFETCH(QString, message);
        PageFixture f(english);
        auto* page = f.show<SchedulePage>(nullptr);
        f.showDay(QDate(2026, 4, 1));
        // showDay also moves quickDate to 1 April, so the other day has to be set after it. In the
        // reverse order the visit would land on the shown page.
        f.state.setViewState([&] { f.state.quickDate = LocalDateTime(2026, 4, 3); });
        // The chip gives the day before the month, without the year.
        QCOMPARE(page->bar()->dateChip()->text(), QString("3/4"));
        page->bar()->field()->setText("Visit");
        page->submitQuickAppointment();
        QCOMPARE(shownChips(page), 0); // the page of 1 April is unchanged
        QCOMPARE(f.data().appointments.find("2026-4-3")->size(), std::size_t(1));
        QCOMPARE(f.data().appointments.find("2026-4-3")->front()->hourSlot, QString("09:00 AM"));
        auto* bar = f.window.findChild<NoticeBar*>();
        // The new appointment is not visible on this page, so the notice is what tells the user
        // where it went.
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), message);
    }

    void rowsAndTheirTaps() {
        PageFixture f(false);
        add(f.data(), "2026-3-10", "odd", "9:00 AM", 0);
        add(f.data(), "2026-3-10", "late", "09:00 PM", 45);
        add(f.data(), "2026-3-10", "early", "09:00 PM", 5);
        auto* page = f.show<SchedulePage>(nullptr);
        QCOMPARE(shownChips(page), 2); // "9:00 AM" is not a row label
        // Stored with minute 45 before minute 5; the row shows them by minute.
        QCOMPARE(chipTitles(page, 21), (QStringList{"early", "late"}));
        QCOMPARE(HourListView::chipTime(*page->hours()->chipsOf(21)[0].item), QString("9:05 PM"));

        const quint64 before = f.data().revision;
        // A minute other than 0, so that the reset by the tap on a row can be seen below.
        f.state.setViewState([&] { f.state.quickMinute = 40; });
        QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->rowRect(14).center());
        QCOMPARE(f.state.quickSlot, QString("02:00 PM"));
        QCOMPARE(f.state.quickMinute, 0);
        QCOMPARE(page->bar()->timeChip()->text(), QString("2:00 PM"));
        QTest::mouseClick(page->bar()->levels(), Qt::LeftButton, {}, page->bar()->levels()->dotRect(2).center());
        QCOMPARE(f.state.quickLevel, 2);
        QCOMPARE(f.data().revision, before); // bar values and row taps are not document changes
    }

    void editingMovesIntoTheRowAfterSmallerMinutes() {
        PageFixture f(true);
        add(f.data(), "2026-3-10", "early", "09:00 PM", 10);
        add(f.data(), "2026-3-10", "late", "09:00 PM", 30);
        add(f.data(), "2026-3-10", "moved", "08:00 AM", 0);
        auto* page = f.show<SchedulePage>(nullptr);
        dialogs::testing::setNextMenuChoice("edit");
        // After the menu choice the edit dialog may open only once the click has returned, so the
        // next check waits for it.
        clickChip(page, 8, 0);
        QTRY_VERIFY(f.inDialog<QPushButton>("appointmentTimeButton"));
        QCOMPARE(f.dialog()->title(), QString("Edit Appointment"));
        f.inDialog<QPushButton>("appointmentTimeButton")->click();
        // The time picker lies above the edit dialog. inDialog searches the topmost one, so the
        // next lookups find the picker's fields; once the picker is closed they find the edit
        // dialog's again.
        QCOMPARE(f.dialog()->objectName(), QString("timePicker"));
        f.inDialog<QLineEdit>("timeHour")->setText("9");
        f.inDialog<QLineEdit>("timeMinute")->setText("15");
        f.inDialog<QPushButton>("timePm")->click();
        f.inDialog<QPushButton>("timeOk")->click();
        // The two characters are the Unicode left-to-right isolate and its end. They keep the
        // parts of the time in order when the text around it runs right to left.
        QTRY_COMPARE(f.inDialog<QPushButton>("appointmentTimeButton")->text(),
                     QString("Time: ") + QChar(0x2066) + "9:15 PM" + QChar(0x2069));
        f.inDialog<QPushButton>("appointmentLevel0")->click();
        f.inDialog<QPushButton>("editSave")->click();
        QTRY_VERIFY(!f.dialog());
        // 9:15 PM belongs between the minutes 10 and 30, so the moved appointment goes into the
        // middle of the row and leaves the 8 o'clock row empty.
        QCOMPARE(chipTitles(page, 21), (QStringList{"early", "moved", "late"}));
        QCOMPARE(page->hours()->chipsOf(21)[1].item->level, 0);
        QVERIFY(chipTitles(page, 8).isEmpty());
    }

    void editRefusesAnEmptyTitle() {
        PageFixture f(false);
        add(f.data(), "2026-3-10", "x", "09:00 AM", 0);
        auto* page = f.show<SchedulePage>(nullptr);
        dialogs::testing::setNextMenuChoice("edit");
        clickChip(page, 9, 0);
        QTRY_VERIFY(f.inDialog<QLineEdit>("appointmentTitleField"));
        // A single space counts as no title. The save is refused with a warning, and the dialog
        // stays open so that the entry can be corrected.
        f.inDialog<QLineEdit>("appointmentTitleField")->setText(" ");
        f.inDialog<QPushButton>("editSave")->click();
        QCOMPARE(dialogs::testing::lastWarning(), QString("⚠️ اكتب الموعد"));
        QVERIFY(f.dialog());
        f.inDialog<QPushButton>("editCancel")->click();
        QCOMPARE(chipTitles(page, 9), QStringList{"x"});
    }

    void deleteAsks() {
        PageFixture f(true);
        add(f.data(), "2026-3-10", "Dentist", "09:00 AM", 0);
        auto* page = f.show<SchedulePage>(nullptr);
        dialogs::testing::setNextMenuChoice("delete");
        clickChip(page, 9, 0);
        QTRY_VERIFY(f.inDialog<QLabel>("confirmMessage"));
        QCOMPARE(f.inDialog<QLabel>("confirmMessage")->text(), QString("Delete the appointment \"Dentist\"?"));
        f.inDialog<QPushButton>("confirmYes")->click();
        // The appointment is gone only after the yes button; the menu choice alone just opens the
        // question.
        QCOMPARE(shownChips(page), 0);
    }

    void reminderMenuAsksForThePaymentAndThePlan() {
        PageFixture f(true);
        // The plan fixture fills a NotebookData of its own, while the page reads the one in the
        // screen state, so the accounts, plans and appointments are moved over.
        PlanFixture plan;
        f.data().accounts = std::move(plan.data.accounts);
        f.data().installments = std::move(plan.data.installments);
        f.data().appointments = std::move(plan.data.appointments);
        // Taken after the move, from the list that now owns the plan. It stays valid because the
        // test does not remove the plan.
        InstallmentPlan* car = f.data().installments.front().get();
        auto* page = f.show<SchedulePage>(nullptr);
        QSignalSpy paid(page, &SchedulePage::paymentPaidRequested);
        QSignalSpy opened(page, &SchedulePage::planRequested);
        // The reminder for payment 1 is on this day, in the 10:00 AM row.
        f.showDay(QDate(2026, 5, 1));
        QVERIFY(!page->hours()->chipsOf(10)[0].paidReminder);

        // The page only asks; booking the payment is the wallet's, so nothing changes here yet.
        dialogs::testing::setNextMenuChoice("extra_0"); // "I paid it ✅"
        clickChip(page, 10, 0);
        QTRY_COMPARE(paid.size(), 1);
        // The signal carries the plan's id, the payment's index from 0 and the wanted state: true
        // asks to mark it paid, false to take that back.
        QCOMPARE(paid[0], (QVariantList{QString("inst_1"), 1, true}));
        QVERIFY(!car->payments[1]->isPaid);

        // Once the payment is paid the chip draws as paid and its menu offers taking it back.
        f.state.setState([&] { car->payments[1]->isPaid = true; });
        QVERIFY(page->hours()->chipsOf(10)[0].paidReminder);
        QCOMPARE(chipTitles(page, 10), QStringList{"✅ Installment Due: Car (100.00 $)"});
        // The same menu position as before, with the opposite meaning: what the first extra entry
        // offers depends on whether the payment is paid.
        dialogs::testing::setNextMenuChoice("extra_0"); // "Mark as not paid"
        clickChip(page, 10, 0);
        QTRY_COMPARE(paid.size(), 2);
        QCOMPARE(paid[1], (QVariantList{QString("inst_1"), 1, false}));

        dialogs::testing::setNextMenuChoice("extra_1"); // "Open installment"
        clickChip(page, 10, 0);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QVariantList{QString("inst_1")});
        // Opening the plan must not ask for a payment as well.
        QCOMPARE(paid.size(), 2);
    }

    void opensAtSevenInTheMorning() {
        PageFixture f(true);
        auto* page = f.show<SchedulePage>(nullptr);
        // Each hour has a row of the same height, so seven rows are scrolled away, 0 to 6, and the
        // 7 o'clock row is at the top. The value may be set only after the layout, so the check
        // waits.
        QTRY_COMPARE(page->scrollArea()->verticalScrollBar()->value(), 7 * HourListView::rowHeight);
    }

    void opensAtSevenInAPictureTakenBeforeItIsShown() {
        // The window's first frame is drawn before it is shown, with no event in between.
        PageFixture f(true);
        auto* page = new SchedulePage(f.state, nullptr, &f.window);
        f.window.layout()->addWidget(page);
        QImage picture(f.window.size(), QImage::Format_RGB32);
        // render() has to lay out the page and scroll it by itself. The next check is a plain
        // QCOMPARE for that reason: QTRY_COMPARE would run the event loop and hide a scroll that
        // comes too late.
        f.window.render(&picture);
        QCOMPARE(page->scrollArea()->verticalScrollBar()->value(), 7 * HourListView::rowHeight);
    }

    void datePickerOpensInsideItsRange() {
        PageFixture f(true);
        auto* page = f.show<SchedulePage>(nullptr);
        // 5 May 2036 is past the picker's range, so the calendar opens on 1 January 2035 instead.
        f.state.setViewState([&] { f.state.quickDate = LocalDateTime(2036, 5, 5); });
        page->bar()->dateChip()->click();
        auto* calendar = f.inDialog<QCalendarWidget>("datePickerCalendar");
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2035, 1, 1));
        QCOMPARE(calendar->minimumDate(), QDate(2024, 1, 1));
        // Picking a day in the calendar is not enough; quickDate is checked once the OK button has
        // confirmed it.
        calendar->setSelectedDate(QDate(2030, 2, 3));
        f.inDialog<QPushButton>("dateOk")->click();
        QCOMPARE(f.state.quickDate, LocalDateTime(2030, 2, 3));
        QCOMPARE(page->bar()->dateChip()->text(), QString("3/2"));
    }

    void timeChipUsesTheTypedTime() {
        PageFixture f(false);
        auto* page = f.show<SchedulePage>(nullptr);
        page->bar()->timeChip()->click();
        QCOMPARE(f.dialog()->title(), QString("اكتب وقت الموعد"));
        // The picker starts from the quick bar's current slot, 09:00 AM, and shows the hour
        // without a leading zero.
        QCOMPARE(f.inDialog<QLineEdit>("timeHour")->text(), QString("9"));
        // 12 with AM is midnight, so the slot becomes the first row of the day, "12:00 AM", and
        // "07" is stored as minute 7.
        f.inDialog<QLineEdit>("timeHour")->setText("12");
        f.inDialog<QLineEdit>("timeMinute")->setText("07");
        f.inDialog<QPushButton>("timeAm")->click();
        // Return in a field confirms the picker just as its OK button does.
        QTest::keyClick(f.inDialog<QLineEdit>("timeMinute"), Qt::Key_Return);
        QCOMPARE(f.state.quickSlot, QString("12:00 AM"));
        QCOMPARE(f.state.quickMinute, 7);
        page->bar()->timeChip()->click();
        // Cancelling leaves the time chosen before it in place.
        f.inDialog<QPushButton>("timeCancel")->click();
        QCOMPARE(f.state.quickSlot, QString("12:00 AM"));
    }
};

QTEST_MAIN(TestSchedulePage)
#include "test_schedule_page.moc"
