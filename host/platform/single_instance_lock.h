#pragma once

#include <memory>
#include <string>

// The per-user lock that lets only one instance of the program run. Windows: the named mutex
// "Tarnwick_SingleInstance", owned until the process ends. Unix: an advisory lock on a file of that name
// in the user's runtime folder, which the system drops when the holder ends, even by a crash.
class SingleInstanceLock {
public:
    virtual ~SingleInstanceLock() = default;

    // Null when another instance holds the lock. When the lock cannot be made at all (no runtime
    // folder, no mutex), a lock that holds nothing comes back: the program runs as the only instance.
    static std::unique_ptr<SingleInstanceLock> acquire();

    // The name of the local socket on which the running instance listens for "show yourself".
    // Per user: a path in the runtime folder on Unix, the user's name appended on Windows.
    static std::string showChannelName();

    // Lets the instance that holds the lock bring its window to the front when this process asks.
    static void allowOtherInstanceToComeForward();
};
