#pragma once

#include <QString>

#include <optional>

struct NotebookData;
struct AppointmentItem;
struct InstallmentPlan;

// The link between an installment plan's payments and the appointments that remind of them. The wallet makes
// the reminders when a plan is added and keeps them in step; the planner draws them and offers paying from them.
// Both read the link here, so neither domain needs the other.

// The first plan with that id, or null (also for none).
InstallmentPlan* planById(const NotebookData& data, const std::optional<QString>& id);

// An appointment that reminds of an existing payment of an existing plan.
struct PaymentReminder {
    InstallmentPlan* plan = nullptr;
    int paymentIndex = 0;
    bool paid() const;
};

// The reminder an appointment stands for; nothing for an ordinary appointment, a deleted plan or a payment
// index outside the plan (those are drawn and offered as ordinary appointments).
std::optional<PaymentReminder> reminderOf(const NotebookData& data, const AppointmentItem& item);
