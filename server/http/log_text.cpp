/*
 * Copies a client's text byte by byte into a bounded log field, handling each escape sequence as
 * one unit.
 */
#include "http/log_text.h"

#include <algorithm>

namespace velmora::server::http {

std::string logText(std::string_view text, std::size_t limit, bool keepSpaces) {
    if (text.empty())
        return "-";
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), limit) + 3);
    for (unsigned char c : text) {
        char piece[4];
        std::size_t length = 1;
        if (c == '\\') {
            piece[0] = piece[1] = '\\';
            length = 2;
        } else if ((c > 0x20 || (c == 0x20 && keepSpaces)) && c < 0x7f) {
            piece[0] = static_cast<char>(c);
        } else {
            piece[0] = '\\';
            piece[1] = 'x';
            piece[2] = hex[c >> 4];
            piece[3] = hex[c & 15];
            length = 4;
        }
        // Tested before the piece is added, so an escape is never split. The mark comes on top of
        // the limit: two line breaks with limit 5 give "\x0a...".
        if (out.size() + length > limit) {
            out += "...";
            break;
        }
        out.append(piece, length);
    }
    return out;
}

} // namespace velmora::server::http
