/*
 * Changes a caller's notebook data one random step at a time. Each call of edit() draws a kind of
 * change, and the method chosen draws its target and new value from the same generator, changes
 * the data in place and returns a label. Where a method needs an existing record and finds none,
 * it returns a "no ..." label and leaves the data alone, so empty data is accepted. The sequence
 * depends on the seed, the starting data and the number of draws so far, so adding or removing one
 * draw shifts the edits after it. Nothing is saved or signalled here; that is left to the caller.
 */
#pragma once

#include "core/notebook_data.h"

#include <QString>

#include <random>

// Random edits of every kind the notebook sees, straight on the data as the domain code makes them: every field of
// every record, records and days inserted, removed and reordered, and edits that change nothing (equal copies in
// new objects and new text buffers). Each edit returns a short name for failure messages. Same seed, same edits.
class NotebookEditor {
public:
    NotebookEditor(NotebookData& data, std::uint32_t seed) : d_(data), rng_(seed) {}

    QString edit() {
        // Cases 0 to 14 pick an edit and 15 falls to the default, so about one call in sixteen
        // deliberately leaves the data as it is.
        switch (pick(16)) {
        case 0:
            return editTask();
        case 1:
            return addOrRemoveTask();
        case 2:
            return moveTaskToAnotherDay();
        case 3:
            return editAppointment();
        case 4:
            return addOrRemoveAppointment();
        case 5:
            return editDays();
        case 6:
            return editAccount();
        case 7:
            return editTransaction();
        case 8:
            return addRemoveOrReorderTransactions();
        case 9:
            return editPlan();
        case 10:
            return editSettings();
        case 11:
            return editRatesAndSavings();
        case 12:
            return replaceWithEqualCopies();
        case 13:
            return addRemoveAccountOrPlan();
        case 14:
            return sameLengthEdits();
        default:
            return QStringLiteral("nothing");
        }
    }

private:
    // Returns 0 to n - 1. n must be at least 1, which is why callers test for empty containers
    // before passing a size. The standard does not fix the distribution's algorithm, so a seed
    // repeats its sequence with the same standard library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool coin() { return pick(2) == 0; }
    QString word() {
        // The entries mix Arabic, an emoji outside the 16-bit range, quotes, a backslash, a tab
        // and line breaks, which a text format has to escape or encode. A number from 0 to 999 is
        // appended, so even the empty entry gives some text, such as "417". The bound in pick(7)
        // must follow the table's length.
        static const char* const words[] = {"مهمة", "task", "🎉", "quote \" and \\", "tab\tline\n", "", "سطر جديد"};
        return QString::fromUtf8(words[pick(7)]) + QString::number(pick(1000));
    }
    double number() {
        // Values that are easily lost in writing or comparing: -0.0 equals 0.0 under == but has
        // another sign bit, 0.1 has no exact binary form, 1e20 exceeds a 64-bit integer and 5e-324
        // is the smallest positive double.
        static const double values[] = {0.0, -0.0, 0.1, 12.5, 1e20, -3.75, 5e-324, 1234567.891};
        return values[pick(8)];
    }

    // Gives a pointer to the chosen entry inside the map, or null when the map is empty. Inserting
    // or erasing days can invalidate that pointer, so callers take what they need from it first.
    template <class Map> typename Map::Entry* someDay(Map& map) {
        if (map.empty())
            return nullptr;
        auto it = map.begin() + pick(int(map.size()));
        return &*it;
    }
    // Picks a day, then a task in it, and for a group goes down to one of its subtasks half the
    // time. It descends one level only. The task still belongs to its list, and null means that
    // the chosen day was empty, even if other days have tasks.
    TaskItem* someTask() {
        auto* day = someDay(d_.tasks);
        if (!day || day->second.empty())
            return nullptr;
        TaskItem* task = day->second[std::size_t(pick(int(day->second.size())))].get();
        if (task->isGroup() && coin())
            task = task->subtasks[std::size_t(pick(int(task->subtasks.size())))].get();
        return task;
    }

    QString editTask() {
        TaskItem* t = someTask();
        if (!t)
            return "no task";
        switch (pick(6)) {
        case 0:
            t->isDone = !t->isDone;
            return "task done";
        case 1:
            t->title = word();
            return "task title";
        case 2:
            t->title.append(QStringLiteral("!")); // changed in place, not replaced
            return "task title in place";
        case 3:
            t->priority = QString::fromUtf8(coin() ? "🚨" : "📌");
            return "task priority";
        case 4:
            // Draws between a new value and none, so that the field appears, changes and
            // disappears over a run. Clearing a field that is already empty changes nothing,
            // though the label is the same.
            t->doneKey = coin() ? std::optional(word()) : std::nullopt;
            return "task doneKey";
        default:
            // The chosen task may be a subtask itself, so nesting can grow deeper than one level.
            t->subtasks.push_back(std::make_unique<TaskItem>(word(), QStringLiteral("⭐")));
            return "subtask added";
        }
    }

    QString addOrRemoveTask() {
        auto* day = someDay(d_.tasks);
        if (!day)
            return "no day";
        TaskList& list = day->second;
        // An empty day always gets a task. The removal below is therefore reached only with at
        // least one element, which pick() and erase() both need.
        if (coin() || list.empty()) {
            list.insert(list.begin(), std::make_unique<TaskItem>(word(), QString::fromUtf8("🔥")));
            return "quick task";
        }
        list.erase(list.begin() + pick(int(list.size())));
        return "task removed";
    }

    QString moveTaskToAnotherDay() {
        auto* from = someDay(d_.tasks);
        if (!from || from->second.empty())
            return "no task";
        // The task is moved out before pop_back() drops its emptied slot, so it is owned by this
        // local while the map is being changed.
        auto task = std::move(from->second.back());
        from->second.pop_back();
        // Either a date in 2031 without leading zeros, such as 2031-7-15, or the key of an
        // existing day. That day can be the source itself, and then the task returns to the end of
        // the same list and nothing changes. The map still holds the source day, so the second
        // someDay() cannot give null.
        const QString key =
            coin() ? QStringLiteral("2031-%1-%2").arg(1 + pick(12)).arg(1 + pick(28)) : someDay(d_.tasks)->first;
        // operator[] creates the day when it is missing. This can move the map's entries, so the
        // source pointer must not be used after this line.
        d_.tasks[key].push_back(std::move(task));
        return "task moved";
    }

    QString editAppointment() {
        auto* day = someDay(d_.appointments);
        if (!day || day->second.empty())
            return "no appointment";
        AppointmentItem& a = *day->second[std::size_t(pick(int(day->second.size())))];
        switch (pick(6)) {
        case 0:
            // Levels run from 0 to 2. The old value can be drawn again, so an edit with this label
            // may leave the data equal.
            a.level = pick(3);
            return "appointment level";
        case 1:
            a.minute = pick(60);
            return "appointment minute";
        case 2:
            a.hourSlot = coin() ? QStringLiteral("10:00 AM") : QStringLiteral("11:00 PM");
            return "appointment slot";
        case 3:
            a.planId = coin() ? std::optional(word()) : std::nullopt;
            return "appointment planId";
        case 4:
            a.paymentIndex = coin() ? std::optional(pick(24)) : std::nullopt;
            return "appointment paymentIndex";
        default:
            a.title = word();
            return "appointment title";
        }
    }

    QString addOrRemoveAppointment() {
        auto* day = someDay(d_.appointments);
        if (!day)
            return "no day";
        auto& list = day->second;
        // Works like the tasks, except that new appointments go to the end of the list rather than
        // the front.
        if (coin() || list.empty()) {
            list.push_back(std::make_unique<AppointmentItem>(word(), QStringLiteral("09:00 AM"), 1));
            return "appointment added";
        }
        list.erase(list.begin() + pick(int(list.size())));
        return "appointment removed";
    }

    QString editDays() {
        auto& map = d_.tasks;
        switch (pick(4)) {
        case 0: {
            auto* day = someDay(map);
            if (!day)
                return "no day";
            day->second.clear(); // an empty day is not written
            return "day emptied";
        }
        case 1: {
            auto* day = someDay(d_.appointments);
            if (!day)
                return "no day";
            // The key is copied because day points into the map, and the erase below destroys the
            // entry it would be read from.
            const QString key = day->first;
            d_.appointments.erase(key);
            return "appointment day erased";
        }
        case 2: {
            // Erased and inserted again: the day moves to the end of the map, and of the document.
            auto* day = someDay(map);
            if (!day)
                return "no day";
            const QString key = day->first;
            // The list is moved out before the erase, which would otherwise destroy the day's
            // tasks along with the entry.
            TaskList list = std::move(day->second);
            map.erase(key);
            map[key] = std::move(list);
            return "day moved to the end";
        }
        default:
            // The bare operator[] is there for its side effect: it inserts the day with an empty
            // list. If the key is already there, the day and its appointments stay untouched.
            d_.appointments[QStringLiteral("2032-2-%1").arg(1 + pick(28))];
            return "empty day added";
        }
    }

    QString editAccount() {
        if (d_.accounts.empty())
            return "no account";
        WalletAccount& a = *d_.accounts[std::size_t(pick(int(d_.accounts.size())))];
        switch (pick(3)) {
        case 0:
            a.balance = number();
            return "balance";
        case 1:
            a.name = word();
            return "account name";
        default:
            // Stores a pointer to an entry of the shared currency table, not a copy. The table
            // must hold at least 24 entries for the index 0 to 23.
            a.currency = &worldCurrencies()[std::size_t(pick(24))];
            return "account currency";
        }
    }

    QString editTransaction() {
        if (d_.transactions.empty())
            return "no transaction";
        WalletTransaction& t = *d_.transactions[std::size_t(pick(int(d_.transactions.size())))];
        switch (pick(10)) {
        case 0:
            t.amount = number();
            return "amount";
        case 1:
            t.title = word();
            return "transaction title";
        case 2:
            t.accountName = word();
            return "transaction account";
        case 3:
            t.symbol = QStringLiteral("€");
            return "symbol";
        case 4:
            t.isExpense = !t.isExpense;
            return "isExpense";
        case 5:
            t.type = coin() ? QStringLiteral("Transfer") : QStringLiteral("قسط");
            return "type";
        case 6:
            // Day, month and year without leading zeros, such as 5/11/2027. Days stop at 28 so
            // that the date exists in every month.
            t.date = QStringLiteral("%1/%2/2027").arg(1 + pick(28)).arg(1 + pick(12));
            return "date";
        case 7:
            t.countsInBalance = !t.countsInBalance;
            return "countsInBalance";
        case 8:
            // The two fields are drawn separately, so one can be set while the other is empty.
            t.toRef = coin() ? std::optional(word()) : std::nullopt;
            t.toSymbol = coin() ? std::optional(QStringLiteral("$")) : std::nullopt;
            return "toRef and toSymbol";
        default:
            t.toAmount = coin() ? std::optional(number()) : std::nullopt;
            return "toAmount";
        }
    }

    QString addRemoveOrReorderTransactions() {
        auto& list = d_.transactions;
        switch (pick(3)) {
        case 0:
            // Inserting at the front shifts every later transaction by one place, although none of
            // them changes.
            list.insert(list.begin(), std::make_unique<WalletTransaction>(word(), number(), "1/2/2027", true, "$",
                                                                          word(), "Expense"));
            return "transaction added at the front";
        case 1:
            if (list.empty())
                return "no transaction";
            list.erase(list.begin() + pick(int(list.size())));
            return "transaction removed";
        default:
            if (list.size() < 2)
                return "no transactions";
            // Swaps the owning pointers, not the contents. The two positions are drawn separately
            // and can be the same, in which case the order stays as it was.
            std::swap(list[std::size_t(pick(int(list.size())))], list[std::size_t(pick(int(list.size())))]);
            return "transactions swapped";
        }
    }

    QString editPlan() {
        if (d_.installments.empty())
            return "no plan";
        InstallmentPlan& p = *d_.installments[std::size_t(pick(int(d_.installments.size())))];
        // A plan without payments always takes this branch, which keeps pick() below from being
        // called with 0. Other plans take it one time in four.
        if (p.payments.empty() || pick(4) == 0) {
            p.title = word();
            p.totalAmount = number();
            return "plan title and total";
        }
        InstallmentPayment& pay = *p.payments[std::size_t(pick(int(p.payments.size())))];
        switch (pick(4)) {
        case 0:
            pay.isPaid = !pay.isPaid;
            return "payment paid";
        case 1:
            pay.paidTxId = coin() ? std::optional(word()) : std::nullopt;
            return "paidTxId";
        case 2:
            // Moves the date by one microsecond or by a day, 24 * 60 * 60 * 1,000,000 =
            // 86,400,000,000 microseconds. The small step is lost on anything that compares or
            // writes only milliseconds.
            pay.dueDate = pay.dueDate.addMicros(coin() ? 1 : 86'400'000'000LL);
            return "due date";
        default:
            pay.amount = number();
            return "payment amount";
        }
    }

    QString addRemoveAccountOrPlan() {
        // The first draw chooses accounts or plans, the second removal or addition. With nothing
        // to remove it adds instead, so this edit always changes the data.
        if (coin()) {
            if (coin() && !d_.accounts.empty()) {
                d_.accounts.pop_back();
                return "account removed";
            }
            d_.accounts.push_back(std::make_unique<WalletAccount>(word(), word(), usDollar(), number()));
            return "account added";
        }
        if (coin() && !d_.installments.empty()) {
            // Plans are removed from the front, so the remaining ones all move up one place, while
            // accounts above leave from the back.
            d_.installments.erase(d_.installments.begin());
            return "plan removed";
        }
        PaymentList payments;
        // The list owns its payments through unique pointers, which cannot be copied, so it is
        // filled here and then moved into the plan.
        payments.push_back(std::make_unique<InstallmentPayment>(10.0, LocalDateTime(2027, 1, 2), false, std::nullopt));
        d_.installments.push_back(
            std::make_unique<InstallmentPlan>(word(), word(), word(), number(), std::move(payments)));
        return "plan added";
    }

    QString editSettings() {
        switch (pick(7)) {
        case 0:
            d_.isEnglish = !d_.isEnglish;
            return "language";
        case 1:
            d_.paperTheme = pick(3);
            return "paper theme";
        case 2:
            // Either 1 to 7 or no value at all.
            d_.weekStart = coin() ? std::optional(1 + pick(7)) : std::nullopt;
            return "week start";
        case 3:
            d_.defaultCurrency = &worldCurrencies()[std::size_t(pick(24))];
            return "default currency";
        case 4:
            d_.aiEnabled = !d_.aiEnabled;
            // Drawn from three providers and independent of the switch above, so both fields can
            // change in one edit.
            d_.aiProvider = QString::fromLatin1(notebook::aiProviders[pick(3)]);
            return "assistant";
        case 5:
            d_.autoStart = !d_.autoStart;
            return "autostart";
        default:
            d_.trayHintShown = !d_.trayHintShown;
            return "tray hint";
        }
    }

    QString editRatesAndSavings() {
        switch (pick(4)) {
        case 0:
            // Rates are keyed by the currency's code, so this adds an entry the first time a code
            // is drawn and overwrites it later.
            d_.rates[worldCurrencies()[std::size_t(pick(24))].code] = number();
            return "rate";
        case 1:
            // The moment is the same each time, so setting it again when it is already set changes
            // nothing.
            d_.ratesUpdated = coin() ? std::optional(LocalDateTime(2027, 3, 1, 8, 0, 0, 1, 2)) : std::nullopt;
            return "rates updated";
        case 2:
            d_.savings[worldCurrencies()[std::size_t(pick(24))].code] = number();
            return "savings";
        default:
            if (!d_.savings.empty()) {
                // The code is copied first, because the reference into the map would end with the
                // entry that erase() removes.
                const QString code = d_.savings.begin()->first;
                d_.savings.erase(code);
            }
            return "savings entry removed";
        }
    }

    // Changes that keep every length: one character changed in place (the buffer is not shared with anything but
    // what the scan keeps), a text replaced by another of the same length, an id changed, a flag or a small number
    // flipped. Nothing but the content tells them apart.
    static void changeOneCharacter(QString& text) {
        // An empty text cannot keep its length, so it becomes "x". Otherwise the last character
        // turns into 'a', or into 'b' if it was 'a' already, so the result always differs: "x7"
        // becomes "xa", then "xb", then "xa" again.
        if (text.isEmpty())
            text = QStringLiteral("x");
        else
            text[text.size() - 1] = text.back() == u'a' ? u'b' : u'a';
    }
    QString sameLengthEdits() {
        switch (pick(6)) {
        case 0:
            if (TaskItem* t = someTask()) {
                changeOneCharacter(t->title);
                return "task title, one character in place";
            }
            return "no task";
        case 1:
            if (TaskItem* t = someTask()) {
                // The id is changed in a copy and assigned back, so the new text arrives in
                // another buffer, unlike the title above, which is changed through the field
                // itself.
                QString id = t->id;
                changeOneCharacter(id);
                t->id = id;
                return "task id, same length";
            }
            return "no task";
        case 2: {
            auto* day = someDay(d_.appointments);
            if (!day || day->second.empty())
                return "no appointment";
            AppointmentItem& a = *day->second.front();
            // Either the slot's text or the level changes. Level 1 becomes 2 and any other level
            // becomes 1, so the value is never the old one.
            if (coin())
                changeOneCharacter(a.hourSlot);
            else
                a.level = a.level == 1 ? 2 : 1;
            return "appointment slot or level, same length";
        }
        case 3: {
            if (d_.transactions.empty())
                return "no transaction";
            WalletTransaction& t = *d_.transactions[std::size_t(pick(int(d_.transactions.size())))];
            if (coin())
                changeOneCharacter(t.date);
            else
                t.symbol = t.symbol == QStringLiteral("$") ? QStringLiteral("£") : QStringLiteral("$");
            // For the symbol, "$" turns into "£" and anything else into "$", so a symbol of one
            // character keeps its length.
            return "transaction date or symbol, same length";
        }
        case 4: {
            if (d_.installments.empty() || d_.installments.front()->payments.empty())
                return "no payment";
            InstallmentPayment& p = *d_.installments.front()->payments.back();
            // A payment that has a reference gets one character of it changed; one without has its
            // paid flag flipped. Only the last payment of the first plan is used.
            if (p.paidTxId)
                changeOneCharacter(*p.paidTxId);
            else
                p.isPaid = !p.isPaid;
            return "payment reference or paid, same length";
        }
        default: {
            if (d_.accounts.empty())
                return "no account";
            WalletAccount& a = *d_.accounts.back();
            changeOneCharacter(a.name);
            return "account name, one character in place";
        }
        }
    }

    // New objects and new text buffers with the same content: the document does not change.
    QString replaceWithEqualCopies() {
        // The clone replaces the old object in the same slot, so the address changes while the
        // content and the order stay. This tells a comparison by content from one by pointer.
        if (!d_.transactions.empty()) {
            auto& slot = d_.transactions[std::size_t(pick(int(d_.transactions.size())))];
            slot = slot->clone();
        }
        // Building the text from its characters and length forces a new buffer. A plain QString
        // copy would share the old one, and the case would not be tested.
        if (TaskItem* t = someTask())
            t->title = QString(t->title.constData(), t->title.size());
        return "equal copies";
    }

    // Refers to the caller's data without owning it, so that data must outlive the editor.
    NotebookData& d_;
    std::mt19937 rng_;
};
