// The plan dialogs and boxes under the offscreen platform: adding a plan through the dialog, ticking payments
// in the details (un-paying asks), renaming, deleting, and the boxes of the wallet's installment row.

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/installments.h"
#include "wallet/ui/date_pickers.h"
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/plan_dialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace wallet::ui;

namespace {

// The dates in the tests hang on this day: 1 April is overdue, 2 May is due today, and 30 days on
// is 1 June.
const LocalDateTime kNow(2026, 5, 2, 9, 0);

// The shown child of that name (rows replaced by a redraw linger hidden until the event loop deletes them).
// New rows show once the event loop has run, so this waits a little for them.
template <class T> T* child(QWidget* parent, const char* name) {
    // Up to 100 rounds of 5 ms, about half a second. A null parent skips the loop and ends in the
    // warning.
    for (int attempt = 0; parent && attempt < 100; ++attempt) {
        // Visibility is asked relative to the parent, so a child is found even when the parent
        // itself is not on screen.
        for (T* found : parent->findChildren<T*>(QString::fromLatin1(name)))
            if (found->isVisibleTo(parent))
                return found;
        QTest::qWait(5);
    }
    // Callers use the result unchecked, so the printed name tells which child was missing if a
    // test stops there.
    qWarning("missing child %s", name);
    return nullptr;
}

// The text goes in as key presses, so the dialog reacts as it would to a user. Clearing first
// matters because fields keep earlier input.
void type(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = child<QLineEdit>(dialog, field);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void click(QWidget* dialog, const char* button) {
    QTest::mouseClick(child<QAbstractButton>(dialog, button), Qt::LeftButton);
}

// A tick on the box of a check row (the row is wider than its text).
void tick(QWidget* dialog, const char* check) {
    // The click lands 8 pixels in from the side where the box is drawn: x = 8 left to right, and x
    // = 292 in a right-to-left row 300 wide.
    auto* box = child<QCheckBox>(dialog, check);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      box->isRightToLeft() ? QPoint(box->width() - 8, box->height() / 2)
                                           : QPoint(8, box->height() / 2));
}

} // namespace

// Each test gets a fresh clock, window and screen state from init(), opens a dialog through the
// public functions and works it by object name, as a user would. What it did is then read in two
// places: the labels of the dialog, and the notebook data behind it, such as plans, reminders,
// transactions and the account balance. Redraws finish in the event loop, so checks on redrawn
// rows wait with QTRY or look the child up again.
class PlanDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedManualClock> clock;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TarnwickScreenState> state;

    // The topmost open dialog of the test window, so after a click that opens a second dialog this
    // returns the new one. The result is null when none is open.
    PaperDialog* top() { return PaperDialog::topmost(window.get()); }
    NotebookData& data() { return state->data(); }

    // "Car": 100 due 1 April (overdue), 100 due 1 June, 100 due 1 July; from "Main Account" (500 $).
    InstallmentPlan& car() {
        // A known balance makes payments visible: one of 100 leaves 400, and undoing it gives 500
        // again.
        data().accounts[0]->balance = 500;
        return wallet::addPlan(
            data(), "Car", data().accounts[0]->name, 300,
            {{100, LocalDateTime(2026, 4, 1)}, {100, LocalDateTime(2026, 6, 1)}, {100, LocalDateTime(2026, 7, 1)}},
            true);
    }

private slots:
    void init() {
        // The clock is set before the state and dialogs are built, as they read the date from it.
        clock = std::make_unique<ScopedManualClock>(kNow);
        window = std::make_unique<QWidget>();
        window->resize(1100, 760);
        window->show();
        // Mouse and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        state = std::make_unique<TarnwickScreenState>(true);
        state->initState();
        // The last warning is kept outside the window and the state, so it would carry over from
        // the test before.
        dialogs::testing::clearWarnings();
    }
    void cleanup() {
        // The window goes first because its dialogs were given a reference to the state; the clock
        // goes last, after everything that may read it.
        window.reset();
        state.reset();
        clock.reset();
    }

    void addPlanThroughTheDialog() {
        showInstallmentDialog(*state, window.get());
        // A QPointer turns null when the dialog is deleted, so the later checks accept a dialog
        // that is closed as well as one already gone.
        QPointer<PaperDialog> dialog = top();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("addPlanDialog"));
        QCOMPARE(dialog->title(), QStringLiteral("Add Installment / Commitment"));
        // These two widgets change their text in place, so the pointers hold for the whole test,
        // unlike the payment rows.
        auto* sum = child<QLabel>(dialog, "planSumLine");
        auto* due = child<QPushButton>(dialog, "planDueDate");
        QCOMPARE(due->text(), QStringLiteral("📅 1/6/2026")); // 30 days on

        // Add before a total: a plain message, nothing added.
        type(dialog, "planPaymentAmount", "100");
        click(dialog, "planAddPayment");
        auto* notice = window->findChild<NoticeBar*>();
        // This message appears in the window's notice bar; the later ones are read through
        // lastWarning().
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Enter total amount first."));

        type(dialog, "planTitle", "Car");
        type(dialog, "planTotal", "300");
        QCOMPARE(sum->text(), QStringLiteral("Sum: 0.00 / 300.00 $"));
        // The amount field still holds the 100 typed earlier, so this adds the first payment.
        click(dialog, "planAddPayment");
        type(dialog, "planPaymentAmount", "150");
        QTest::keyClick(child<QLineEdit>(dialog, "planPaymentAmount"), Qt::Key_Return); // Enter adds too
        // 100 + 150 leaves 50 of the 300, so 60 is refused. The typed amount stays in the field
        // and the list stays at two payments.
        type(dialog, "planPaymentAmount", "60");
        click(dialog, "planAddPayment");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Exceeded total! Remaining allowed: 50.00 $"));
        QCOMPARE(child<QLineEdit>(dialog, "planPaymentAmount")->text(), QStringLiteral("60"));
        QCOMPARE(child<QLabel>(dialog, "planPaymentsHeading")->text(), QStringLiteral("Added Payments (2):"));
        // An added payment moves the next due date on by 30 days: 1 June, 1 July, 31 July. The
        // refused one did not move it.
        QCOMPARE(due->text(), QStringLiteral("📅 31/7/2026"));

        // Saving now is two payments short of the total.
        click(dialog, "planSave");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Payments are 50.00 $ short of the total"));
        QVERIFY(dialog->isOpen());

        // A picked date replaces the next due date; cancelling the picker keeps it.
        click(dialog, "planDueDate");
        PaperDialog* picker = top();
        QCOMPARE(picker->objectName(), QStringLiteral("datePickerDialog"));
        click(picker, "datePickerCancel");
        QCOMPARE(due->text(), QStringLiteral("📅 31/7/2026"));
        click(dialog, "planDueDate");
        picker = top();
        // Selecting a day changes nothing in the dialog until OK is clicked.
        child<QCalendarWidget>(picker, "dayCalendar")->setSelectedDate(QDate(2026, 9, 15));
        click(picker, "datePickerOk");
        QCOMPARE(due->text(), QStringLiteral("📅 15/9/2026"));

        type(dialog, "planPaymentAmount", "50");
        click(dialog, "planAddPayment");
        QVERIFY(sum->styleSheet().contains(QStringLiteral("#2e7d32"))); // green: the sum meets the total
        QCOMPARE(sum->text(), QStringLiteral("Sum: 300.00 / 300.00 $"));
        // findChildren also counts hidden rows from before the redraw, so the count settles at 3
        // once the event loop has deleted them.
        QTRY_COMPARE(dialog->findChildren<QWidget*>(QStringLiteral("draftPayment")).size(), 3);

        click(dialog, "planSave");
        QVERIFY(!dialog || !dialog->isOpen());
        QCOMPARE(data().installments.size(), std::size_t(1));
        const InstallmentPlan& plan = *data().installments[0];
        QCOMPARE(plan.title, QStringLiteral("Car"));
        // The third payment has the picked date, not the 31 July that was proposed.
        QCOMPARE(plan.payments[2]->dueDate, LocalDateTime(2026, 9, 15));
        // Reminders are filed under the day, written year-month-day without leading zeros.
        const AppointmentList* reminders = data().appointments.find("2026-9-15");
        QVERIFY(reminders && reminders->size() == 1);
        QCOMPARE(reminders->front()->title, QStringLiteral("Installment Due: Car (50.00 $)"));
        // Saving a plan moves no money; a transaction appears when a payment is ticked.
        QVERIFY(data().transactions.empty());
    }

    void removingADraftPaymentAndCancelling() {
        showInstallmentDialog(*state, window.get());
        QPointer<PaperDialog> dialog = top();
        type(dialog, "planTitle", "Fridge");
        type(dialog, "planTotal", "200");
        type(dialog, "planPaymentAmount", "100");
        click(dialog, "planAddPayment");
        type(dialog, "planPaymentAmount", "100");
        click(dialog, "planAddPayment");
        // Both rows have a button of this name and the first one found is clicked. The payments
        // are equal, so the sum is 100 whichever goes.
        click(dialog, "removeDraftPayment");
        QTRY_COMPARE(dialog->findChildren<QWidget*>(QStringLiteral("draftPayment")).size(), 1);
        QCOMPARE(child<QLabel>(dialog, "planSumLine")->text(), QStringLiteral("Sum: 100.00 / 200.00 $"));
        click(dialog, "planCancel");
        QVERIFY(!dialog || !dialog->isOpen());
        // Draft payments live in the dialog until it is saved, so cancelling leaves neither a plan
        // nor reminders.
        QVERIFY(data().installments.empty());
        QVERIFY(data().appointments.empty());
    }

    void detailsTickAndUntick() {
        InstallmentPlan& plan = car();
        showPlanDetails(*state, window.get(), plan.id);
        QPointer<PaperDialog> dialog = top();
        QCOMPARE(dialog->objectName(), QStringLiteral("planDetailsDialog"));
        QCOMPARE(dialog->title(), QStringLiteral("Car"));
        QCOMPARE(child<QLabel>(dialog, "planDetailsSummary")->text(),
                 QStringLiteral("Account: Main Account\nPaid: 0.00 $  •  Remaining: 300.00 $"));
        // The April payment is overdue and red.
        QCOMPARE(child<QLabel>(dialog, "paymentDue0")->text(), QStringLiteral("⚠️ Overdue! Was due 1/4/2026"));
        QVERIFY(child<QLabel>(dialog, "paymentDue0")->styleSheet().contains(QStringLiteral("#c62828")));
        QCOMPARE(child<QLabel>(dialog, "paymentDue1")->text(), QStringLiteral("Due 1/6/2026"));

        // Names count from 0 and titles from 1, so paymentCheck1 is the payment shown as 2/3.
        tick(dialog, "paymentCheck1");
        QCOMPARE(data().transactions.size(), std::size_t(1));
        QCOMPARE(data().transactions[0]->title, QStringLiteral("Installment Payment: Car (2/3)"));
        QCOMPARE(data().accounts[0]->balance, 400.0);
        // Ticking redraws the rows, so the box is looked up again instead of being kept in a
        // pointer.
        QTRY_VERIFY(child<QCheckBox>(dialog, "paymentCheck1")->isChecked());
        // A style's font is applied on polishing, which may not have happened yet for a new row.
        child<QCheckBox>(dialog, "paymentCheck1")->ensurePolished();
        QVERIFY(child<QCheckBox>(dialog, "paymentCheck1")->font().strikeOut());
        QCOMPARE(child<QLabel>(dialog, "planDetailsSummary")->text(),
                 QStringLiteral("Account: Main Account\nPaid: 100.00 $  •  Remaining: 200.00 $"));

        // Un-ticking asks; "No, keep it" keeps it paid and ticked.
        QTest::qWait(0);
        tick(dialog, "paymentCheck1");
        PaperDialog* ask = top();
        QCOMPARE(ask->objectName(), QStringLiteral("unpayDialog"));
        QCOMPARE(child<QLabel>(ask, "unpayMessage")->text(),
                 QStringLiteral("Mark payment 2 of \"Car\" as not paid?\n100.00 $ will go back to the account."));
        QCOMPARE(child<QPushButton>(ask, "unpayYes")->text(), QStringLiteral("Yes, undo it"));
        click(ask, "unpayNo");
        QVERIFY(plan.payments[1]->isPaid);
        // The click may have toggled the box before the answer came, so the test waits for it to
        // show the paid state again.
        QTRY_VERIFY(child<QCheckBox>(dialog, "paymentCheck1")->isChecked());

        tick(dialog, "paymentCheck1");
        click(top(), "unpayYes");
        QVERIFY(!plan.payments[1]->isPaid);
        // Undoing removes the payment's transaction instead of booking a second one against it.
        QVERIFY(data().transactions.empty());
        QCOMPARE(data().accounts[0]->balance, 500.0);
        QTRY_VERIFY(!child<QCheckBox>(dialog, "paymentCheck1")->isChecked());
        click(dialog, "planDone");
        QVERIFY(!dialog || !dialog->isOpen());
    }

    void renameAndDeleteFromTheDetails() {
        // The reference is good until the deletion is confirmed below; after that the plan is gone
        // and the test reads the data alone.
        InstallmentPlan& plan = car();
        wallet::setPaymentPaid(data(), plan, 0, true, true, "2/5/2026");
        const QString id = plan.id;
        showPlanDetails(*state, window.get(), id);
        QPointer<PaperDialog> details = top();

        click(details, "planRename");
        QPointer<PaperDialog> edit = top();
        QCOMPARE(edit->title(), QStringLiteral("Rename Installment"));
        // A title of spaces counts as empty, and the dialog stays open for another try.
        type(edit, "planRenameField", "   ");
        click(edit, "editSave");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Enter the installment title"));
        QVERIFY(edit->isOpen());
        type(edit, "planRenameField", "Family car");
        click(edit, "editSave");
        QVERIFY(!edit || !edit->isOpen());
        QCOMPARE(plan.title, QStringLiteral("Family car"));
        // The details opened before the renaming follow it without being reopened.
        QTRY_COMPARE(details->title(), QStringLiteral("Family car"));
        // Renaming also reaches the reminders already filed for unpaid payments.
        QCOMPARE(data().appointments.find("2026-6-1")->front()->title,
                 QStringLiteral("Installment Due: Family car (100.00 $)"));

        // Declining the deletion keeps everything; confirming removes the plan and closes the details.
        dialogs::testing::setNextConfirmAnswer(false);
        click(details, "planDelete");
        // Lets a deletion run that may have been wrongly started; otherwise the next checks could
        // pass too early.
        QTest::qWait(0);
        QVERIFY(details->isOpen());
        QCOMPARE(data().installments.size(), std::size_t(1));
        dialogs::testing::setNextConfirmAnswer(true);
        click(details, "planDelete");
        QTRY_VERIFY(!details || !details->isOpen());
        QVERIFY(data().installments.empty());
        QCOMPARE(data().appointments.find("2026-4-1")->size(), std::size_t(1)); // the paid one stays
        // The day's list is still there but empty, so find() can be followed without a null check
        // here.
        QVERIFY(data().appointments.find("2026-6-1")->empty());
        // The payment made earlier stays in the books after its plan is deleted.
        QCOMPARE(data().transactions.size(), std::size_t(1));
    }

    void boxesShowEachPlansState() {
        QVERIFY(!makeInstallmentsSection(*state, Qt::black, window.get())); // no plans, no section
        InstallmentPlan& overdue = car();
        InstallmentPlan& open =
            wallet::addPlan(data(), "Phone", data().accounts[0]->name, 60,
                            {{30, LocalDateTime(2026, 5, 2)}, {30, LocalDateTime(2026, 6, 2)}}, true);
        InstallmentPlan& paid =
            wallet::addPlan(data(), "Sofa", data().accounts[0]->name, 40, {{40, LocalDateTime(2026, 3, 1)}}, true);
        // Paying the one payment settles the plan, so its past due date no longer makes it
        // overdue.
        wallet::setPaymentPaid(data(), paid, 0, true, true, "1/3/2026");
        Q_UNUSED(overdue);
        Q_UNUSED(open);

        // Owned here, so the section is deleted at the end of the test, before cleanup() takes the
        // window down.
        std::unique_ptr<QWidget> section(makeInstallmentsSection(*state, Qt::black, window.get()));
        QVERIFY(section);
        QCOMPARE(child<QLabel>(section.get(), "installmentsHeading")->text(), QStringLiteral("📅 My Installments:"));
        // The boxes are expected in the order the plans were added: Car, Phone, Sofa.
        const auto boxes = section->findChildren<PlanBox*>();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0]->content().state, wallet::PlanState::Overdue);
        QCOMPARE(boxes[0]->content().stateLine, QStringLiteral("⚠️ A payment is overdue!"));
        QCOMPARE(boxes[1]->content().state, wallet::PlanState::Open); // due today is not overdue
        QCOMPARE(boxes[1]->content().stateLine, QStringLiteral("Next: 2/5/2026"));
        QCOMPARE(boxes[1]->content().summary, QStringLiteral("Paid 0 of 2 • Left 60.00 $"));
        QCOMPARE(boxes[2]->content().state, wallet::PlanState::FullyPaid);
        // One of one payments is paid, which makes the progress 1.0.
        QCOMPARE(boxes[2]->content().progress, 1.0);
        QCOMPARE(planStateColor(wallet::PlanState::Overdue), QColor(0xE5, 0x39, 0x35));

        // A click on the box itself opens the details, and the title shows that they belong to the
        // second plan.
        QTest::mouseClick(boxes[1], Qt::LeftButton);
        QTRY_VERIFY(top() && top()->objectName() == QStringLiteral("planDetailsDialog"));
        QCOMPARE(top()->title(), QStringLiteral("Phone"));
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(PlanDialogsTest)
#include "test_plan_dialogs.moc"
