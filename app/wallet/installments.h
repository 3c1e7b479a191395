#pragma once

#include "wallet/texts.h"

#include <QString>

#include <optional>

struct NotebookData;
struct InstallmentPlan;

// Installment plans: paying a payment and taking the payment back. Used by the planner's reminders and by the
// plan details.
namespace wallet {

// The first plan with that id, or null (also for none).
InstallmentPlan* planById(const NotebookData& data, const std::optional<QString>& id);

// Marks payment `index` of the plan paid or not paid. Paying books an installment line at the front of the
// history (labels in the language of the moment, dated `date`) and takes the amount from the plan's account;
// taking it back removes that line and returns the amount. The balance follows the payment's amount even when
// the line is gone, and nothing changes for a plan whose account no longer exists. False when the payment
// already had that state or the index is outside the plan. Un-paying asks first: see unpayQuestion.
bool setPaymentPaid(NotebookData& data, InstallmentPlan& plan, int index, bool paid, bool english,
                    const QString& date);

// The question asked before a payment goes back to not paid, and its confirming button.
Bilingual unpayQuestion(const NotebookData& data, const InstallmentPlan& plan, int index);
Bilingual unpayConfirmLabel();

} // namespace wallet
