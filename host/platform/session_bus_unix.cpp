#include "platform/session_bus.h"

#include <QDBusConnection>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Whether a program of that name would be found on PATH as the exec family finds it (no PATH: /bin and /usr/bin).
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (folder.empty())
            folder = ".";
        if (::access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// A path as a D-Bus address value: bytes other than letters, digits and -_/.* written as %XX.
std::string addressEscaped(const std::string& path) {
    static const char* const hex = "0123456789abcdef";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '/' || byte == '.' ||
                           byte == '*';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        }
    }
    return escaped;
}

} // namespace

void nameUnreachableSessionBus() {
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((named && *named) || !runtime || !*runtime)
        return;
    const std::string standard = std::string(runtime) + "/bus";
    struct stat status {};
    if (::lstat(standard.c_str(), &status) == 0 || onPath("dbus-launch"))
        return; // a bus may be there, or one may be started: the library decides
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + addressEscaped(standard)).c_str(), 1);
}

SessionBusAhead::SessionBusAhead(std::function<void()> then)
    : connecting_([then = std::move(then)] {
          QDBusConnection::sessionBus();
          if (then)
              then();
      }) {}

SessionBusAhead::~SessionBusAhead() {
    connecting_.join();
}
