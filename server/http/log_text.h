#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::server::http {

// A text a client sent, made safe for one log line: printable ASCII stays, every other byte (control
// characters, escape sequences, line breaks, non-ASCII) is written as \xNN and a backslash as \\, and what
// goes beyond `limit` characters of the result is cut and marked with "...". An empty text is "-". Spaces are
// escaped too, since they separate the fields of a line, unless `keepSpaces` (for a closing free-text field).
std::string logText(std::string_view text, std::size_t limit = 32, bool keepSpaces = false);

} // namespace velmora::server::http
