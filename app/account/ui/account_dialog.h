#pragma once

#include <functional>

class QWidget;

namespace account::ui {

// The account form in a dialog over the notebook (520 wide), for creating an account or signing in from the
// side menu or the sync badge. When the form ends with an outcome and the notebook screen is still there,
// beforeReopen runs (the screen saves and stops saving) and a new notebook screen opens for the outcome. Its
// back action closes the dialog without one.
void showAccountDialog(QWidget* screen, std::function<void()> beforeReopen, bool english, bool signup);

} // namespace account::ui
