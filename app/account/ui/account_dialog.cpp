/*
 * Shows the account form in a dialog and carries its result over to the next notebook screen. The
 * form's outcome goes into a shared slot, the dialog closes, and the handler of its finished
 * signal reads the slot. An empty slot means that nothing is reopened and the present screen
 * stays.
 */
#include "account/ui/account_dialog.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "account/ui/account_navigation.h"
#include "core/app_storage.h"
#include "core/bilingual.h"
#include "core/ui/paper_dialog.h"
#include "sync/velmora_sync.h"

#include <QPointer>
#include <QVBoxLayout>

namespace account::ui {

namespace {
constexpr int kDialogWidth = 520;
} // namespace

void showAccountDialog(QWidget* screen, std::function<void()> beforeReopen, bool english, bool signup) {
    auto* dialog = new PaperDialog(screen, textDirection(english));
    dialog->setObjectName(QStringLiteral("accountDialog"));
    setCardWidth(dialog, kDialogWidth);
    auto* form = new AccountForm(english, signup, appSync, [] { return AppStorage::hasUserData(); });
    dialog->body()->addWidget(form);
    // Shared by the two handlers below, which run after this function has returned.
    auto outcome = std::make_shared<std::optional<AuthOutcome>>();
    QPointer<AccountForm> formGuard(form);
    form->setBackAction([dialog] { dialog->reject(); });
    QObject::connect(form, &AccountForm::finished, dialog, [dialog, outcome](AuthOutcome chosen) {
        *outcome = chosen;
        // Comes after the slot is filled, because closing leads to the handler that reads it.
        dialog->accept();
    });
    QPointer<QWidget> guard(screen);
    QObject::connect(dialog, &PaperDialog::finished, screen,
                     [guard, formGuard, outcome, beforeReopen = std::move(beforeReopen), english](bool) {
                         // Closed while the question about the device's data was open: the device is already
                         // signed in and keeps its data in the account, as "merge" does.
                         if (!*outcome && formGuard && formGuard->view() == AccountForm::View::DeviceData)
                             *outcome = AuthOutcome::loggedInMerge;
                         if (!*outcome || !guard)
                             return;
                         // Runs before the new screen opens, so that the old one has saved and no
                         // longer writes to the document.
                         if (beforeReopen)
                             beforeReopen();
                         openNotebookAfterAuth(guard, **outcome, english);
                     });
    dialog->open();
}

} // namespace account::ui
