#pragma once

#include <QString>

#include <optional>

// Start-up of sync: the server client with the deployment's address and pinned certificate, the one engine
// over the state file, loaded at once and kept in appSync for the whole run.
void startSyncEngine(const std::optional<QString>& syncFile);
