/*
 * Does nothing, so main can call it without a platform check.
 */
#include "platform/debug_console.h"

void attachDebugConsole() {}
