/*
 * Sets the started hook, which a screen calls last in its constructor, to attach sync.
 */
#include "shell/ui/sync_frame_hook.h"

#include "shell/ui/frame_hooks.h"
#include "shell/ui/tarnwick_screen.h"
#include "sync/ui/sync_screen_link.h"

void installSyncFrameHook() {
    FrameHooks::instance().started = [](TarnwickScreen& screen) { attachSyncToScreen(&screen, screen.state()); };
}
