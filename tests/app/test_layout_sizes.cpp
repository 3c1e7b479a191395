// Every dialog and both spreads at the window sizes we support, in both languages, with little and with much
// content: nothing overlaps, nothing is cut, no field is squeezed below a line, and a dialog's card fits its
// content again after every change.

#include "core/clock.h"
#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/shared_dialogs.h"
#include "planner/ui/mini_calendar.h"
#include "planner/ui/schedule_dialogs.h"
#include "planner/ui/schedule_page.h"
#include "planner/ui/tasks_dialogs.h"
#include "shell/ui/app_root.h"
#include "shell/ui/settings_dialog.h"
#include "shell/ui/switch_button.h"
#include "shell/ui/tarnwick_screen.h"
#include "shell/ui/update_dialogs.h"
#include "support/layout_faults.h"
#include "sync/ui/conflict_dialog.h"
#include "updates/update_info.h"
#include "wallet/installments.h"
#include "wallet/ui/account_dialogs.h"
#include "wallet/ui/date_pickers.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/plan_dialogs.h"
#include "wallet/ui/report_dialog.h"
#include "wallet/ui/wallet_cards.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// The shoot helper saves pictures only at 1366x820, so that size has to stay in the list. Each
// size added here gives every table below at least two more rows, one for each language.
const QSize kSizes[] = {{1024, 640}, {1366, 820}, {1920, 1080}};

// Lets posted layout requests run their course (each level of a nested layout posts the next one).
void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// A notebook screen of the given size at a fixed "now", shown.
struct Screen {
    // Declared before the screen, so the clock is fixed before the screen is built and released
    // only after it is gone. The dates written in the tests, such as 2026-5-12, count on this day
    // being today.
    ScopedManualClock clock{LocalDateTime(2026, 5, 12, 10, 0)};
    std::unique_ptr<TarnwickScreen> screen;

    Screen(bool english, QSize size) : screen(std::make_unique<TarnwickScreen>(english)) {
        screen->resize(size);
        screen->show();
        settle();
    }
    // Closes whatever a test left open, the topmost dialog first, while the screen still exists.
    // This also runs when a failed check returns from a test early. The loop ends only because a
    // rejected dialog stops being the topmost one.
    ~Screen() {
        for (PaperDialog* d = dialog(); d; d = dialog())
            d->reject();
    }
    TarnwickScreenState& state() { return screen->state(); }
    NotebookData& data() { return state().data(); }
    PaperDialog* dialog() { return PaperDialog::topmost(screen.get()); }
    // Skips hidden matches, because a redrawn dialog can still hold the old widgets under the same
    // name. A dialog must be open when this is called; the result is null when it has no visible
    // match.
    template <class W> W* inDialog(const QString& name) {
        for (W* w : dialog()->findChildren<W*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
};

// What is wrong with the open dialog: the faults of its card's widgets, and a card that does not fit its content
// (too low for it while the window has room, or higher than it with an empty band) or leaves the window.
QStringList dialogFaults(Screen& s, const QString& when) {
    // The card may still be waiting for a layout request from the last change, so its size means
    // nothing before this.
    settle();
    PaperDialog* dialog = s.dialog();
    if (!dialog)
        return {when + QStringLiteral(": no dialog open")};
    const auto* card = dialog->findChild<QWidget*>(QStringLiteral("paperDialogCard"));
    QStringList faults = layoutFaults(card);
    // The card may differ from the wanted height by this many pixels, in either direction, before
    // it counts as a fault.
    const int t = 2;
    if (!dialog->rect().contains(card->geometry()))
        faults << QStringLiteral("card outside the window: ") + describeWidget(card);
    // Wrapped text gets higher as the card gets narrower, so the height is asked for at the card's
    // present width where the layout supports that.
    const int needed = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
    // A card may stop growing 40 px short of the dialog's height. In a dialog 640 high the room is
    // 600: content of 700 asks for a card of at least 598, and content of 300 for one of at least
    // 298.
    const int room = dialog->height() - 40;
    if (card->height() + t < std::min(needed, room))
        faults << QStringLiteral("card not refitted: %1 high, content needs %2").arg(card->height()).arg(needed);
    // The opposite case, a card that grew and did not shrink back: with content of 300 a card of
    // 302 passes and one of 303 is a fault.
    if (card->height() > needed + t)
        faults << QStringLiteral("card higher than its content: %1 high, content needs %2")
                      .arg(card->height())
                      .arg(needed);
    // The faults of several steps end up in one list, so each carries the step it was found in.
    for (QString& f : faults)
        f.prepend(when + QStringLiteral(": "));
    return faults;
}

// The calendar is exempt from the overlap check as a whole, so this cannot tell when it covers the
// schedule's title. The plannerSpread test measures that by itself.
QStringList spreadFaults(QWidget* spread, const QString& when) {
    settle();
    LayoutCheck check;
    // The month calendar is a card laid over the schedule page's corner.
    check.mayOverlap = [](const QWidget* w) { return w->objectName() == QLatin1String("miniCalendar"); };
    QStringList faults = layoutFaults(spread, check);
    for (QString& f : faults)
        f.prepend(when + QStringLiteral(": "));
    return faults;
}

// Saves a picture of the screen when VELMORA_SHOT_DIR is set (scripts/layout-pictures), at the middle size only.
void shoot(Screen& s, const QString& name, bool english) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    // The file name holds no size, so pictures from the other two sizes would overwrite this one.
    if (dir.isEmpty() || s.screen->size() != QSize(1366, 820))
        return;
    settle();
    s.screen->grab().save(QDir(dir).filePath(name + (english ? QStringLiteral("-en.png") : QStringLiteral("-ar.png"))));
}

// Sends a key event for each character, so the field reacts as it does to a user, which setting
// its text directly would not do. The old text is cleared first, or the new one would be added to
// it.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

// The count is the wanted total and includes the account the notebook already has as accounts[0],
// so 10 adds acc_1 to acc_9 and 1 adds none. The first one added is in EUR, and the codes start
// over after the eleventh.
void addAccounts(NotebookData& data, int count) {
    static const char* codes[] = {"EUR", "SAR", "EGP", "GBP", "AED", "JPY", "TRY", "KWD", "QAR", "CAD", "CHF"};
    for (int i = 1; i < count; ++i)
        data.accounts.push_back(
            std::make_unique<WalletAccount>(QStringLiteral("acc_%1").arg(i), QStringLiteral("Account %1").arg(i),
                                            currencyByCode(QString::fromLatin1(codes[(i - 1) % 11])), 1000.0 * i));
}

// Needs an account in the notebook, as each plan is tied to the first one. The three payments of
// 100 make up the total of 300; against the fixed day in May one lies in the past and two are
// still to come.
void addPlans(NotebookData& data, int count) {
    for (int i = 0; i < count; ++i)
        wallet::addPlan(
            data, QStringLiteral("Plan %1").arg(i + 1), data.accounts[0]->name, 300,
            {{100, LocalDateTime(2026, 4, 1)}, {100, LocalDateTime(2026, 6, 1)}, {100, LocalDateTime(2026, 7, 1)}},
            true);
}

// Takes at most 8 currencies, the length of the code list, because the index does not wrap around
// here. An amount already held in one of them is replaced, not added to.
void addSavings(NotebookData& data, int currencies) {
    static const char* codes[] = {"USD", "EUR", "SAR", "EGP", "GBP", "AED", "JPY", "TRY"};
    for (int i = 0; i < currencies; ++i)
        data.savings.insertOrAssign(QString::fromLatin1(codes[i]), 1234.5 * (i + 1));
}

// Gives six rows, two languages by three sizes, with names like "ar 1024x640". A test using this
// table has to fetch its columns by the same names, "english" and "size".
void addLanguageAndSizeRows() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    for (bool english : {false, true})
        for (QSize size : kSizes)
            QTest::addRow("%s %dx%d", english ? "en" : "ar", size.width(), size.height()) << english << size;
}

} // namespace

// The tests gather faults over several steps and fail once at the end, so one run reports all the
// steps that went wrong. Checks that a later step depends on still stop a test at once.
class LayoutSizesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so all measurements are taken with the theme in place.
    void initTestCase() { TarnwickApp::applyTheme(); }

    void insideTasksDialog_data() { addLanguageAndSizeRows(); }
    void insideTasksDialog() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        Screen s(english, size);
        TaskItem* task = nullptr;
        s.state().setState([&] {
            auto& list = s.data().tasks[QStringLiteral("2026-5-12")];
            list.push_back(std::make_unique<TaskItem>(QStringLiteral("Trip to the coast"), QStringLiteral("🔥")));
            // The list holds owning pointers, so this address stays good even if the list grows
            // and moves its elements. The count at the end of the test reads through it.
            task = list.back().get();
        });
        tasks_ui::addSubtasks(s.state(), s.screen.get(), task);
        QStringList faults = dialogFaults(s, QStringLiteral("empty"));
        for (int i = 1; i <= 12; ++i) {
            // Looked up afresh in each round, since adding an entry may redraw the dialog and
            // leave the previous field hidden.
            auto* field = s.inDialog<QLineEdit>(QStringLiteral("subtaskField"));
            QVERIFY(field);
            type(field, QStringLiteral("Inside task number %1").arg(i));
            QTest::keyClick(field, Qt::Key_Return);
            // Checked after every entry, not only at the end: the card first has to grow with the
            // list, and once it has used up the window's room it has to hold its height without
            // cutting anything.
            faults << dialogFaults(s, QStringLiteral("%1 inside").arg(i));
        }
        shoot(s, QStringLiteral("grown-inside-tasks"), english);
        // Shows that each Return really added an entry. Without this, a dialog that ignored the
        // key would stay small and pass the layout checks.
        QCOMPARE(task->subtasks.size(), std::size_t(12));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void transferDialog_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("accounts");
        // Twelve rows: two languages, three sizes, and a short and a long list of accounts.
        for (bool english : {false, true})
            for (QSize size : kSizes)
                for (int accounts : {2, 10})
                    QTest::addRow("%s %dx%d %d accounts", english ? "en" : "ar", size.width(), size.height(), accounts)
                        << english << size << accounts;
    }
    void transferDialog() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        QFETCH(int, accounts);
        Screen s(english, size);
        s.state().setState([&] { addAccounts(s.data(), accounts); });
        wallet::ui::showTransferDialog(s.state(), s.screen.get());
        QStringList faults = dialogFaults(s, QStringLiteral("same currency"));
        // A destination in another currency brings the received amount and the rate line.
        auto* to = s.inDialog<QComboBox>(QStringLiteral("transferTo"));
        QVERIFY(to);
        // Goes through the destinations until the received amount appears, so the test does not
        // depend on how the list is ordered. If no choice brings the field up, the check after the
        // loop fails.
        for (int i = 0; i < to->count() && !s.inDialog<QLineEdit>(QStringLiteral("transferReceived")); ++i) {
            to->setCurrentIndex(i);
            settle();
        }
        QVERIFY(s.inDialog<QLineEdit>(QStringLiteral("transferReceived")));
        type(s.inDialog<QLineEdit>(QStringLiteral("transferSent")), QStringLiteral("25"));
        faults << dialogFaults(s, QStringLiteral("other currency"));
        // The picture's name does not tell the account counts apart, so only the longer list saves
        // one.
        if (accounts == 10)
            shoot(s, QStringLiteral("grown-transfer"), english);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void addPlanDialog_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("payments");
        // One payment gives the dialog at its smallest after an addition, eight make the list
        // long.
        for (bool english : {false, true})
            for (QSize size : kSizes)
                for (int payments : {1, 8})
                    QTest::addRow("%s %dx%d %d payments", english ? "en" : "ar", size.width(), size.height(), payments)
                        << english << size << payments;
    }
    void addPlanDialog() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        QFETCH(int, payments);
        Screen s(english, size);
        wallet::ui::showInstallmentDialog(s.state(), s.screen.get());
        QStringList faults = dialogFaults(s, QStringLiteral("empty"));
        type(s.inDialog<QLineEdit>(QStringLiteral("planTitle")), QStringLiteral("Car"));
        // The total equals the payments entered below, for example 800 for eight payments of 100,
        // so the last one completes the plan exactly.
        type(s.inDialog<QLineEdit>(QStringLiteral("planTotal")), QString::number(100 * payments));
        for (int i = 1; i <= payments; ++i) {
            // The field and the button are looked up again for each payment, because the redraw
            // after an addition can replace both.
            type(s.inDialog<QLineEdit>(QStringLiteral("planPaymentAmount")), QStringLiteral("100"));
            QTest::mouseClick(s.inDialog<QAbstractButton>(QStringLiteral("planAddPayment")), Qt::LeftButton);
            faults << dialogFaults(s, QStringLiteral("%1 payments").arg(i));
        }
        settle();
        if (payments == 8)
            shoot(s, QStringLiteral("grown-add-plan"), english);
        // The layout could be clean with a payment missing, so the test also counts the rows that
        // are shown.
        int rows = 0;
        for (QWidget* row : s.dialog()->findChildren<QWidget*>(QStringLiteral("draftPayment")))
            rows += row->isVisible(); // rows of an earlier redraw linger hidden until the event loop deletes them
        QCOMPARE(rows, payments);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void reportMonthSwitch_data() { addLanguageAndSizeRows(); }
    void reportMonthSwitch() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        Screen s(english, size);
        // This month has spending in several categories, last month none: the report shrinks on the switch.
        s.state().setState([&] {
            // Five expenses from 1/5/2026 to 5/5/2026, in five categories and with amounts from 10
            // to 50. They fall in the fixed clock's month, before its day.
            for (int i = 0; i < 5; ++i)
                s.data().transactions.push_back(std::make_unique<WalletTransaction>(
                    s.data().accounts[0]->name, 10.0 * (i + 1), QStringLiteral("%1/5/2026").arg(i + 1), true,
                    QStringLiteral("$"), QStringLiteral("Category %1").arg(i), QStringLiteral("expense")));
        });
        wallet::ui::showReport(s.state(), s.screen.get());
        QStringList faults = dialogFaults(s, QStringLiteral("this month"));
        // The switch there and back tests both directions: the card must give up its height for
        // the empty month, then take it again when the categories return.
        QTest::mouseClick(s.inDialog<QAbstractButton>(QStringLiteral("reportChip1")), Qt::LeftButton);
        faults << dialogFaults(s, QStringLiteral("last month"));
        shoot(s, QStringLiteral("report-last-month"), english);
        QTest::mouseClick(s.inDialog<QAbstractButton>(QStringLiteral("reportChip0")), Qt::LeftButton);
        faults << dialogFaults(s, QStringLiteral("this month again"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The other dialogs as they open, with a long wallet (10 accounts, 9 plans) behind the pickers.
    void otherDialogs_data() { addLanguageAndSizeRows(); }
    void otherDialogs() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        Screen s(english, size);
        TaskItem* task = nullptr;
        AppointmentItem* appointment = nullptr;
        // Filled in before any dialog opens, so that the pickers have their long lists from the
        // start. The task and the appointment are owned by the notebook, and the pointers only
        // lead the edit dialogs to them.
        s.state().setState([&] {
            addAccounts(s.data(), 10);
            addPlans(s.data(), 9);
            auto& tasks = s.data().tasks[QStringLiteral("2026-5-12")];
            tasks.push_back(std::make_unique<TaskItem>(QStringLiteral("Call the bank"), QStringLiteral("🔥")));
            task = tasks.back().get();
            auto& appointments = s.data().appointments[QStringLiteral("2026-5-12")];
            appointments.push_back(
                std::make_unique<AppointmentItem>(QStringLiteral("Dentist"), QStringLiteral("09:00 AM"), 1));
            appointment = appointments.back().get();
        });
        QWidget* host = s.screen.get();
        TarnwickScreenState& state = s.state();
        const QString plan = s.data().installments.front()->id;
        // Each entry pairs the name used in fault messages with a function that opens the dialog.
        // The functions refer to this test's local variables, so they may run only while the test
        // does.
        const QList<std::pair<const char*, std::function<void()>>> dialogs = {
            {"expense", [&] { wallet::ui::showExpenseDialog(state, host); }},
            {"deposit", [&] { wallet::ui::showDepositDialog(state, host); }},
            {"add account", [&] { wallet::ui::showAddAccountDialog(state, host); }},
            {"rename account", [&] { wallet::ui::showRenameAccountDialog(state, host, state.data().accounts[0]->id); }},
            {"add savings currency", [&] { wallet::ui::showAddSavingsCurrencyDialog(state, host); }},
            {"plan details", [&] { wallet::ui::showPlanDetails(state, host, plan); }},
            {"edit task", [&] { tasks_ui::editTask(state, host, task); }},
            {"edit appointment", [&] { schedule_ui::editAppointment(state, host, appointment); }},
            {"clash",
             [&] {
                 // The callback is left empty here, as in the pickers below: the dialogs are only
                 // measured and then rejected.
                 schedule_ui::askAppointmentConflict(host, english, QStringLiteral("9:30 AM"),
                                                     {QStringLiteral("Dentist"), QStringLiteral("Meeting")}, {});
             }},
            {"time", [&] { schedule_ui::pickTime(host, english, 9, 30, {}); }},
            {"date", [&] { schedule_ui::pickDate(host, QDate(2026, 5, 12), {}); }},
            {"day range",
             [&] {
                 wallet::ui::pickDayRange(host, english, {QDate(2026, 5, 1), QDate(2026, 5, 12)}, QDate(2020, 1, 1),
                                          QDate(2026, 5, 12), {});
             }},
            {"confirm delete",
             [&] {
                 // The English text has a line break and the Arabic one does not, so the two
                 // languages give the card different heights to fit.
                 dialogs::confirmDelete(host, english, QStringLiteral("هل تريد حذف \"الحساب\"؟"),
                                        QStringLiteral("Delete \"Account\"?\nIts history stays."), {});
             }},
            {"changed on two devices",
             [&] {
                 SyncConflict conflict{
                     "task:t_1",
                     "task",
                     Json::parse(R"({"title":"Call the bank about the card that was sent to the old )"
                                 R"(address last month","isDone":true,"day":"2026-5-12"})"),
                     Json::parse(R"({"title":"Call the bank, then visit the branch on the corner )"
                                 R"(of the market street before noon","isDone":false,"day":"2026-5-13"})"),
                     7,
                     QStringList{"title", "isDone", "day"}};
                 (new ConflictDialog(conflict, english, host))->open();
             }},
        };
        QStringList faults;
        for (const auto& [name, open] : dialogs) {
            // A dialog that does not open is reported under its name as "no dialog open", and the
            // test goes on to the next.
            open();
            faults << dialogFaults(s, QString::fromLatin1(name));
            // Closes all open dialogs, not just one, because the next check looks at the topmost
            // and must not find one left over from this entry.
            while (PaperDialog* d = s.dialog())
                d->reject();
            // Lets the closing finish before the next dialog opens over the same screen.
            settle();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The settings dialog as its content changes (the AI section shown and hidden, the other language, the delete
    // button of a signed-in account), and the update offer with long notes and the download's progress.
    void settingsAndUpdateDialogs_data() { addLanguageAndSizeRows(); }
    void settingsAndUpdateDialogs() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        Screen s(english, size);
        SettingsDialogLinks links;
        // Makes the dialog take the account as signed in, which brings in the delete button and so
        // the longest form of the content.
        links.signedIn = [] { return true; };
        SettingsDialog* settings = openSettingsDialog(s.screen.get(), s.state(), links);
        QStringList faults = dialogFaults(s, QStringLiteral("settings"));
        settings->aiSwitch()->click();
        // A key of 200 characters is far longer than the field can show, and the card still has to
        // keep its shape around it.
        settings->keyField()->setText(QString(200, QLatin1Char('k')));
        faults << dialogFaults(s, QStringLiteral("settings with AI"));
        // Picks the language that is not in use: button 0 when the test began in English, button 1
        // when it began in Arabic. The same dialog stays open, so its texts change in place and
        // the card has to fit them again.
        settings->languageButtons()->button(english ? 0 : 1)->click();
        faults << dialogFaults(s, QStringLiteral("settings in the other language"));
        // The second click hides the section again, now in the other language, so the card has to
        // shrink to the shorter content.
        settings->aiSwitch()->click();
        faults << dialogFaults(s, QStringLiteral("settings without AI"));
        settings->reject();
        settle();

        // The sentence has 34 characters with its closing space, so the notes come to 408, enough
        // to wrap over many lines.
        const QString notes = QStringLiteral("Faster sync and a clearer report. ").repeated(12);
        const UpdateInfo info{QStringLiteral("1.2.0"), QStringLiteral("https://updates.test/setup"), notes, notes};
        (new UpdateOfferDialog(s.screen.get(), info, english))->open();
        faults << dialogFaults(s, QStringLiteral("update offer"));
        s.dialog()->reject();
        settle();
        auto* progress = new UpdateProgressDialog(s.screen.get(), english);
        progress->open();
        faults << dialogFaults(s, QStringLiteral("progress at 0"));
        // The value is a fraction of one, so 0.43 is the 43% named in the next check.
        progress->setFraction(0.43);
        faults << dialogFaults(s, QStringLiteral("progress at 43%"));
        progress->done(true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void walletSpread_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<int>("plans");
        // Accounts and plans vary together, not crossed: 2 with 3 and 10 with 9. That makes 12
        // rows, from a short wallet to a long one.
        for (bool english : {false, true})
            for (QSize size : kSizes)
                for (auto [accounts, plans] : {std::pair{2, 3}, std::pair{10, 9}})
                    QTest::addRow("%s %dx%d %d accounts %d plans", english ? "en" : "ar", size.width(), size.height(),
                                  accounts, plans)
                        << english << size << accounts << plans;
    }
    void walletSpread() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        QFETCH(int, accounts);
        QFETCH(int, plans);
        Screen s(english, size);
        s.state().setState([&] {
            addAccounts(s.data(), accounts);
            addSavings(s.data(), 8);
            addPlans(s.data(), plans);
            // Thirty entries are far more than the history can show at once, so it would take any
            // height it gets and has to share the page with the cards.
            for (int i = 0; i < 30; ++i)
                s.data().transactions.push_back(std::make_unique<WalletTransaction>(
                    s.data().accounts[0]->name, 5.0, QStringLiteral("3/5/2026"), true, QStringLiteral("$"),
                    QStringLiteral("Coffee %1").arg(i), QStringLiteral("expense")));
        });
        // The screen does not open on the wallet, so the test turns to it after filling the data.
        // Visibility is checked only once the events have settled.
        s.state().setViewState([&] { s.state().spreadIndex = 1; });
        settle();
        QWidget* spread = s.screen->walletSpread();
        QVERIFY(spread->isVisible());
        QStringList faults = spreadFaults(spread, QStringLiteral("wallet"));
        // The number of plans is part of the picture's name, so the short and the long wallet each
        // keep their own.
        shoot(s, QStringLiteral("wallet-%1-plans-8-savings").arg(plans), english);
        // Every savings entry has a line of its own: the box is as high as its title and four rows of two.
        wallet::ui::SavingsCard* savings = nullptr;
        for (auto* card : spread->findChildren<wallet::ui::SavingsCard*>())
            if (card->isVisible())
                savings = card; // cards of an earlier redraw linger hidden until the event loop deletes them
        QVERIFY(savings);
        // The eight entries in rows of two need four rows of 20 px under a title of 34 px, so a
        // box lower than 114 px has lost a line.
        if (savings->height() < 34 + 4 * 20)
            faults << QStringLiteral("savings box too low for 8 entries: %1").arg(savings->height());
        // The history keeps several lines (the page scrolls as a whole when it needs more height).
        auto* history = spread->findChild<QWidget*>(QStringLiteral("walletHistory"));
        // At least 216 px have to remain for the history, also in the smallest window with 10
        // accounts and 9 plans above everything else that wants room.
        if (history->height() < 4 * 54)
            faults << QStringLiteral("history squeezed to %1 px").arg(history->height());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void plannerSpread_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("inside");
        for (bool english : {false, true})
            for (QSize size : kSizes)
                for (int inside : {0, 12})
                    QTest::addRow("%s %dx%d %d inside", english ? "en" : "ar", size.width(), size.height(), inside)
                        << english << size << inside;
    }
    void plannerSpread() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        QFETCH(int, inside);
        Screen s(english, size);
        s.state().setState([&] {
            auto& list = s.data().tasks[QStringLiteral("2026-5-12")];
            list.push_back(std::make_unique<TaskItem>(QStringLiteral("Trip to the coast"), QStringLiteral("🔥")));
            for (int i = 1; i <= inside; ++i)
                list.back()->subtasks.push_back(
                    std::make_unique<TaskItem>(QStringLiteral("Inside task %1").arg(i), QStringLiteral("🟢")));
            // Puts an appointment on the same day, so the schedule page is measured with an entry
            // and not only in its empty state.
            s.data().appointments[QStringLiteral("2026-5-12")].push_back(
                std::make_unique<AppointmentItem>(QStringLiteral("Dentist"), QStringLiteral("09:00 AM"), 1));
        });
        // The test does not turn the page, so it relies on the planner being the spread that the
        // screen opens with.
        QWidget* spread = s.screen->currentSpread();
        const QStringList faults = spreadFaults(spread, QStringLiteral("planner"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        // The schedule's title ends before the month calendar pinned over the page's corner.
        const QLabel* title = spread->findChild<SchedulePage*>()->title();
        const auto* calendar = spread->findChild<MiniCalendar*>();
        // Mapped into the spread's coordinates, as the calendar is below, because the two widgets
        // need not share a parent.
        const QRect label(title->mapTo(spread, QPoint()), title->size());
        // The label can be wider than its words, so its rectangle might reach under the calendar
        // while the text does not. Only the width of the text itself counts.
        const int advance = QFontMetrics(title->font()).horizontalAdvance(title->text());
        // English text starts at the label's left edge and Arabic text ends at its right. With a
        // label from 40 to 339 and 180 px of text, the English covers 40 to 219 and the Arabic 159
        // to 338.
        const QRect text = english ? QRect(label.left(), label.top(), advance, label.height())
                                   : QRect(label.right() - advance, label.top(), advance, label.height());
        // The widget is larger than the card it draws, so the margins at the left, right and top
        // are taken off first. Otherwise a title that only reaches into that empty room would
        // count as covered.
        const QRect card =
            QRect(calendar->mapTo(spread, QPoint()), calendar->size())
                .adjusted(MiniCalendar::shadowRoom, MiniCalendar::clipRoom, -MiniCalendar::shadowRoom, 0);
        QVERIFY2(!text.intersects(card), qPrintable(QStringLiteral("title %1 under the calendar").arg(title->text())));
        // Shown whole at every size we support (drawn smaller where the page is narrow).
        QCOMPARE(title->text(),
                 english ? QStringLiteral("Appointments & Schedule") : QStringLiteral("المواعيد والجدول الزمني"));
    }
};

// Provides the main function with the QApplication that the widgets need, and runs the slots of
// the class above.
QTEST_MAIN(LayoutSizesTest)
#include "test_layout_sizes.moc"
