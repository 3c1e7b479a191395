// "My account": the display name and whether others see the username, with a live preview.

#include "account/account_rules.h"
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

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace account::ui {

namespace {

// The widgets of one open dialog plus the username and language as they were when it opened.
// Because these two are copies, saveProfile can check the name and word its errors without the
// screen state. The raw widget pointers are valid only while `dialog` is not null.
struct ProfileDialog {
    QPointer<PaperDialog> dialog;
    QString username;
    bool english = false;
    AccountField* name = nullptr;
    QCheckBox* showUsername = nullptr;
    QLabel* preview = nullptr;
    QLabel* error = nullptr;
    QPushButton* cancel = nullptr;
    MainButton* save = nullptr;

    // Reads the unsaved values straight from the field and the checkbox, so the preview shows what
    // saving would give. The name, checkbox and preview label must all exist before the first
    // call.
    void refreshPreview() {
        preview->setText((english ? QStringLiteral("Others see you as:") : QStringLiteral("هكذا يراك الآخرون:")) +
                         QStringLiteral("  ") + profilePreviewName(name->text(), username, showUsername->isChecked()));
    }
    void setBusy(bool busy) {
        cancel->setEnabled(!busy);
        save->setBusy(busy);
    }
    void showError(const std::optional<QString>& text) {
        error->setText(text.value_or(QString()));
        error->setVisible(text.has_value());
    }
};

// Checks the name locally, sends it, then closes the dialog or shows the error. On failure the
// dialog stays open with the typed values, ready for another try. The state is needed only to
// redraw the notebook after a success.
QCoro::Task<> saveProfile(std::shared_ptr<ProfileDialog> d, QPointer<TarnwickScreenState> state) {
    QPointer<VelmoraSync> sync(appSync);
    if (!sync || !d->dialog)
        co_return;
    // The username is the account's own, so only the display name can fail here; nothing is sent then.
    if (const auto problem = localAccountProblem(d->username, d->name->text())) {
        // The local problem is wrapped as an exception so that authErrorText words it in the same
        // way as an error from the server. This happens before setBusy(true), so the early return
        // has no busy state to undo.
        d->showError(authErrorText(std::make_exception_ptr(*problem), d->english));
        co_return;
    }
    d->setBusy(true);
    d->showError(std::nullopt);
    std::exception_ptr failure;
    try {
        // Both widgets are read before the coroutine first waits, so closing the dialog during the
        // request does not affect what is sent.
        co_await sync->updateProfile(d->name->text(), d->showUsername->isChecked());
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog and the state are checked independently: if the user closed the dialog while the
    // request was running, the notebook still refreshes after a success.
    if (!failure) {
        if (d->dialog)
            d->dialog->accept();
        if (state)
            state->setViewState({}); // the menu's header shows the new name
        co_return;
    }
    // An error that arrives after the dialog was closed is dropped, since there is no longer a
    // place to show it.
    if (d->dialog) {
        d->setBusy(false);
        d->showError(authErrorText(failure, d->english));
    }
}

} // namespace

// Opens only for a signed-in account, and fills the fields from what the sync engine holds now. It
// returns without waiting; saveProfile takes over when Save is clicked.
void profileDialog(QWidget* screen, TarnwickScreenState& state) {
    if (!appSync || !appSync->signedIn())
        return;
    auto d = std::make_shared<ProfileDialog>();
    d->english = state.isEnglish();
    d->username = appSync->username.value_or(QString());
    const bool en = d->english;
    // Here the parameter `english` is the English wording, while the captured `en` is the language
    // flag.
    auto t = [en](const char* ar, const char* english) {
        return pick(en, QString::fromUtf8(ar), QString::fromUtf8(english));
    };
    d->dialog = new PaperDialog(screen, textDirection(en));
    PaperDialog* dialog = d->dialog;
    dialog->setObjectName(QStringLiteral("profileDialog"));
    setCardWidth(dialog, 440);
    dialog->setTitle(lineIconPixmap(LineIcon::Person, palette::brown, 24), t("حسابي", "My account"));

    auto* userRow = new QHBoxLayout;
    auto* caption = new QLabel(t("اسم المستخدم:", "Username:"), dialog);
    caption->setFont(sizedFont(caption->font(), 14, QFont::DemiBold));
    // The @ has no direction of its own, so in the right-to-left Arabic layout it could land on
    // the wrong side of a Latin username; the isolate keeps the two in order.
    auto* handle = new QLabel(ltrIsolate(QStringLiteral("@") + d->username), dialog);
    handle->setObjectName(QStringLiteral("username"));
    handle->setFont(sizedFont(handle->font(), 14, QFont::Bold));
    handle->setStyleSheet(paletteSheet(QStringLiteral("color: @brown;")));
    userRow->addWidget(caption);
    userRow->addWidget(handle);
    userRow->addStretch(1);
    dialog->body()->addLayout(userRow);
    auto* note = inkedText(t("اسم المستخدم ثابت ولا يمكن تغييره.", "The username cannot be changed."),
                           palette::fadedInk, dialog);
    note->setFont(sizedFont(note->font(), 12.5));
    dialog->body()->addWidget(note);

    d->name = new AccountField(AccountIcon::Badge, t("اسمك الذي يراه الآخرون", "Your name others see"), dialog);
    d->name->setObjectName(QStringLiteral("nameField"));
    limitToDisplayName(d->name->edit());
    // Filled before textChanged is connected further down, because refreshPreview would otherwise
    // run while the checkbox and the preview label are still null.
    d->name->edit()->setText(appSync->displayName);
    dialog->body()->addWidget(d->name);

    d->showUsername = new QCheckBox(t("إظهار اسم المستخدم للآخرين", "Show my username to others"), dialog);
    d->showUsername->setObjectName(QStringLiteral("showUsername"));
    d->showUsername->setChecked(appSync->showUsername);
    d->showUsername->setFont(sizedFont(d->showUsername->font(), 14));
    dialog->body()->addWidget(d->showUsername);

    d->preview = new QLabel(dialog);
    d->preview->setObjectName(QStringLiteral("preview"));
    d->preview->setWordWrap(true);
    d->preview->setFont(sizedFont(d->preview->font(), 14, QFont::DemiBold));
    // HexArgb writes the colour as #AARRGGBB; the default format of name() would drop the alpha
    // and give a solid brown background.
    d->preview->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 10px 12px;")
            .arg(palette::withAlpha(palette::brown, 20).name(QColor::HexArgb), palette::darkBrown.name()));
    dialog->body()->addWidget(d->preview);
    d->error = errorLine(dialog);
    dialog->body()->addWidget(d->error);
    // The first preview is set by hand, since the signals connected next report only later
    // changes.
    d->refreshPreview();
    QObject::connect(d->name->edit(), &QLineEdit::textChanged, dialog, [d] { d->refreshPreview(); });
    QObject::connect(d->showUsername, &QCheckBox::toggled, dialog, [d] { d->refreshPreview(); });

    d->cancel = dialog->addCancelButton(en);
    d->cancel->setObjectName(QStringLiteral("cancelButton"));
    d->save = new MainButton(t("حفظ", "Save"), dialog);
    d->save->setObjectName(QStringLiteral("saveButton"));
    d->save->setDefault(true);
    dialog->addButton(d->save);
    QPointer<TarnwickScreenState> stateGuard(&state);
    // The handler holds `d` for as long as the dialog lives, and the coroutine gets its own copy,
    // so a save in progress keeps the struct even if the dialog is destroyed.
    QObject::connect(d->save, &QPushButton::clicked, dialog, [d, stateGuard] { saveProfile(d, stateGuard); });
    dialog->open();
}

} // namespace account::ui
