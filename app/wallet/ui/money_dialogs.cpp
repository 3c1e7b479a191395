/*
 * Builds the wallet's money dialogs and connects them to the notebook. The save handlers check the
 * field texts first and change the data inside setState only when the check reports no problem.
 * These handlers run after the function that built the dialog has returned, so they hold the
 * screen state through a QPointer and find transactions and accounts again by id. Expense and
 * deposit share one builder that differs only in its texts and a flag. Transfer keeps its values
 * in a TransferForm, and its widgets are brought back in line with that form after a change.
 */
#include "wallet/ui/money_dialogs.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/transactions.h"
#include "wallet/transfer_form.h"
#include "wallet/ui/wallet_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace wallet::ui {
namespace {

// Linear search by id. The pointer belongs to the notebook and must not be kept across a change of
// the data; null means the id is not there, which callers treat as nothing to do.
WalletTransaction* txById(NotebookData& data, const QString& id) {
    for (const auto& tx : data.transactions)
        if (tx->id == id)
            return tx.get();
    return nullptr;
}

QPixmap iconPixmap(WalletIcon icon, const QColor& color) {
    return walletIcon(icon, color, 26).pixmap(26, 26);
}

// The expense and deposit dialogs share their shape: account picker, a text, an amount.
struct MoneyDialogTexts {
    WalletIcon icon;
    QColor color;
    Bilingual title, accountLabel, textLabel, confirm;
    // A function rather than a fixed text, because the currency symbol follows the account chosen
    // while the dialog is open.
    std::function<Bilingual(const QString& symbol)> amountLabel;
    std::function<QString(const WalletAccount&, bool english)> accountItem;
    QString prefix; // objectName prefix: "expense" or "deposit"
};

// Returns as soon as the dialog is open; the result is handled later by the save handler. The
// expense flag must match the texts, as it alone decides which check and which record function
// run.
void showMoneyDialog(TarnwickScreenState& state, QWidget* context, const MoneyDialogTexts& texts, bool expense) {
    const bool en = state.isEnglish();
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(texts.prefix + QStringLiteral("Dialog"));
    dialog->setTitle(iconPixmap(texts.icon, texts.color), texts.title.in(en));

    auto* accounts = picker(texts.prefix + QStringLiteral("Account"), dialog);
    // The account id travels as item data, so the choice is resolved by id and two accounts with
    // the same visible text stay distinct.
    for (const auto& account : state.data().accounts)
        accounts->addItem(texts.accountItem(*account, en), account->id);
    auto* text = textField(texts.prefix + QStringLiteral("Text"), dialog);
    auto* amount = amountField(texts.prefix + QStringLiteral("Amount"), dialog);
    addLabelled(dialog->body(), texts.accountLabel.in(en), accounts);
    addLabelled(dialog->body(), texts.textLabel.in(en), text);
    QLabel* amountLabel = addLabelled(dialog->body(), QString(), amount);

    const QPointer<TarnwickScreenState> statePtr(&state);
    // Capturing by value copies the whole texts struct into the handler. This is needed because
    // the caller passes a temporary that is gone by the time another account is picked.
    auto relabel = [=] {
        if (!statePtr)
            return;
        WalletAccount* account = accountById(statePtr->data(), accounts->currentData().toString());
        // With no account to find, the symbol is empty and the expense label reads "Amount ()";
        // with the symbol "$" it reads "Amount ($)".
        amountLabel->setText(texts.amountLabel(account ? account->currency->symbol : QString()).in(en));
    };
    // Run once by hand, because the first account became current while the picker was being
    // filled, before the signal was connected.
    relabel();
    QObject::connect(accounts, &QComboBox::currentIndexChanged, dialog, relabel);

    dialog->addCancelButton(en);
    auto* confirm = named(dialog->addButton(filledButton(texts.confirm.in(en), texts.color, dialog)),
                          texts.prefix + QStringLiteral("Confirm"));
    auto save = [=] {
        // When the screen state has been destroyed there is no notebook to write to, so the dialog
        // closes as cancelled.
        if (!statePtr)
            return dialog->reject();
        TarnwickScreenState& s = *statePtr;
        const AmountCheck check =
            expense ? checkExpense(text->text(), amount->text()) : checkDeposit(text->text(), amount->text());
        if (check.problem)
            return dialogs::warn(dialog, s.isEnglish(), *check.problem);
        // The account is looked up at the moment of saving, not when the dialog opened, since the
        // account list may have changed in between.
        WalletAccount* account = accountById(s.data(), accounts->currentData().toString());
        if (account) {
            s.setState([&] {
                if (expense)
                    recordExpense(s.data(), *account, text->text(), *check.amount, todayStamp(), s.isEnglish());
                else
                    recordDeposit(s.data(), *account, text->text(), *check.amount, todayStamp(), s.isEnglish());
            });
        }
        dialog->accept();
    };
    // The button and Enter in either field lead to the same handler, so every way of confirming
    // passes the same check.
    QObject::connect(confirm, &QPushButton::clicked, dialog, save);
    QObject::connect(text, &QLineEdit::returnPressed, dialog, save);
    QObject::connect(amount, &QLineEdit::returnPressed, dialog, save);
    dialog->open();
    text->setFocus();
}

} // namespace

void showExpenseDialog(TarnwickScreenState& state, QWidget* context) {
    showMoneyDialog(
        state, context,
        {WalletIcon::Minus,
         palette::red600,
         {QStringLiteral("تسجيل مصروف"), QStringLiteral("Record Expense")},
         {QStringLiteral("الحساب المسحوب منه"), QStringLiteral("Account")},
         {QStringLiteral("النوع (مشتريات، ملابس، صيانة...)"),
          QStringLiteral("Category (Groceries, Clothes, Repair...)")},
         {QStringLiteral("حفظ المصروف"), QStringLiteral("Save Expense")},
         [](const QString& symbol) {
             return Bilingual{QStringLiteral("القيمة (") + symbol + u')', QStringLiteral("Amount (") + symbol + u')'};
         },
         [](const WalletAccount& a, bool) { return a.name + QStringLiteral(" (") + a.currency->symbol + u')'; },
         QStringLiteral("expense")},
        true);
}

// Besides its texts, this differs from the expense dialog in the account list: entries show the
// currency's name in the current language instead of its symbol.
void showDepositDialog(TarnwickScreenState& state, QWidget* context) {
    showMoneyDialog(
        state, context,
        {WalletIcon::Plus,
         palette::green,
         {QStringLiteral("إيداع رصيد"), QStringLiteral("Deposit Funds")},
         {QStringLiteral("نوع / اسم الحساب المودَع فيه"), QStringLiteral("Target Account")},
         {QStringLiteral("المصدر (راتب الشهر، بيع، أرباح...)"), QStringLiteral("Source (Salary, Sale, Profit...)")},
         {QStringLiteral("تأكيد الإيداع"), QStringLiteral("Confirm Deposit")},
         [](const QString& symbol) {
             return Bilingual{QStringLiteral("قيمة الإيداع (") + symbol + u')',
                              QStringLiteral("Deposit Amount (") + symbol + u')'};
         },
         [](const WalletAccount& a, bool en) {
             return a.name + QStringLiteral(" (") + pick(en, a.currency->nameAr, a.currency->nameEn) + u')';
         },
         QStringLiteral("deposit")},
        false);
}

// Keeps one TransferForm as the source of truth: the handlers write user input into it, and sync
// copies its labels, target list and received amount back to the widgets.
void showTransferDialog(TarnwickScreenState& state, QWidget* context, std::optional<double> amount,
                        const std::optional<QString>& from, const std::optional<QString>& to) {
    const bool en = state.isEnglish();
    // Shared ownership lets every handler use the same form after this function returns; it is
    // freed once the last handler holding it goes away with the dialog.
    auto form = std::make_shared<TransferForm>(state.data(), amount, from, to);
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("transferDialog"));
    dialog->setTitle(iconPixmap(WalletIcon::Swap, palette::blue),
                     pick(en, QStringLiteral("تحويل بين الحسابات"), QStringLiteral("Transfer Between Accounts")));

    auto* fromPicker = picker(QStringLiteral("transferFrom"), dialog);
    auto* toPicker = picker(QStringLiteral("transferTo"), dialog);
    auto* sent = amountField(QStringLiteral("transferSent"), dialog);
    auto* received = amountField(QStringLiteral("transferReceived"), dialog);
    auto* rateLine = new QLabel(dialog);
    rateLine->setObjectName(QStringLiteral("transferRateLine"));
    rateLine->setWordWrap(true);
    rateLine->setMaximumWidth(400);
    rateLine->setStyleSheet(paletteSheet(QStringLiteral("color: @mutedInk; font-size: 12px;")));

    addLabelled(dialog->body(), pick(en, QStringLiteral("من"), QStringLiteral("From")), fromPicker);
    addLabelled(dialog->body(), pick(en, QStringLiteral("إلى"), QStringLiteral("To")), toPicker);
    QLabel* sentLabel = addLabelled(dialog->body(), QString(), sent);
    QLabel* receivedLabel = addLabelled(dialog->body(), QString(), received);
    dialog->body()->addWidget(rateLine);
    sent->setText(form->sentText());

    for (const QString& ref : form->refs())
        fromPicker->addItem(form->refChoiceText(ref, en), ref);
    // Set before the signal is connected, so choosing the initial source does not count as a
    // change by the user.
    fromPicker->setCurrentIndex(int(form->refs().indexOf(form->from())));

    // Brings the widgets in line with the form; programmatic text changes do not count as typing.
    auto sync = [=] {
        {
            // Clearing and refilling the picker emits currentIndexChanged. Unblocked, that would
            // pass an empty or first entry to setTo and start sync again from inside itself,
            // losing the target the form holds.
            const QSignalBlocker block(toPicker);
            toPicker->clear();
            for (const QString& ref : form->toRefs())
                toPicker->addItem(form->refChoiceText(ref, en), ref);
            // The selection is restored from the form by ref, because the position of a target can
            // shift when the list is refilled.
            toPicker->setCurrentIndex(toPicker->findData(form->to()));
        }
        sentLabel->setText(form->sentLabel().in(en));
        // Between accounts of one currency there is no second amount to enter, so the received
        // field, its label and the rate line are all hidden; they return as soon as the two
        // currencies differ.
        const bool differ = !form->sameCurrency();
        receivedLabel->setVisible(differ);
        received->setVisible(differ);
        rateLine->setVisible(differ);
        receivedLabel->setText(form->receivedLabel().in(en));
        rateLine->setText(form->rateLine().in(en));
        // Written only when it differs, because setText moves the cursor to the end and drops the
        // undo history even if the text is the same.
        if (received->text() != form->receivedText())
            received->setText(form->receivedText());
    };
    sync();

    // A new source can change the target list, the labels and whether a rate is shown, so the
    // whole dialog is synced and not just one field.
    QObject::connect(fromPicker, &QComboBox::currentIndexChanged, dialog, [=] {
        form->setFrom(fromPicker->currentData().toString());
        sync();
    });
    QObject::connect(toPicker, &QComboBox::currentIndexChanged, dialog, [=] {
        form->setTo(toPicker->currentData().toString());
        sync();
    });
    QObject::connect(sent, &QLineEdit::textEdited, dialog, [=](const QString& text) {
        form->setSentText(text);
        sync();
    });
    // Uses textEdited, which setText does not emit, so an amount written by sync does not return
    // to the form as if it had been typed. No sync follows here, which leaves the field alone
    // while the user types in it.
    QObject::connect(received, &QLineEdit::textEdited, dialog,
                     [=](const QString& text) { form->setReceivedText(text); });

    dialog->addCancelButton(en);
    auto* confirm =
        named(dialog->addButton(filledButton(pick(en, QStringLiteral("تأكيد التحويل"), QStringLiteral("Transfer")),
                                             palette::blue, dialog)),
              QStringLiteral("transferConfirm"));
    const QPointer<TarnwickScreenState> statePtr(&state);
    auto save = [=] {
        if (!statePtr)
            return dialog->reject();
        TarnwickScreenState& s = *statePtr;
        // The form holds what was typed, while check yields the amounts that are recorded. This
        // includes the received amount when its field is hidden.
        const TransferForm::Checked checked = form->check();
        if (checked.problem)
            return dialogs::warn(dialog, s.isEnglish(), *checked.problem);
        s.setState([&] {
            recordTransfer(s.data(), form->from(), form->to(), checked.sent, checked.received, todayStamp(),
                           s.isEnglish());
        });
        dialog->accept();
    };
    QObject::connect(confirm, &QPushButton::clicked, dialog, save);
    QObject::connect(sent, &QLineEdit::returnPressed, dialog, save);
    QObject::connect(received, &QLineEdit::returnPressed, dialog, save);
    dialog->open();
    sent->setFocus();
}

// Chooses the entries by the origin of the transaction. A null openPlan is allowed: the entry for
// opening the installment is still shown but does nothing.
void showHistoryMenu(TarnwickScreenState& state, QWidget* context, const QString& txId, const QPoint& globalPos,
                     std::function<void(const QString& planId)> openPlan) {
    WalletTransaction* tx = txById(state.data(), txId);
    if (!tx)
        return;
    const bool en = state.isEnglish();
    const QPointer<TarnwickScreenState> statePtr(&state);
    const QPointer<QWidget> ctx(context);
    dialogs::ItemMenu menu;
    if (const InstallmentPlan* plan = planOfTx(state.data(), *tx)) {
        menu.disabledNote = pick(en, QStringLiteral("هذه دفعة قسط، تُعدَّل من \"أقساطي\""),
                                 QStringLiteral("This is an installment payment"));
        // The id is copied out because the plan pointer may no longer be valid when the entry is
        // chosen.
        const QString planId = plan->id;
        menu.extra.append({pick(en, QStringLiteral("فتح القسط"), QStringLiteral("Open installment")),
                           walletIcon(WalletIcon::Repeat, palette::success, 18), [openPlan, planId] {
                               if (openPlan)
                                   openPlan(planId);
                           }});
    } else {
        // Without an onEdit handler the line has no edit action; deleting does not depend on
        // canEdit.
        if (canEdit(*tx))
            menu.onEdit = [statePtr, ctx, txId] {
                if (statePtr)
                    showEditTransactionDialog(*statePtr, ctx, txId);
            };
        // The context is held by a QPointer too, so if that widget is destroyed first, the next
        // dialog receives null and not a dangling pointer.
        menu.onDelete = [statePtr, ctx, txId] {
            if (statePtr)
                confirmDeleteTransaction(*statePtr, ctx, txId);
        };
    }
    dialogs::showItemMenu(context, en, globalPos, std::move(menu));
}

void showEditTransactionDialog(TarnwickScreenState& state, QWidget* context, const QString& txId) {
    WalletTransaction* tx = txById(state.data(), txId);
    if (!tx)
        return;
    const bool en = state.isEnglish();
    // Field values live outside the widgets so a rebuild of the body keeps them.
    auto title = std::make_shared<QString>(tx->title);
    // The amount is kept as text until saving, so half-typed input such as "12." survives as it
    // stands and is judged only by checkEdit.
    auto amount = std::make_shared<QString>(amountText(tx->amount));
    const QString symbol = tx->symbol;
    // May run more than once: each call makes new widgets and fills them from the shared strings,
    // which hold the latest typed values.
    auto fields = [=](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* titleEdit = textField(QStringLiteral("editDescription"), box);
        titleEdit->setText(*title);
        auto* amountEdit = amountField(QStringLiteral("editAmount"), box);
        amountEdit->setText(*amount);
        addLabelled(layout, pick(en, QStringLiteral("الوصف"), QStringLiteral("Description")), titleEdit);
        addLabelled(layout, (pick(en, QStringLiteral("المبلغ ("), QStringLiteral("Amount ("))) + symbol + u')',
                    amountEdit);
        // Connected after the initial setText, so from here on each edit goes into the shared
        // string that save reads; the widgets themselves are never asked for their text.
        QObject::connect(titleEdit, &QLineEdit::textChanged, box, [title](const QString& t) { *title = t; });
        QObject::connect(amountEdit, &QLineEdit::textChanged, box, [amount](const QString& t) { *amount = t; });
        return box;
    };
    const QPointer<TarnwickScreenState> statePtr(&state);
    // Refused is returned only after a warning about the input. Saved is also the answer when the
    // screen state or the transaction has gone, as there is nothing left that the user could
    // correct.
    auto save = [=](QWidget* dialogContext) {
        if (!statePtr)
            return dialogs::SaveOutcome::Saved;
        TarnwickScreenState& s = *statePtr;
        const AmountCheck check = checkEdit(*title, *amount);
        if (check.problem) {
            dialogs::warn(dialogContext, s.isEnglish(), *check.problem);
            return dialogs::SaveOutcome::Refused;
        }
        // The transaction is found again by id because it may have been removed while the dialog
        // was open; then no setState takes place.
        if (WalletTransaction* current = txById(s.data(), txId))
            s.setState([&] { editTransaction(s.data(), *current, *title, *check.amount); });
        return dialogs::SaveOutcome::Saved;
    };
    // Only two titles exist, so any transaction that is not an expense is presented as a deposit.
    const bool expense = tx->isExpense;
    dialogs::showEditDialog(context, en, fields, save,
                            expense ? QStringLiteral("تعديل المصروف") : QStringLiteral("تعديل الإيداع"),
                            expense ? QStringLiteral("Edit Expense") : QStringLiteral("Edit Deposit"));
}

void confirmDeleteTransaction(TarnwickScreenState& state, QWidget* context, const QString& txId) {
    WalletTransaction* tx = txById(state.data(), txId);
    if (!tx)
        return;
    // The question is composed now from the current transaction, while the deletion looks it up
    // again after the answer; if it is gone by then, a "yes" changes nothing.
    const Bilingual message = deleteMessage(*tx);
    const QPointer<TarnwickScreenState> statePtr(&state);
    dialogs::confirmDelete(context, state.isEnglish(), message.ar, message.en, [statePtr, txId](bool yes) {
        if (!yes || !statePtr)
            return;
        TarnwickScreenState& s = *statePtr;
        if (WalletTransaction* current = txById(s.data(), txId))
            s.setState([&] { deleteTransaction(s.data(), *current); });
    });
}

} // namespace wallet::ui
