// The wallet in the notebook with a filled document, in both languages, and the transfer dialog between two
// currencies. Saves pictures when VELMORA_SHOT_DIR is set (to look at the layout while building it).

#include "core/clock.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "shell/ui/tarnwick_screen.h"
#include "wallet/accounts.h"
#include "wallet/transactions.h"
#include "wallet/ui/history_list.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/wallet_cards.h"
#include "wallet/ui/wallet_spread_view.h"
#include "wallet_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace testsupport;

namespace {

// Shows the wallet inside the whole notebook screen with a filled document, once in Arabic and
// once in English, and checks that the cards and the history fit the page. It then opens the
// transfer dialog between two currencies and checks the converted amount. fill() writes the
// document, and the test puts it in and turns to the wallet before it measures anything. Pictures
// are a side product: without the environment variable shoot() does nothing and the checks run all
// the same.
void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Four accounts in four currencies, savings in three, and a history with every kind of line.
void fill(NotebookData& d, bool english) {
    // Works on a notebook that already has an account and a USD savings entry, because both are
    // changed in place here.
    d.accounts.front()->balance = 1250;
    // The order of these three matters: the lines below address them by index, 1 for EUR, 2 for
    // ILS and 3 for JOD.
    addAccount(d, english ? "Bank" : "حساب البنك", "EUR", 3480.5);
    addAccount(d, english ? "Shekel Wallet" : "محفظة الشيكل", "ILS", 920);
    addAccount(d, english ? "Dinar Cash" : "كاش الدينار", "JOD", 310.25);
    *d.savings.find("USD") = 500;
    d.savings.insertOrAssign("EUR", 200);
    d.savings.insertOrAssign("GBP", 75.5);
    d.ratesUpdated = LocalDateTime(2026, 1, 9, 8, 15);
    WalletAccount& main = *d.accounts.front();
    const QString date = QStringLiteral("9/1/2026");
    wallet::recordDeposit(d, main, english ? "Salary" : "راتب الشهر", 2400, date, english);
    wallet::recordExpense(d, *d.accounts[2], english ? "Groceries" : "مشتريات", 186.4, date, english);
    // Both sides are in euros, so the same amount leaves and arrives. The next transfer crosses
    // currencies: 100 dollars at 0.71 make 71 dinars.
    wallet::recordTransfer(d, d.accounts[1]->name, wallet::savingsRef("EUR"), 150, 150, date, english);
    wallet::recordTransfer(d, main.name, d.accounts[3]->name, 100, 71, date, english);
    // Put straight into the list instead of being recorded, so it adds a line at the front and
    // leaves the account's balance as it is.
    d.transactions.insert(d.transactions.begin(),
                          std::make_unique<WalletTransaction>(main.name, 120, date, true, "$",
                                                              english ? "Phone (1/12)" : "هاتف (1/12)",
                                                              english ? "Installment" : "قسط"));
    // Dated a day earlier, so the history spans two dates.
    wallet::recordExpense(d, main, english ? "Fuel" : "وقود", 45, QStringLiteral("8/1/2026"), english);
}

} // namespace

class WalletPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void walletInTheNotebook_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("arabic") << false;
        QTest::newRow("english") << true;
    }

    void walletInTheNotebook() {
        QFETCH(bool, english);
        // Set before the screen is built, so that the screen starts on the same day as the entries
        // from fill().
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 13, 0, 0));
        TarnwickScreen screen(english);
        TarnwickScreenState& state = screen.state();
        state.setState([&] { fill(state.data(), english); });
        state.setViewState([&] { state.spreadIndex = 1; });
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Turning to the spread may take a while, so the check is repeated until it holds or times
        // out.
        QTRY_COMPARE(screen.currentSpread(), screen.walletSpread());
        // Widgets handed to deleteLater stay children until this event is delivered; without it
        // the search below could still count replaced cards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto* view = screen.walletSpread()->findChild<wallet::ui::WalletSpreadView*>();
        QVERIFY(view);
        QCOMPARE(view->findChildren<wallet::ui::AccountCard*>().size(), 4);
        // Every card and the history fit inside the page.
        for (QWidget* card : view->findChildren<wallet::ui::ClickableCard*>()) {
            // A card's own position is relative to its parent, which may be nested, so its corner
            // is mapped to the view before comparing.
            const QRect r(card->mapTo(view, QPoint()), card->size());
            QVERIFY2(view->rect().contains(r), qPrintable(card->objectName()));
        }
        QVERIFY(view->history()->height() > 3 * wallet::HistoryDelegate::lineHeight);
        shoot(screen, english ? "wallet-en" : "wallet-ar");

        // The call returns with the dialog still open, which lets the test look into it. It starts
        // with 100 from the dollar account to euro savings: 100 * 0.92 = 92.00 received.
        wallet::ui::showTransferDialog(state, view, 100.0, state.data().accounts.front()->name,
                                       wallet::savingsRef("EUR"));
        PaperDialog* dialog = PaperDialog::topmost(&screen);
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>("transferRateLine")->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("transferReceived")->text(), QStringLiteral("92.00"));
        // Lets pending events, painting among them, run before the picture is taken.
        QTest::qWait(50);
        shoot(screen, english ? "wallet-transfer-en" : "wallet-transfer-ar");
        // Closed while the screen and its state, which the dialog was opened on, still exist.
        dialog->reject();
    }
};

QTEST_MAIN(WalletPicturesTest)
#include "test_wallet_pictures.moc"
