#pragma once

#include "store/store.h"

namespace velmora::server::store {

// SQLite in WAL mode: readers never wait; writers take BEGIN IMMEDIATE (one writer at a time, which also
// serialises every account) and, inside one process, a mutex first so they queue instead of spinning on the
// busy handler.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

} // namespace velmora::server::store
