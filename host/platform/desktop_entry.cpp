#include "platform/desktop_entry.h"

namespace desktop_entry {
namespace {

// An argument of Exec in double quotes. The quoting rules ask for a backslash before ", `, $ and \;
// the string-value rules then turn each backslash into two. % starts a field code unless doubled.
std::string quotedExecArgument(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// Line breaks would end the key; a path holding one cannot be written as an entry.
bool fitsOnOneLine(const std::string& text) {
    return text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
}

} // namespace

std::string autostartText(const std::string& executablePath) {
    if (!fitsOnOneLine(executablePath))
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmora AI\n"
           "Exec=" +
           quotedExecArgument(executablePath) +
           " --tray\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace desktop_entry
