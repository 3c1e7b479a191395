/*
 * Fills the frame's hook table with functions that connect a notebook screen to the account
 * dialogs and the sync engine. The hooks look at appSync when they run, not when they are
 * installed, so the menu's account follows signing in and out. The menu hook wraps the one already
 * in the table, which makes the order of installation matter.
 */
#include "shell/ui/account_frame_hook.h"

#include "account/ui/account_management.h"
#include "account/ui/sync_badge.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_theme.h"
#include "shell/ui/frame_hooks.h"
#include "shell/ui/tarnwick_screen.h"
#include "sync/velmora_sync.h"

#include <QPointer>

void installAccountFrameHook() {
    FrameHooks& hooks = FrameHooks::instance();

    hooks.syncBadge = [](TarnwickScreen& screen) -> QWidget* {
        if (!appSync)
            return nullptr; // no engine: the badge takes no space
        TarnwickScreenState& state = screen.state();
        // The click handler holds a guarded pointer, so a click after the screen is gone opens
        // nothing.
        QPointer<TarnwickScreen> guard(&screen);
        auto* badge = new account::ui::SyncBadge(
            *appSync, [&state] { return state.isEnglish(); },
            [guard] {
                if (guard)
                    account::ui::openAccount(guard, guard->state(), true);
            });
        // Redrawn with the screen, so the language and the header's ink follow it.
        auto follow = [&state, badge] { badge->setInk(paperTheme(state.data().paperTheme).ink); };
        // The signal reports only later changes, so the first ink is set by hand.
        follow();
        // With the badge as context, the connection ends when the badge is destroyed.
        QObject::connect(&state, &TarnwickScreenState::changed, badge, follow);
        return badge;
    };

    hooks.account = []() -> std::optional<SideMenu::Account> {
        if (!appSync || !appSync->signedIn())
            return std::nullopt;
        return SideMenu::Account{appSync->displayName, appSync->username.value_or(QString())};
    };

    // "Delete account" in the settings dialog.
    hooks.deleteAccount = [](TarnwickScreen& screen) { account::ui::deleteAccountDialog(&screen, screen.state()); };

    // Copied before the slot is overwritten; reading the slot inside the new function would make
    // it call itself without end.
    auto earlier = hooks.menuEntry;
    hooks.menuEntry = [earlier](TarnwickScreen& screen, SideMenu::Entry entry) {
        TarnwickScreenState& state = screen.state();
        switch (entry) {
        case SideMenu::Entry::MyAccount:
            account::ui::profileDialog(&screen, state);
            return;
        case SideMenu::Entry::Trash:
            account::ui::showTrash(&screen, state);
            return;
        case SideMenu::Entry::SignOut:
            account::ui::signOut(&screen, state);
            return;
        case SideMenu::Entry::SignUp:
            // The last argument is all that separates the two entries: true for SignUp, false for
            // SignIn.
            account::ui::openAccount(&screen, state, true);
            return;
        case SideMenu::Entry::SignIn:
            account::ui::openAccount(&screen, state, false);
            return;
        default:
            if (earlier)
                earlier(screen, entry);
            return;
        }
    };
}
