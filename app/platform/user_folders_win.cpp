#include "platform/user_folders.h"

namespace platform {

QString userDataFolder() {
    // APPDATA is the usual place and is read before this; a session without it may still name a home.
    return qEnvironmentVariable("HOME");
}

} // namespace platform
