#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::server::auth {

// Trims, drops one leading "@", lower-cases ASCII; the result when it is a valid username, else nothing.
// Valid: 3-20 of [a-z0-9_.], not starting or ending with ".", no "..".
std::optional<std::string> normalizeUsername(std::string_view typed);

// Trims, folds every run of white space into one space; the result when it holds 2-40 code points of valid
// UTF-8, else nothing.
std::optional<std::string> normalizeDisplayName(std::string_view typed);

// Number of code points of valid UTF-8, or nothing for malformed text.
std::optional<std::size_t> utf8Length(std::string_view text);

} // namespace velmora::server::auth
