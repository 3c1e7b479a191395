/*
 * Keeps the one shared set of page-switching callbacks and enters the notebook after
 * authentication: the document is prepared first, then showNotebook runs if it is set.
 */
#include "account/ui/account_navigation.h"

#include "account/account_flows.h"
#include "sync/velmora_sync.h"

namespace account::ui {

AccountNavigation& AccountNavigation::instance() {
    static AccountNavigation navigation;
    return navigation;
}

void openNotebookAfterAuth(QWidget* from, AuthOutcome outcome, bool english) {
    prepareNotebookAfterAuth(outcome, appSync);
    // Calling an empty std::function would throw, hence the check.
    if (AccountNavigation::instance().showNotebook)
        AccountNavigation::instance().showNotebook(from, english);
}

} // namespace account::ui
