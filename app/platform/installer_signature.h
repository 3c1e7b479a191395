#pragma once

#include <QByteArray>
#include <QString>

// The check a downloaded installer must pass before it is run.
namespace installer_signature {

// Whether installers here are signed by a detached signature published beside them ("<installer URL>.sig").
// On Windows the signature is inside the installer (Authenticode) and nothing else is fetched.
bool usesDetachedSignature();

// Whether the installer file carries a valid signature of the expected signer. On Windows: an Authenticode
// signature the system trusts, whose signing certificate is issued to `signer` (its subject's display name).
// Elsewhere: `detachedSignature` (64 raw bytes) is the Ed25519 signature of the whole file by the key that
// `signer` gives (base64 of the 32-byte public key). An empty or malformed signer accepts nothing.
bool verify(const QString& file, const QByteArray& detachedSignature, const QString& signer);

} // namespace installer_signature
