/*
 * Turns the notebook's records into ordered JSON and back, makes their ids, and keeps a task
 * group's done state in step with its subtasks. Reading goes through the templates of
 * record_reader.h over a NlohmannView, while writing is done by the toJson methods here, so the
 * keys and defaults of the two sides must agree. Several keys are left out when they hold what the
 * reader assumes for a missing key. The id counter is atomic and the pool pointer is per thread,
 * because records may be read on several threads at once.
 */
#include "core/records.h"

#include "core/clock.h"
#include "core/json_view_nlohmann.h"
#include "core/record_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

using nlohmann::ordered_json;

namespace {
// Records may be read on several threads at once (a large document is read in parallel).
std::atomic<quint64> g_idCounter{0};

// The counter separates ids made within the same microsecond; it starts again at 0 with each run,
// where the time tells the ids apart. At 1700000000000000 with the counter at 7 the suffix is
// "1700000000000000_7".
QString nextIdSuffix() {
    return QString::number(Clock::nowEpochMicros()) + QLatin1Char('_') + QString::number(g_idCounter.fetch_add(1));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// JSON has no NaN or infinity (nlohmann would write null, which no reader takes as an amount): write 0.0.
double number(double v) {
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

// Returned by reference so that TextPool's constructor and destructor can set it. The destructor
// puts the outer pool back, so nested pools must close in reverse order. A pool opened on one
// thread is not seen by another.
record_reader::TextPool*& record_reader::TextPool::current() {
    static thread_local TextPool* pool = nullptr;
    return pool;
}

QString newItemId(const QString& prefix) {
    return prefix + QLatin1Char('_') + nextIdSuffix();
}
QString newTxId() {
    return QStringLiteral("tx_") + nextIdSuffix();
}

// Both conditions must hold: the type matches as a whole, the title by its beginning, both
// case-sensitively. Type "Installment" with title "Installment Plan 3" matches; type "installment"
// does not.
bool isLegacyInstallmentLine(const QString& type, const QString& title) {
    const bool installmentType = type == u"قسط" || type == u"Installment";
    return installmentType && (title.startsWith(u"جدولة قسط") || title.startsWith(u"Installment Plan"));
}

// --- TaskItem ---------------------------------------------------------------------------------------------

TaskItem::TaskItem(QString title, QString priority, std::optional<QString> id, bool isDone, TaskList subtasks,
                   std::optional<QString> doneKey)
    : title(std::move(title)), priority(std::move(priority)), isDone(isDone), subtasks(std::move(subtasks)),
      doneKey(std::move(doneKey)), id(id ? std::move(*id) : newItemId(QStringLiteral("t"))) {}

// Looks one level down: a subtask that is itself a group counts by its own flag, which is not
// worked out again here.
int TaskItem::doneSubtasks() const {
    return int(std::count_if(subtasks.begin(), subtasks.end(), [](const auto& t) { return t->isDone; }));
}

// Call after the subtasks' flags have changed, as the result is taken from them.
void TaskItem::refreshGroupDone(const QString& todayKey) {
    // Without this return a plain task would compare 0 with 0 and be marked done.
    if (subtasks.empty())
        return;
    const bool allDone = doneSubtasks() == int(subtasks.size());
    if (allDone) {
        // A group already done keeps its first day: done under key A and refreshed under key B, it
        // still holds A.
        if (!isDone) {
            isDone = true;
            doneKey = todayKey;
        }
    } else {
        // Clearing the key too lets the next completion record its own day.
        isDone = false;
        doneKey.reset();
    }
}

std::unique_ptr<TaskItem> TaskItem::clone() const {
    TaskList inside;
    inside.reserve(subtasks.size());
    for (const auto& t : subtasks)
        inside.push_back(t->clone());
    // Passing the id keeps it; without one the constructor would make a new id.
    return std::make_unique<TaskItem>(title, priority, id, isDone, std::move(inside), doneKey);
}

ordered_json TaskItem::toJson() const {
    ordered_json j = ordered_json::object();
    j["id"] = utf8(id);
    j["title"] = utf8(title);
    j["priority"] = utf8(priority);
    j["isDone"] = isDone;
    if (!subtasks.empty()) {
        ordered_json list = ordered_json::array();
        for (const auto& t : subtasks)
            list.push_back(t->toJson());
        j["subtasks"] = std::move(list);
    }
    if (doneKey)
        j["doneKey"] = utf8(*doneKey);
    return j;
}

// A missing or null id gets a fresh one, so reading the same JSON twice then gives two different
// ids. A missing title or priority throws RecordTypeError.
std::unique_ptr<TaskItem> TaskItem::fromJson(const ordered_json& json) {
    return record_reader::readTask(NlohmannView(json));
}

// --- AppointmentItem --------------------------------------------------------------------------------------

AppointmentItem::AppointmentItem(QString title, QString hourSlot, int level, std::optional<QString> id,
                                 std::optional<QString> planId, std::optional<int> paymentIndex, int minute)
    : title(std::move(title)), hourSlot(std::move(hourSlot)), level(level), planId(std::move(planId)),
      paymentIndex(paymentIndex), minute(minute), id(id ? std::move(*id) : newItemId(QStringLiteral("a"))) {}

ordered_json AppointmentItem::toJson() const {
    ordered_json j = ordered_json::object();
    j["id"] = utf8(id);
    j["title"] = utf8(title);
    j["hourSlot"] = utf8(hourSlot);
    j["level"] = level;
    // The reader takes a missing minute as 0.
    if (minute != 0)
        j["minute"] = minute;
    if (planId)
        j["planId"] = utf8(*planId);
    // Tests presence, not value: index 0 is written.
    if (paymentIndex)
        j["paymentIndex"] = *paymentIndex;
    return j;
}

std::unique_ptr<AppointmentItem> AppointmentItem::fromJson(const ordered_json& json) {
    return record_reader::readAppointment(NlohmannView(json));
}

// --- WalletAccount ----------------------------------------------------------------------------------------

ordered_json WalletAccount::toJson() const {
    ordered_json j = ordered_json::object();
    j["id"] = utf8(id);
    j["name"] = utf8(name);
    // Only the code is stored, and readAccount finds the currency again by it; the pointer must be
    // set here.
    j["currency"] = utf8(currency->code);
    j["balance"] = number(balance);
    return j;
}

std::unique_ptr<WalletAccount> WalletAccount::fromJson(const ordered_json& json) {
    return record_reader::readAccount(NlohmannView(json));
}

// --- WalletTransaction ------------------------------------------------------------------------------------

WalletTransaction::WalletTransaction(QString accountName, double amount, QString date, bool isExpense, QString symbol,
                                     QString title, QString type, std::optional<QString> id, bool countsInBalance,
                                     std::optional<QString> toRef, std::optional<double> toAmount,
                                     std::optional<QString> toSymbol)
    : id(id ? std::move(*id) : newTxId()), title(std::move(title)), accountName(std::move(accountName)), amount(amount),
      symbol(std::move(symbol)), isExpense(isExpense), type(std::move(type)), date(std::move(date)),
      countsInBalance(countsInBalance), toRef(std::move(toRef)), toAmount(toAmount), toSymbol(std::move(toSymbol)) {}

ordered_json WalletTransaction::toJson() const {
    ordered_json j = ordered_json::object();
    j["id"] = utf8(id);
    j["title"] = utf8(title);
    j["accountName"] = utf8(accountName);
    j["amount"] = number(amount);
    j["symbol"] = utf8(symbol);
    j["isExpense"] = isExpense;
    j["type"] = utf8(type);
    j["date"] = utf8(date);
    // Only false is written, since the reader takes a missing key as true, except for legacy
    // installment lines.
    if (!countsInBalance)
        j["countsInBalance"] = false;
    if (toRef)
        j["toRef"] = utf8(*toRef);
    if (toAmount)
        j["toAmount"] = number(*toAmount);
    if (toSymbol)
        j["toSymbol"] = utf8(*toSymbol);
    return j;
}

std::unique_ptr<WalletTransaction> WalletTransaction::fromJson(const ordered_json& json) {
    return record_reader::readTransaction(NlohmannView(json));
}

// --- InstallmentPlan / InstallmentPayment ----------------------------------------------------------------

std::unique_ptr<InstallmentPlan> InstallmentPlan::clone() const {
    PaymentList copies;
    copies.reserve(payments.size());
    for (const auto& p : payments)
        copies.push_back(p->clone());
    return std::make_unique<InstallmentPlan>(id, title, accountName, totalAmount, std::move(copies));
}

ordered_json InstallmentPlan::toJson() const {
    ordered_json j = ordered_json::object();
    j["id"] = utf8(id);
    j["title"] = utf8(title);
    j["accountName"] = utf8(accountName);
    j["totalAmount"] = number(totalAmount);
    // Written even when empty, unlike a task's subtasks, because readPlan throws when the key is
    // missing.
    ordered_json list = ordered_json::array();
    for (const auto& p : payments)
        list.push_back(p->toJson());
    j["payments"] = std::move(list);
    return j;
}

// One unreadable payment fails the whole plan, as its exception passes through readPlan.
std::unique_ptr<InstallmentPlan> InstallmentPlan::fromJson(const ordered_json& json) {
    return record_reader::readPlan(NlohmannView(json));
}

ordered_json InstallmentPayment::toJson() const {
    ordered_json j = ordered_json::object();
    j["amount"] = number(amount);
    j["dueDate"] = utf8(dueDate.toIsoString());
    j["isPaid"] = isPaid;
    if (paidTxId)
        j["paidTxId"] = utf8(*paidTxId);
    return j;
}

// Only a literal true reads as paid; 1 or "true" gives an unpaid payment.
std::unique_ptr<InstallmentPayment> InstallmentPayment::fromJson(const ordered_json& json) {
    return record_reader::readPayment(NlohmannView(json));
}
