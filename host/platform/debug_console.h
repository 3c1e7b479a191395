#pragma once

// Windows: a program built for the GUI has no console. Attach to the parent's console when started
// from one; under a debugger without one, open a new console and point standard output and error
// at it. Elsewhere standard output is already where it was started: nothing to do.
void attachDebugConsole();
