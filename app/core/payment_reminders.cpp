/*
 * Turns the plan id and payment index stored in an appointment into a pointer to the notebook's
 * own plan, so paid state is read live, not copied.
 */
#include "core/payment_reminders.h"

#include "core/notebook_data.h"
#include "core/records.h"

InstallmentPlan* planById(const NotebookData& data, const std::optional<QString>& id) {
    if (!id)
        return nullptr;
    for (const auto& plan : data.installments)
        if (plan->id == *id)
            return plan.get();
    return nullptr;
}

bool PaymentReminder::paid() const {
    // Nothing is checked here: reminderOf() did that, so a reminder must not outlive its plan or a
    // shrinking of the payments.
    return plan->payments[std::size_t(paymentIndex)]->isPaid;
}

std::optional<PaymentReminder> reminderOf(const NotebookData& data, const AppointmentItem& item) {
    if (!item.planId || !item.paymentIndex)
        return std::nullopt;
    InstallmentPlan* plan = planById(data, item.planId);
    const int index = *item.paymentIndex;
    // With three payments, indexes 0 to 2 pass and 3 yields nothing.
    if (!plan || index < 0 || std::size_t(index) >= plan->payments.size())
        return std::nullopt;
    return PaymentReminder{plan, index};
}
