#pragma once

#include <QString>

#include <functional>

class QWidget;
class TarnwickScreenState;

// The dialogs of installment plans: adding a plan, the plan's details with a check row per payment, renaming and
// deleting. Plans are named by id, so a dialog whose plan went away (deleted, or replaced by a sync) does nothing.
namespace wallet::ui {

// "Add Installment / Commitment": account, title, total, payments with their due dates, the sum line.
void showInstallmentDialog(TarnwickScreenState& state, QWidget* context);

// The plan's details: the paid and remaining amounts, one check row per payment (overdue ones in red), and
// Delete, Rename and Done. It follows the screen state while open and closes when its plan is gone.
void showPlanDetails(TarnwickScreenState& state, QWidget* context, const QString& planId);

// Marks a payment paid (at once: books the line, takes the amount) or not paid (after asking "Yes, undo it").
// done(true) runs after the change was made, done(false) when nothing changed.
void setPaymentPaidAsking(TarnwickScreenState& state, QWidget* context, const QString& planId, int index, bool paid,
                          std::function<void(bool changed)> done = {});

// The rename dialog; done runs when it closes.
void renamePlanDialog(TarnwickScreenState& state, QWidget* context, const QString& planId,
                      std::function<void()> done = {});
// Asks, then deletes the plan; done(true) when it was deleted.
void deletePlanAsking(TarnwickScreenState& state, QWidget* context, const QString& planId,
                      std::function<void(bool deleted)> done = {});

} // namespace wallet::ui
