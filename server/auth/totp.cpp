/*
 * Computes and checks time-based one-time codes and converts their secrets to and from Base32.
 * checkCode turns the clock into a step number, computes the code of that step and of its
 * neighbours, and compares each with the typed digits. It remembers nothing itself: the caller
 * passes in the last used step and has to keep the step returned on acceptance, or the same code
 * would pass again.
 */
#include "auth/totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace velmora::server::auth {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

std::string percentEncode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}
} // namespace

std::string base32Encode(std::string_view bytes) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // At most 12 bits are unread at this point, so older bits that fall off the top of the
        // buffer no longer matter. The byte 0x66 yields "M" for its top five bits 01100 and leaves
        // 110.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // Fills the last group with zero bits on the right: the 110 left from 0x66 becomes 11000, so
    // the whole result is "MY".
    if (bits > 0)
        out += alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

std::optional<std::string> base32Decode(std::string_view text) {
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Skipped wherever they stand, so a secret written in groups decodes as well.
        if (c == '=' || c == ' ')
            continue;
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a';
        else if (c >= '2' && c <= '7')
            value = c - '2' + 26;
        else
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            out += static_cast<char>((buffer >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    }
    // Fewer than eight bits may be left over and are dropped: "MY" holds ten bits and gives one
    // byte.
    return out;
}

std::uint32_t hotp(std::string_view key, std::uint64_t counter, int digits) {
    unsigned char message[8];
    // HOTP hashes the counter as eight big-endian bytes, so it is filled from the last byte
    // backwards.
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(counter & 0xFF);
        counter >>= 8;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message, sizeof message, mac, &macLength);
    // The low four bits of the last byte choose where a four-byte window starts. An SHA-1 result
    // has 20 bytes, so even offset 15 reads no further than index 18. The mask 0x7F then clears
    // the top bit.
    int offset = mac[macLength - 1] & 0x0F;
    std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
                           (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                           (static_cast<std::uint32_t>(mac[offset + 2]) << 8) | mac[offset + 3];
    // The power of ten fits in 32 bits for up to nine digits.
    std::uint32_t modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    return binary % modulus;
}

CodeCheck checkCode(std::string_view key, std::string_view code, std::int64_t now, std::int64_t lastStep) {
    if (code.size() != 6)
        return {CodeCheck::Wrong};
    std::uint32_t value = 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return {CodeCheck::Wrong};
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    std::int64_t current = timeStep(now);
    bool used = false;
    // At now = 59 the current step is 1, so steps 0, 1 and 2 are tried.
    for (std::int64_t step = current - 1; step <= current + 1; ++step) {
        if (step < 0 || hotp(key, static_cast<std::uint64_t>(step), 6) != value)
            continue;
        if (step > lastStep)
            return {CodeCheck::Accepted, step};
        // The search goes on, since a later step in the window could give the same number and
        // still be unused.
        used = true;
    }
    return {used ? CodeCheck::Used : CodeCheck::Wrong};
}

std::string otpauthUri(std::string_view username, std::string_view base32Secret) {
    const std::string issuer = "Velmora AI";
    return "otpauth://totp/" + percentEncode(issuer) + ":" + percentEncode(username) +
           "?secret=" + std::string(base32Secret) + "&issuer=" + percentEncode(issuer) +
           "&algorithm=SHA1&digits=6&period=30";
}

} // namespace velmora::server::auth
