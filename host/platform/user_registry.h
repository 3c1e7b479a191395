#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small binary values kept per user between runs (the window placement). On Windows they live in
// the registry under HKEY_CURRENT_USER\Software\Tarnwick; elsewhere in an INI file under the
// user's config folder ($XDG_CONFIG_HOME/Tarnwick/registry.ini, default ~/.config).
namespace user_registry {

// The value's bytes, or none when it is missing, of another type, or unreadable.
std::optional<std::vector<std::uint8_t>> readBinary(const std::string& name);

// Writes the value; false when it could not be stored (nothing is reported to the user).
bool writeBinary(const std::string& name, const std::vector<std::uint8_t>& bytes);

} // namespace user_registry
