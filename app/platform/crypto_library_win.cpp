#include "platform/crypto_library_name.h"

#include <QLibrary>

namespace platform {

void nameCryptoLibrary(QLibrary& lib, int opensslMajorVersion) {
    lib.setFileName(QStringLiteral("libcrypto-%1-x64").arg(opensslMajorVersion)); // OpenSSL's name for its DLL
}

} // namespace platform
