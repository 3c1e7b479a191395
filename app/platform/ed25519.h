#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Ed25519 signatures over whole messages (OpenSSL), used for installers on systems without Authenticode.
namespace ed25519 {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSignatureBytes = 64;

// A signer's public key written as base64 of its 32 raw bytes (surrounding spaces allowed); nothing when the
// text is not exactly that.
std::optional<QByteArray> publicKeyFromBase64(const QString& text);

// Whether signature (64 raw bytes) is the signer's signature of message.
bool verify(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey);

} // namespace ed25519
