#pragma once

#include <QString>

namespace platform {

// The folder under which per-user application data lives when APPDATA names none: %HOME% on Windows;
// $XDG_DATA_HOME (when absolute) or ~/.local/share elsewhere. Empty when the environment names none.
QString userDataFolder();

} // namespace platform
