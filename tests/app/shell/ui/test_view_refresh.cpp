// Views redraw only what a change touched: after each of the app's kinds of change, the window as the event loop
// painted it must look exactly as a full redraw of every view draws it, on the spread that was shown during the
// change and on the other one when it is shown next. A part that skipped a refresh or a repaint it needed shows
// stale pixels here; a part that kept the address of a record gone meanwhile reads freed memory (the sanitizer
// build stops on it).
#include "core/clock.h"
#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/index_tabs.h"
#include "planner/tasks.h"
#include "settings/default_currency.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/page_turn.h"
#include "sync/apply_remote.h"
#include "sync/sync_records.h"
#include "wallet/accounts.h"
#include "wallet/installments.h"
#include "wallet/transactions.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// The key of the day the manual clocks below are set to, 10 March 2026. Day keys have no leading
// zeros.
const QString kToday = QStringLiteral("2026-3-10");

// Searches depth first: each task is compared before the tasks inside it, and the first match
// wins, so a title should be unique within a day. The pointer belongs to the list and is valid
// only until that task is removed or replaced.
TaskItem* findTask(TaskList& list, const QString& title) {
    for (auto& task : list) {
        if (task->title == title)
            return task.get();
        if (TaskItem* inside = findTask(task->subtasks, title))
            return inside;
    }
    return nullptr;
}

// Throws instead of returning null, so a row that relies on a title an earlier row has changed
// stops with that title in the message.
TaskItem& task(NotebookData& data, const QString& day, const QString& title) {
    // The index operator adds an empty list for a day that has none, so looking in a wrong day
    // leaves a trace in the notebook.
    TaskItem* found = findTask(data.tasks[day], title);
    if (!found)
        throw std::runtime_error("no task " + title.toStdString());
    return *found;
}

// Without inside titles this is a plain task; with them it is a group, one level deep.
std::unique_ptr<TaskItem> taskOf(const QString& title, std::initializer_list<const char*> inside = {}) {
    auto item = std::make_unique<TaskItem>(title, QStringLiteral("⭐"));
    for (const char* text : inside)
        item->subtasks.push_back(std::make_unique<TaskItem>(QString::fromUtf8(text), QStringLiteral("📌")));
    return item;
}

// The notebook every row starts from: the shown day (today) with its own tasks and appointments, an open group
// written three days before, a group written earlier and completed today, tasks later in the month, an account
// with a few lines, and a plan whose first payment is due today.
void fill(NotebookData& data) {
    // The day keys are year-month-day, while the wallet lines further down carry day/month/year
    // dates; the two forms must not be mixed up.
    data.tasks[kToday].push_back(taskOf(QStringLiteral("Pay rent")));
    data.tasks[kToday].push_back(taskOf(QStringLiteral("Call mum")));
    data.tasks[QStringLiteral("2026-3-7")].push_back(taskOf(QStringLiteral("Trip"), {"Tickets", "Hotel"}));
    auto report = taskOf(QStringLiteral("Report"), {"Draft", "Send"});
    for (auto& inside : report->subtasks)
        inside->isDone = true;
    // The inside tasks were ticked directly, past the planner, so the group's own done state has
    // to be worked out from them, with today as the day it was completed.
    report->refreshGroupDone(kToday);
    data.tasks[QStringLiteral("2026-3-2")].push_back(std::move(report));
    data.tasks[QStringLiteral("2026-3-20")].push_back(taskOf(QStringLiteral("Dentist call")));
    data.appointments[kToday].push_back(
        std::make_unique<AppointmentItem>(QStringLiteral("Dentist"), QStringLiteral("09:00 AM"), 1));
    // The reference is used straight away for the two lines below, before anything else is added
    // to the accounts.
    WalletAccount& account = wallet::addAccount(data, QStringLiteral("Bank"), currencyByCode(u"EUR"), 500);
    wallet::recordExpense(data, account, QStringLiteral("Food"), 20, QStringLiteral("9/3/2026"), true);
    wallet::recordDeposit(data, account, QStringLiteral("Salary"), 900, QStringLiteral("1/3/2026"), true);
    // Three payments of 100 make up the 300. The first is due on the shown day, so the wallet's
    // plan also has something to show on the planner.
    wallet::addPlan(
        data, QStringLiteral("Phone"), QStringLiteral("Bank"), 300,
        {{100, LocalDateTime(2026, 3, 10)}, {100, LocalDateTime(2026, 4, 10)}, {100, LocalDateTime(2026, 5, 10)}},
        true);
}

using Change = std::function<void(TarnwickScreenState&)>;

// Runs mutate the way the views do.
Change edit(std::function<void(NotebookData&, TarnwickScreenState&)> mutate) {
    // The whole edit runs inside one setState(), so the screen hears of one change. The function
    // is copied into the result because a Change is called long after edit() has returned.
    return [mutate](TarnwickScreenState& s) { s.setState([&] { mutate(s.data(), s); }); };
}

// One kind of change and the words that name it in a failure message.
struct Row {
    const char* name;
    Change change;
};

// The rows are applied in this order to one notebook and build on each other, so each must still
// find what it needs after the ones before it. Moving, renaming or inserting a row can break a
// later one.
std::vector<Row> rows() {
    return {
        {"quick task on the shown day", edit([](NotebookData& d, auto&) {
             planner::submitQuickTask(d.tasks, kToday, QStringLiteral("New on the day"), QStringLiteral("🔥"));
         })},
        {"quick task on an empty day of the month (a calendar mark)", edit([](NotebookData& d, auto&) {
             // The day had no tasks at all, so its calendar cell must gain a mark although the
             // shown day itself has not changed.
             planner::submitQuickTask(d.tasks, QStringLiteral("2026-3-24"), QStringLiteral("Later"),
                                      QStringLiteral("📌"));
         })},
        {"a task ticked", edit([](NotebookData& d, auto&) {
             planner::toggleTask(task(d, kToday, QStringLiteral("Pay rent")), nullptr, kToday);
         })},
        {"a task inside a group carried from three days before ticked", edit([](NotebookData& d, auto&) {
             // Looked up by its title, which works here because the row that renames the group
             // comes afterwards.
             TaskItem& trip = task(d, QStringLiteral("2026-3-7"), QStringLiteral("Trip"));
             planner::toggleTask(task(d, QStringLiteral("2026-3-7"), QStringLiteral("Hotel")), &trip, kToday);
         })},
        {"a carried group renamed", edit([](NotebookData& d, auto&) {
             // Taken by position and not by title: this row changes the title, and the rows after
             // it find the group in the same way.
             TaskItem& trip = *d.tasks[QStringLiteral("2026-3-7")].front();
             planner::editTask(trip, trip.title + QStringLiteral("!"), QStringLiteral("🚨"));
         })},
        {"an open group written earlier given another inside task", edit([](NotebookData& d, TarnwickScreenState& s) {
             planner::addSubtask(*d.tasks[QStringLiteral("2026-3-7")].front(), QStringLiteral("Visa"), kToday,
                                 s.collapsedGroups);
         })},
        {"a group done today reopened on its own day", edit([](NotebookData& d, auto&) {
             TaskItem& report = task(d, QStringLiteral("2026-3-2"), QStringLiteral("Report"));
             // "Send" was done, so toggling it reopens it, and its group is passed along so that
             // the group's state follows.
             planner::toggleTask(task(d, QStringLiteral("2026-3-2"), QStringLiteral("Send")), &report, kToday);
         })},
        {"a group written earlier, done today, deleted from its own day", edit([](NotebookData& d, auto&) {
             auto& home = d.tasks[QStringLiteral("2026-3-2")];
             // Frees the record itself. A view that kept a pointer to the group would now read
             // freed memory.
             home.erase(home.begin());
         })},
        {"a task given an inside task", edit([](NotebookData& d, TarnwickScreenState& s) {
             planner::addSubtask(task(d, kToday, QStringLiteral("Call mum")), QStringLiteral("Ask about Sunday"),
                                 kToday, s.collapsedGroups);
         })},
        {"a group folded (view state)",
         [](TarnwickScreenState& s) {
             // Folding lives in the screen's state and not in the notebook, so it is announced as
             // a view change.
             s.setViewState([&] {
                 const QString id = s.data().tasks[QStringLiteral("2026-3-7")].front()->id;
                 // remove() returns false when the id was not in the set, so these two lines fold
                 // an open group and open a folded one.
                 if (!s.collapsedGroups.remove(id))
                     s.collapsedGroups.insert(id);
             });
         }},
        {"the shown day's first task deleted",
         edit([](NotebookData& d, auto&) { planner::deleteTask(d.tasks, kToday, d.tasks[kToday].front().get()); })},
        {"the shown day's tasks replaced by equal copies", edit([](NotebookData& d, auto&) {
             // Each record is replaced by an equal one at a new address and the old one is freed.
             // A view that compares contents alone would see no change and keep dead pointers.
             for (auto& item : d.tasks[kToday])
                 item = item->clone();
         })},
        {"an appointment booked on the shown day", edit([](NotebookData& d, auto&) {
             d.appointments[kToday].push_back(
                 std::make_unique<AppointmentItem>(QStringLiteral("Lunch"), QStringLiteral("01:00 PM"), 0));
         })},
        {"an appointment on an empty day of the month", edit([](NotebookData& d, auto&) {
             d.appointments[QStringLiteral("2026-3-27")].push_back(
                 std::make_unique<AppointmentItem>(QStringLiteral("Visit"), QStringLiteral("05:00 PM"), 2));
         })},
        {"an appointment renamed", edit([](NotebookData& d, auto&) {
             AppointmentItem& first = *d.appointments[kToday].front();
             first.title += QStringLiteral(" (moved)");
             first.hourSlot = QStringLiteral("11:00 AM");
         })},
        {"the shown day's appointments replaced by equal copies", edit([](NotebookData& d, auto&) {
             // The same trap as for the tasks: equal contents, new addresses.
             for (auto& item : d.appointments[kToday])
                 item = item->clone();
         })},
        {"an account added", edit([](NotebookData& d, auto&) {
             // The number of accounts goes into the name to keep it apart from the existing ones.
             wallet::addAccount(d, QStringLiteral("Cash %1").arg(d.accounts.size()), currencyByCode(u"SAR"), 75);
         })},
        {"an account renamed", edit([](NotebookData& d, auto&) {
             WalletAccount& account = *d.accounts.back();
             wallet::renameAccount(d, account, account.name + QStringLiteral("+"));
         })},
        {"an expense recorded", edit([](NotebookData& d, auto&) {
             wallet::recordExpense(d, *d.accounts.front(), QStringLiteral("Books"), 12.5, QStringLiteral("10/3/2026"),
                                   true);
         })},
        {"a line edited", edit([](NotebookData& d, auto&) {
             // Picks the first line that may be edited and does not belong to a plan, changes its
             // title and amount, and stops.
             for (auto& tx : d.transactions)
                 if (wallet::canEdit(*tx) && !wallet::planOfTx(d, *tx)) {
                     wallet::editTransaction(d, *tx, tx->title + QStringLiteral("."), tx->amount + 1);
                     return;
                 }
         })},
        {"a line deleted", edit([](NotebookData& d, auto&) {
             for (auto& tx : d.transactions)
                 if (!wallet::planOfTx(d, *tx)) {
                     wallet::deleteTransaction(d, *tx);
                     // Leaves at once, because deleting a line changes the very list this loop is
                     // walking through.
                     return;
                 }
         })},
        {"a transfer to savings", edit([](NotebookData& d, auto&) {
             wallet::recordTransfer(d, QStringLiteral("Bank"), QStringLiteral("savings:USD"), 10, 11,
                                    QStringLiteral("10/3/2026"), true);
         })},
        {"a savings currency added", edit([](NotebookData& d, auto&) {
             const auto candidates = wallet::savingsCandidates(d);
             // If no currency is left to add, the row changes nothing and the comparison must
             // still hold.
             if (!candidates.empty())
                 wallet::addSavingsCurrency(d, candidates.front()->code);
         })},
        {"today's plan payment marked paid or not (its reminder on the shown day)", edit([](NotebookData& d, auto&) {
             InstallmentPlan& plan = *d.installments.front();
             // Turns the first payment to the opposite of its present state. It is the one due on
             // the shown day, so both the wallet and the reminder on the planner are affected.
             wallet::setPaymentPaid(d, plan, 0, !plan.payments[0]->isPaid, true, QStringLiteral("10/3/2026"));
         })},
        {"a plan renamed", edit([](NotebookData& d, auto&) {
             InstallmentPlan& plan = *d.installments.front();
             wallet::renamePlan(d, plan, plan.title + QStringLiteral("*"), true);
         })},
        {"rates updated", edit([](NotebookData& d, auto&) {
             d.rates[QStringLiteral("EUR")] *= 1.01;
             d.ratesUpdated = LocalDateTime(2026, 3, 10, 9, 0, 0);
         })},
        {"the default currency changed", edit([](NotebookData& d, auto&) {
             // Switches to the other of the two currencies, so there is a real change whichever
             // one is the default.
             settings::changeDefaultCurrency(
                 d, d.defaultCurrency->code == QStringLiteral("USD") ? currencyByCode(u"EUR") : currencyByCode(u"USD"));
         })},
        {"the week starts on another day",
         edit([](NotebookData& d, auto&) { d.weekStart = d.weekStart ? std::nullopt : std::optional<int>(6); })},
        {"the paper theme switched", edit([](NotebookData& d, auto&) { d.paperTheme = (d.paperTheme + 1) % 3; })},
        {"the language switched", [](TarnwickScreenState& s) { s.toggleLanguage(); }},
        {"a task from another device, seen by a sync pass before the redraw",
         [](TarnwickScreenState& s) {
             TaskItem remote(QStringLiteral("From the phone"), QStringLiteral("🔥"));
             Json json = remote.toJson();
             json["day"] = kToday.toStdString();
             // The record is built as a sync would bring it: the item's own JSON, the day added to
             // it, and an id with the "task:" prefix. It is applied outside setState(), so touch()
             // has to say that the notebook changed.
             syncing::applyRecord(s.data(),
                                  SyncRecord{QStringLiteral("task:") + remote.id, QStringLiteral("task"), json});
             s.data().touch();
             syncing::RecordCache pass; // the pass looks at the notebook first; the screen redraws after it
             // Reading the notebook here must not use up the change: the views still have to learn
             // of it from the empty setState() that follows.
             pass.records(s.data());
             s.setState({});
         }},
        {"an appointment from another device on the shown day, applied without a redraw of its own",
         [](TarnwickScreenState& s) {
             AppointmentItem remote(QStringLiteral("Call back"), QStringLiteral("03:00 PM"), 2);
             Json json = remote.toJson();
             json["day"] = kToday.toStdString();
             syncing::applyRecord(s.data(),
                                  SyncRecord{QStringLiteral("appt:") + remote.id, QStringLiteral("appointment"), json});
             s.data().touch();
             // Announced as a view change although the notebook was altered just before. The views
             // must still pick up the new appointment.
             s.setViewState({});
         }},
    };
}

// Lets pending work finish before a picture is taken. Deferred deletions are sent explicitly
// because processEvents() alone does not carry them out, and the round is repeated since one pass
// may post new events.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The header and the shown spread as the event loop last painted them (the offscreen platform keeps the window in
// its backing store). The index tabs beside are left out: they animate when the spread changes.
QImage painted(TarnwickScreen& screen) {
    // Reads the pixels the window already has. QWidget::grab() would make the widgets paint
    // themselves afresh and so hide the stale parts this test looks for.
    QImage window = screen.screen()->grabWindow(screen.winId()).toImage();
    QPainter mask(&window);
    QWidget* tabs = screen.indexTabs();
    // Blacked out at the same place in both pictures, so the tabs can never make a difference.
    mask.fillRect(QRect(tabs->mapTo(&screen, QPoint(0, 0)), tabs->size()), Qt::black);
    return window;
}

// The window as the event loop painted it looks as a full redraw draws it.
QString staleParts(TarnwickScreen& screen) {
    // Returns an empty string when the window is up to date, otherwise a description of where it
    // is not. Calling it also refreshes the window, so a later comparison does not report the same
    // stale part of the shown views again.
    settle();
    // Must be taken before refreshAll(): it holds what the views painted by their own judgement,
    // and the second picture is the measure for it.
    const QImage before = painted(screen);
    screen.state().refreshAll();
    settle();
    screen.repaint();
    const QImage after = painted(screen);
    if (before == after)
        return {};
    // Grows into the smallest rectangle around all differing pixels: with differences at (10,5)
    // and (12,9) it is reported as 10,5 3×5.
    QRect differs;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                differs |= QRect(x, y, 1, 1);
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty()) {
        before.save(dir + QStringLiteral("/stale-before.png"));
        after.save(dir + QStringLiteral("/stale-after.png"));
    }
    // The widget at the middle of that rectangle. It is a hint: with two separate stale spots the
    // middle may fall on something between them, or on no child at all, which is written as "?".
    QWidget* at = screen.childAt(differs.center());
    return QStringLiteral("pixels differ in (%1,%2 %3×%4), at %5")
        .arg(differs.x())
        .arg(differs.y())
        .arg(differs.width())
        .arg(differs.height())
        .arg(at ? at->objectName() + QStringLiteral(" ") + QString::fromLatin1(at->metaObject()->className())
                : QStringLiteral("?"));
}

// Changing the spread is a view change, so this by itself gives the views no notebook change to
// react to.
void showSpread(TarnwickScreenState& s, int index) {
    s.setViewState([&] { s.spreadIndex = index; });
}

} // namespace

class TestViewRefresh : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TarnwickApp::applyTheme();
        QApplication::setCursorFlashTime(0); // no blinking caret between two pictures
    }

    // Each change made while one spread is shown; then that spread and the other one are compared with a full
    // redraw of themselves.
    void everyViewShowsEveryKindOfChange_data() {
        QTest::addColumn<int>("shownDuringChanges");
        QTest::newRow("changes made on the planner") << 0;
        QTest::newRow("changes made on the wallet") << 1;
    }
    void everyViewShowsEveryKindOfChange() {
        QFETCH(int, shownDuringChanges);
        // Set before the screen is built, so that the shown day is 10 March, the day fill() writes
        // to.
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 10, 0, 0));
        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        TarnwickScreenState& s = screen.state();
        s.setState([&] { fill(s.data()); });
        // Both spreads then exist before the first row runs. A spread built only afterwards would
        // draw itself new and could not show anything stale.
        showSpread(s, 1); // the wallet is built when first shown
        showSpread(s, shownDuringChanges);
        // 0 gives 1 and 1 gives 0, since there are two spreads.
        const int other = 1 - shownDuringChanges;
        // Each row is compared three times: on the spread shown during the change, on the other
        // one when it is shown next, and on the first one again after coming back.
        for (const Row& row : rows()) {
            row.change(s);
            QString stale = staleParts(screen);
            QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("%1, spread shown: %2").arg(row.name, stale)));
            showSpread(s, other);
            stale = staleParts(screen);
            QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("%1, spread shown next: %2").arg(row.name, stale)));
            showSpread(s, shownDuringChanges);
            stale = staleParts(screen);
            QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("%1, back: %2").arg(row.name, stale)));
        }
    }

    // After each change, the page turned to the next day and back: the turned-to pages (the tasks carried there,
    // the date above the hours, the calendar's selected day, the quick bar's day) look as a full redraw draws them.
    void turnedPagesShowEveryChange() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 10, 0, 0));
        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        TarnwickScreenState& s = screen.state();
        s.setState([&] { fill(s.data()); });
        const LocalDateTime home = s.selectedDate;
        for (const Row& row : rows()) {
            row.change(s);
            // 11 March, then 26 February, then 10 March again. The second step leaves the month,
            // so the calendar has to draw another one, and the last returns to the day most rows
            // changed.
            for (const LocalDateTime& day : {home.addDays(1), home.addDays(-12), home}) {
                s.navigateToDate(day);
                // The turn must be over first, or the picture would catch the animation half way.
                finishPageTurn(s);
                const QString stale = staleParts(screen);
                QVERIFY2(
                    stale.isEmpty(),
                    qPrintable(
                        QStringLiteral("%1, turned to %2: %3").arg(row.name, day.date().toString(Qt::ISODate), stale)));
            }
        }
    }

    // A change that nothing describes (a redraw asked for from outside) redraws everything: the views' own
    // record of what they drew is not trusted past it.
    void aChangeNobodyDescribedRedrawsAll() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 10, 0, 0));
        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        TarnwickScreenState& s = screen.state();
        s.setState([&] { fill(s.data()); });
        NotebookChange seen;
        // The description is copied while the signal is being sent, since change() gives the
        // particular change only then. Connecting after fill() keeps the filling out of it.
        connect(&s, &TarnwickScreenState::changed, this, [&] { seen = s.change(); });
        s.setViewState([&] { s.quickSlot = QStringLiteral("02:00 PM"); });
        QVERIFY(!seen.any()); // view state only
        // Flips the state of one task on the shown day and touches nothing else.
        s.setState([&] { s.data().tasks[kToday].front()->isDone ^= true; });
        // The description must be narrow as well as right: today's tasks are named, while another
        // day's tasks, the appointments and the wallet are not. If it named too much, views would
        // redraw for nothing.
        QVERIFY(seen.tasksOn(kToday) && !seen.tasksOn(QStringLiteral("2026-3-7")) && !seen.appointments() &&
                !seen.wallet());
        s.refreshAll();
        QVERIFY(seen.everything);
        // Anyone asking outside the signal gets the widest answer, so a late reader redraws too
        // much rather than too little.
        QVERIFY(s.change().everything); // outside an emission: everything
    }
};

QTEST_MAIN(TestViewRefresh)
#include "test_view_refresh.moc"
