// The report dialog under the offscreen platform: its lines and categories, the period chips with the custom
// range (cancelling changes nothing), and the suggestion that opens the prefilled transfer.

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "wallet/installments.h"
#include "wallet/ui/report_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Makes March 2026 the current month and February, with 28 days, the previous one.
const LocalDateTime kNow(2026, 3, 15, 10, 0);

// Tries up to 100 times, 5 ms apart, because the dialog may build its widgets only at a later
// redraw. Hidden widgets with the same name are passed over. When nothing turns up, or parent is
// null, it warns and returns null.
template <class T> T* child(QWidget* parent, const QString& name) {
    for (int attempt = 0; parent && attempt < 100; ++attempt) {
        for (T* found : parent->findChildren<T*>(name))
            if (found->isVisibleTo(parent))
                return found;
        // qWait runs the event loop, so pending redraws happen between two tries; a plain sleep
        // would hold them up.
        QTest::qWait(5);
    }
    qWarning("missing child %s", qPrintable(name));
    return nullptr;
}

void click(QWidget* dialog, const QString& button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// "label = amount" for each line of the report, in order (category lines included).
QStringList shownLines(QWidget* dialog) {
    QWidget* content = child<QWidget>(dialog, QStringLiteral("reportContent"));
    QStringList labels, amounts;
    // Both kinds of label are gathered in one pass so that they stay in the order of the report.
    // The amounts come from a second pass and are paired with them by position, so each label
    // needs exactly one amount.
    for (QLabel* l : content->findChildren<QLabel*>())
        if (l->objectName() == QStringLiteral("reportLabel") || l->objectName() == QStringLiteral("categoryLine"))
            labels << l->text();
    for (QLabel* l : content->findChildren<QLabel*>(QStringLiteral("reportAmount")))
        amounts << l->property("amount").toString();
    QStringList lines;
    for (int i = 0; i < std::min(labels.size(), amounts.size()); ++i)
        lines << labels[i] + " = " + amounts[i];
    return lines;
}

// Adds only the line, in the first account's name; the account's balance stays as it was. The
// amount is positive for both kinds, and the flag tells expense from deposit.
void addTx(NotebookData& data, double amount, bool expense, const QString& title, const QString& date) {
    data.transactions.push_back(
        std::make_unique<WalletTransaction>(data.accounts[0]->name, amount, date, expense, QStringLiteral("$"), title,
                                            expense ? QStringLiteral("Expense") : QStringLiteral("Deposit")));
}

} // namespace

// Each test gets a new clock, window and state from init and opens the report itself. Dialogs are
// then reached through top(), which must be asked again after a step that opens or closes one.
class ReportDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedManualClock> clock;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TarnwickScreenState> state;

    PaperDialog* top() { return PaperDialog::topmost(window.get()); }
    NotebookData& data() { return state->data(); }

private slots:
    void init() {
        // The clock is fixed before the state is created, so any time read while it starts up is
        // already kNow.
        clock = std::make_unique<ScopedManualClock>(kNow);
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        state = std::make_unique<TarnwickScreenState>(true);
        state->initState();
    }
    void cleanup() {
        // The window goes first and takes its child widgets with it, while the state they were
        // given still exists. The clock stays fixed until both are gone.
        window.reset();
        state.reset();
        clock.reset();
    }

    void monthWithSevenCategoriesAndASurplus() {
        addTx(data(), 2000, false, "Deposit: Salary", "1/3/2026");
        // The amounts add up to 240, so the surplus is 2000 - 240 = 1760. They are all different,
        // which leaves one possible order by size, and Cat E with 5 is the one that misses the top
        // six.
        const double amounts[7] = {10, 70, 30, 25, 5, 60, 40};
        for (int i = 0; i < 7; ++i)
            addTx(data(), amounts[i], true, QStringLiteral("Cat %1").arg(QChar('A' + i)), "2/3/2026");
        // Due on the last day of the month and unpaid: it leaves the surplus alone and lowers only
        // "After installments", to 1660.
        wallet::addPlan(data(), "Car", data().accounts[0]->name, 100, {{100, LocalDateTime(2026, 3, 31)}}, true);
        addTx(data(), 7, true, "Old", "2/2/2026"); // last month

        wallet::ui::showReport(*state, window.get());
        // A QPointer turns null if the dialog is deleted on closing, so the check at the end of
        // the test can accept a dialog that is either gone or merely closed.
        QPointer<PaperDialog> dialog = top();
        QCOMPARE(dialog->objectName(), QStringLiteral("reportDialog"));
        QCOMPARE(dialog->title(), QStringLiteral("📊 Financial Report"));
        QCOMPARE(child<QLabel>(dialog, "reportPeriod")->text(), QStringLiteral("From 1/3/2026 to 31/3/2026"));
        const QStringList lines = shownLines(dialog);
        QCOMPARE(lines.mid(0, 6),
                 (QStringList{"Deposits (income) = 2000.00 $", "Expenses = 240.00 $", "Installments paid = 0.00 $",
                              "Surplus = 1760.00 $", "Unpaid installments in this period = 100.00 $",
                              "After installments = 1660.00 $"}));
        QCOMPARE(child<QLabel>(dialog, "categoriesHeading")->text(), QStringLiteral("Where the money went:"));
        QCOMPARE(lines.mid(6, 6), (QStringList{"• Cat B = 70.00 $", "• Cat F = 60.00 $", "• Cat G = 40.00 $",
                                               "• Cat C = 30.00 $", "• Cat D = 25.00 $", "• Cat A = 10.00 $"}));
        QCOMPARE(child<QLabel>(dialog, "suggestionText")->text(),
                 QStringLiteral("You have a surplus of 1760.00 $. You can move it to savings 🐷"));

        // Last month: only the old expense, a deficit with empty savings, so a box without a button.
        click(dialog, "reportChip1");
        QCOMPARE(child<QLabel>(dialog, "reportPeriod")->text(), QStringLiteral("From 1/2/2026 to 28/2/2026"));
        QCOMPARE(child<QLabel>(dialog, "suggestionText")->text(),
                 QStringLiteral("You have a deficit of 7.00 $, and savings are empty."));
        // The button may be absent or just hidden; both are right. child() does not fit here,
        // since it would keep waiting for a widget that should not appear.
        QVERIFY(!dialog->findChild<QPushButton*>("suggestionButton", Qt::FindChildrenRecursively) ||
                !dialog->findChild<QPushButton*>("suggestionButton")->isVisibleTo(dialog));

        // A custom range: cancelling keeps period and chip; choosing one day shows only that day.
        click(dialog, "reportChip3");
        // The date picker is a dialog of its own above the report, so its buttons are looked up in
        // top() and not in dialog.
        click(top(), "datePickerCancel");
        QCOMPARE(child<QLabel>(dialog, "reportPeriod")->text(), QStringLiteral("From 1/2/2026 to 28/2/2026"));
        // The fill colour marks the selected chip. After cancelling it must still be on chip 1,
        // not on the custom chip just clicked.
        QVERIFY(child<QPushButton>(dialog, "reportChip1")->styleSheet().contains("background: #5D4037"));
        click(dialog, "reportChip3");
        PaperDialog* range = top();
        // With the same day in both calendars the range is 1 March alone: the salary of that day
        // counts, the expenses of 2 March do not.
        child<QCalendarWidget>(range, "fromCalendar")->setSelectedDate(QDate(2026, 3, 1));
        child<QCalendarWidget>(range, "toCalendar")->setSelectedDate(QDate(2026, 3, 1));
        click(range, "datePickerOk");
        QCOMPARE(child<QLabel>(dialog, "reportPeriod")->text(), QStringLiteral("From 1/3/2026 to 1/3/2026"));
        QCOMPARE(shownLines(dialog).first(), QStringLiteral("Deposits (income) = 2000.00 $"));
        QVERIFY(child<QPushButton>(dialog, "reportChip3")->styleSheet().contains("background: #5D4037"));

        click(dialog, "reportDone");
        QVERIFY(!dialog || !dialog->isOpen());
    }

    void tinyDeficitShowsNoBox() {
        addTx(data(), 10, false, "Deposit: Gift", "1/3/2026");
        // The net is 10 - 10.004 = -0.004: below zero, so the line says "Deficit", yet too small
        // for a suggestion.
        addTx(data(), 10.004, true, "Food", "2/3/2026");
        wallet::ui::showReport(*state, window.get());
        QPointer<PaperDialog> dialog = top();
        QCOMPARE(shownLines(dialog).at(3), QStringLiteral("Deficit = 0.00 $"));
        // Lets a pending redraw run first; otherwise the box could seem absent only because it had
        // not been built yet.
        QTest::qWait(10);
        QVERIFY(!dialog->findChild<QWidget*>("suggestionBox") ||
                !dialog->findChild<QWidget*>("suggestionBox")->isVisibleTo(dialog));
    }

    void deficitOpensAPrefilledTransferFromSavings() {
        // Less than the deficit of 300, so the transfer can be prefilled with no more than these
        // 100.
        data().savings["USD"] = 100;
        addTx(data(), 300, true, "Rent", "3/3/2026");
        wallet::ui::showReport(*state, window.get());
        QPointer<PaperDialog> dialog = top();
        QCOMPARE(child<QLabel>(dialog, "suggestionText")->text(),
                 QStringLiteral("You have a deficit of 300.00 $. You can cover it from savings"));
        QCOMPARE(child<QLabel>(dialog, "savingsTotal")->property("amount").toString(), QStringLiteral("100.00 $"));
        click(dialog, "suggestionButton");
        // The report has to close before top() is asked again, or it could still return the report
        // instead of the transfer.
        QTRY_VERIFY(!dialog || !dialog->isOpen());
        PaperDialog* transfer = top();
        QVERIFY(transfer);
        QCOMPARE(transfer->objectName(), QStringLiteral("transferDialog"));
        QCOMPARE(child<QLineEdit>(transfer, "transferSent")->text(), QStringLiteral("100.00"));
        // Only the beginning is compared, so the entry may go on with other text after the name.
        QVERIFY(child<QComboBox>(transfer, "transferFrom")->currentText().startsWith("Savings (USD)"));
        QVERIFY(child<QComboBox>(transfer, "transferTo")->currentText().startsWith("Main Account"));
    }
};

QTEST_MAIN(ReportDialogTest)
#include "test_report_dialog.moc"
