#include "platform/autostart.h"

#include <windows.h>

#include <string>

namespace autostart {
namespace {

const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kValueName = L"Tarnwick";

} // namespace

void set(bool on) {
    HKEY key = nullptr;
    // The Run key is only opened, never created.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (on) {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        // A cut path (the buffer was too small) would start some other program: write nothing then.
        if (length > 0 && length < MAX_PATH) {
            const std::wstring command = L"\"" + std::wstring(path, length) + L"\" --tray";
            RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        }
    } else {
        RegDeleteValueW(key, kValueName); // a missing value is no error
    }
    RegCloseKey(key);
}

} // namespace autostart
