#include "platform/single_instance_lock.h"

#include <windows.h>

namespace {

class Mutex final : public SingleInstanceLock {
public:
    explicit Mutex(HANDLE handle) : handle_(handle) {}
    // The handle stays open for the life of the process; its end releases the mutex.

private:
    HANDLE handle_;
};

class NoLock final : public SingleInstanceLock {};

} // namespace

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire() {
    HANDLE handle = CreateMutexW(nullptr, TRUE, L"Tarnwick_SingleInstance");
    if (!handle)
        return std::make_unique<NoLock>();
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<Mutex>(handle);
}

std::string SingleInstanceLock::showChannelName() {
    // Named pipes are machine-wide: the user's name keeps two signed-in users apart.
    wchar_t user[257] = {};
    DWORD size = 257;
    std::string name = "Tarnwick_SingleInstance";
    if (GetUserNameW(user, &size)) {
        char utf8[1024] = {};
        const int n = WideCharToMultiByte(CP_UTF8, 0, user, -1, utf8, sizeof utf8, nullptr, nullptr);
        if (n > 1)
            name += "-" + std::string(utf8, static_cast<std::size_t>(n - 1));
    }
    return name;
}

void SingleInstanceLock::allowOtherInstanceToComeForward() {
    AllowSetForegroundWindow(ASFW_ANY);
}
