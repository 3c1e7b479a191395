#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TarnwickScreenState;
struct InstallmentPlan;

// The dialogs that move money (expense, deposit, transfer) and the history line's menu, edit and delete.
// Each validates in field order, warns and stays open on bad input, and changes the notebook in one setState.
namespace wallet::ui {

void showExpenseDialog(TarnwickScreenState& state, QWidget* context);
void showDepositDialog(TarnwickScreenState& state, QWidget* context);
// from/to are refs; unknown refs fall back to the first ones. amount prefills the amount sent.
void showTransferDialog(TarnwickScreenState& state, QWidget* context, std::optional<double> amount = std::nullopt,
                        const std::optional<QString>& from = std::nullopt,
                        const std::optional<QString>& to = std::nullopt);

// The menu of a history line at the click position. A line that paid an installment offers only "Open
// installment" (through openPlan); others offer Edit (when editable) and Delete.
void showHistoryMenu(TarnwickScreenState& state, QWidget* context, const QString& txId, const QPoint& globalPos,
                     std::function<void(const QString& planId)> openPlan = {});
void showEditTransactionDialog(TarnwickScreenState& state, QWidget* context, const QString& txId);
void confirmDeleteTransaction(TarnwickScreenState& state, QWidget* context, const QString& txId);

} // namespace wallet::ui
