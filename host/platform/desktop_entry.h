#pragma once

#include <string>

// The text of an XDG autostart desktop entry that starts the program hidden in the tray.
namespace desktop_entry {

// Exec is the executable's path in double quotes followed by --tray. Inside the quotes the characters
// the desktop-entry rules reserve (", `, $ and \) are escaped, and % is doubled, so any path runs as
// that one program.
std::string autostartText(const std::string& executablePath);

} // namespace desktop_entry
