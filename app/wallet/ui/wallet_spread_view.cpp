/*
 * Builds the wallet page once and then keeps it in step with the screen state. The constructor
 * lays out the header, totals, cards, action buttons, installments and history, and connects the
 * state's signals to refresh(). That method compares the language, theme and day it last built for
 * with the current ones, adds the state's own change flags, and rebuilds just the parts concerned.
 * While the page is hidden it merely notes that it is stale, and the next show event rebuilds
 * everything. Clicks open menus and dialogs that get the state and this widget.
 */
#include "wallet/ui/wallet_spread_view.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/notice_bar.h"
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
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/plan_dialogs.h"
#include "wallet/ui/report_dialog.h"
#include "wallet/ui/spinner.h"
#include "wallet/ui/wallet_cards.h"
#include "wallet/ui/wallet_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace wallet::ui {
namespace {

constexpr int historyMinimumLines = 5;

// Announces the outcome of a refresh the user asked for; automatic refreshes stay silent.
QCoro::Task<> refreshAndAnnounce(QPointer<TarnwickScreenState> state, QPointer<QWidget> context) {
    const RatesRefreshOutcome outcome = co_await refreshRates(state);
    // Either object can be gone after the wait, so both are tested before anything below uses
    // them.
    if (!state || !context)
        co_return;
    // An outcome that is neither success nor failure shows no notice.
    if (outcome != RatesRefreshOutcome::Succeeded && outcome != RatesRefreshOutcome::Failed)
        co_return;
    const bool ok = outcome == RatesRefreshOutcome::Succeeded;
    NoticeBar::show(context, ratesRefreshMessage(ok).in(state->isEnglish()),
                    ok ? NoticeTone::Success : NoticeTone::Failure, state->dir());
}

} // namespace

// Creates the fixed widgets and their order on the page; texts, colours and figures come from
// refresh(). The state is kept by reference, and the history list gets a pointer to its data, so
// the state must outlive this view.
WalletSpreadView::WalletSpreadView(TarnwickScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), title_(new QLabel(this)), ratesIcon_(new QLabel(this)),
      ratesText_(new QLabel(this)), refreshButton_(new QToolButton(this)), spinner_(new Spinner(Qt::black, this)),
      totals_(new QLabel(this)), cards_(new QWidget(this)), actions_(new QWidget(this)), divider_(new QWidget(this)),
      historyHeading_(new QLabel(this)), history_(new HistoryList(&state.data(), this)) {
    setObjectName(QStringLiteral("walletSpread"));
    // The page scrolls as a whole when accounts, savings and plans need more height than the window gives, so
    // the history keeps a few readable lines instead of being squeezed away.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("walletScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the width of the viewport, so labels and card rows wrap to fit and no
    // sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the page inside it fills its background, so the paper behind stays
    // visible.
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("walletPage"));
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(page);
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

    // Given the widget as its parent, the layout installs itself there; rebuildCards() fetches it
    // again through cards_->layout().
    new FlowLayout(cards_, 12);
    column->addWidget(cards_);
    // Must come before makeActions(), which adds its buttons to this layout.
    new FlowLayout(actions_, 10);
    column->addWidget(actions_);
    makeActions();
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
    history_->setMinimumHeight(historyMinimumLines * HistoryDelegate::lineHeight);
    // The history alone has a stretch factor, so it takes the spare height on a tall window and
    // falls back to its minimum on a low one.
    column->addWidget(history_, 1);

    connect(refreshButton_, &QToolButton::clicked, this, &WalletSpreadView::refreshRatesNow);
    // The row is an index into the transactions, checked against the list as it is now before use.
    // The menu gets the transaction's id rather than a pointer or the row.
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
    // If the view is not shown yet, this just marks it stale and the first show event does the
    // building.
    refresh();
}

QColor WalletSpreadView::ink() const {
    return paperTheme(state_.data().paperTheme).ink;
}

void WalletSpreadView::refreshRatesNow() {
    // A QCoro task starts at once and runs on after its returned object is dropped, so nothing has
    // to hold it here.
    refreshAndAnnounce(QPointer<TarnwickScreenState>(&state_), QPointer<QWidget>(this));
}

void WalletSpreadView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        // Cleared before refresh(), which may set it again; clearing it afterwards would lose that
        // request.
        stale_ = false;
        // -1 matches neither language value (0 or 1), so refresh() sees a new look and turns on a
        // full rebuild. The change flags of the moment describe just the latest change, not those
        // skipped while hidden.
        builtLanguage_ = -1; // everything, whatever changed meanwhile
        refresh();
    }
}

// Works from cheap to costly: direction and look first, then the rates line, then the totals, and
// last the cards, installments and history, each behind its own change flags.
void WalletSpreadView::refresh() {
    // Asks whether the view would be visible within its window, so a minimised window does not
    // count as hidden.
    if (!isVisibleTo(window())) { // the planner is shown: the wallet is redrawn when it shows
        stale_ = true;
        return;
    }
    const NotebookData& data = state_.data();
    const bool en = state_.isEnglish();
    const QColor inkColor = ink();
    // Language and theme reach every text and colour, so a change in either one forces a full
    // rebuild.
    const bool look = builtLanguage_ != int(en) || builtTheme_ != data.paperTheme;
    const bool newDay = builtDay_ != state_.now.date();
    // A copy, so that widening it to everything does not alter the state's own record.
    NotebookChange change = state_.change();
    if (look || newDay)
        change.everything = true;
    setLayoutDirection(state_.dir());

    if (look) {
        QFont titleFont = font();
        // Computed from the view's font and not from the title's current one, so repeated
        // refreshes do not make the title grow.
        titleFont.setPointSizeF(font().pointSizeF() * 1.35);
        titleFont.setBold(true);
        title_->setFont(titleFont);
        title_->setText(
            pick(en, QStringLiteral("💰 المحفظة والحسابات المالية"), QStringLiteral("💰 Wallet & Financial Accounts")));
        const QString inkCss = QStringLiteral("color: %1;").arg(inkColor.name());
        title_->setStyleSheet(inkCss);
        ratesText_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(inkColor.name()));
        totals_->setStyleSheet(inkCss + QStringLiteral(" font-weight: 600;"));
        historyHeading_->setStyleSheet(inkCss + QStringLiteral(" font-weight: 700;"));
        QColor rule = inkColor;
        rule.setAlpha(60);
        // The plain name() would drop the alpha value, and the rule would come out in full ink.
        divider_->setStyleSheet(QStringLiteral("background: %1;").arg(rule.name(QColor::HexArgb)));
        ratesIcon_->setPixmap(walletIcon(WalletIcon::Exchange, inkColor, 18).pixmap(18, 18));
        refreshButton_->setIcon(walletIcon(WalletIcon::Refresh, inkColor, 18));
        refreshButton_->setToolTip(pick(en, QStringLiteral("تحديث الأسعار الآن"), QStringLiteral("Update rates now")));
        spinner_->setColor(inkColor);
        historyHeading_->setText(
            pick(en, QStringLiteral("سجل الحركات والأقساط:"), QStringLiteral("Transactions & Installments History:")));
        history_->setInk(inkColor);
        history_->setPaper(paperTheme(data.paperTheme).page);
        history_->setLayoutDirection(state_.dir());
        relabelActions(en, paperTheme(data.paperTheme).dark);
        builtLanguage_ = int(en);
        builtTheme_ = data.paperTheme;
    }

    // Rates status, button and spinner are updated before the early return below, so the start and
    // end of loading show even when no wallet data changed. Button and spinner replace each other.
    ratesText_->setText(ratesStatusText(data).in(en));
    refreshButton_->setVisible(!state_.ratesLoading);
    spinner_->setVisible(state_.ratesLoading);
    if (!change.wallet())
        return;

    const QString& symbol = data.defaultCurrency->symbol;
    QString totals = (pick(en, QStringLiteral("💼 مجموع حساباتك: "), QStringLiteral("💼 Accounts total: "))) +
                     money(totalInDefault(data), symbol) + QStringLiteral("     ") +
                     (pick(en, QStringLiteral("🐷 المدخرات: "), QStringLiteral("🐷 Savings: "))) +
                     money(savingsTotalInDefault(data), symbol);
    // An optional hook; its text joins the line before escaping and is therefore shown as plain
    // text, not as markup.
    if (extraTotals)
        totals += QStringLiteral("     ") + extraTotals(state_);
    // This month's surplus (green) or deficit (red) closes the line.
    const MonthFigure month = monthFigure(data, state_.now.date());
    totals_->setTextFormat(Qt::RichText);
    // Escaping comes first, or the inserted &nbsp; entities would be escaped as well. They are
    // needed because rich text collapses runs of spaces: the five-space gap becomes four fixed
    // spaces and an ordinary one, where the line can wrap. Both arguments go into a single arg()
    // call, so a percent sign followed by a digit in the month text is not taken for a
    // placeholder.
    totals_->setText(
        totals.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;")) +
        QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp; <span style=\"color:%1\">%2</span>")
            .arg(month.surplus ? paletteSheet(QStringLiteral("@success")) : paletteSheet(QStringLiteral("@danger")),
                 month.text.in(en).toHtmlEscaped()));

    // Cards show each amount in its own currency, so a change of rates alone does not rebuild
    // them.
    if (change.everything || change.accounts || change.savings || change.settings)
        rebuildCards();
    if (change.everything || change.plans || change.accounts || change.transactions || change.rates || change.settings)
        rebuildInstallments();
    // Recorded after the parts that depend on the date are built; the clock handler compares
    // against it.
    builtDay_ = state_.now.date();
    if (change.everything || change.transactions)
        history_->refresh();
}

// Clears the row and fills it again from the data: the accounts in their stored order, then
// savings, then the add card. Nothing is carried over from the old cards, so new state has to come
// from the data.
void WalletSpreadView::rebuildCards() {
    QLayout* flow = cards_->layout();
    clearLayout(flow);
    const NotebookData& data = state_.data();
    const bool en = state_.isEnglish();
    const QColor inkColor = ink();
    for (const auto& account : data.accounts) {
        auto* card =
            new AccountCard(account->name, account->currency->code, money(account->balance, account->currency->symbol),
                            pick(en, account->currency->nameAr, account->currency->nameEn), inkColor, cards_);
        // The click handler keeps a copy of the id and not the account itself, so it does not
        // depend on that object still existing.
        const QString id = account->id;
        connect(card, &ClickableCard::clicked, this,
                [this, id](const QPoint& pos) { showAccountMenu(state_, this, id, pos); });
        flow->addWidget(card);
    }
    QStringList lines;
    // One line for each savings entry, in its own currency and not converted; the converted sum is
    // in the totals line.
    for (const auto& [code, amount] : data.savings)
        lines << money(amount, currencyByCode(code).symbol);
    auto* savings =
        new SavingsCard(pick(en, QStringLiteral("🐷 المدخرات"), QStringLiteral("🐷 Savings")), lines, inkColor, cards_);
    connect(savings, &ClickableCard::clicked, this, [this](const QPoint& pos) { showSavingsMenu(state_, this, pos); });
    flow->addWidget(savings);
    auto* add = new AddAccountCard(
        pick(en, QStringLiteral("إضافة حساب جديد"), QStringLiteral("Add New Account")),
        pick(en, QStringLiteral("تسمية وعملة مخصصة"), QStringLiteral("Custom name & currency")), inkColor, cards_);
    connect(add, &ClickableCard::clicked, this, [this] { showAddAccountDialog(state_, this); });
    flow->addWidget(add);
    // A child made after its parent is on screen starts hidden, so each card is shown explicitly.
    // The row holds nothing but widgets, which is why widget() is used without a test.
    for (int i = 0; i < flow->count(); ++i)
        flow->itemAt(i)->widget()->show();
    // The number of cards or the height of the savings box may have changed, so the page's column
    // has to ask for the size again.
    cards_->updateGeometry();
}

// Replaces the whole section. A null section means there is nothing to list, and hiding the slot
// then also removes its spacing from the column.
void WalletSpreadView::rebuildInstallments() {
    QLayout* slot = installments_->layout();
    clearLayout(slot);
    QWidget* section = makeInstallmentsSection(state_, ink(), installments_);
    if (section)
        slot->addWidget(section);
    installments_->setVisible(section != nullptr);
}

void WalletSpreadView::makeActions() {
    // Made once; the language and the paper theme only change their texts and colours (relabelActions).
    const auto add = [this](QPushButton* button, const char* name, const std::function<void()>& open) {
        // Object names are plain ASCII literals, so the Latin-1 conversion loses nothing.
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, open);
        actions_->layout()->addWidget(button);
        return button;
    };
    // The buttons are created without text; relabelActions() gives them text and icon, and the
    // outlined ones their colour.
    expenseButton_ = add(filledButton({}, palette::brown, actions_), "recordExpenseButton",
                         [this] { showExpenseDialog(state_, this); });
    installmentButton_ = add(filledButton({}, palette::amberDeep, actions_), "addInstallmentButton",
                             [this] { showInstallmentDialog(state_, this); });
    depositButton_ =
        add(outlinedButton({}, palette::teal, actions_), "depositButton", [this] { showDepositDialog(state_, this); });
    transferButton_ = add(outlinedButton({}, palette::blue, actions_), "transferButton",
                          [this] { showTransferDialog(state_, this); });
    reportButton_ =
        add(outlinedButton({}, palette::brown, actions_), "reportButton", [this] { showReport(state_, this); });
}

// Needs the buttons from makeActions(). It sets values outright and adds nothing, so it can run at
// each change of look.
void WalletSpreadView::relabelActions(bool en, bool darkPaper) {
    // Outlined buttons draw in their colour on the page: on dark paper they take a light shade of it so they read
    // as clearly as on cream.
    const QColor deposit = darkPaper ? palette::tealOnDark : palette::teal;
    const QColor transfer = darkPaper ? palette::blueOnDark : palette::blue;
    const QColor report = darkPaper ? palette::brown100 : palette::brown;
    expenseButton_->setText(pick(en, QStringLiteral("تسجيل مصروف"), QStringLiteral("Record Expense")));
    // The two filled buttons carry their own background, so a white icon suits them on light and
    // dark paper alike.
    expenseButton_->setIcon(walletIcon(WalletIcon::Minus, Qt::white, 16));
    installmentButton_->setText(pick(en, QStringLiteral("إضافة قسط / التزام"), QStringLiteral("Add Installment")));
    installmentButton_->setIcon(walletIcon(WalletIcon::Repeat, Qt::white, 16));
    depositButton_->setText(pick(en, QStringLiteral("إيداع رصيد"), QStringLiteral("Deposit Funds")));
    depositButton_->setIcon(walletIcon(WalletIcon::Plus, deposit, 16));
    // Icon and outline get the same shade, so both must be set when the paper changes.
    setOutlinedColour(depositButton_, deposit);
    transferButton_->setText(pick(en, QStringLiteral("تحويل"), QStringLiteral("Transfer")));
    transferButton_->setIcon(walletIcon(WalletIcon::Swap, transfer, 16));
    setOutlinedColour(transferButton_, transfer);
    reportButton_->setText(pick(en, QStringLiteral("📊 التقرير المالي"), QStringLiteral("📊 Financial Report")));
    reportButton_->setIcon(walletIcon(WalletIcon::Chart, report, 16));
    setOutlinedColour(reportButton_, report);
}

} // namespace wallet::ui
