/*
 * Gives typed, non-throwing access to map entries: the readers go through find and accept an entry
 * only if it holds exactly the requested type.
 */
#include "encodable_value.h"

namespace engine {

const EncodableValue* EncodableValue::find(const std::string& key) const {
    const auto* map = std::get_if<EncodableMap>(this);
    if (!map)
        return nullptr;
    auto it = map->find(key);
    // Points into this value's own map, so it is usable only while that entry exists.
    return it == map->end() ? nullptr : &it->second;
}

bool EncodableValue::boolAt(const std::string& key, bool fallback) const {
    const auto* v = find(key);
    const auto* b = v ? std::get_if<bool>(v) : nullptr;
    return b ? *b : fallback;
}

std::int32_t EncodableValue::intAt(const std::string& key, std::int32_t fallback) const {
    const auto* v = find(key);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

std::string EncodableValue::textAt(const std::string& key, const std::string& fallback) const {
    const auto* v = find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : fallback;
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
    // Going through base() picks the variant's comparison; a == b here would call this operator
    // again without end.
    return a.base() == b.base();
}

} // namespace engine
