#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class EncodableValue;
using EncodableMap = std::map<std::string, EncodableValue>;

// A value that can cross the channel between host and app: null, bool, 32-bit int,
// UTF-8 text, or a map from text to value. Both sides own what they decoded.
class EncodableValue : public std::variant<std::monostate, bool, std::int32_t, std::string, EncodableMap> {
public:
    using Base = std::variant<std::monostate, bool, std::int32_t, std::string, EncodableMap>;
    using Base::Base;
    EncodableValue(const char* text) : Base(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    const Base& base() const { return *this; }

    // Looks up a key when this is a map; null otherwise.
    const EncodableValue* find(const std::string& key) const;
    // Lenient readers used by handlers: a missing key or another type gives the fallback.
    bool boolAt(const std::string& key, bool fallback = false) const;
    std::int32_t intAt(const std::string& key, std::int32_t fallback = 0) const;
    std::string textAt(const std::string& key, const std::string& fallback = {}) const;
};

bool operator==(const EncodableValue& a, const EncodableValue& b);

} // namespace engine
