/*
 * Quotes the path so that one with spaces stays a single argument.
 */
#include "platform/autostart.h"

namespace autostart {

std::string commandLine(const std::string& executablePath) {
    return "\"" + executablePath + "\" --tray";
}

} // namespace autostart
