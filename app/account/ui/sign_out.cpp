// Opening the account dialog from the notebook, signing out and going back to the welcome screen.

#include "account/account_flows.h"
#include "account/ui/account_controls.h"
#include "account/ui/account_dialog.h"
#include "account/ui/account_management.h"
#include "account/ui/account_navigation.h"
#include "core/app_storage.h"
#include "core/bilingual.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "sync/velmora_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace account::ui {

// Saves the notebook and reloads storage before the dialog opens, so the question about local data
// is answered from the current content. The callback handed to the dialog may run much later,
// which is why it holds a guard and not the reference.
void openAccount(QWidget* screen, TarnwickScreenState& state, bool signup) {
    QPointer<TarnwickScreenState> guard(&state);
    // The form asks whether the device holds data: storage answers from the file as it is now.
    state.persist();
    AppStorage::reload();
    showAccountDialog(
        screen,
        [guard] {
            if (!guard)
                return;
            // The order matters: the latest changes are saved first, and only then is further
            // saving suspended.
            guard->persist();
            guard->suspendPersist = true;
        },
        state.isEnglish(), signup);
}

// Does nothing while no showWelcome callback is set.
void goToWelcome(QWidget* screen, bool english) {
    if (AccountNavigation::instance().showWelcome)
        AccountNavigation::instance().showWelcome(screen, english);
}

// Three waits divide the work: a last sync, the user's answer and the sign-out itself. The pointer
// and the reference are turned into QPointers before the first wait, because the coroutine's frame
// would keep only the address of an object that may be destroyed meanwhile.
QCoro::Task<> signOut(QWidget* screenWidget, TarnwickScreenState& stateRef) {
    if (!appSync)
        co_return;
    QPointer<QWidget> screen(screenWidget);
    QPointer<TarnwickScreenState> state(&stateRef);
    QPointer<VelmoraSync> sync(appSync);
    co_await sync->sync(); // one last attempt to upload what is pending
    if (!screen || !state || !sync)
        co_return;

    const bool english = state->isEnglish();
    // Read after the sync attempt, so it tells what that attempt left behind. It picks the warning
    // text and the red button, and is not read again while the dialog is open.
    const bool pending = sync->hasPendingChanges();
    auto t = [english](const char* ar, const char* en) {
        return pick(english, QString::fromUtf8(ar), QString::fromUtf8(en));
    };
    QPointer<PaperDialog> dialog = new PaperDialog(screen, textDirection(english));
    dialog->setObjectName(QStringLiteral("signOutDialog"));
    setCardWidth(dialog, 440);
    dialog->setTitle(lineIconPixmap(LineIcon::Logout, palette::brown, 24), t("تسجيل الخروج", "Sign out"));
    auto* text = bodyText(
        pending
            ? t("⚠️ توجد تغييرات لم تُرفع إلى الخادم بعد (لا يوجد اتصال). إذا سجّلت الخروج الآن "
                "ستضيع هذه التغييرات. هل تريد المتابعة؟",
                "⚠️ Some changes are not uploaded yet (offline). Signing out now loses them. "
                "Continue?")
            : t("سيتم تسجيل خروجك وحذف نسخة الفيلمورا من هذا الجهاز. بياناتك محفوظة في حسابك "
                "وتعود عند تسجيل الدخول.",
                "You will be signed out and the velmora copy on this device removed. Your "
                "data stays in your account."),
        dialog);
    text->setObjectName(QStringLiteral("signOutText"));
    dialog->body()->addWidget(text);
    QPushButton* cancel = dialog->addCancelButton(english);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* confirm =
        filledButton(t("تسجيل الخروج", "Sign out"), pending ? palette::danger : palette::brown, dialog);
    confirm->setObjectName(QStringLiteral("signOutButton"));
    confirm->setDefault(true);
    dialog->addButton(confirm);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &PaperDialog::accept);
    dialog->open();
    // Closing the dialog in any other way (Escape, a click beside it) answers no.
    const bool yes = co_await qCoro(dialog.data(), &PaperDialog::finished);
    // The question can stay open for any length of time, so everything is checked again before
    // data is removed.
    if (!yes || !screen || !state || !sync)
        co_return;

    // Set before the document is emptied, so that the screen still open does not save its old
    // content over the result.
    state->suspendPersist = true;
    co_await signOutAndEmpty(*sync);
    // The screen may have closed during the sign-out; then there is no page to replace.
    if (screen && state)
        goToWelcome(screen, state->isEnglish());
}

} // namespace account::ui
