/*
 * Keeps the placement record as encoded bytes in one user value; a missing value and a malformed
 * one both load as none.
 */
#include "placement_store.h"

#include "platform/user_registry.h"

namespace placement {

std::optional<Record> loadSaved() {
    const auto bytes = user_registry::readBinary("Placement");
    if (!bytes)
        return std::nullopt;
    return decode(QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
}

void store(const Record& record) {
    const QByteArray bytes = encode(record);
    user_registry::writeBinary("Placement", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace placement
