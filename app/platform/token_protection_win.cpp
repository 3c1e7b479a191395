// Token protection on Windows: the current user's data protection (DPAPI). The protected blob is stored as
// "dp1:" + base64.

#include "platform/token_protection.h"

#include <QByteArray>

// windows.h first: dpapi.h relies on its definitions.
#include <windows.h>

#include <dpapi.h>

namespace token_protection {
namespace {
// Passes the token's UTF-8 bytes to the system's per-user encryption and stores the returned blob
// as prefixed base64; reading back runs the same steps in reverse. No key is handled here, since
// the system manages it for the user. A step that fails gives none.
const QByteArray kPrefix = QByteArrayLiteral("dp1:");
} // namespace

std::optional<QString> protect(const QString& token) {
    QByteArray plain = token.toUtf8();
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    // With the user interface forbidden, the call fails instead of showing a prompt. On success
    // the system allocates the output, which is copied and then released with LocalFree.
    if (!CryptProtectData(&in, L"Tarnwick", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const QByteArray blob(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    LocalFree(out.pbData);
    return QString::fromLatin1(kPrefix + blob.toBase64());
}

std::optional<QString> unprotect(const QString& stored) {
    const QByteArray text = stored.toLatin1();
    // Text with another prefix, such as the "v1:" form used on Unix, is turned away before any
    // decoding.
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QByteArray blob = *decoded;
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const QByteArray plain(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    // The system's buffer holds the token in the clear, so it is wiped before it is freed, with a
    // call the compiler may not optimize away.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return QString::fromUtf8(plain);
}

} // namespace token_protection
