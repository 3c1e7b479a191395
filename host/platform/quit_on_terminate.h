#pragma once

// Ends the event loop normally (exit code 0, windows closed in order) when the system asks the
// program to stop (SIGTERM/SIGINT on Unix, e.g. at logout).
void installQuitOnTerminate();
