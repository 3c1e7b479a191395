#pragma once

#include "core/local_date_time.h"
#include "core/payment_reminders.h"
#include "wallet/texts.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

struct NotebookData;
struct InstallmentPlan;
struct InstallmentPayment;

// Installment plans: a debt paid in parts from one account. Each payment has a reminder on the planner page of
// its due day; paying books an installment line and takes the amount from the account, un-paying gives it back.
// Used by the plan views, the planner's reminders and the report.
namespace wallet {

// Derived values, always computed from the payments (the stored total is only what was entered).
int paidCount(const InstallmentPlan& plan);
double paidAmount(const InstallmentPlan& plan);      // paid payments, in list order, from 0.0
double remainingAmount(const InstallmentPlan& plan); // unpaid payments, in list order, from 0.0
// The unpaid payment due first (earlier in the list among equal due dates), or null when all are paid.
const InstallmentPayment* nextUnpaid(const InstallmentPlan& plan);

// The symbol of the plan's account currency; empty when no account has the plan's account name.
QString planSymbol(const NotebookData& data, const InstallmentPlan& plan);

// Unpaid and due on a day strictly before today (a payment due today is not overdue).
bool isOverdue(const InstallmentPayment& payment, const QDate& today);
bool hasOverdue(const InstallmentPlan& plan, const QDate& today);

// Fully paid wins over overdue, overdue over open.
enum class PlanState { Open, Overdue, FullyPaid };
PlanState planState(const InstallmentPlan& plan, const QDate& today);
// paidCount / number of payments; 0 for a plan without payments.
double planProgress(const InstallmentPlan& plan);

// "inst_" + milliseconds since the epoch; moved on by a millisecond while another plan holds it.
QString newPlanId(const NotebookData& data);

// The title of a payment's reminder, in the given language: "Installment Due: Car (100.00 $)".
QString reminderTitle(const QString& planTitle, double amount, const QString& symbol, bool english);

// A payment of a plan being made: its amount and due date.
struct PaymentDraft {
    double amount;
    LocalDateTime dueDate;
};

// Appends a plan and one urgent reminder per payment on its due day at 10:00 AM, titled in the language of the
// moment. No transaction is booked and no balance changes.
InstallmentPlan& addPlan(NotebookData& data, const QString& title, const QString& accountName, double total,
                         const std::vector<PaymentDraft>& payments, bool english);

// Marks payment `index` of the plan paid or not paid. Paying books an installment line at the front of the
// history (labels in the language of the moment, dated `date`) and takes the amount from the plan's account;
// taking it back removes that line and returns the amount. The balance follows the payment's amount even when
// the line is gone, and nothing changes for a plan whose account no longer exists. False when the payment
// already had that state or the index is outside the plan. Un-paying asks first: see unpayQuestion.
bool setPaymentPaid(NotebookData& data, InstallmentPlan& plan, int index, bool paid, bool english, const QString& date);

// The question asked before a payment goes back to not paid, and its confirming button.
Bilingual unpayQuestion(const NotebookData& data, const InstallmentPlan& plan, int index);
Bilingual unpayConfirmLabel();

// Gives the plan the trimmed title and rebuilds the titles of its reminders (in the given language). The titles of
// lines already booked stay.
void renamePlan(NotebookData& data, InstallmentPlan& plan, const QString& newTitle, bool english);

// The confirmation text of deleting a plan, with how many payments were paid and how many reminders go.
Bilingual deletePlanMessage(const InstallmentPlan& plan);
// Removes the plan: reminders of unpaid payments (and reminders pointing at no payment) go, reminders of paid
// payments stay as ordinary appointments, and the booked lines stay in the history with their balance effects.
void deletePlan(NotebookData& data, const InstallmentPlan& plan);

// Texts of the plan box and the plan details.
Bilingual planBoxSummary(const NotebookData& data, const InstallmentPlan& plan); // "Paid 1 of 3 • Left 200.00 $"
Bilingual planStateLine(const InstallmentPlan& plan, const QDate& today);        // "✅ Fully paid", "Next: 1/5/2026"
Bilingual planDetailsSummary(const NotebookData& data, const InstallmentPlan& plan);
Bilingual paymentRowText(const NotebookData& data, const InstallmentPlan& plan, int index); // "Payment 2: 100.00 $"
Bilingual paymentRowDue(const InstallmentPlan& plan, int index, const QDate& today);        // "Due 1/5/2026"

namespace warnings {
inline Bilingual installmentTitleEmpty() {
    return {QStringLiteral("⚠️ اكتب اسم القسط"), QStringLiteral("⚠️ Enter the installment title")};
}
} // namespace warnings

} // namespace wallet
