#include "store/postgres/postgres_store.h"

namespace velmora::server::store {

std::unique_ptr<Store> openPostgresStore(const std::string&) {
    throw std::runtime_error("PostgreSQL support is not built yet");
}

}  // namespace velmora::server::store
