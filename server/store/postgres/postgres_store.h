#pragma once

#include "store/store.h"

namespace velmora::server::store {

// PostgreSQL through libpq. Write transactions lock the account row (SELECT ... FOR UPDATE), which serialises
// the writes of one account across every server process sharing the database.
std::unique_ptr<Store> openPostgresStore(const std::string& url);

} // namespace velmora::server::store
