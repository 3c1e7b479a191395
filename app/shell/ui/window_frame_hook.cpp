/*
 * Stores the callables that the notebook frame uses for its window in the shared FrameHooks
 * instance, and connects the welcome screen's signals to the same kind of window functions. Each
 * hook receives its screen as an argument, so no screen is stored here. Close and Quit take
 * separate paths: Close hands the screen's state to the bridge's tray routine, while Quit asks the
 * bridge to end.
 */
#include "shell/ui/window_frame_hook.h"

#include "account/ui/welcome_screen.h"
#include "shell/ui/frame_hooks.h"
#include "shell/ui/tarnwick_screen.h"
#include "window/window_bridge.h"
#include "window/window_control.h"

void installWindowFrameHook() {
    FrameHooks& hooks = FrameHooks::instance();
    hooks.window = [](TarnwickScreen& screen, FrameHooks::WindowAction action) {
        switch (action) {
        case FrameHooks::WindowAction::Minimize:
            WindowControl::minimize();
            return;
        case FrameHooks::WindowAction::ToggleMaximized:
            WindowControl::toggleMaximize();
            return;
        case FrameHooks::WindowAction::Close:
            window_bridge::closeToTray(screen.state());
            return;
        case FrameHooks::WindowAction::Drag:
            WindowControl::startDrag();
            return;
        case FrameHooks::WindowAction::Quit:
            window_bridge::quit();
            return;
        }
    };
    hooks.syncTrayTexts = [](TarnwickScreen& screen) { window_bridge::syncTrayTexts(screen.state()); };
}

void joinWelcomeToWindow(account::ui::VelmoraWelcomeScreen& welcome) {
    using account::ui::VelmoraWelcomeScreen;
    WindowControl::init(); // the host's "maximized" reaches the app before any notebook screen starts
    // The connection below reports changes, so the present state is passed on once here; without
    // it the screen would not learn of a window that is already maximised until the next change.
    welcome.setMaximized(WindowControl::maximized().value());
    QObject::connect(&WindowControl::maximized(), &MaximizedNotifier::changed, &welcome,
                     &VelmoraWelcomeScreen::setMaximized);
    QObject::connect(&welcome, &VelmoraWelcomeScreen::minimizeRequested, &welcome, &WindowControl::minimize);
    QObject::connect(&welcome, &VelmoraWelcomeScreen::maximizeToggled, &welcome, &WindowControl::toggleMaximize);
    QObject::connect(&welcome, &VelmoraWelcomeScreen::dragRequested, &welcome, &WindowControl::startDrag);
    QObject::connect(&welcome, &VelmoraWelcomeScreen::hideToTrayRequested, &welcome, &window_bridge::hideToTrayQuietly);
}
