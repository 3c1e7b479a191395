#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The local channel on which the running instance hears "show yourself" from a later start. Unix: a stream
// socket in the user's runtime folder, readable and writable by its owner only, whose callers must be the same
// user. Windows: a named pipe (Qt's local socket) open to the user only.
class ShowChannel {
public:
    // The one request there is. Anything else a caller sends is ignored.
    static constexpr std::string_view kRequest = "show\n";

    virtual ~ShowChannel() = default;

    // Starts listening on `name`. The caller holds the single-instance lock, so whatever is found there was left
    // by an instance that has ended, and is replaced. `onShow` runs in this thread's event loop once per request.
    // Null when the channel cannot be opened; the instance then runs without hearing later starts.
    static std::unique_ptr<ShowChannel> listen(const std::string& name, std::function<void()> onShow);

    // Asks the instance listening on `name` to show itself. False when none took the request within `timeoutMs`
    // (none listening, or one still starting that has not begun to).
    static bool ask(const std::string& name, int timeoutMs);
};
