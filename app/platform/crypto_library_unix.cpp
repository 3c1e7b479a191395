/*
 * Sets only a base name and version; QLibrary adds the platform's prefix and suffix.
 */
#include "platform/crypto_library_name.h"

#include <QLibrary>

namespace platform {

void nameCryptoLibrary(QLibrary& lib, int opensslMajorVersion) {
    lib.setFileNameAndVersion(QStringLiteral("crypto"), opensslMajorVersion); // libcrypto.so.3
}

} // namespace platform
