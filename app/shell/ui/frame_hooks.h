#pragma once

#include "core/ui/side_menu.h"

#include <functional>
#include <optional>

class QWidget;
class TarnwickScreen;

// Where the parts above the frame join it: the window bridge, the settings and account dialogs, the sync badge
// and the assistant chip. Installed once at start; unset hooks do nothing.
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
    // Opens the delete-account dialog (from the settings dialog, which has closed by then).
    std::function<void(TarnwickScreen&)> deleteAccount;
    // The account shown at the top of the side menu (nullopt: not signed in).
    std::function<std::optional<SideMenu::Account>()> account;
    // The screen has started and is built: the sync engine attaches to it here (and lets go when its state
    // is disposed).
    std::function<void(TarnwickScreen&)> started;

    static FrameHooks& instance();
};
