#pragma once

#include <QString>

// Settings of a deployment: the compiled-in default unless an environment variable of the
// same name is set (tests and self-hosted servers use the override).
namespace deployment {
QString syncUrl();           // VELMORA_SYNC_URL
QString syncCertFile();      // VELMORA_SYNC_CERT
QString ratesUrl();          // VELMORA_RATES_URL
QString updateManifestUrl(); // VELMORA_UPDATE_MANIFEST_URL
QString installerSigner();   // VELMORA_INSTALLER_SIGNER
QString assistantUrl();      // VELMORA_ASSISTANT_URL
QString version();
} // namespace deployment
