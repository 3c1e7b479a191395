#pragma once

// Read-only views over a parsed JSON value, one per parser, with the same small interface, so the rules
// for reading records and the document are written once (record_reader.h) and run over nlohmann::json
// (records from the server, tests) and over simdjson's DOM (the document at start-up).
//
// Interface of a view V:
//   JsonKind kind() const;
//   bool boolean() const; std::int64_t int64() const; std::uint64_t uint64() const; double real() const;
//   std::string_view string() const;
//   template <class F> void forEachMember(F f) const;   // f(std::string_view key, V value), in document order
//   template <class F> void forEachElement(F f) const;  // f(V value)
//   bool hasElements() const;                            // arrays and objects

#include <cstdint>
#include <string_view>

enum class JsonKind { Null, Bool, Int64, Uint64, Double, String, Array, Object };

inline bool isNumberKind(JsonKind k) {
    return k == JsonKind::Int64 || k == JsonKind::Uint64 || k == JsonKind::Double;
}

inline const char* kindName(JsonKind k) {
    switch (k) {
    case JsonKind::Null:
        return "null";
    case JsonKind::Bool:
        return "bool";
    case JsonKind::Int64:
    case JsonKind::Uint64:
    case JsonKind::Double:
        return "number";
    case JsonKind::String:
        return "text";
    case JsonKind::Array:
        return "list";
    case JsonKind::Object:
        return "object";
    }
    return "?";
}
