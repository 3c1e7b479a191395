#include "platform/installer_signature.h"

#include "platform/ed25519.h"

#include <QFile>

namespace installer_signature {

bool usesDetachedSignature() {
    return true;
}

bool verify(const QString& file, const QByteArray& detachedSignature, const QString& signer) {
    const auto key = ed25519::publicKeyFromBase64(signer);
    if (!key)
        return false;
    QFile installer(file);
    if (!installer.open(QIODevice::ReadOnly) || installer.size() <= 0)
        return false;
    // Mapped rather than read: installers are large and Ed25519 needs the whole message at once.
    const uchar* bytes = installer.map(0, installer.size());
    if (!bytes)
        return false;
    const bool good = ed25519::verify(QByteArrayView(bytes, installer.size()), detachedSignature, *key);
    installer.unmap(const_cast<uchar*>(bytes));
    return good;
}

} // namespace installer_signature
