/*
 * Answers each setting from the environment or a built-in default, looked up again at every call,
 * so nothing is cached; version alone has no override.
 */
#include "core/deployment.h"

#include "deployment_settings.h"

#include <QtGlobal>

namespace deployment {
namespace {
QString setting(const char* name, const char* fallback) {
    // Tests for presence, not content: a variable set to an empty text still replaces the default.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(fallback);
}
} // namespace

QString syncUrl() {
    return setting("VELMORA_SYNC_URL", defaults::syncUrl);
}
QString syncCertFile() {
    return setting("VELMORA_SYNC_CERT", defaults::syncCert);
}
QString ratesUrl() {
    return setting("VELMORA_RATES_URL", defaults::ratesUrl);
}
QString updateManifestUrl() {
    return setting("VELMORA_UPDATE_MANIFEST_URL", defaults::updateManifestUrl);
}
QString installerSigner() {
    return setting("VELMORA_INSTALLER_SIGNER", defaults::installerSigner);
}
QString assistantUrl() {
    return setting("VELMORA_ASSISTANT_URL", defaults::assistantUrl);
}
QString version() {
    return QString::fromUtf8(defaults::version);
}
} // namespace deployment
