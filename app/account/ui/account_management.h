#pragma once

#include <qcoro/qcorotask.h>

class QWidget;
class TarnwickScreenState;

// What the user does about the account from inside the notebook: create an account or sign in, sign out, delete
// the account, edit the profile and look into the server's trash. `screen` is the notebook screen widget and
// `state` its state; each operation checks that the screen is still there after every wait.
namespace account::ui {

// The account dialog; after a sign-in or sign-up the notebook reopens over the reloaded document.
void openAccount(QWidget* screen, TarnwickScreenState& state, bool signup);
// One last pass, the question (with a warning and a red button while changes are not uploaded), then the
// sign-out, the document emptied down to its settings and the welcome screen.
QCoro::Task<> signOut(QWidget* screen, TarnwickScreenState& state);
// Replaces every page by the welcome screen in the given language.
void goToWelcome(QWidget* screen, bool english);
// Deleting the account, confirmed by a current authenticator code.
void deleteAccountDialog(QWidget* screen, TarnwickScreenState& state);
// The display name and whether others see the username, with a live preview.
void profileDialog(QWidget* screen, TarnwickScreenState& state);
// The server's trash with a Restore button per item.
void showTrash(QWidget* screen, TarnwickScreenState& state);

} // namespace account::ui
