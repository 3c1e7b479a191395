#pragma once

#include "core/ui/side_menu.h"

#include <QWidget>

class TarnwickScreenState;
class HeaderBar;
class NotebookBody;
class IndexTabsColumn;
class PageTurnEffect;
class PlannerSpread;
class QStackedWidget;

// The notebook screen: the header bar, the notebook on the desk (spiral binding and the current spread) with
// the index tabs at its right, and the side menu. It owns its screen state; the frame never mirrors, pages and
// dialogs take the language's direction.
class TarnwickScreen final : public QWidget {
    Q_OBJECT
public:
    // TarnwickScreen.fresh: a new screen state over the loaded document, opening in the given language.
    explicit TarnwickScreen(bool isEnglish, QWidget* parent = nullptr);
    ~TarnwickScreen() override;

    TarnwickScreenState& state() const { return *state_; }
    HeaderBar* header() const { return header_; }
    SideMenu* sideMenu() const { return menu_; }
    IndexTabsColumn* indexTabs() const { return tabs_; }
    NotebookBody* notebook() const { return notebook_; }
    PlannerSpread* plannerSpread() const { return planner_; }
    // The wallet spread, built when it is first shown; until then a blank page holds its place.
    QWidget* walletSpread() const { return wallet_; }
    PageTurnEffect* pageTurnEffect() const { return turnEffect_; }
    // The spread being shown (the planner's or the wallet's).
    QWidget* currentSpread() const;
    // Starts the screen's background work (shell/background_work.h) once its first frame is on the screen, so
    // nothing touches the state before the user sees the notebook; a screen that is not shown starts it a moment
    // later. The screen's first save waits for the same moment (TarnwickScreenState::FirstSave).
    void startBackgroundWorkAfterFirstFrame();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void connectReminders();
    void refresh();
    void refreshClock();
    void refreshTurn();
    void onMenuEntry(SideMenu::Entry entry);
    void selectSpread(int index);
    void ensureWalletSpread();
    void afterFirstFrame();

    TarnwickScreenState* state_;
    HeaderBar* header_;
    NotebookBody* notebook_;
    QStackedWidget* spreads_;
    PlannerSpread* planner_;
    QWidget* wallet_;
    PageTurnEffect* turnEffect_;
    IndexTabsColumn* tabs_;
    SideMenu* menu_;
    bool walletBuilt_ = false;
    bool backgroundWorkPending_ = false;
    bool firstFramePending_ = true;
    int drawnTheme_ = -1;
};
