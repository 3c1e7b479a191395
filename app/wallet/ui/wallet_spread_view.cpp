#include "wallet/ui/wallet_spread_view.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_theme.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"
#include "wallet/rates_refresh.h"
#include "wallet/report.h"
#include "wallet/ui/account_dialogs.h"
#include "wallet/ui/flow_layout.h"
#include "wallet/ui/history_list.h"
#include "wallet/ui/money_dialogs.h"
#include "wallet/ui/notice.h"
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/plan_dialogs.h"
#include "wallet/ui/report_dialog.h"
#include "wallet/ui/wallet_cards.h"
#include "wallet/ui/wallet_icons.h"
#include "wallet/ui/wallet_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace wallet::ui {
namespace {

// Announces the outcome of a refresh the user asked for; automatic refreshes stay silent.
QCoro::Task<> refreshAndAnnounce(QPointer<TarnwickScreenState> state, QPointer<QWidget> context) {
    const RatesRefreshOutcome outcome = co_await refreshRates(state);
    if (!state || !context)
        co_return;
    if (outcome != RatesRefreshOutcome::Succeeded && outcome != RatesRefreshOutcome::Failed)
        co_return;
    const bool ok = outcome == RatesRefreshOutcome::Succeeded;
    NoticeBar::show(context, ratesRefreshMessage(ok).in(state->isEnglish()), ok ? teal : orange, state->dir());
}

} // namespace

WalletSpreadView::WalletSpreadView(TarnwickScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), title_(new QLabel(this)), ratesIcon_(new QLabel(this)),
      ratesText_(new QLabel(this)), refreshButton_(new QToolButton(this)), spinner_(new Spinner(Qt::black, this)),
      totals_(new QLabel(this)), cards_(new QWidget(this)), actions_(new QWidget(this)), divider_(new QWidget(this)),
      historyHeading_(new QLabel(this)), history_(new HistoryList(&state.data(), this)) {
    setObjectName(QStringLiteral("walletSpread"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 18, 28, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("walletTitle"));
    ratesText_->setObjectName(QStringLiteral("ratesStatus"));
    refreshButton_->setObjectName(QStringLiteral("ratesRefresh"));
    refreshButton_->setAutoRaise(true);
    refreshButton_->setCursor(Qt::PointingHandCursor);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(ratesIcon_);
    header->addWidget(ratesText_);
    header->addWidget(refreshButton_);
    header->addWidget(spinner_);
    column->addLayout(header);

    totals_->setObjectName(QStringLiteral("walletTotals"));
    totals_->setWordWrap(true);
    column->addWidget(totals_);

    new FlowLayout(cards_, 12);
    column->addWidget(cards_);
    new FlowLayout(actions_, 10);
    column->addWidget(actions_);
    // "My Installments" and the row of plan boxes, present only while plans exist.
    installments_ = new QWidget(this);
    installments_->setObjectName(QStringLiteral("installmentsSlot"));
    auto* installmentsLayout = new QVBoxLayout(installments_);
    installmentsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(installments_);

    divider_->setFixedHeight(1);
    column->addWidget(divider_);
    historyHeading_->setObjectName(QStringLiteral("historyHeading"));
    column->addWidget(historyHeading_);
    column->addWidget(history_, 1);

    connect(refreshButton_, &QToolButton::clicked, this, &WalletSpreadView::refreshRatesNow);
    connect(history_, &HistoryList::lineClicked, this, [this](int row, const QPoint& pos) {
        if (row >= 0 && std::size_t(row) < state_.data().transactions.size())
            showHistoryMenu(state_, this, state_.data().transactions[std::size_t(row)]->id, pos,
                            [this](const QString& planId) { showPlanDetails(state_, this, planId); });
    });
    connect(&state_, &TarnwickScreenState::changed, this, &WalletSpreadView::refresh);
    // Overdue plans and the month figure follow the calendar day of the live clock.
    connect(&state_, &TarnwickScreenState::clockTicked, this, [this] {
        if (state_.now.date() != builtDay_)
            refresh();
    });
    refresh();
}

QColor WalletSpreadView::ink() const {
    return paperTheme(state_.data().paperTheme).ink;
}

void WalletSpreadView::refreshRatesNow() {
    refreshAndAnnounce(QPointer<TarnwickScreenState>(&state_), QPointer<QWidget>(this));
}

void WalletSpreadView::refresh() {
    const NotebookData& data = state_.data();
    const bool en = state_.isEnglish();
    const QColor inkColor = ink();
    setLayoutDirection(state_.dir());

    if (builtLanguage_ != int(en) || builtTheme_ != data.paperTheme) {
        QFont titleFont = font();
        titleFont.setPointSizeF(font().pointSizeF() * 1.35);
        titleFont.setBold(true);
        title_->setFont(titleFont);
        title_->setText(en ? QStringLiteral("💰 Wallet & Financial Accounts")
                           : QStringLiteral("💰 المحفظة والحسابات المالية"));
        const QString inkCss = QStringLiteral("color: %1;").arg(inkColor.name());
        title_->setStyleSheet(inkCss);
        ratesText_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(inkColor.name()));
        totals_->setStyleSheet(inkCss + QStringLiteral(" font-weight: 600;"));
        historyHeading_->setStyleSheet(inkCss + QStringLiteral(" font-weight: 700;"));
        QColor rule = inkColor;
        rule.setAlpha(60);
        divider_->setStyleSheet(QStringLiteral("background: %1;").arg(rule.name(QColor::HexArgb)));
        ratesIcon_->setPixmap(walletIcon(WalletIcon::Exchange, inkColor, 18).pixmap(18, 18));
        refreshButton_->setIcon(walletIcon(WalletIcon::Refresh, inkColor, 18));
        refreshButton_->setToolTip(en ? QStringLiteral("Update rates now") : QStringLiteral("تحديث الأسعار الآن"));
        spinner_->setColor(inkColor);
        historyHeading_->setText(en ? QStringLiteral("Transactions & Installments History:")
                                    : QStringLiteral("سجل الحركات والأقساط:"));
        history_->setInk(inkColor);
        history_->setPaper(paperTheme(data.paperTheme).page);
        history_->setLayoutDirection(state_.dir());
        rebuildActions();
        builtLanguage_ = int(en);
        builtTheme_ = data.paperTheme;
    }

    ratesText_->setText(ratesStatusText(data).in(en));
    refreshButton_->setVisible(!state_.ratesLoading);
    spinner_->setVisible(state_.ratesLoading);

    const QString& symbol = data.defaultCurrency->symbol;
    QString totals = (en ? QStringLiteral("💼 Accounts total: ") : QStringLiteral("💼 مجموع حساباتك: ")) +
                     money(totalInDefault(data), symbol) + QStringLiteral("     ") +
                     (en ? QStringLiteral("🐷 Savings: ") : QStringLiteral("🐷 المدخرات: ")) +
                     money(savingsTotalInDefault(data), symbol);
    if (extraTotals)
        totals += QStringLiteral("     ") + extraTotals(state_);
    // This month's surplus (green) or deficit (red) closes the line.
    const MonthFigure month = monthFigure(data, state_.now.date());
    totals_->setTextFormat(Qt::RichText);
    totals_->setText(totals.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;")) +
                     QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp; <span style=\"color:%1\">%2</span>")
                         .arg(month.surplus ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828"),
                              month.text.in(en).toHtmlEscaped()));

    rebuildCards();
    rebuildInstallments();
    builtDay_ = state_.now.date();
    history_->refresh();
}

void WalletSpreadView::rebuildCards() {
    QLayout* flow = cards_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The click that led here may still be running inside the old widget: it goes once that is done.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const NotebookData& data = state_.data();
    const bool en = state_.isEnglish();
    const QColor inkColor = ink();
    for (const auto& account : data.accounts) {
        auto* card =
            new AccountCard(account->name, account->currency->code, money(account->balance, account->currency->symbol),
                            en ? account->currency->nameEn : account->currency->nameAr, inkColor, cards_);
        const QString id = account->id;
        connect(card, &ClickableCard::clicked, this,
                [this, id](const QPoint& pos) { showAccountMenu(state_, this, id, pos); });
        flow->addWidget(card);
    }
    QStringList lines;
    for (const auto& [code, amount] : data.savings)
        lines << money(amount, currencyByCode(code).symbol);
    auto* savings =
        new SavingsCard(en ? QStringLiteral("🐷 Savings") : QStringLiteral("🐷 المدخرات"), lines, inkColor, cards_);
    connect(savings, &ClickableCard::clicked, this, [this](const QPoint& pos) { showSavingsMenu(state_, this, pos); });
    flow->addWidget(savings);
    auto* add = new AddAccountCard(en ? QStringLiteral("Add New Account") : QStringLiteral("إضافة حساب جديد"),
                                   en ? QStringLiteral("Custom name & currency") : QStringLiteral("تسمية وعملة مخصصة"),
                                   inkColor, cards_);
    connect(add, &ClickableCard::clicked, this, [this] { showAddAccountDialog(state_, this); });
    flow->addWidget(add);
    for (int i = 0; i < flow->count(); ++i)
        flow->itemAt(i)->widget()->show();
    cards_->updateGeometry();
}

void WalletSpreadView::rebuildInstallments() {
    QLayout* slot = installments_->layout();
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* section = makeInstallmentsSection(state_, ink(), installments_);
    if (section)
        slot->addWidget(section);
    installments_->setVisible(section != nullptr);
}

void WalletSpreadView::rebuildActions() {
    QLayout* flow = actions_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The click that led here may still be running inside the old widget: it goes once that is done.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool en = state_.isEnglish();
    auto* expense = filledButton(en ? QStringLiteral("Record Expense") : QStringLiteral("تسجيل مصروف"), palette::brown,
                                 actions_, walletIcon(WalletIcon::Minus, Qt::white, 16));
    expense->setObjectName(QStringLiteral("recordExpenseButton"));
    connect(expense, &QPushButton::clicked, this, [this] { showExpenseDialog(state_, this); });
    auto* installment = filledButton(en ? QStringLiteral("Add Installment") : QStringLiteral("إضافة قسط / التزام"),
                                     amberButton, actions_, walletIcon(WalletIcon::Repeat, Qt::white, 16));
    installment->setObjectName(QStringLiteral("addInstallmentButton"));
    connect(installment, &QPushButton::clicked, this, [this] { showInstallmentDialog(state_, this); });
    auto* deposit = outlinedButton(en ? QStringLiteral("Deposit Funds") : QStringLiteral("إيداع رصيد"), teal, actions_,
                                   walletIcon(WalletIcon::Plus, teal, 16));
    deposit->setObjectName(QStringLiteral("depositButton"));
    connect(deposit, &QPushButton::clicked, this, [this] { showDepositDialog(state_, this); });
    auto* transfer = outlinedButton(en ? QStringLiteral("Transfer") : QStringLiteral("تحويل"), blue, actions_,
                                    walletIcon(WalletIcon::Swap, blue, 16));
    transfer->setObjectName(QStringLiteral("transferButton"));
    connect(transfer, &QPushButton::clicked, this, [this] { showTransferDialog(state_, this); });
    auto* report = outlinedButton(en ? QStringLiteral("📊 Financial Report") : QStringLiteral("📊 التقرير المالي"),
                                  palette::brown, actions_, walletIcon(WalletIcon::Chart, palette::brown, 16));
    report->setObjectName(QStringLiteral("reportButton"));
    connect(report, &QPushButton::clicked, this, [this] { showReport(state_, this); });
    for (QPushButton* b : {expense, installment, deposit, transfer, report}) {
        flow->addWidget(b);
        b->show();
    }
}

} // namespace wallet::ui
