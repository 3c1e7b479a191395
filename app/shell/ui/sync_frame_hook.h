#pragma once

// Lets every notebook screen attach to appSync when it starts.
void installSyncFrameHook();
