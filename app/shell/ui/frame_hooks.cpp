/*
 * Holds the one hook table, created at the first call.
 */
#include "shell/ui/frame_hooks.h"

FrameHooks& FrameHooks::instance() {
    static FrameHooks hooks;
    return hooks;
}
