/*
 * Supplies random bytes, hashing, text encodings and the sealing of small secrets, built on
 * OpenSSL. SecretBox::load() gets the 32-byte key from the environment or from a key file,
 * creating the file if needed, and the resulting box then seals and opens. seal() joins version,
 * nonce, ciphertext and tag and encodes them as base64; open() takes the same layout apart, so the
 * two must change together. Malformed or unauthentic input yields none, while failures of the
 * generator, the encryption or the key file throw.
 */
#include "auth/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::server::auth {

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    // RAND_bytes returns 1 on success. Anything else throws, so the zero-filled buffer cannot pass
    // for random data.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("random generator failed");
    return out;
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return hexEncode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string hexEncode(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned; a negative char would shift to a negative index. The byte
    // 0xAF gives "a" from the high half and "f" from the low.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes both letter cases and refuses an odd length or any other character. "4f" becomes 4 * 16 +
// 15 = 79, and empty text gives an empty string, not none.
std::optional<std::string> hexDecode(std::string_view text) {
    if (text.size() % 2)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 20 bytes need 4 * (22 / 3) = 28.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4)
        return std::nullopt;
    std::string out(3 * text.size() / 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. "TWE="
    // reports 3 bytes, has one "=" and ends as the 2 bytes "Ma".
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// Swaps the two characters that are special in URLs and drops the padding, so 32 bytes give 43
// characters. base64Decode() does not take this form back.
std::string base64UrlEncode(std::string_view bytes) {
    std::string s = base64Encode(bytes);
    while (!s.empty() && s.back() == '=')
        s.pop_back();
    for (char& c : s) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return s;
}

std::string newToken() {
    return base64UrlEncode(randomBytes(32));
}

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
constexpr unsigned char sealVersion = 1;
constexpr std::size_t nonceSize = 12, tagSize = 16;

} // namespace

std::string SecretBox::seal(std::string_view plain, std::string_view context) const {
    // Each seal needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key. Sealing the same secret twice therefore gives different text.
    std::string nonce = randomBytes(nonceSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string out;
    out += static_cast<char>(sealVersion);
    out += nonce;
    std::string cipher(plain.size(), '\0');
    unsigned char tag[tagSize];
    int len = 0;
    // The steps depend on their order: the context goes in first with no output buffer, then the
    // plain text, and the tag can be fetched only after the final call. The chain stops at the
    // first failure.
    bool ok =
        ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(),
                           reinterpret_cast<const unsigned char*>(nonce.data())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                          static_cast<int>(context.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), nullptr, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) == 1;
    if (!ok)
        throw std::runtime_error("encryption failed");
    out += cipher;
    out.append(reinterpret_cast<const char*>(tag), tagSize);
    return base64Encode(out);
}

std::optional<std::string> SecretBox::open(std::string_view sealed, std::string_view context) const {
    auto raw = base64Decode(sealed);
    // The shortest valid form is 1 + 12 + 16 = 29 bytes, an empty secret. Checking this first
    // keeps the subtraction below from wrapping around.
    if (!raw || raw->size() < 1 + nonceSize + tagSize || static_cast<unsigned char>((*raw)[0]) != sealVersion)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    std::size_t cipherSize = raw->size() - 1 - nonceSize - tagSize;
    std::string plain(cipherSize, '\0');
    unsigned char tag[tagSize];
    std::memcpy(tag, bytes + 1 + nonceSize + cipherSize, tagSize);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    // The tag is set before the final call, which compares it. A wrong key, another context or a
    // changed byte fails there, and the decrypted bytes are not returned.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), bytes + 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                                static_cast<int>(context.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes + 1 + nonceSize,
                                static_cast<int>(cipherSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), nullptr, &len) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

SecretBox SecretBox::load(const std::string& dataDir) {
    std::string hex;
    // A variable that is set but empty counts as unset, and the key file is used.
    if (const char* env = std::getenv("VELMORA_SERVER_SECRET_KEY"); env && *env) {
        hex = env;
    } else {
        std::string path = dataDir + "/server.key";
        // O_EXCL lets just one process create the file. If it is already there, open fails with
        // EEXIST and the existing key is read below instead of being overwritten.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            std::string fresh = hexEncode(randomBytes(32)) + "\n";
            bool written = ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
            // fsync comes first in the expression so that it runs even after a short write; both
            // must succeed. It puts the key on disk before anything is sealed with it.
            written = ::fsync(fd) == 0 && written;
            ::close(fd);
            if (!written)
                throw std::runtime_error("cannot write " + path);
        } else if (errno != EEXIST) {
            throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
        }
        // A newly made file is read back too, so it passes the same checks as an old one.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error("cannot read " + path);
        struct stat st {};
        // Any permission bit for group or others refuses the key: mode 0640 leaves 040 after the
        // mask.
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077)) {
            ::close(fd);
            throw std::runtime_error(path + " must be readable by its owner only (chmod 600)");
        }
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (n <= 0)
            throw std::runtime_error("cannot read " + path);
        hex.assign(buffer, static_cast<std::size_t>(n));
    }
    // Drops the newline written with the key, and line ends or spaces left by an editor, which
    // hexDecode() would refuse.
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' '))
        hex.pop_back();
    auto bytes = hexDecode(hex);
    if (!bytes || bytes->size() != 32)
        throw std::runtime_error("the server key must be 64 hexadecimal digits");
    std::array<unsigned char, 32> key{};
    std::memcpy(key.data(), bytes->data(), 32);
    return SecretBox(key);
}

} // namespace velmora::server::auth
