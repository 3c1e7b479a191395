// Across both spreads of the assembled notebook: a plan made from the wallet's "Add Installment" button shows in
// the wallet's installment row and as reminders on the planner pages of its due days; "I paid it ✅" there books
// the payment, and "Open installment" opens the plan's details.

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/shared_dialogs.h"
#include "planner/ui/schedule_hour_list.h"
#include "planner/ui/schedule_page.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/page_turn.h"
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/wallet_spread_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

template <class T> T* shown(QWidget* parent, const char* name) {
    for (int attempt = 0; parent && attempt < 100; ++attempt) {
        for (T* found : parent->findChildren<T*>(QString::fromLatin1(name)))
            if (found->isVisibleTo(parent))
                return found;
        QTest::qWait(5);
    }
    qWarning("missing child %s", name);
    return nullptr;
}

void type(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = shown<QLineEdit>(dialog, field);
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class PlanSpreadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TarnwickApp::applyTheme(); }

    void planFromTheWalletIsPaidOnThePlanner() {
        ScopedManualClock clock(LocalDateTime(2026, 5, 2, 9, 0));
        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        TarnwickScreenState& state = screen.state();
        state.setState([&] { state.data().accounts[0]->balance = 1000; });
        state.setViewState([&] { state.spreadIndex = 1; });

        auto* wallet = screen.findChild<wallet::ui::WalletSpreadView*>();
        QVERIFY(wallet);
        QTRY_VERIFY(wallet->isVisible());
        QVERIFY(!wallet->findChild<QWidget*>("installmentsSlot")->isVisibleTo(wallet)); // no plans, no row
        QVERIFY(shown<QLabel>(wallet, "walletTotals")->text().contains("📅 This month: surplus 0.00 $"));
        QVERIFY(shown<QPushButton>(wallet, "reportButton"));

        QTest::mouseClick(shown<QPushButton>(wallet, "addInstallmentButton"), Qt::LeftButton);
        QPointer<PaperDialog> dialog = PaperDialog::topmost(&screen);
        QVERIFY(dialog);
        type(dialog, "planTitle", "Car");
        type(dialog, "planTotal", "300");
        for (int i = 0; i < 3; ++i) {
            type(dialog, "planPaymentAmount", "100");
            QTest::mouseClick(shown<QPushButton>(dialog, "planAddPayment"), Qt::LeftButton);
        }
        QTest::mouseClick(shown<QPushButton>(dialog, "planSave"), Qt::LeftButton);
        QVERIFY(!dialog || !dialog->isOpen());
        QCOMPARE(state.data().installments.size(), std::size_t(1));

        // The wallet shows the plan's box at the next redraw.
        QVERIFY(shown<QLabel>(wallet, "installmentsHeading"));
        const auto boxes = wallet->findChildren<wallet::ui::PlanBox*>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]->content().stateLine, QStringLiteral("Next: 1/6/2026"));

        // On the planner, the first payment's day holds its urgent reminder at 10:00 AM.
        state.setViewState([&] { state.spreadIndex = 0; });
        state.navigateToDate(LocalDateTime(2026, 6, 1));
        finishPageTurn(state);
        auto* page = screen.findChild<SchedulePage*>();
        QVERIFY(page);
        QTRY_COMPARE(page->hours()->chipsOf(10).size(), std::size_t(1));
        const auto& chip = page->hours()->chipsOf(10)[0];
        QCOMPARE(chip.item->title, QStringLiteral("Installment Due: Car (100.00 $)"));
        QCOMPARE(chip.item->level, 2);

        dialogs::testing::setNextMenuChoice("extra_0"); // "I paid it ✅"
        QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->chipRect(10, 0).center());
        QTRY_VERIFY(state.data().installments[0]->payments[0]->isPaid);
        QCOMPARE(state.data().accounts[0]->balance, 900.0);
        QCOMPARE(state.data().transactions.front()->title, QStringLiteral("Installment Payment: Car (1/3)"));
        QTRY_VERIFY(page->hours()->chipsOf(10)[0].paidReminder);

        // Taking it back asks first; "Yes, undo it" removes the line and returns the amount.
        dialogs::testing::setNextMenuChoice("extra_0"); // "Mark as not paid"
        QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->chipRect(10, 0).center());
        QTRY_VERIFY(PaperDialog::topmost(&screen));
        QTest::mouseClick(shown<QPushButton>(PaperDialog::topmost(&screen), "unpayYes"), Qt::LeftButton);
        QTRY_VERIFY(!state.data().installments[0]->payments[0]->isPaid);
        QCOMPARE(state.data().accounts[0]->balance, 1000.0);
        QVERIFY(state.data().transactions.empty());
        QTRY_VERIFY(!page->hours()->chipsOf(10)[0].paidReminder);
        dialogs::testing::setNextMenuChoice("extra_0"); // "I paid it ✅" again
        QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->chipRect(10, 0).center());
        QTRY_VERIFY(state.data().installments[0]->payments[0]->isPaid);

        dialogs::testing::setNextMenuChoice("extra_1"); // "Open installment"
        QTest::mouseClick(page->hours(), Qt::LeftButton, {}, page->hours()->chipRect(10, 0).center());
        QTRY_VERIFY(PaperDialog::topmost(&screen));
        PaperDialog* details = PaperDialog::topmost(&screen);
        QCOMPARE(details->objectName(), QStringLiteral("planDetailsDialog"));
        QCOMPARE(shown<QLabel>(details, "planDetailsSummary")->text(),
                 QStringLiteral("Account: Main Account\nPaid: 100.00 $  •  Remaining: 200.00 $"));
        QTest::mouseClick(shown<QPushButton>(details, "planDone"), Qt::LeftButton);

        // The next payment's reminder is on its own day, 30 days on.
        state.navigateToDate(LocalDateTime(2026, 7, 1));
        finishPageTurn(state);
        QTRY_COMPARE(page->hours()->chipsOf(10).size(), std::size_t(1));
        QVERIFY(!page->hours()->chipsOf(10)[0].paidReminder);
    }
};

QTEST_MAIN(PlanSpreadTest)
#include "test_plan_spread.moc"
