#pragma once

#include "core/ui/side_menu.h"

#include <QWidget>

#include <functional>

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
    QWidget* walletSpread() const { return wallet_; }
    PageTurnEffect* pageTurnEffect() const { return turnEffect_; }
    // The spread being shown (the planner's or the wallet's).
    QWidget* currentSpread() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshClock();
    void refreshTurn();
    void onMenuEntry(SideMenu::Entry entry);
    void selectSpread(int index);

    TarnwickScreenState* state_;
    HeaderBar* header_;
    NotebookBody* notebook_;
    QStackedWidget* spreads_;
    PlannerSpread* planner_;
    QWidget* wallet_;
    PageTurnEffect* turnEffect_;
    IndexTabsColumn* tabs_;
    SideMenu* menu_;
};

// What the frame cannot do itself yet: the window bridge, the settings and account dialogs, the sync badge and
// the assistant chip join here. Unset hooks do nothing.
struct FrameHooks {
    enum class WindowAction { Minimize, ToggleMaximized, Close, Drag, Quit };
    std::function<void(TarnwickScreen&, WindowAction)> window;
    // Settings, My account, Trash, Sign out, Create an account, Sign in.
    std::function<void(TarnwickScreen&, SideMenu::Entry)> menuEntry;
    // Widgets for the header's reserved places, made once per screen.
    std::function<QWidget*(TarnwickScreen&)> syncBadge;
    std::function<QWidget*(TarnwickScreen&)> assistantChip;
    // Runs before every redraw of the frame, so the tray's texts follow the language.
    std::function<void(TarnwickScreen&)> syncTrayTexts;
    // The account shown at the top of the side menu (nullopt: not signed in).
    std::function<std::optional<SideMenu::Account>()> account;
    // The screen has started and is built: the sync engine attaches to it here (and lets go when its state
    // is disposed).
    std::function<void(TarnwickScreen&)> started;

    static FrameHooks& instance();
};
