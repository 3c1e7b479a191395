#pragma once

#include "updates/timed_get.h"
#include "updates/update_info.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace updates {

// Limits of the manifest request: 10 s to connect, 20 s from the request to the response head, no limit on
// the body.
inline constexpr RequestLimits kManifestLimits{10'000, 20'000, 0};

// The manifest address of this deployment (VELMORA_UPDATE_MANIFEST_URL); empty when none is configured.
QUrl manifestUrl();

// Asks the update server whether a newer version than the running one exists. Reads the manifest at
// manifestUrl with "?t=" and the current milliseconds; no offer unless the status is 200 and the manifest
// names a newer version with an https installer (see parseManifest). Any failure gives no offer.
QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(QUrl manifest = manifestUrl(),
                                                      RequestLimits limits = kManifestLimits);

} // namespace updates
