/*
 * Builds notebook data where payment i of one installment plan and the reminder for it share the
 * same index, so a test can go from either to the other.
 */
#pragma once

#include "core/notebook_data.h"

#include <QString>

// A plan of three payments from "Main" (a dollar account with 500) and the reminders on their days.
struct PlanFixture {
    NotebookData data;
    InstallmentPlan* plan;
    PlanFixture() {
        data.accounts.push_back(std::make_unique<WalletAccount>("acc_1", "Main", usDollar(), 500.0));
        PaymentList payments;
        for (int i = 0; i < 3; ++i)
            payments.push_back(
                std::make_unique<InstallmentPayment>(100.0, LocalDateTime(2026, 4 + i, 1), false, std::nullopt));
        data.installments.push_back(
            std::make_unique<InstallmentPlan>("inst_1", "Car", "Main", 300.0, std::move(payments)));
        // Stays valid as the list grows, because the list owns the plan through a unique_ptr.
        plan = data.installments.back().get();
        for (int i = 0; i < 3; ++i)
            data.appointments[QStringLiteral("2026-%1-1").arg(4 + i)].push_back(std::make_unique<AppointmentItem>(
                "Installment Due: Car (100.00 $)", "10:00 AM", 2, std::nullopt, "inst_1", i));
    }
    // Needs i from 0 to 2; i = 1 looks up "2026-5-1", without leading zeros.
    AppointmentItem& reminder(int i) { return *data.appointments[QStringLiteral("2026-%1-1").arg(4 + i)].front(); }
};
