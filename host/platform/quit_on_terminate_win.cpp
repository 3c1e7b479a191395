#include "platform/quit_on_terminate.h"

// Windows ends the program through the window and tray ("quit"), and the session's end
// message reaches the window; there is no signal to catch.
void installQuitOnTerminate() {}
