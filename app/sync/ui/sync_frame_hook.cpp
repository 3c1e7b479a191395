/*
 * Sets the started hook so that the screen it receives gets sync attached.
 */
#include "sync/ui/sync_frame_hook.h"

#include "core/ui/tarnwick_screen.h"
#include "sync/ui/sync_screen_link.h"

void installSyncFrameHook() {
    FrameHooks::instance().started = [](TarnwickScreen& screen) { attachSyncToScreen(&screen, screen.state()); };
}
