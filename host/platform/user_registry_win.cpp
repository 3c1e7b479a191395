/*
 * Reads and writes small binary values under one key in the current user's registry hive. A read
 * is a single RegGetValueW call; a write opens or creates the key, sets the value and closes the
 * key again. Failure shows only in the return value.
 */
#include "platform/user_registry.h"

#include <windows.h>

namespace user_registry {
namespace {

const wchar_t* const kKey = L"Software\\Tarnwick";

std::wstring wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name) {
    std::vector<std::uint8_t> bytes(64);
    // Goes in as the buffer's capacity and comes back as the value's length; a value over 64 bytes
    // fails the call and reads as none.
    DWORD size = static_cast<DWORD>(bytes.size());
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kKey, wide(name).c_str(), RRF_RT_REG_BINARY, nullptr, bytes.data(), &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

bool writeBinary(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, wide(name).c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace user_registry
