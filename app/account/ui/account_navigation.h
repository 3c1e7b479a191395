#pragma once

#include "account/account_rules.h"

#include <functional>

class QWidget;

namespace account::ui {

// How the account screens leave for another page of the window. The app root fills these in (it knows the
// notebook screen); each replaces every page of the window that holds `from`, after the current event, so the
// widget asking may still be on the call stack. Unset, they do nothing.
struct AccountNavigation {
    std::function<void(QWidget* from, bool english)> showNotebook;
    std::function<void(QWidget* from, bool english)> showWelcome;

    static AccountNavigation& instance();
};

// The common way into the notebook after the welcome screen or the account form: the document is prepared for
// the outcome (set aside, merge flag), read again from disk, and a new notebook screen replaces every page.
void openNotebookAfterAuth(QWidget* from, AuthOutcome outcome, bool english);

} // namespace account::ui
