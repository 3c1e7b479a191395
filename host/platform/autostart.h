#pragma once

#include <string>

// Starting with the user's session, hidden in the tray: the command line "<path of this program>" --tray.
// Windows: the value "Tarnwick" under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run.
// Linux: the XDG autostart entry $XDG_CONFIG_HOME/autostart/Tarnwick.desktop.
namespace autostart {

// On: writes the entry for the running executable, replacing an older one. Off: removes it; a missing entry
// is no error. Failures are silent: the setting is applied again at the next start.
void set(bool on);

// The command line of the entry for an executable: the path in double quotes, a space and --tray.
std::string commandLine(const std::string& executablePath);

} // namespace autostart
