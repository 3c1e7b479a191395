#pragma once

namespace platform {

// Where the host's start-with-the-system entry lives here, so the switch in the settings can say what it does.
enum class AutoStartPlace {
    WindowsStartup, // Windows' per-user start entry; the program then waits next to the clock
    DesktopSession, // the desktop session's autostart folder; the program then waits in the tray
};

AutoStartPlace autoStartPlace();

} // namespace platform
