// The wallet spread and its dialogs, driven as a user would, in Arabic and in English.

#include "core/clock.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/transactions.h"
#include "wallet/ui/account_dialogs.h"
#include "wallet/ui/history_list.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/wallet_cards.h"
#include "wallet/ui/wallet_spread_view.h"
#include "wallet_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using namespace testsupport;
using wallet::ui::WalletSpreadView;

namespace {

// Drives a real WalletSpreadView and its dialogs, mostly through simulated clicks and keys, and
// checks the notebook data and widgets that result. Fixture supplies the state, a shown window
// holding the spread, a first account with 100 $ and a clock fixed at 9 January 2026. click works
// on the spread, while press, type and in work on the topmost dialog. Menu choices and
// confirmations are queued before the call that asks for them. Dialogs close and menu actions run
// through the event loop, hence the QTRY checks.
struct Fixture {
    // Declared first, so the time is already fixed when the state is built.
    ScopedManualClock clock{LocalDateTime(2026, 1, 9, 10, 0)};
    TarnwickScreenState state;
    // Declared after state, so it is destroyed before it. The window owns the spread, which refers
    // to the state and must go first.
    QWidget window;
    WalletSpreadView* spread;

    explicit Fixture(bool english) : state(english) {
        state.initState();
        // Needs initState, which creates the first account. A plain write is enough, as there is
        // no view yet to be told of the change.
        state.data().accounts.front()->balance = 100;
        window.resize(1200, 800);
        spread = new WalletSpreadView(state, &window);
        // The window has no layout, so the spread has to be given its size by hand.
        spread->resize(window.size());
        window.show();
        // The last warning is kept outside the fixture; one left by an earlier test must not
        // satisfy a check in this one.
        dialogs::testing::clearWarnings();
    }
    // A test that stops half-way can leave dialogs open. They are rejected from the top down while
    // the state is still live, and events are processed after each one so that it can go away. The
    // comma makes both calls the body of the loop.
    ~Fixture() {
        while (PaperDialog* d = PaperDialog::topmost(&window))
            d->reject(), QCoreApplication::processEvents();
        state.dispose();
    }

    // The cast lets const helpers call this; topmost takes a plain QWidget pointer.
    PaperDialog* dialog() const { return PaperDialog::topmost(const_cast<QWidget*>(&window)); }
    // Gives null when no dialog is open or when it has no child of that type and name, so a test
    // that uses the result directly must have the dialog open.
    template <class T> T* in(const char* name) const {
        PaperDialog* d = dialog();
        return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A failed QVERIFY returns from this helper only. The test is marked as failed but carries on
    // with its next line; the same holds for press and type.
    void click(const char* name) const {
        auto* b = spread->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void press(const char* name) const {
        auto* b = in<QPushButton>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Replaces what the field holds, so an empty text just clears it. The Latin-1 and UTF-8 forms
    // are equal only for plain ASCII: "50" is typed key by key, while "١٢٠" goes in through
    // insert.
    void type(const char* name, const QString& text) const {
        auto* e = in<QLineEdit>(name);
        QVERIFY(e);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        // Key clicks carry Latin-1 only; other digits are typed as one input.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }
    const NotebookData& data() const { return state.data(); }
};

} // namespace

class WalletSpreadTest : public QObject {
    Q_OBJECT

private slots:
    // Rows shared by the tests that run once per language. Qt Test does not run slots ending in
    // _data as tests, so this one can sit among them.
    void languages_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("arabic") << false;
        QTest::newRow("english") << true;
    }

    void showsTheWalletInBothLanguages_data() { languages_data(); }
    void showsTheWalletInBothLanguages() {
        QFETCH(bool, english);
        Fixture f(english);
        f.state.setState([&] {
            addAccount(f.state.data(), "Bank", "EUR", 92);
            f.state.data().savings.insertOrAssign("ILS", 35.5);
        });
        auto label = [&](const char* name) { return f.spread->findChild<QLabel*>(name)->text(); };
        QCOMPARE(f.spread->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
        QCOMPARE(label("walletTitle"), english ? QStringLiteral("💰 Wallet & Financial Accounts")
                                               : QStringLiteral("💰 المحفظة والحسابات المالية"));
        QCOMPARE(label("ratesStatus"), english ? QStringLiteral("Rates: approximate (not updated yet)")
                                               : QStringLiteral("أسعار العملات: تقريبية (لم تُحدَّث بعد)"));
        // 92 € at the starting rate of 0.92 € to the dollar is 100 $, which with the first
        // account's 100 $ makes 200 $.
        QVERIFY(label("walletTotals")
                    .contains(english ? QStringLiteral("💼 Accounts total: 200.00 $")
                                      : QStringLiteral("💼 مجموع حساباتك: 200.00 $")));
        // The 35.50 ₪ count as 10.00 $ at the starting rate, and the dollar savings are still
        // empty.
        QVERIFY(label("walletTotals")
                    .contains(english ? QStringLiteral("🐷 Savings: 10.00 $") : QStringLiteral("🐷 المدخرات: 10.00 $")));
        QCOMPARE(label("historyHeading"), english ? QStringLiteral("Transactions & Installments History:")
                                                  : QStringLiteral("سجل الحركات والأقساط:"));
        // Cards replaced by the setState above may still be waiting for their deferred deletion.
        // It is forced here, so that findChildren does not count them beside the two current
        // cards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto cards = f.spread->findChildren<wallet::ui::AccountCard*>();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[1]->balanceText(), QStringLiteral("92.00 €"));
        const auto* savings = f.spread->findChild<wallet::ui::SavingsCard*>();
        // A currency with nothing saved still gets its line.
        QCOMPARE(savings->lines(), (QStringList{"0.00 $", "35.50 ₪"}));
        QVERIFY(f.spread->findChild<wallet::ui::AddAccountCard*>());
        auto* refresh = f.spread->findChild<QToolButton*>("ratesRefresh");
        QCOMPARE(refresh->toolTip(),
                 english ? QStringLiteral("Update rates now") : QStringLiteral("تحديث الأسعار الآن"));
        // While a refresh runs the spinner stands in the control's place.
        f.state.setViewState([&] { f.state.ratesLoading = true; });
        QVERIFY(refresh->isHidden());
        QVERIFY(f.spread->findChild<QWidget*>("ratesSpinner")->isVisible());
    }

    // On dark paper the outlined buttons' text stands out from the page as much as body text must (WCAG's
    // 4.5 : 1), so none of them looks disabled.
    void actionButtonsReadOnDarkPaper() {
        const int theme = 2;
        Fixture f(true);
        f.state.setState([&] { f.state.data().paperTheme = theme; });
        const QColor page = paperTheme(theme).page;
        auto luminance = [](const QColor& c) {
            // Turns one sRGB channel in 0 to 1 into linear light. Very dark values lie on a
            // straight segment, the rest on a power curve.
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            // The weights add up to 1, so black gives 0 and white gives 1.
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        for (const char* name : {"depositButton", "transferButton", "reportButton"}) {
            auto* button = f.spread->findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY(button);
            // A style sheet reaches the palette when the widget is polished, so reading the colour
            // earlier could give an unstyled one.
            button->ensurePolished();
            const QColor text = button->palette().color(QPalette::ButtonText);
            const double a = luminance(text), b = luminance(page);
            // The lighter colour goes on top, whichever of the two it is, so the ratio is at least
            // 1. White on black gives 1.05 / 0.05 = 21.
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 gives %4")
                                                     .arg(QString::fromLatin1(name), text.name(), page.name())
                                                     .arg(contrast)));
        }
    }

    void expenseValidatesInOrderAndBooks_data() { languages_data(); }
    void expenseValidatesInOrderAndBooks() {
        QFETCH(bool, english);
        Fixture f(english);
        f.click("recordExpenseButton");
        QVERIFY(f.dialog());
        QCOMPARE(f.dialog()->objectName(), QStringLiteral("expenseDialog"));
        // Both fields are wrong now, as the category is still empty. The first warning must be
        // about the category; the amount gets its turn once that is filled in.
        f.type("expenseAmount", "abc");
        f.press("expenseConfirm");
        QCOMPARE(dialogs::testing::lastWarning(), english ? QStringLiteral("⚠️ Enter the expense category")
                                                          : QStringLiteral("⚠️ اكتب نوع المصروف"));
        f.type("expenseText", "Food");
        f.press("expenseConfirm");
        QCOMPARE(dialogs::testing::lastWarning(),
                 english ? QStringLiteral("⚠️ Enter the amount as a number, e.g. 50")
                         : QStringLiteral("⚠️ اكتب المبلغ بالأرقام، مثلاً 50 أو ٥٠"));
        QVERIFY(f.dialog()); // still open, text kept
        QCOMPARE(f.in<QLineEdit>("expenseText")->text(), QStringLiteral("Food"));
        // 120 in Arabic-Indic digits, which must be read in either language.
        f.type("expenseAmount", "١٢٠");
        // Return in the amount field confirms just as the button does.
        QTest::keyClick(f.in<QLineEdit>("expenseAmount"), Qt::Key_Return);
        QTRY_VERIFY(!f.dialog());
        // 100 - 120 = -20: an expense may take an account below zero.
        QCOMPARE(f.data().accounts.front()->balance, -20.0);
        // The type is stored as text in the language in use when the expense was booked.
        QCOMPARE(f.data().transactions.front()->type, english ? QStringLiteral("Expense") : QStringLiteral("مصروف"));
        // Comes from the fixed clock and is written day first.
        QCOMPARE(f.data().transactions.front()->date, QStringLiteral("9/1/2026"));
        QCOMPARE(f.spread->history()->model()->rowCount(), 1);
    }

    void depositLabelFollowsThePicker() {
        Fixture f(true);
        f.state.setState([&] { addAccount(f.state.data(), "Bank", "EUR", 0); });
        f.click("depositButton");
        auto* accounts = f.in<QComboBox>("depositAccount");
        QCOMPARE(accounts->itemText(1), QStringLiteral("Bank (Euro (EUR))"));
        auto* amount = f.in<QLineEdit>("depositAmount");
        auto* label = qobject_cast<QLabel*>(f.dialog()->findChildren<QLabel*>().last());
        Q_UNUSED(label);
        // Picking the euro account must change the amount's label at once, before anything is
        // typed.
        accounts->setCurrentIndex(1);
        bool found = false;
        // The label is recognised by its buddy, the amount field, and not by an object name.
        for (QLabel* l : f.dialog()->findChildren<QLabel*>())
            found = found || (l->buddy() == amount && l->text() == QStringLiteral("Deposit Amount (€)"));
        QVERIFY(found);
        f.type("depositText", "Salary");
        f.type("depositAmount", "30");
        f.press("depositConfirm");
        QTRY_VERIFY(!f.dialog());
        // The money lands in the picked account and not in the first one.
        QCOMPARE(f.data().accounts[1]->balance, 30.0);
        QCOMPARE(f.data().transactions.front()->title, QStringLiteral("Deposit: Salary"));
    }

    void transferBetweenCurrenciesShowsTheRate_data() { languages_data(); }
    void transferBetweenCurrenciesShowsTheRate() {
        QFETCH(bool, english);
        Fixture f(english);
        // Added before the dialog opens, so that it is among the destinations.
        f.state.setState([&] { f.state.data().savings.insertOrAssign("EUR", 0); });
        f.click("transferButton");
        auto* to = f.in<QComboBox>("transferTo");
        // Savings are referred to as "savings:" plus the currency code; accounts go by their name.
        to->setCurrentIndex(to->findData("savings:EUR"));
        f.type("transferSent", "100");
        auto* received = f.in<QLineEdit>("transferReceived");
        QVERIFY(received->isVisible());
        // Filled in from the rate: 100 × 0.92 = 92.00.
        QCOMPARE(received->text(), QStringLiteral("92.00"));
        auto* rate = f.in<QLabel>("transferRateLine");
        QVERIFY(rate->isVisible());
        QVERIFY(rate->text().contains(QStringLiteral("1 $ = 0.9200 €")));
        // Once typed by hand, the received amount stops following the sent one. With 200 sent it
        // would otherwise become 184.00.
        f.type("transferReceived", "90");
        f.type("transferSent", "200");
        QCOMPARE(received->text(), QStringLiteral("90"));
        f.press("transferConfirm");
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.data().accounts.front()->balance, -100.0);
        // The typed 90 is what arrives, while the full 200 leaves the account.
        QCOMPARE(*f.data().savings.find("EUR"), 90.0);
        QCOMPARE(*f.data().transactions.front()->toAmount, 90.0);
    }

    void transferFromSavingsIsLimited() {
        Fixture f(true);
        // Writes through the pointer that find returns, which relies on a new notebook already
        // having dollar savings.
        f.state.setState([&] { *f.state.data().savings.find("USD") = 50; });
        wallet::ui::showTransferDialog(f.state, f.spread, std::nullopt, QString("savings:USD"), std::nullopt);
        QVERIFY(!f.in<QLineEdit>("transferReceived")->isVisible()); // same currency
        f.type("transferSent", "50.01");
        f.press("transferConfirm");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Savings only has 50.00 $"));
        QVERIFY(f.dialog());
        // Half a thousandth over the 50 saved is let through, while the 50.01 above was refused.
        // Unlike an account, savings may not be overdrawn beyond that small tolerance.
        f.type("transferSent", "50.0005");
        f.press("transferConfirm");
        QTRY_VERIFY(!f.dialog());
    }

    void accountsAddRenameDelete() {
        Fixture f(true);
        auto* add = f.spread->findChild<wallet::ui::AddAccountCard*>();
        QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.dialog()->objectName(), QStringLiteral("addAccountDialog"));
        QCOMPARE(f.in<QComboBox>("accountCurrency")->currentData().toString(), QStringLiteral("USD"));
        // The spaces are trimmed before comparing, so this counts as the first account's name.
        f.type("accountName", "  Main Account ");
        f.press("accountAdd");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Another account already has this name"));
        f.type("accountName", "Bank");
        f.in<QComboBox>("accountCurrency")->setCurrentIndex(2);
        // An empty balance is accepted and means 0.
        f.type("accountBalance", "");
        f.press("accountAdd");
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.data().accounts.back()->name, QStringLiteral("Bank"));
        QCOMPARE(f.data().accounts.back()->currency->code, QStringLiteral("EUR"));
        QCOMPARE(f.data().accounts.back()->balance, 0.0);

        // Rename through the card's menu and the shared edit dialog.
        const QString bankId = f.data().accounts.back()->id;
        dialogs::testing::setNextMenuChoice("edit");
        wallet::ui::showAccountMenu(f.state, f.spread, bankId, QPoint());
        QTRY_VERIFY(f.dialog());
        // The name belongs to the other account, so saving is refused and the dialog stays open.
        f.type("renameAccountName", "Main Account");
        f.press("editSave");
        QVERIFY(f.dialog());
        f.type("renameAccountName", " Savings Bank ");
        f.press("editSave");
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.data().accounts.back()->name, QStringLiteral("Savings Bank"));

        dialogs::testing::setNextMenuChoice("delete");
        dialogs::testing::setNextConfirmAnswer(true);
        wallet::ui::showAccountMenu(f.state, f.spread, bankId, QPoint());
        // The deletion runs after the menu call has returned, so the size is polled.
        QTRY_COMPARE(f.data().accounts.size(), std::size_t(1));

        dialogs::testing::setNextConfirmAnswer(true);
        // Refused before any question is asked: the warning is there as soon as the call returns,
        // and the prepared "yes" stays unused.
        wallet::ui::confirmDeleteAccount(f.state, f.spread, f.data().accounts.front()->id);
        QCOMPARE(dialogs::testing::lastWarning(),
                 QStringLiteral("⚠️ This is the last account and cannot be deleted. You can rename it."));
        // Lets the event loop run, so that a deletion put off until later would show in the next
        // check.
        QTest::qWait(1);
        QCOMPARE(f.data().accounts.size(), std::size_t(1));
        dialogs::testing::setNextConfirmAnswer(false); // consume the unused answer
    }

    void savingsMenuAddsAndRemovesCurrencies() {
        Fixture f(false);
        // In this menu extra_2 opens the dialog that adds a currency and extra_3, further down,
        // the one that removes one.
        dialogs::testing::setNextMenuChoice("extra_2");
        wallet::ui::showSavingsMenu(f.state, f.spread, QPoint());
        QTRY_VERIFY(f.dialog());
        QCOMPARE(f.in<QComboBox>("savingsCurrency")->currentText(), QStringLiteral("₪  الشيكل الإسرائيلي (ILS)"));
        f.press("editSave");
        QTRY_VERIFY(!f.dialog());
        QVERIFY(f.data().savings.contains("ILS"));

        dialogs::testing::setNextMenuChoice("extra_3");
        wallet::ui::showSavingsMenu(f.state, f.spread, QPoint());
        QTRY_VERIFY(f.dialog());
        // The dollar savings are empty in a new notebook, so they can be removed; ILS is then the
        // only currency left.
        f.press("removeSavings_USD");
        QTRY_VERIFY(!f.dialog());
        QVERIFY(!f.data().savings.contains("USD"));
        QCOMPARE(f.data().savings.size(), std::size_t(1));
    }

    void installmentPaymentLineOnlyOpensItsPlan() {
        Fixture f(true);
        QString paidId;
        f.state.setState([&] {
            auto& d = f.state.data();
            // The reference is used only inside this lambda. Outside it the line is known by
            // paidId.
            WalletTransaction& paid = addTx(d, "Main Account", 10, true, "Phone", "Installment");
            paidId = paid.id;
            PaymentList payments;
            // The payment carries the id of the history line, and that is what ties the line to
            // its plan.
            payments.push_back(std::make_unique<InstallmentPayment>(10, LocalDateTime(2026, 1, 1), true, paid.id));
            d.installments.push_back(
                std::make_unique<InstallmentPlan>("inst_7", "Phone", "Main Account", 10, std::move(payments)));
        });
        QString opened;
        dialogs::testing::setNextMenuChoice("edit"); // not offered: nothing runs
        wallet::ui::showHistoryMenu(f.state, f.spread, paidId, QPoint(), [&](const QString& id) { opened = id; });
        // Gives a queued action time to run before checking that nothing happened.
        QTest::qWait(5);
        QVERIFY(!f.dialog());
        QVERIFY(opened.isEmpty());
        dialogs::testing::setNextMenuChoice("extra_0");
        wallet::ui::showHistoryMenu(f.state, f.spread, paidId, QPoint(), [&](const QString& id) { opened = id; });
        // The callback receives the id of the plan, not that of the history line.
        QTRY_COMPARE(opened, QStringLiteral("inst_7"));
        QCOMPARE(f.data().transactions.size(), std::size_t(1));
    }

    void historyEditAndDelete() {
        Fixture f(true);
        f.state.setState([&] {
            wallet::recordExpense(f.state.data(), *f.state.data().accounts.front(), "Food", 30, "1/1/2026", true);
        });
        const QString id = f.data().transactions.front()->id;
        dialogs::testing::setNextMenuChoice("edit");
        wallet::ui::showHistoryMenu(f.state, f.spread, id, QPoint());
        QTRY_VERIFY(f.dialog());
        QCOMPARE(f.in<QLineEdit>("editAmount")->text(), QStringLiteral("30.00"));
        // Zero is a number but not a valid amount, so it draws the same warning as letters would.
        f.type("editAmount", "0");
        f.press("editSave");
        QCOMPARE(dialogs::testing::lastWarning(), QStringLiteral("⚠️ Enter the amount as a number, e.g. 50"));
        f.type("editAmount", "50");
        f.press("editSave");
        QTRY_VERIFY(!f.dialog());
        // The expense left 70. Raising it from 30 to 50 takes only the difference of 20, which
        // leaves 50.
        QCOMPARE(f.data().accounts.front()->balance, 50.0);

        dialogs::testing::setNextMenuChoice("delete");
        dialogs::testing::setNextConfirmAnswer(true);
        wallet::ui::showHistoryMenu(f.state, f.spread, id, QPoint());
        QTRY_VERIFY(f.data().transactions.empty());
        // Deleting gives back the edited 50 and not the original 30.
        QCOMPARE(f.data().accounts.front()->balance, 100.0);
        QCOMPARE(f.spread->history()->model()->rowCount(), 0);
    }
};

// Widgets need a full application object, which the guiless runner does not create.
QTEST_MAIN(WalletSpreadTest)
#include "test_wallet_spread.moc"
