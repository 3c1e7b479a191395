/*
 * Derives figures and texts from an installment plan's payments and keeps three stores in step:
 * the plans, the planner's appointments and the booked transactions. addPlan creates a plan and
 * ties each reminder to it by plan id and position in the payment list; renamePlan and deletePlan
 * find the reminders again through that pair. Positions therefore have to stay stable for as long
 * as the plan exists. setPaymentPaid is where a payment changes state, moving the transaction, the
 * account balance and the paid flag together. Counts, sums, states and display lines are
 * recomputed from the payments on each call.
 */
#include "wallet/installments.h"

#include "core/clock.h"
#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"

#include <QSet>

#include <algorithm>

namespace wallet {

namespace {

// Turns the position stored in a reminder into its payment. An absent, negative or too large index
// gives null, which renamePlan treats as nothing to retitle and deletePlan as a reminder to drop.
const InstallmentPayment* paymentAt(const InstallmentPlan& plan, std::optional<int> index) {
    if (!index || *index < 0 || std::size_t(*index) >= plan.payments.size())
        return nullptr;
    return plan.payments[std::size_t(*index)].get();
}

} // namespace

int paidCount(const InstallmentPlan& plan) {
    return int(std::count_if(plan.payments.begin(), plan.payments.end(), [](const auto& p) { return p->isPaid; }));
}

double paidAmount(const InstallmentPlan& plan) {
    double sum = 0.0;
    for (const auto& payment : plan.payments)
        if (payment->isPaid)
            sum += payment->amount;
    return sum;
}

// Sums the unpaid payments instead of subtracting from the plan's total, because the form accepts
// payments that miss the typed total by less than 0.01.
double remainingAmount(const InstallmentPlan& plan) {
    double sum = 0.0;
    for (const auto& payment : plan.payments)
        if (!payment->isPaid)
            sum += payment->amount;
    return sum;
}

// One pass that keeps the earliest unpaid payment so far. With 5 March unpaid, 1 March paid and 3
// March unpaid, it takes the 5th, skips the 1st and ends on the 3rd. Null also comes back for a
// plan without payments.
const InstallmentPayment* nextUnpaid(const InstallmentPlan& plan) {
    const InstallmentPayment* next = nullptr;
    for (const auto& payment : plan.payments)
        if (!payment->isPaid && (!next || payment->dueDate < next->dueDate))
            next = payment.get();
    return next;
}

QString planSymbol(const NotebookData& data, const InstallmentPlan& plan) {
    const WalletAccount* account = accountByName(data, plan.accountName);
    return account ? account->currency->symbol : QString();
}

// The time of day is dropped: a payment due yesterday at 23:00 is overdue from midnight on, while
// one due today at 00:00 is not.
bool isOverdue(const InstallmentPayment& payment, const QDate& today) {
    return !payment.isPaid && payment.dueDate.date() < today;
}

bool hasOverdue(const InstallmentPlan& plan, const QDate& today) {
    return std::any_of(plan.payments.begin(), plan.payments.end(),
                       [&](const auto& payment) { return isOverdue(*payment, today); });
}

// A plan without payments has no unpaid one either, so it comes out as FullyPaid.
PlanState planState(const InstallmentPlan& plan, const QDate& today) {
    if (!nextUnpaid(plan))
        return PlanState::FullyPaid;
    return hasOverdue(plan, today) ? PlanState::Overdue : PlanState::Open;
}

// Both counts are cast to double because integer division would give 0 until the last payment: 1
// of 3 paid gives about 0.33. The empty check avoids 0/0.
double planProgress(const InstallmentPlan& plan) {
    return plan.payments.empty() ? 0.0 : double(paidCount(plan)) / double(plan.payments.size());
}

// Collects the ids in use, then counts up from the current time until one is free. If the clock
// reads 1000 and inst_1000 and inst_1001 are taken, the result is inst_1002. Two plans made within
// the same millisecond thus stay distinct.
QString newPlanId(const NotebookData& data) {
    QSet<QString> taken;
    for (const auto& plan : data.installments)
        taken.insert(plan->id);
    qint64 millis = Clock::nowEpochMillis();
    QString id = QStringLiteral("inst_%1").arg(millis);
    while (taken.contains(id))
        id = QStringLiteral("inst_%1").arg(++millis);
    return id;
}

QString reminderTitle(const QString& planTitle, double amount, const QString& symbol, bool english) {
    return (pick(english, QStringLiteral("استحقاق قسط"), QStringLiteral("Installment Due"))) + QStringLiteral(": ") +
           planTitle + QStringLiteral(" (") + money(amount, symbol) + u')';
}

InstallmentPlan& addPlan(NotebookData& data, const QString& title, const QString& accountName, double total,
                         const std::vector<PaymentDraft>& drafts, bool english) {
    PaymentList payments;
    for (const PaymentDraft& draft : drafts)
        payments.push_back(std::make_unique<InstallmentPayment>(draft.amount, draft.dueDate, false, std::nullopt));
    // newPlanId runs before the new plan joins the list, so it checks against the existing plans
    // only. The drafts' order becomes the payment order that reminder indexes rely on.
    data.installments.push_back(
        std::make_unique<InstallmentPlan>(newPlanId(data), title.trimmed(), accountName, total, std::move(payments)));
    // The list holds the plan through a unique_ptr, so this reference, also returned to the
    // caller, survives later growth of the list. It ends when deletePlan removes the plan.
    InstallmentPlan& plan = *data.installments.back();
    const QString symbol = planSymbol(data, plan);
    for (std::size_t i = 0; i < plan.payments.size(); ++i) {
        const InstallmentPayment& payment = *plan.payments[i];
        // The reminder stores the plan id and the zero-based position i, the link that paymentAt
        // later resolves.
        data.appointments[dateKey(payment.dueDate.date())].push_back(
            std::make_unique<AppointmentItem>(reminderTitle(plan.title, payment.amount, symbol, english),
                                              QStringLiteral("10:00 AM"), 2, std::nullopt, plan.id, int(i), 0));
    }
    return plan;
}

// Paying and un-paying mirror each other: with a balance of 500 and a payment of 100, paying
// leaves 400 and un-paying restores 500. When the account is not found only the balance step is
// skipped; the transaction and the paid flag still change.
bool setPaymentPaid(NotebookData& data, InstallmentPlan& plan, int index, bool paid, bool english,
                    const QString& date) {
    if (index < 0 || std::size_t(index) >= plan.payments.size())
        return false;
    InstallmentPayment& payment = *plan.payments[std::size_t(index)];
    // Without this check a repeated call would book a second transaction and take the amount
    // twice.
    if (payment.isPaid == paid)
        return false;
    WalletAccount* account = accountByName(data, plan.accountName);
    if (paid) {
        const QString title = (pick(english, QStringLiteral("دفعة قسط"), QStringLiteral("Installment Payment"))) +
                              QStringLiteral(": %1 (%2/%3)").arg(plan.title).arg(index + 1).arg(plan.payments.size());
        auto tx = std::make_unique<WalletTransaction>(
            plan.accountName, payment.amount, date, true, planSymbol(data, plan), title,
            pick(english, QStringLiteral("قسط"), QStringLiteral("Installment")));
        // The id must be read before tx is moved into the history, since tx is null afterwards. It
        // is what un-paying uses to find this transaction.
        payment.paidTxId = tx->id;
        data.transactions.insert(data.transactions.begin(), std::move(tx));
        if (account)
            account->balance -= payment.amount;
        payment.isPaid = true;
    } else {
        // An empty paidTxId equals no transaction id, so nothing is erased in that case.
        std::erase_if(data.transactions, [&](const auto& tx) { return payment.paidTxId == tx->id; });
        if (account)
            account->balance += payment.amount;
        payment.isPaid = false;
        payment.paidTxId.reset();
    }
    return true;
}

// The index must lie inside the plan, as it is used here without a check. Passing all three texts
// to one arg call fills the markers in a single pass, so a title containing "%3" is shown as
// typed.
Bilingual unpayQuestion(const NotebookData& data, const InstallmentPlan& plan, int index) {
    const QString amount = money(plan.payments[std::size_t(index)]->amount, planSymbol(data, plan));
    return {QStringLiteral("هل تريد إعادة الدفعة %1 من \"%2\" إلى غير مدفوعة؟\nسيُعاد مبلغ %3 إلى الحساب.")
                .arg(QString::number(index + 1), plan.title, amount),
            QStringLiteral("Mark payment %1 of \"%2\" as not paid?\n%3 will go back to the account.")
                .arg(QString::number(index + 1), plan.title, amount)};
}

Bilingual unpayConfirmLabel() {
    return {QStringLiteral("نعم، أعِدها"), QStringLiteral("Yes, undo it")};
}

// Reminders are matched by plan id across all days, not looked up by due date. The new title has
// to be set first because the rebuilt texts read it from the plan.
void renamePlan(NotebookData& data, InstallmentPlan& plan, const QString& newTitle, bool english) {
    plan.title = newTitle.trimmed();
    const QString symbol = planSymbol(data, plan);
    for (auto& [key, list] : data.appointments)
        for (auto& appointment : list) {
            if (appointment->planId != plan.id)
                continue;
            if (const InstallmentPayment* payment = paymentAt(plan, appointment->paymentIndex))
                appointment->title = reminderTitle(plan.title, payment->amount, symbol, english);
        }
}

Bilingual deletePlanMessage(const InstallmentPlan& plan) {
    const QString paid = QString::number(paidCount(plan));
    const QString unpaid = QString::number(int(plan.payments.size()) - paidCount(plan));
    return {QStringLiteral("هل تريد حذف القسط \"%1\"؟\nالدفعات المسدَّدة (%2) ستبقى في السجل.\n"
                           "مواعيد الدفعات غير المسدَّدة (%3) ستُحذف من المفكرة.")
                .arg(plan.title, paid, unpaid),
            QStringLiteral("Delete the installment \"%1\"?\nPaid payments (%2) stay in the history.\n"
                           "Reminders for unpaid payments (%3) will be removed.")
                .arg(plan.title, paid, unpaid)};
}

// Works in two steps per day, then drops the plan itself. With payment 1 of 3 paid, the reminders
// of payments 2 and 3 are erased and that of payment 1 is kept.
void deletePlan(NotebookData& data, const InstallmentPlan& plan) {
    for (auto& [key, list] : data.appointments) {
        std::erase_if(list, [&](const auto& appointment) {
            if (appointment->planId != plan.id)
                return false;
            const InstallmentPayment* payment = paymentAt(plan, appointment->paymentIndex);
            return !payment || !payment->isPaid;
        });
        for (auto& appointment : list)
            if (appointment->planId == plan.id) {
                // The kept reminders lose their link, so they no longer refer to a plan that is
                // about to disappear.
                appointment->planId.reset();
                appointment->paymentIndex.reset();
            }
    }
    // This destroys the object behind the plan parameter, so it comes last; the caller's reference
    // is invalid afterwards.
    std::erase_if(data.installments, [&](const auto& p) { return p.get() == &plan; });
}

Bilingual planBoxSummary(const NotebookData& data, const InstallmentPlan& plan) {
    const QString paid = QString::number(paidCount(plan));
    const QString count = QString::number(plan.payments.size());
    const QString left = money(remainingAmount(plan), planSymbol(data, plan));
    return {QStringLiteral("مدفوع %1 من %2 • المتبقي %3").arg(paid, count, left),
            QStringLiteral("Paid %1 of %2 • Left %3").arg(paid, count, left)};
}

// Checks in the same order as planState. The last case is reached only with an unpaid payment due
// today or later, so next is not null there.
Bilingual planStateLine(const InstallmentPlan& plan, const QDate& today) {
    const InstallmentPayment* next = nextUnpaid(plan);
    if (!next)
        return {QStringLiteral("✅ اكتمل القسط"), QStringLiteral("✅ Fully paid")};
    if (hasOverdue(plan, today))
        return {QStringLiteral("⚠️ توجد دفعة متأخرة!"),
                QStringLiteral("⚠️ A payment is overdue!")};
    const QString due = fmtDate(next->dueDate.date());
    return {QStringLiteral("الدفعة القادمة: ") + due, QStringLiteral("Next: ") + due};
}

Bilingual planDetailsSummary(const NotebookData& data, const InstallmentPlan& plan) {
    const QString symbol = planSymbol(data, plan);
    const QString paid = money(paidAmount(plan), symbol);
    const QString left = money(remainingAmount(plan), symbol);
    return {QStringLiteral("الحساب: %1\nالمدفوع: %2  •  الباقي: %3").arg(plan.accountName, paid, left),
            QStringLiteral("Account: %1\nPaid: %2  •  Remaining: %3").arg(plan.accountName, paid, left)};
}

Bilingual paymentRowText(const NotebookData& data, const InstallmentPlan& plan, int index) {
    const QString text = QStringLiteral(" %1: %2").arg(
        QString::number(index + 1), money(plan.payments[std::size_t(index)]->amount, planSymbol(data, plan)));
    return {QStringLiteral("الدفعة") + text, QStringLiteral("Payment") + text};
}

// Takes a zero-based index that must be inside the plan. A paid payment shows as paid even when
// its due day has passed.
Bilingual paymentRowDue(const InstallmentPlan& plan, int index, const QDate& today) {
    const InstallmentPayment& payment = *plan.payments[std::size_t(index)];
    const QString due = fmtDate(payment.dueDate.date());
    if (payment.isPaid)
        return {QStringLiteral("✅ مدفوعة • موعدها ") + due, QStringLiteral("✅ Paid • due ") + due};
    if (isOverdue(payment, today))
        return {QStringLiteral("⚠️ متأخرة! كان موعدها ") + due,
                QStringLiteral("⚠️ Overdue! Was due ") + due};
    return {QStringLiteral("موعدها ") + due, QStringLiteral("Due ") + due};
}

} // namespace wallet
