#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::server::auth {

std::string randomBytes(std::size_t count);
std::string sha256Hex(std::string_view data);
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);
std::string base64UrlEncode(std::string_view bytes);
std::string hexEncode(std::string_view bytes);
std::optional<std::string> hexDecode(std::string_view text);

// A fresh bearer token: 256 random bits, URL-safe text. Only its SHA-256 is ever stored.
std::string newToken();
inline std::string tokenHash(std::string_view token) {
    return sha256Hex(token);
}

// Seals small secrets (TOTP keys) with AES-256-GCM under the server key, which lives outside the database.
// Sealed form: base64 of version byte 1, 12-byte nonce, ciphertext, 16-byte tag. The context (the username)
// is authenticated too, so a sealed secret copied onto another account row does not open.
class SecretBox {
public:
    explicit SecretBox(std::array<unsigned char, 32> key) : key_(key) {}

    std::string seal(std::string_view plain, std::string_view context) const;
    std::optional<std::string> open(std::string_view sealed, std::string_view context) const;

    // The key from VELMORA_SERVER_SECRET_KEY (64 hex digits) when set, else from DIR/server.key, which is made
    // (0600) on first start. Throws std::runtime_error when the key is unusable.
    static SecretBox load(const std::string& dataDir);

private:
    std::array<unsigned char, 32> key_;
};

} // namespace velmora::server::auth
