/*
 * Fetches the update manifest and has it compared with the running version, giving no offer on a
 * failed request.
 */
#include "updates/update_check.h"

#include "core/clock.h"
#include "core/deployment.h"

namespace updates {

QUrl manifestUrl() {
    return QUrl(deployment::updateManifestUrl());
}

QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(QUrl manifest, RequestLimits limits) {
    if (manifest.scheme() != QLatin1String("https") || !manifest.isValid())
        co_return std::nullopt;
    const auto answer = co_await fetchBody(manifestRequestUrl(manifest, Clock::nowEpochMillis()), limits);
    // fetchBody also delivers error statuses with their body, so an error page is stopped here
    // before the parser.
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    co_return parseManifest(answer->body, manifest, runningVersion());
}

} // namespace updates
