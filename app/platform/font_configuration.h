#pragma once

namespace platform {

// The system's font configuration (its rules, and the caches listing every installed font) is read the first time
// any font is looked up: tens of milliseconds, during which the interface's first text waits. Started at the very
// beginning, before the application object exists, it is read on a thread of its own while the program starts.

// Starts reading the configuration on a thread of its own; later calls do nothing.
void loadFontConfigurationAhead();

// Returns once the configuration started by loadFontConfigurationAhead is read (at once when it was never started).
void waitForFontConfiguration();

} // namespace platform
