/*
 * Asks Windows for the program's path, doubling the buffer until it fits, and returns its folder.
 */
#include "platform/executable_folder.h"

#include <QFileInfo>

#include <windows.h>

#include <vector>

QString executableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A cut path reports the full buffer size, so only a smaller length is complete.
        if (length < buffer.size())
            return QFileInfo(QString::fromWCharArray(buffer.data(), static_cast<int>(length))).absolutePath();
        buffer.resize(buffer.size() * 2); // cut off: a longer path
    }
}
