/*
 * Turns typed user names and display names into one cleaned form, or answers with an empty
 * optional when they break the rules. User names are handled byte by byte, since only a small
 * ASCII set can pass. Display names are decoded to code points, have their white space folded and
 * are encoded again, so their limits count code points and not bytes. The strict decoder is the
 * one gate for malformed UTF-8, which is why the encoder behind it has no error path.
 */
#include "auth/names.h"

#include <cstdint>
#include <vector>

namespace velmora::server::auth {

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimAscii(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Decodes UTF-8 into code points; false on malformed input (overlong forms, surrogates, out of range).
bool decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p++;
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        int extra;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Compares the distance that is left instead of advancing p, so p never passes end. A text
        // that ends in the lead byte 0xE2 stops here, because 0 is less than 2.
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += extra;
        // Smallest code point that needs each number of continuation bytes. The bytes C0 80 decode
        // to 0 with extra = 1, which is below 0x80, so this overlong form is refused.
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(cp);
    }
    return true;
}

bool isUnicodeSpace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Expects a code point that decodeUtf8 let through. U+20AC takes the third branch and becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::optional<std::string> normalizeUsername(std::string_view typed) {
    std::string_view s = trimAscii(typed);
    // Only one "@" goes, so "@@bob" keeps its second one and fails the character test below.
    if (!s.empty() && s.front() == '@')
        s.remove_prefix(1);
    // Bytes equal characters for a name that passes, as non-ASCII bytes are refused below. The
    // lower bound also keeps front() and back() further down off an empty string.
    if (s.size() < 3 || s.size() > 20)
        return std::nullopt;
    std::string name;
    name.reserve(s.size());
    for (char c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!allowed)
            return std::nullopt;
        name += c;
    }
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
        return std::nullopt;
    return name;
}

std::optional<std::string> normalizeDisplayName(std::string_view typed) {
    std::vector<char32_t> points;
    if (!decodeUtf8(typed, points))
        return std::nullopt;
    std::string out;
    std::size_t count = 0;
    bool pendingSpace = false;
    for (char32_t cp : points) {
        if (isUnicodeSpace(cp)) {
            // White space only sets this flag, and the space is written when a visible character
            // follows. Leading space is dropped because count is still 0, trailing space because
            // nothing follows: "  Ann \t Lee " becomes "Ann Lee" with count 7.
            pendingSpace = count > 0;
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            ++count;
            pendingSpace = false;
        }
        appendUtf8(out, cp);
        ++count;
    }
    if (count < 2 || count > 40)
        return std::nullopt;
    return out;
}

std::optional<std::size_t> utf8Length(std::string_view text) {
    std::vector<char32_t> points;
    if (!decodeUtf8(text, points))
        return std::nullopt;
    return points.size();
}

} // namespace velmora::server::auth
