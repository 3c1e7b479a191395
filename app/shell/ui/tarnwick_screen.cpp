#include "shell/ui/tarnwick_screen.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/index_tabs.h"
#include "core/ui/layout_tools.h"
#include "core/ui/notebook_body.h"
#include "core/ui/page_turn.h"
#include "core/ui/paper_page.h"
#include "core/ui/paper_theme.h"
#include "planner/date_text.h"
#include "planner/ui/planner_spread.h"
#include "planner/ui/schedule_page.h"
#include "platform/free_memory.h"
#include "shell/background_work.h"
#include "shell/ui/frame_hooks.h"
#include "shell/ui/notebook_screen_factory.h"
#include "wallet/ui/plan_dialogs.h"
#include "wallet/ui/wallet_spread.h"
#include "window/window_bridge.h"
#include "window/window_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// A screen that is not shown (started hidden in the tray) does what waits for its first frame this long after it
// was made.
constexpr int kFirstFrameWaitMs = 1000;
} // namespace

QWidget* createNotebookScreen(bool isEnglish) {
    auto* screen = new TarnwickScreen(isEnglish);
    screen->startBackgroundWorkAfterFirstFrame();
    return screen;
}

TarnwickScreen::TarnwickScreen(bool isEnglish, QWidget* parent)
    : QWidget(parent), state_(new TarnwickScreenState(isEnglish, this)) {
    setObjectName(QStringLiteral("notebookScreen"));
    setLayoutDirection(Qt::LeftToRight); // the frame never mirrors
    // The widgets first, while the records may still be filled on the start-up thread: the frame's parts, and the
    // planner's pages, which draw their records once the state holds them (initState below).
    header_ = new HeaderBar(this);
    notebook_ = new NotebookBody(this);
    spreads_ = new QStackedWidget;
    tabs_ = new IndexTabsColumn(this);
    menu_ = new SideMenu(this);
    planner_ = new PlannerSpread(*state_);
    planner_->schedulePage()->setRightCornerRadius(NotebookBody::radius);
    wallet_ = new QWidget; // the wallet spread is hidden at start: built when first shown (ensureWalletSpread)
    addUnlaidOut(*spreads_, *planner_);
    spreads_->addWidget(wallet_);
    notebook_->setSpread(spreads_);
    turnEffect_ = new PageTurnEffect(planner_);
    planner_->setGraphicsEffect(turnEffect_);
    connectReminders();

    state_->initState(TarnwickScreenState::FirstSave::AfterFirstFrame);
    QTimer::singleShot(kFirstFrameWaitMs, this, [this] {
        if (firstFramePending_)
            afterFirstFrame();
    });
    window_bridge::screenStarted(*state_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(14, 12, 8, 6);
    body->setSpacing(0);
    body->addWidget(notebook_, 1);
    body->addWidget(tabs_);
    column->addLayout(body, 1);

    // The maximise button follows the host window's state.
    header_->setMaximized(WindowControl::maximized().value());
    connect(&WindowControl::maximized(), &MaximizedNotifier::changed, header_, &HeaderBar::setMaximized);

    FrameHooks& hooks = FrameHooks::instance();
    if (hooks.syncBadge)
        header_->setSyncBadge(hooks.syncBadge(*this));
    if (hooks.assistantChip)
        header_->setAssistantChip(hooks.assistantChip(*this));

    auto window = [this](FrameHooks::WindowAction action) {
        if (FrameHooks::instance().window)
            FrameHooks::instance().window(*this, action);
    };
    connect(header_, &HeaderBar::menuRequested, this, [this] {
        if (FrameHooks::instance().account)
            menu_->setAccount(FrameHooks::instance().account());
        menu_->open();
    });
    connect(header_, &HeaderBar::languageToggled, this, [this] { state_->toggleLanguage(); });
    connect(header_, &HeaderBar::themeToggled, this, [this] {
        state_->setState([this] { state_->data().paperTheme = nextThemeOnSwitch(state_->data().paperTheme); });
    });
    connect(header_, &HeaderBar::minimizeRequested, this, [window] { window(FrameHooks::WindowAction::Minimize); });
    connect(header_, &HeaderBar::maximizeToggled, this,
            [window] { window(FrameHooks::WindowAction::ToggleMaximized); });
    connect(header_, &HeaderBar::closeRequested, this, [window] { window(FrameHooks::WindowAction::Close); });
    connect(header_, &HeaderBar::dragRequested, this, [window] { window(FrameHooks::WindowAction::Drag); });
    connect(tabs_, &IndexTabsColumn::tabChosen, this, &TarnwickScreen::selectSpread);
    connect(menu_, &SideMenu::entryChosen, this, &TarnwickScreen::onMenuEntry);

    connect(state_, &TarnwickScreenState::changed, this, &TarnwickScreen::refresh);
    connect(state_, &TarnwickScreenState::clockTicked, this, &TarnwickScreen::refreshClock);
    if (QVariantAnimation* turn = state_->pageTurnController())
        connect(turn, &QVariantAnimation::valueChanged, this, &TarnwickScreen::refreshTurn);
    refresh();
    tabs_->setSelectedIndex(state_->spreadIndex, false);
    if (hooks.started)
        hooks.started(*this);
}

TarnwickScreen::~TarnwickScreen() {
    state_->dispose();
}

void TarnwickScreen::ensureWalletSpread() {
    if (walletBuilt_)
        return;
    walletBuilt_ = true;
    QWidget* placeholder = wallet_;
    wallet_ = makeWalletSpread(*state_, nullptr);
    if (auto* page = qobject_cast<PaperPage*>(wallet_)) // the notebook's outer corners stay round
        page->setRightCornerRadius(NotebookBody::radius);
    spreads_->insertWidget(1, wallet_);
    spreads_->removeWidget(placeholder);
    delete placeholder;
}

void TarnwickScreen::startBackgroundWorkAfterFirstFrame() {
    backgroundWorkPending_ = true;
    if (!firstFramePending_)
        afterFirstFrame();
}

void TarnwickScreen::afterFirstFrame() {
    firstFramePending_ = false;
    state_->saveAfterFirstFrame();
    platform::releaseFreedMemory(); // what reading and comparing the document at start used and let go
    if (backgroundWorkPending_) {
        backgroundWorkPending_ = false;
        shell::startBackgroundWork(*state_);
    }
}

void TarnwickScreen::connectReminders() {
    // A payment reminder on the planner opens its plan or books its payment in the wallet; the wallet's flows
    // find the plan by id, so a plan deleted meanwhile is skipped.
    auto* schedule = planner_->findChild<SchedulePage*>();
    if (!schedule)
        return;
    connect(schedule, &SchedulePage::planRequested, this,
            [this, schedule](const QString& planId) { wallet::ui::showPlanDetails(*state_, schedule, planId); });
    connect(schedule, &SchedulePage::paymentPaidRequested, this,
            [this, schedule](const QString& planId, int paymentIndex, bool paid) {
                wallet::ui::setPaymentPaidAsking(*state_, schedule, planId, paymentIndex, paid);
            });
}

QWidget* TarnwickScreen::currentSpread() const {
    return spreads_->currentWidget();
}

void TarnwickScreen::selectSpread(int index) {
    if (state_->spreadIndex == index)
        return;
    state_->setViewState([this, index] { state_->spreadIndex = index; });
}

void TarnwickScreen::onMenuEntry(SideMenu::Entry entry) {
    switch (entry) {
    case SideMenu::Entry::Planner:
        selectSpread(0);
        return;
    case SideMenu::Entry::Wallet:
        selectSpread(1);
        return;
    case SideMenu::Entry::Language:
        state_->toggleLanguage();
        return;
    case SideMenu::Entry::Quit:
        if (FrameHooks::instance().window)
            FrameHooks::instance().window(*this, FrameHooks::WindowAction::Quit);
        return;
    default:
        // Settings and the account entries open dialogs that join through the hooks.
        if (FrameHooks::instance().menuEntry)
            FrameHooks::instance().menuEntry(*this, entry);
        return;
    }
}

void TarnwickScreen::refresh() {
    if (FrameHooks::instance().syncTrayTexts)
        FrameHooks::instance().syncTrayTexts(*this);
    const NotebookData& data = state_->data();
    const PaperTheme theme = paperTheme(data.paperTheme);
    const bool english = state_->isEnglish();
    header_->setEnglish(english);
    header_->setTheme(data.paperTheme);
    notebook_->setTheme(theme);
    tabs_->setEnglish(english);
    tabs_->setSelectedIndex(state_->spreadIndex);
    menu_->setEnglish(english);
    if (state_->spreadIndex == 1)
        ensureWalletSpread();
    spreads_->setCurrentIndex(state_->spreadIndex == 1 ? 1 : 0);
    refreshClock();
    refreshTurn();
    if (drawnTheme_ != data.paperTheme) { // the desk around the notebook; the parts redraw themselves
        drawnTheme_ = data.paperTheme;
        update();
    }
}

void TarnwickScreen::refreshClock() {
    header_->setClockText(planner::formattedLiveClock(state_->now, state_->isEnglish()));
}

void TarnwickScreen::refreshTurn() {
    QVariantAnimation* turn = state_->pageTurnController();
    if (!state_->turning || !turn) {
        turnEffect_->setTurn(false, 1.0, true);
        return;
    }
    const double t = turn->state() == QAbstractAnimation::Running ? turn->currentValue().toDouble() : 0.0;
    turnEffect_->setTurn(true, t, state_->turnForward);
}

void TarnwickScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), paperTheme(state_->data().paperTheme).desk);
    // A paint of the shown screen (not a picture taken while hidden): what waits for the first frame runs once this
    // frame has reached the screen.
    if (firstFramePending_ && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (firstFramePending_)
                afterFirstFrame();
        });
}
