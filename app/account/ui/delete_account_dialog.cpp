// Deleting the account for good, confirmed by a current authenticator code.

#include "account/account_flows.h"
#include "account/ui/account_controls.h"
#include "account/ui/account_management.h"
#include "core/bilingual.h"
#include "core/screen_state.h"
#include "core/ui/fields.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "sync/auth_error_text.h"
#include "sync/velmora_sync.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace account::ui {

namespace {

// The widgets of one open dialog, shared between the click handler and the coroutine through a
// shared_ptr. The struct can outlive the dialog, and the raw pointers belong to children of that
// dialog, so they may be used only while `dialog` is not null.
struct DeleteDialog {
    QPointer<PaperDialog> dialog;
    AccountField* code = nullptr;
    QLabel* error = nullptr;
    QPushButton* cancel = nullptr;
    MainButton* confirm = nullptr;

    void setBusy(bool busy) {
        cancel->setEnabled(!busy);
        confirm->setBusy(busy);
    }
    // nullopt clears the line and hides it, so an old message does not stay while a new attempt
    // runs.
    void showError(const std::optional<QString>& text) {
        error->setText(text.value_or(QString()));
        error->setVisible(text.has_value());
    }
};

// The parameters are taken by value so that they live in the coroutine's frame across the wait;
// the dialog, the screen and the state may each disappear meanwhile and are checked separately
// afterwards. A failure leaves the dialog open for another code, and the local data is touched
// only after the server call has succeeded.
QCoro::Task<> confirmDeletion(std::shared_ptr<DeleteDialog> d, QPointer<QWidget> screen,
                              QPointer<TarnwickScreenState> state) {
    QPointer<VelmoraSync> sync(appSync);
    if (!sync || !d->dialog)
        co_return;
    d->setBusy(true);
    d->showError(std::nullopt);
    // The exception is kept and handled below the try block, so that both outcomes continue from
    // one place.
    std::exception_ptr failure;
    try {
        co_await sync->deleteAccount(d->code->text());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (d->dialog) {
            d->setBusy(false);
            // With the state gone the language flag is false, which selects the Arabic text.
            d->showError(authErrorText(failure, state && state->isEnglish()));
        }
        co_return;
    }
    // Saving is suspended before the notebook is emptied; in the other order a save from the
    // screen still open could write the old document back.
    if (state)
        state->suspendPersist = true;
    // Runs even when the dialog or the screen has gone, because by now the account no longer
    // exists on the server.
    emptyNotebookKeepSettings();
    if (d->dialog)
        d->dialog->accept();
    if (screen && state)
        goToWelcome(screen, state->isEnglish());
}

} // namespace

// Builds the dialog and returns at once; the deletion itself happens in confirmDeletion when the
// red button is clicked. Without a sync engine no dialog opens.
void deleteAccountDialog(QWidget* screen, TarnwickScreenState& state) {
    if (!appSync)
        return;
    const bool english = state.isEnglish();
    auto t = [english](const QString& ar, const QString& en) { return pick(english, ar, en); };
    const QString username = appSync->username.value_or(QString());
    auto d = std::make_shared<DeleteDialog>();
    d->dialog = new PaperDialog(screen, textDirection(english));
    PaperDialog* dialog = d->dialog;
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    setCardWidth(dialog, 440);
    dialog->setTitle(lineIconPixmap(LineIcon::Warning, palette::danger, 24),
                     t(QStringLiteral("حذف الحساب نهائياً"), QStringLiteral("Delete account permanently")));
    dialog->setTitleInk(palette::danger);
    auto* text = bodyText(
        t(QStringLiteral("سيتم حذف حسابك (@") + username +
              QStringLiteral(") وكل بياناته من الخادم، ولا يمكن التراجع عن ذلك. للتأكيد اكتب الرمز الحالي من Google "
                             "Authenticator."),
          QStringLiteral("Your account (@") + username +
              QStringLiteral(") and all its data will be deleted from the server. This cannot be undone. Type the "
                             "current Google Authenticator code to confirm.")),
        dialog);
    d->code = new AccountField(AccountIcon::Pin,
                               t(QStringLiteral("الرمز (6 أرقام)"), QStringLiteral("Code (6 digits)")), dialog);
    d->code->setObjectName(QStringLiteral("codeField"));
    d->code->useCodeLook(20);
    d->error = errorLine(dialog);
    dialog->body()->addWidget(text);
    dialog->body()->addWidget(d->code);
    dialog->body()->addWidget(d->error);
    d->cancel = dialog->addCancelButton(english);
    d->cancel->setObjectName(QStringLiteral("cancelButton"));
    d->confirm =
        new MainButton(t(QStringLiteral("احذف حسابي"), QStringLiteral("Delete my account")), dialog, palette::danger);
    d->confirm->setObjectName(QStringLiteral("deleteButton"));
    d->confirm->setDefault(true);
    dialog->addButton(d->confirm);
    // The click can come long after this function has returned, so the handler gets guarded
    // pointers instead of the raw screen and the reference to the state.
    QPointer<QWidget> screenGuard(screen);
    QPointer<TarnwickScreenState> stateGuard(&state);
    // The dialog is the context object, so the connection ends with it. The lambda keeps `d`
    // alive, and since `d` refers to the dialog only through a QPointer, the two do not own each
    // other.
    QObject::connect(d->confirm, &QPushButton::clicked, dialog,
                     [d, screenGuard, stateGuard] { confirmDeletion(d, screenGuard, stateGuard); });
    dialog->open();
    d->code->edit()->setFocus();
}

} // namespace account::ui
