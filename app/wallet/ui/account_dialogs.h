#pragma once

#include <QPoint>
#include <QString>

class QWidget;
class TarnwickScreenState;

// Dialogs and menus of accounts and of the savings box.
namespace wallet::ui {

void showAddAccountDialog(TarnwickScreenState& state, QWidget* context);
// The card's menu: Edit (rename) and Delete.
void showAccountMenu(TarnwickScreenState& state, QWidget* context, const QString& accountId, const QPoint& globalPos);
void showRenameAccountDialog(TarnwickScreenState& state, QWidget* context, const QString& accountId);
// Warns on the last account; otherwise asks with the counts of what goes with it.
void confirmDeleteAccount(TarnwickScreenState& state, QWidget* context, const QString& accountId);

// The savings box's menu: move to, withdraw, add a currency, and remove an empty one when that is possible.
void showSavingsMenu(TarnwickScreenState& state, QWidget* context, const QPoint& globalPos);
void showAddSavingsCurrencyDialog(TarnwickScreenState& state, QWidget* context);
void showRemoveEmptySavingsDialog(TarnwickScreenState& state, QWidget* context);

} // namespace wallet::ui
