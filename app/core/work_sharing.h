#pragma once

#include <functional>

// Runs work(0) … work(count - 1) on the calling thread and a few helper threads at once, and returns when every
// one has run. Each thread takes the next index not yet taken, so the calling thread never waits for a helper
// that has not started: when the helpers are slow to wake (a busy machine), the caller does the work itself. For
// short, independent pieces of memory-bound work (the notebook's scan); work must not throw.
void shareWork(int count, const std::function<void(int)>& work);
