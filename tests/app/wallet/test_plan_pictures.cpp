// The wallet with three plans (open, overdue, fully paid), a plan's details and the report with its categories and
// a suggestion, in both languages. Checks that the plan row and the dialogs fit the page; saves pictures when
// VELMORA_SHOT_DIR is set (to look at the layout).

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "wallet/installments.h"
#include "wallet/transactions.h"
#include "wallet/ui/history_list.h"
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/plan_dialogs.h"
#include "wallet/ui/report_dialog.h"
#include "wallet/ui/wallet_spread_view.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

// Does nothing unless the folder is set, so ordinary runs write no files. The folder has to exist
// already, because saving a pixmap does not create it, and a failed save does not fail the test.
void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Today is 20 March 2026: "Car" is overdue (its February payment is unpaid), "Laptop" is open, "Sofa" is paid.
void fill(NotebookData& d, bool english) {
    // The notebook must already have an account. Its name is passed to the plans, which refer to
    // their account by name.
    WalletAccount& main = *d.accounts.front();
    main.balance = 2400;
    *d.savings.find("USD") = 350;
    // Picks one of the two texts once for the whole notebook, so titles and categories match the
    // language of the screen.
    const auto tr = [english](const char* ar, const char* en) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    // On 20 March the payments of 10 February and 10 March have both passed unpaid, so paying
    // January alone leaves this plan overdue.
    InstallmentPlan& car = wallet::addPlan(
        d, tr("قسط السيارة", "Car loan"), main.name, 1200,
        {{400, LocalDateTime(2026, 1, 10)}, {400, LocalDateTime(2026, 2, 10)}, {400, LocalDateTime(2026, 3, 10)}},
        english);
    wallet::setPaymentPaid(d, car, 0, true, english, "10/1/2026");
    InstallmentPlan& laptop = wallet::addPlan(
        d, tr("لابتوب", "Laptop"), main.name, 900,
        {{300, LocalDateTime(2026, 3, 5)}, {300, LocalDateTime(2026, 4, 5)}, {300, LocalDateTime(2026, 5, 5)}},
        english);
    // With 5 March paid, the next payment is due on 5 April, after today, so the plan is open but
    // not late.
    wallet::setPaymentPaid(d, laptop, 0, true, english, "5/3/2026");
    InstallmentPlan& sofa =
        wallet::addPlan(d, tr("كنبة", "Sofa"), main.name, 250,
                        {{125, LocalDateTime(2026, 1, 20)}, {125, LocalDateTime(2026, 2, 20)}}, english);
    wallet::setPaymentPaid(d, sofa, 0, true, english, "20/1/2026");
    wallet::setPaymentPaid(d, sofa, 1, true, english, "20/2/2026");
    const QString date = QStringLiteral("12/3/2026");
    wallet::recordDeposit(d, main, tr("راتب الشهر", "Salary"), 3200, QStringLiteral("1/3/2026"), english);
    // Names and amounts are paired by position, so both arrays and the loop limit of 7 have to
    // change together.
    const char* categories[][2] = {{"إيجار", "Rent"},        {"مشتريات", "Groceries"}, {"وقود", "Fuel"},
                                   {"مطاعم", "Restaurants"}, {"ملابس", "Clothes"},     {"صيانة", "Repairs"},
                                   {"هدايا", "Gifts"}};
    const double amounts[] = {950, 420.5, 160, 135.75, 220, 80, 45};
    for (int i = 0; i < 7; ++i)
        wallet::recordExpense(d, main, tr(categories[i][0], categories[i][1]), amounts[i], date, english);
}

} // namespace

// Works on a real screen, because sizes and positions mean something after the layout has run in a
// shown window.
class PlanPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the rows, so the theme is in place before the first widget is
    // built.
    void initTestCase() { TarnwickApp::applyTheme(); }

    void plansReportAndDetails_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("arabic") << false;
        QTest::newRow("english") << true;
    }

    void plansReportAndDetails() {
        QFETCH(bool, english);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("ar");
        // Plan states depend on today's date, so the clock is fixed before the screen exists.
        // Being declared first, it also outlives the screen.
        ScopedManualClock clock(LocalDateTime(2026, 3, 20, 11, 0, 0));
        TarnwickScreen screen(english);
        TarnwickScreenState& state = screen.state();
        state.setState([&] { fill(state.data(), english); });
        state.setViewState([&] { state.spreadIndex = 1; });
        screen.resize(1366, 788);
        screen.show();
        // Until the window is exposed its children may not have their final geometry, and the fit
        // checks below would measure nothing useful.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The spread may change a little later than the state does, so this keeps trying until the
        // wallet is the current one.
        QTRY_COMPARE(screen.currentSpread(), screen.walletSpread());
        // Widgets replaced during rebuilding may still wait for their deferred deletion. They are
        // removed now, so that findChildren does not count old plan boxes along with the three
        // current ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto* view = screen.walletSpread()->findChild<wallet::ui::WalletSpreadView*>();
        QVERIFY(view);
        const auto boxes = view->findChildren<wallet::ui::PlanBox*>();
        QCOMPARE(boxes.size(), 3);
        // The boxes follow the order in which fill() added the plans: car, laptop, sofa.
        QCOMPARE(boxes[0]->content().state, wallet::PlanState::Overdue);
        QCOMPARE(boxes[1]->content().state, wallet::PlanState::Open);
        QCOMPARE(boxes[2]->content().state, wallet::PlanState::FullyPaid);
        // The plan row and the history below it stay inside the page.
        auto* row = view->findChild<QWidget*>(QStringLiteral("installmentsRow"));
        // The row's own position is relative to its parent, so it is mapped into the view before
        // the two rectangles are compared.
        QVERIFY(view->rect().contains(QRect(row->mapTo(view, QPoint()), row->size())));
        // A row that grows too tall would take its space from the history, so the history must
        // keep more than 60 pixels.
        QVERIFY(view->history()->height() > 60);
        shoot(screen, QStringLiteral("wallet-plans-") + lang);

        wallet::ui::showPlanDetails(state, view, state.data().installments[0]->id);
        PaperDialog* details = PaperDialog::topmost(&screen);
        QVERIFY(details);
        // Gives the dialog time to lay itself out and paint before the picture is taken.
        QTest::qWait(50);
        shoot(screen, QStringLiteral("plan-details-") + lang);
        // The dialog is closed before the next one opens, so that topmost() finds the report and
        // not this one.
        details->reject();

        wallet::ui::showReport(state, view);
        PaperDialog* report = PaperDialog::topmost(&screen);
        QVERIFY(report);
        QVERIFY(report->findChild<QLabel*>(QStringLiteral("suggestionText")));
        QTest::qWait(50);
        // The whole report fits the window.
        auto* card = report->findChild<QWidget*>(QStringLiteral("paperDialogCard"));
        // The window is 788 high, so the card has to stay under 768 even with seven expense
        // categories and a suggestion.
        QVERIFY(card->height() < screen.height() - 20);
        shoot(screen, QStringLiteral("report-") + lang);
        report->reject();

        wallet::ui::showInstallmentDialog(state, view);
        QTest::qWait(50);
        shoot(screen, QStringLiteral("add-plan-") + lang);
        PaperDialog::topmost(&screen)->reject();
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(PlanPicturesTest)
#include "test_plan_pictures.moc"
