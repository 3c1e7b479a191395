// The file steps of a save on Windows. Paths go to the wide-character API, so every name the user's
// folders can hold works; errors carry the system's own message.
#include "platform/safe_file.h"

#include <QDir>

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace safe_file {
namespace {

std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

std::string systemMessage(DWORD code) {
    char* buffer = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : "error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

[[noreturn]] void fail(const char* what, const QString& path, DWORD code) {
    throw std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + systemMessage(code));
}

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }

private:
    HANDLE m_handle;
};

void writeAll(HANDLE file, std::string_view data, const QString& path) {
    while (!data.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size(), std::size_t(1) << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data(), chunk, &written, nullptr))
            fail("cannot write", path, GetLastError());
        data.remove_prefix(written);
    }
}

} // namespace

std::string readAll(const QString& path) {
    Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        fail("cannot open", path, GetLastError());
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size))
        fail("cannot read", path, GetLastError());
    std::string text;
    text.reserve(std::size_t(size.QuadPart) + 64);
    char buffer[1 << 16];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            fail("cannot read", path, GetLastError());
        if (read == 0)
            break;
        text.append(buffer, read);
    }
    if (text.capacity() < text.size() + 64)
        text.reserve(text.size() + 64);
    return text;
}

void writeDurably(const QString& path, std::string_view data) {
    const std::wstring name = wide(path);
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        fail("cannot create", path, GetLastError());
    try {
        writeAll(file.get(), data, path);
        // The data and the file's size reach the disk before the file can take the document's place.
        if (!FlushFileBuffers(file.get()))
            fail("cannot flush", path, GetLastError());
        if (!CloseHandle(file.release()))
            fail("cannot close", path, GetLastError());
    } catch (...) {
        if (file.valid())
            CloseHandle(file.release());
        DeleteFileW(name.c_str());
        throw;
    }
}

void keepPreviousAs(const QString& path, const QString& backup) {
    const std::wstring from = wide(path), to = wide(backup);
    if (!DeleteFileW(to.c_str())) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            fail("cannot replace", backup, code);
    }
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return;
    // FAT volumes and some network shares have no hard links.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        fail("cannot copy to", backup, GetLastError());
}

void replace(const QString& from, const QString& to) {
    // Write-through: the call returns only once the rename is on the disk.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail("cannot rename to", to, GetLastError());
}

void syncFolder(const QString&) {
    // Nothing to do: a folder cannot be flushed on its own here, and replace() already waited for the
    // rename to reach the disk.
}

} // namespace safe_file
