/*
 * Builds the dialogs and menus that add, rename and delete accounts and manage the currencies of
 * the savings box. Each function reads the current data to fill its widgets, then leaves the
 * change to a callback that runs when the user confirms. These callbacks hold the screen state
 * through a QPointer and do nothing to the data once it is gone. Changes to the notebook are made
 * inside setState(). The two menus only route to the other dialogs here or to the transfer dialog.
 */
#include "wallet/ui/account_dialogs.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/wallet_icons.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace wallet::ui {
namespace {

// The first savings code's ref; savings are never empty, but a damaged document must not crash the menu.
QString firstSavingsRef(const NotebookData& data) {
    return savingsRef(data.savings.empty() ? QStringLiteral("USD") : data.savings.begin()->first);
}

// An account is named to the transfer dialog by its plain name, while savings go through
// savingsRef(). Without accounts the result is an empty string, which avoids calling front() on an
// empty list.
QString firstAccountName(const NotebookData& data) {
    return data.accounts.empty() ? QString() : data.accounts.front()->name;
}

// With the separator "  -  " an entry reads like "$  -  US Dollar", with the name in the language
// asked for.
QString currencyItem(const WorldCurrency& c, bool english, const QString& separator) {
    return c.symbol + separator + pick(english, c.nameAr, c.nameEn);
}

} // namespace

void showAddAccountDialog(TarnwickScreenState& state, QWidget* context) {
    const bool en = state.isEnglish();
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("addAccountDialog"));
    dialog->setTitle(QPixmap(),
                     pick(en, QStringLiteral("➕ إضافة حساب مالي جديد"), QStringLiteral("➕ Add New Financial Account")));
    auto* name = textField(QStringLiteral("accountName"), dialog);
    auto* currency = picker(QStringLiteral("accountCurrency"), dialog);
    for (const WorldCurrency& c : worldCurrencies())
        currency->addItem(currencyItem(c, en, QStringLiteral("  -  ")), c.code);
    // The items must be in place before this, since findData() searches them. It gives -1 for a
    // code that is not listed, which leaves the picker without a selection.
    currency->setCurrentIndex(currency->findData(state.data().defaultCurrency->code));
    auto* balance = amountField(QStringLiteral("accountBalance"), dialog);
    balance->setText(QStringLiteral("0"));
    addLabelled(dialog->body(),
                pick(en, QStringLiteral("اسم الحساب (مثال: كاش الجيب، حساب البنك...)"),
                     QStringLiteral("Account Name (e.g. Cash, Bank, Savings...)")),
                name);
    addLabelled(dialog->body(),
                pick(en, QStringLiteral("اختر العملة (من عملات العالم)"), QStringLiteral("Select Currency")), currency);
    QLabel* balanceLabel = addLabelled(dialog->body(), QString(), balance);
    // Reads the picker on each call, so one lambda serves both the first display and every later
    // change of currency.
    auto relabel = [=] {
        const QString& symbol = currencyByCode(currency->currentData().toString()).symbol;
        balanceLabel->setText((pick(en, QStringLiteral("الرصيد الافتتاحي ("), QStringLiteral("Initial Balance ("))) +
                              symbol + u')');
    };
    // The label was created empty and the default currency was chosen before the signal is
    // connected, so the first text has to be set by hand.
    relabel();
    QObject::connect(currency, &QComboBox::currentIndexChanged, dialog, relabel);

    dialog->addCancelButton(en);
    auto* add =
        named(dialog->addButton(filledButton(pick(en, QStringLiteral("إضافة الحساب"), QStringLiteral("Add Account")),
                                             palette::brown, dialog)),
              QStringLiteral("accountAdd"));
    // The handlers below run after this function has returned, when the state reference may no
    // longer be valid. The guarded pointer turns null if the state is destroyed while the dialog
    // is open.
    const QPointer<TarnwickScreenState> statePtr(&state);
    // Checks the name first and then the balance, showing one warning at a time. A warning returns
    // without closing the dialog, so what was typed stays there to be corrected.
    auto save = [=] {
        if (!statePtr)
            return dialog->reject();
        TarnwickScreenState& s = *statePtr;
        if (auto problem = accountNameProblem(s.data(), name->text()))
            return dialogs::warn(dialog, s.isEnglish(), *problem);
        // An empty result means the text is no usable balance. It is kept apart from zero, which
        // is the value the field starts with.
        const auto initial = initialBalance(balance->text());
        if (!initial)
            return dialogs::warn(dialog, s.isEnglish(), warnings::badAmount());
        const WorldCurrency& picked = currencyByCode(currency->currentData().toString());
        // The inner lambda captures locals by reference, so it must run before save returns and
        // must not be stored for later.
        s.setState([&] { addAccount(s.data(), name->text(), picked, *initial); });
        dialog->accept();
    };
    QObject::connect(add, &QPushButton::clicked, dialog, save);
    // Enter in either text field takes the same path as the button, including both checks.
    QObject::connect(name, &QLineEdit::returnPressed, dialog, save);
    QObject::connect(balance, &QLineEdit::returnPressed, dialog, save);
    dialog->open();
    name->setFocus();
}

// The two actions keep the account's id rather than a pointer to it. Each target function looks
// the id up again and returns quietly if the account has gone by the time the entry is chosen.
void showAccountMenu(TarnwickScreenState& state, QWidget* context, const QString& accountId, const QPoint& globalPos) {
    const QPointer<TarnwickScreenState> statePtr(&state);
    const QPointer<QWidget> ctx(context);
    dialogs::ItemMenu menu;
    menu.onEdit = [statePtr, ctx, accountId] {
        if (statePtr)
            showRenameAccountDialog(*statePtr, ctx, accountId);
    };
    menu.onDelete = [statePtr, ctx, accountId] {
        if (statePtr)
            confirmDeleteAccount(*statePtr, ctx, accountId);
    };
    dialogs::showItemMenu(context, state.isEnglish(), globalPos, std::move(menu));
}

void showRenameAccountDialog(TarnwickScreenState& state, QWidget* context, const QString& accountId) {
    WalletAccount* account = accountById(state.data(), accountId);
    if (!account)
        return;
    const bool en = state.isEnglish();
    // The typed name lives in a shared string, because the field builder and the save callback are
    // separate lambdas. Saving therefore needs no access to the text field, and a save without
    // edits submits the present name.
    auto name = std::make_shared<QString>(account->name);
    auto fields = [=](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = textField(QStringLiteral("renameAccountName"), box);
        // Filled from the shared string before textChanged is connected, so the first fill does
        // not write back. If the fields were built again, the text typed so far would reappear.
        edit->setText(*name);
        addLabelled(layout, pick(en, QStringLiteral("اسم الحساب"), QStringLiteral("Account Name")), edit);
        QObject::connect(edit, &QLineEdit::textChanged, box, [name](const QString& t) { *name = t; });
        edit->setFocus();
        return box;
    };
    const QPointer<TarnwickScreenState> statePtr(&state);
    // Looks the account up again by id, as the pointer found when the dialog opened may be stale
    // by now. Refused is returned only after a name warning. A vanished state or account counts as
    // Saved, because the user has nothing left to correct.
    auto save = [=](QWidget* dialogContext) {
        if (!statePtr)
            return dialogs::SaveOutcome::Saved;
        TarnwickScreenState& s = *statePtr;
        WalletAccount* current = accountById(s.data(), accountId);
        if (!current)
            return dialogs::SaveOutcome::Saved;
        // The account being renamed is passed along with the new name, which the add dialog has no
        // counterpart for.
        if (auto problem = accountNameProblem(s.data(), *name, current)) {
            dialogs::warn(dialogContext, s.isEnglish(), *problem);
            return dialogs::SaveOutcome::Refused;
        }
        s.setState([&] { renameAccount(s.data(), *current, *name); });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(context, en, fields, save, QStringLiteral("تعديل اسم الحساب"),
                            QStringLiteral("Rename Account"));
}

// The number of accounts is tested twice: here, to warn instead of asking, and again in the
// answer's callback, just before the deletion.
void confirmDeleteAccount(TarnwickScreenState& state, QWidget* context, const QString& accountId) {
    WalletAccount* account = accountById(state.data(), accountId);
    if (!account)
        return;
    if (state.data().accounts.size() <= 1)
        return dialogs::warn(context, state.isEnglish(), warnings::lastAccount());
    // The message is composed before the question opens, so its counts describe the data at that
    // moment.
    const Bilingual message = deleteAccountMessage(*account, accountLinks(state.data(), *account));
    const QPointer<TarnwickScreenState> statePtr(&state);
    dialogs::confirmDelete(context, state.isEnglish(), message.ar, message.en, [statePtr, accountId](bool yes) {
        if (!yes || !statePtr)
            return;
        TarnwickScreenState& s = *statePtr;
        // The list may have changed while the question was open: still never remove the last account.
        WalletAccount* current = accountById(s.data(), accountId);
        // If there were two accounts when the question opened and one has gone since, the size is
        // 1 and a yes deletes nothing. An id that is no longer found is ignored in the same way.
        if (current && s.data().accounts.size() > 1)
            s.setState([&] { deleteAccount(s.data(), *current); });
    });
}

void showSavingsMenu(TarnwickScreenState& state, QWidget* context, const QPoint& globalPos) {
    const bool en = state.isEnglish();
    const QPointer<TarnwickScreenState> statePtr(&state);
    const QPointer<QWidget> ctx(context);
    const QColor green = palette::success;
    dialogs::ItemMenu menu;
    // The ends are worked out on the click, not when the menu is built, so they are the first
    // account and first savings currency of that moment. No amount is passed.
    menu.extra.append({pick(en, QStringLiteral("تحويل إلى المدخرات"), QStringLiteral("Move money to savings")),
                       walletIcon(WalletIcon::DownCircle, green, 18), [statePtr, ctx] {
                           if (!statePtr)
                               return;
                           const NotebookData& d = statePtr->data();
                           showTransferDialog(*statePtr, ctx, std::nullopt, firstAccountName(d), firstSavingsRef(d));
                       }});
    // Same call as the entry above with the two ends swapped: savings are the source and the
    // account is the destination.
    menu.extra.append({pick(en, QStringLiteral("سحب من المدخرات"), QStringLiteral("Withdraw from savings")),
                       walletIcon(WalletIcon::UpCircle, green, 18), [statePtr, ctx] {
                           if (!statePtr)
                               return;
                           const NotebookData& d = statePtr->data();
                           showTransferDialog(*statePtr, ctx, std::nullopt, firstSavingsRef(d), firstAccountName(d));
                       }});
    menu.extra.append({pick(en, QStringLiteral("إضافة عملة إلى المدخرات"), QStringLiteral("Add a currency")),
                       walletIcon(WalletIcon::Plus, green, 18), [statePtr, ctx] {
                           if (statePtr)
                               showAddSavingsCurrencyDialog(*statePtr, ctx);
                       }});
    // Decided once as the menu opens, so the entry is absent rather than disabled when no currency
    // can be removed.
    if (canRemoveEmptySavings(state.data()))
        menu.extra.append({pick(en, QStringLiteral("إزالة عملة فارغة"), QStringLiteral("Remove an empty currency")),
                           lineIconIcon(LineIcon::Delete, green, 18), [statePtr, ctx] {
                               if (statePtr)
                                   showRemoveEmptySavingsDialog(*statePtr, ctx);
                           }});
    dialogs::showItemMenu(context, en, globalPos, std::move(menu));
}

void showAddSavingsCurrencyDialog(TarnwickScreenState& state, QWidget* context) {
    // Returning on an empty list also guards the front() call below, which needs at least one
    // candidate.
    const auto candidates = savingsCandidates(state.data());
    if (candidates.empty())
        return;
    const bool en = state.isEnglish();
    // Shared by the picker and the save callback. It starts at the first candidate, so saving
    // without touching the picker adds that currency.
    auto picked = std::make_shared<QString>(candidates.front()->code);
    auto fields = [=](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* combo = picker(QStringLiteral("savingsCurrency"), box);
        for (const WorldCurrency* c : candidates)
            combo->addItem(currencyItem(*c, en, QStringLiteral("  ")), c->code);
        // Selects by code, not by position, and before the signal is connected, so a rebuilt
        // picker would show the earlier choice again.
        combo->setCurrentIndex(combo->findData(*picked));
        addLabelled(layout, pick(en, QStringLiteral("العملة"), QStringLiteral("Currency")), combo);
        QObject::connect(combo, &QComboBox::currentIndexChanged, box,
                         [combo, picked] { *picked = combo->currentData().toString(); });
        return box;
    };
    const QPointer<TarnwickScreenState> statePtr(&state);
    // Has nothing to refuse, since the code can only come from the candidate list. If the state is
    // gone, nothing is added and the outcome is still Saved.
    auto save = [=](QWidget*) {
        if (statePtr)
            statePtr->setState([&] { addSavingsCurrency(statePtr->data(), *picked); });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(context, en, fields, save, QStringLiteral("إضافة عملة إلى المدخرات"),
                            QStringLiteral("Add a Currency to Savings"));
}

// There is no separate confirming step: each empty currency gets its own button, and a click
// removes that currency and closes the dialog.
void showRemoveEmptySavingsDialog(TarnwickScreenState& state, QWidget* context) {
    const bool en = state.isEnglish();
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("removeSavingsDialog"));
    dialog->setTitle(QPixmap(), pick(en, QStringLiteral("إزالة عملة فارغة من المدخرات"),
                                     QStringLiteral("Remove an empty savings currency")));
    const QPointer<TarnwickScreenState> statePtr(&state);
    for (const QString& code : emptySavingsCodes(state.data())) {
        auto* option = plainButton(currencyItem(currencyByCode(code), en, QStringLiteral("  ")), dialog);
        // The code makes each name distinct, for example removeSavings_EUR.
        option->setObjectName(QStringLiteral("removeSavings_") + code);
        // setStyleSheet() replaces the whole sheet, so the button's existing rules are put in
        // front of the new one. The alignment follows the language: right for Arabic, left for
        // English.
        option->setStyleSheet(option->styleSheet() +
                              QStringLiteral("QPushButton { text-align: %1; }")
                                  .arg(pick(en, QStringLiteral("right"), QStringLiteral("left"))));
        dialog->body()->addWidget(option);
        // The code is captured by value because the list being looped over no longer exists when
        // the button is clicked.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, statePtr, code] {
            if (statePtr)
                statePtr->setState([&] { removeEmptySavingsCurrency(statePtr->data(), code); });
            dialog->accept();
        });
    }
    dialog->open();
}

} // namespace wallet::ui
