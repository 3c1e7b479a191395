/*
 * Picks the database backend by the URL's prefix and returns the opened store.
 */
#include "store/postgres/postgres_store.h"
#include "store/sqlite/sqlite_store.h"
#include "store/store.h"

namespace velmora::server::store {

std::unique_ptr<Store> openStore(const std::string& url, const std::string& dataDir) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return openPostgresStore(url);
    std::string path = url;
    if (path.rfind("sqlite://", 0) == 0)
        path = path.substr(9);
    if (path.empty())
        path = dataDir + "/velmora.db";
    return openSqliteStore(path);
}

} // namespace velmora::server::store
