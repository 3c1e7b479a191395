/*
 * Fills two slots of the shared FrameHooks: one makes the header's assistant chip, the other opens
 * the settings dialog for the Settings menu entry. The screen reads the chip hook in its
 * constructor, so this has to run before a screen is made.
 */
#include "shell/ui/settings_frame_hook.h"

#include "shell/ui/assistant_chip.h"
#include "shell/ui/frame_hooks.h"
#include "shell/ui/settings_dialog.h"
#include "shell/ui/tarnwick_screen.h"
#include "sync/velmora_sync.h"
#include "window/window_control.h"

#include <QPointer>

namespace {

SettingsDialogLinks linksFor(TarnwickScreen& screen) {
    QPointer<TarnwickScreen> guard(&screen);
    SettingsDialogLinks links;
    links.signedIn = [] { return appSync && appSync->signedIn(); };
    // Runs after the dialog has closed; the QPointer turns null if the screen has been destroyed
    // by then, and the call is skipped.
    links.deleteAccount = [guard] {
        if (guard && FrameHooks::instance().deleteAccount)
            FrameHooks::instance().deleteAccount(*guard);
    };
    links.setAutoStart = [](bool on) { WindowControl::call("setAutoStart", engine::EncodableMap{{"on", on}}); };
    return links;
}

} // namespace

void installSettingsFrameHook() {
    FrameHooks& hooks = FrameHooks::instance();
    hooks.assistantChip = [](TarnwickScreen& screen) -> QWidget* { return new AssistantChip(screen.state()); };
    // Keeps the handler installed earlier, so that entries other than Settings still reach it.
    auto previous = hooks.menuEntry;
    hooks.menuEntry = [previous](TarnwickScreen& screen, SideMenu::Entry entry) {
        if (entry == SideMenu::Entry::Settings) {
            openSettingsDialog(&screen, screen.state(), linksFor(screen));
            return;
        }
        if (previous)
            previous(screen, entry);
    };
}
