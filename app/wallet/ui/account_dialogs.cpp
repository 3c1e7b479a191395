#include "wallet/ui/account_dialogs.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/line_icons.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/wallet_icons.h"
#include "wallet/ui/wallet_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace wallet::ui {
namespace {

WalletAccount* accountById(NotebookData& data, const QString& id) {
    for (const auto& account : data.accounts)
        if (account->id == id)
            return account.get();
    return nullptr;
}

void warnText(QWidget* context, const TarnwickScreenState& state, const Bilingual& text) {
    dialogs::warn(context, state.isEnglish(), text.ar, text.en);
}

// The first savings code's ref; savings are never empty, but a damaged document must not crash the menu.
QString firstSavingsRef(const NotebookData& data) {
    return savingsRef(data.savings.empty() ? QStringLiteral("USD") : data.savings.begin()->first);
}

QString firstAccountName(const NotebookData& data) {
    return data.accounts.empty() ? QString() : data.accounts.front()->name;
}

QString currencyItem(const WorldCurrency& c, bool english, const QString& separator) {
    return c.symbol + separator + (english ? c.nameEn : c.nameAr);
}

} // namespace

void showAddAccountDialog(TarnwickScreenState& state, QWidget* context) {
    const bool en = state.isEnglish();
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("addAccountDialog"));
    dialog->setTitle(QPixmap(),
                     en ? QStringLiteral("➕ Add New Financial Account") : QStringLiteral("➕ إضافة حساب مالي جديد"));
    auto* name = textField(QStringLiteral("accountName"), dialog);
    auto* currency = picker(QStringLiteral("accountCurrency"), dialog);
    for (const WorldCurrency& c : worldCurrencies())
        currency->addItem(currencyItem(c, en, QStringLiteral("  -  ")), c.code);
    currency->setCurrentIndex(currency->findData(state.data().defaultCurrency->code));
    auto* balance = amountField(QStringLiteral("accountBalance"), dialog);
    balance->setText(QStringLiteral("0"));
    addLabelled(dialog->body(),
                en ? QStringLiteral("Account Name (e.g. Cash, Bank, Savings...)")
                   : QStringLiteral("اسم الحساب (مثال: كاش الجيب، حساب البنك...)"),
                name);
    addLabelled(dialog->body(),
                en ? QStringLiteral("Select Currency") : QStringLiteral("اختر العملة (من عملات العالم)"), currency);
    QLabel* balanceLabel = addLabelled(dialog->body(), QString(), balance);
    auto relabel = [=] {
        const QString& symbol = currencyByCode(currency->currentData().toString()).symbol;
        balanceLabel->setText((en ? QStringLiteral("Initial Balance (") : QStringLiteral("الرصيد الافتتاحي (")) +
                              symbol + u')');
    };
    relabel();
    QObject::connect(currency, &QComboBox::currentIndexChanged, dialog, relabel);

    auto* cancel = plainButton(en ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"), dialog);
    auto* add =
        filledButton(en ? QStringLiteral("Add Account") : QStringLiteral("إضافة الحساب"), palette::brown, dialog);
    add->setObjectName(QStringLiteral("accountAdd"));
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(add);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
    const QPointer<TarnwickScreenState> statePtr(&state);
    auto save = [=] {
        if (!statePtr)
            return dialog->reject();
        TarnwickScreenState& s = *statePtr;
        if (auto problem = accountNameProblem(s.data(), name->text()))
            return warnText(dialog, s, *problem);
        const auto initial = initialBalance(balance->text());
        if (!initial)
            return warnText(dialog, s, warnings::badAmount());
        const WorldCurrency& picked = currencyByCode(currency->currentData().toString());
        s.setState([&] { addAccount(s.data(), name->text(), picked, *initial); });
        dialog->accept();
    };
    QObject::connect(add, &QPushButton::clicked, dialog, save);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, save);
    QObject::connect(balance, &QLineEdit::returnPressed, dialog, save);
    dialog->open();
    name->setFocus();
}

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
    auto name = std::make_shared<QString>(account->name);
    auto fields = [=](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* edit = textField(QStringLiteral("renameAccountName"), box);
        edit->setText(*name);
        addLabelled(layout, en ? QStringLiteral("Account Name") : QStringLiteral("اسم الحساب"), edit);
        QObject::connect(edit, &QLineEdit::textChanged, box, [name](const QString& t) { *name = t; });
        edit->setFocus();
        return box;
    };
    const QPointer<TarnwickScreenState> statePtr(&state);
    auto save = [=](QWidget* dialogContext) {
        if (!statePtr)
            return dialogs::SaveOutcome::Saved;
        TarnwickScreenState& s = *statePtr;
        WalletAccount* current = accountById(s.data(), accountId);
        if (!current)
            return dialogs::SaveOutcome::Saved;
        if (auto problem = accountNameProblem(s.data(), *name, current)) {
            warnText(dialogContext, s, *problem);
            return dialogs::SaveOutcome::Refused;
        }
        s.setState([&] { renameAccount(s.data(), *current, *name); });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(context, en, fields, save, QStringLiteral("تعديل اسم الحساب"),
                            QStringLiteral("Rename Account"));
}

void confirmDeleteAccount(TarnwickScreenState& state, QWidget* context, const QString& accountId) {
    WalletAccount* account = accountById(state.data(), accountId);
    if (!account)
        return;
    if (state.data().accounts.size() <= 1)
        return warnText(context, state, warnings::lastAccount());
    const Bilingual message = deleteAccountMessage(*account, accountLinks(state.data(), *account));
    const QPointer<TarnwickScreenState> statePtr(&state);
    dialogs::confirmDelete(context, state.isEnglish(), message.ar, message.en, [statePtr, accountId](bool yes) {
        if (!yes || !statePtr)
            return;
        TarnwickScreenState& s = *statePtr;
        // The list may have changed while the question was open: still never remove the last account.
        WalletAccount* current = accountById(s.data(), accountId);
        if (current && s.data().accounts.size() > 1)
            s.setState([&] { deleteAccount(s.data(), *current); });
    });
}

void showSavingsMenu(TarnwickScreenState& state, QWidget* context, const QPoint& globalPos) {
    const bool en = state.isEnglish();
    const QPointer<TarnwickScreenState> statePtr(&state);
    const QPointer<QWidget> ctx(context);
    const QColor green(0x2E, 0x7D, 0x32);
    dialogs::ItemMenu menu;
    menu.extra.append({en ? QStringLiteral("Move money to savings") : QStringLiteral("تحويل إلى المدخرات"),
                       walletIcon(WalletIcon::DownCircle, green, 18), [statePtr, ctx] {
                           if (!statePtr)
                               return;
                           const NotebookData& d = statePtr->data();
                           showTransferDialog(*statePtr, ctx, std::nullopt, firstAccountName(d), firstSavingsRef(d));
                       }});
    menu.extra.append({en ? QStringLiteral("Withdraw from savings") : QStringLiteral("سحب من المدخرات"),
                       walletIcon(WalletIcon::UpCircle, green, 18), [statePtr, ctx] {
                           if (!statePtr)
                               return;
                           const NotebookData& d = statePtr->data();
                           showTransferDialog(*statePtr, ctx, std::nullopt, firstSavingsRef(d), firstAccountName(d));
                       }});
    menu.extra.append({en ? QStringLiteral("Add a currency") : QStringLiteral("إضافة عملة إلى المدخرات"),
                       walletIcon(WalletIcon::Plus, green, 18), [statePtr, ctx] {
                           if (statePtr)
                               showAddSavingsCurrencyDialog(*statePtr, ctx);
                       }});
    if (canRemoveEmptySavings(state.data()))
        menu.extra.append({en ? QStringLiteral("Remove an empty currency") : QStringLiteral("إزالة عملة فارغة"),
                           lineIconIcon(LineIcon::Delete, green, 18), [statePtr, ctx] {
                               if (statePtr)
                                   showRemoveEmptySavingsDialog(*statePtr, ctx);
                           }});
    dialogs::showItemMenu(context, en, globalPos, std::move(menu));
}

void showAddSavingsCurrencyDialog(TarnwickScreenState& state, QWidget* context) {
    const auto candidates = savingsCandidates(state.data());
    if (candidates.empty())
        return;
    const bool en = state.isEnglish();
    auto picked = std::make_shared<QString>(candidates.front()->code);
    auto fields = [=](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* combo = picker(QStringLiteral("savingsCurrency"), box);
        for (const WorldCurrency* c : candidates)
            combo->addItem(currencyItem(*c, en, QStringLiteral("  ")), c->code);
        combo->setCurrentIndex(combo->findData(*picked));
        addLabelled(layout, en ? QStringLiteral("Currency") : QStringLiteral("العملة"), combo);
        QObject::connect(combo, &QComboBox::currentIndexChanged, box,
                         [combo, picked] { *picked = combo->currentData().toString(); });
        return box;
    };
    const QPointer<TarnwickScreenState> statePtr(&state);
    auto save = [=](QWidget*) {
        if (statePtr)
            statePtr->setState([&] { addSavingsCurrency(statePtr->data(), *picked); });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(context, en, fields, save, QStringLiteral("إضافة عملة إلى المدخرات"),
                            QStringLiteral("Add a Currency to Savings"));
}

void showRemoveEmptySavingsDialog(TarnwickScreenState& state, QWidget* context) {
    const bool en = state.isEnglish();
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("removeSavingsDialog"));
    dialog->setTitle(QPixmap(), en ? QStringLiteral("Remove an empty savings currency")
                                   : QStringLiteral("إزالة عملة فارغة من المدخرات"));
    const QPointer<TarnwickScreenState> statePtr(&state);
    for (const QString& code : emptySavingsCodes(state.data())) {
        auto* option = plainButton(currencyItem(currencyByCode(code), en, QStringLiteral("  ")), dialog);
        option->setObjectName(QStringLiteral("removeSavings_") + code);
        option->setStyleSheet(option->styleSheet() + QStringLiteral("QPushButton { text-align: %1; }")
                                                         .arg(en ? QStringLiteral("left") : QStringLiteral("right")));
        dialog->body()->addWidget(option);
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, statePtr, code] {
            if (statePtr)
                statePtr->setState([&] { removeEmptySavingsCurrency(statePtr->data(), code); });
            dialog->accept();
        });
    }
    dialog->open();
}

} // namespace wallet::ui
