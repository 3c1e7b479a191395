/*
 * Decodes a signer's base64 key and checks signatures against it through OpenSSL functions found
 * at run time. The bytes publicKeyFromBase64 returns are what verify takes as publicKey. verify
 * answers false alike for a wrong length, an unavailable library, a failed allocation and a
 * mismatch, so a caller cannot tell these apart.
 */
#include "platform/ed25519.h"

#include "platform/crypto_library.h"

#include <memory>

namespace ed25519 {

std::optional<QByteArray> publicKeyFromBase64(const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Valid base64 can still hold another length: 44 characters ending in one = give 32 bytes,
    // ending in two give 31, which is refused.
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

bool verify(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey) {
    // Checked first, so input of the wrong length never causes the library to be opened.
    if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    const platform::CryptoLibrary* crypto = platform::cryptoLibrary();
    if (!crypto)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(crypto->EVP_PKEY_free)> key(
        crypto->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(publicKey.data()),
                                            size_t(publicKey.size())),
        crypto->EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(crypto->EVP_MD_CTX_free)> context(crypto->EVP_MD_CTX_new(),
                                                                                 crypto->EVP_MD_CTX_free);
    if (!key || !context)
        return false;
    // Ed25519 signs the message itself: no separate digest, one call over the whole text.
    if (crypto->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so only
    // exactly 1 counts.
    return crypto->EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                    size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.data()),
                                    size_t(message.size())) == 1;
}

} // namespace ed25519
