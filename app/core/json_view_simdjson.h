/*
 * Gives a simdjson DOM element the same interface as the nlohmann view, so the same reading rules
 * run over either parser. The view holds a light handle into the parser's document and hands
 * children on as further handles, so no values are copied into it. The accessors drop simdjson's
 * error code, which makes the kind() check before them a requirement.
 */
#pragma once

#include "core/json_view.h"

#include <simdjson.h>

// View over simdjson's DOM (include only from .cpp files). Callers check kind() before asking for a value,
// so the unchecked accessors are safe.
class SimdView {
public:
    explicit SimdView(simdjson::dom::element e) : m_e(e) {}

    JsonKind kind() const {
        using T = simdjson::dom::element_type;
        switch (m_e.type()) {
        case T::ARRAY:
            return JsonKind::Array;
        case T::OBJECT:
            return JsonKind::Object;
        // simdjson reports INT64 for an integer that fits it, so UINT64 appears only from 2^63 up.
        case T::INT64:
            return JsonKind::Int64;
        case T::UINT64:
            return JsonKind::Uint64;
        case T::DOUBLE:
            return JsonKind::Double;
        case T::STRING:
            return JsonKind::String;
        case T::BOOL:
            return JsonKind::Bool;
        default:
            return JsonKind::Null;
        }
    }
    bool boolean() const { return m_e.get_bool().value_unsafe(); }
    std::int64_t int64() const { return m_e.get_int64().value_unsafe(); }
    std::uint64_t uint64() const { return m_e.get_uint64().value_unsafe(); }
    double real() const { return m_e.get_double().value_unsafe(); }
    // Points into the parser's string buffer, so it must not be used after the parsed document is
    // gone.
    std::string_view string() const { return m_e.get_string().value_unsafe(); }
    bool hasElements() const {
        if (m_e.type() == simdjson::dom::element_type::ARRAY) {
            const simdjson::dom::array a = m_e.get_array().value_unsafe();
            return a.begin() != a.end();
        }
        // What is not an array is taken as an object without a check, so a scalar must not get
        // here.
        const simdjson::dom::object o = m_e.get_object().value_unsafe();
        return o.begin() != o.end();
    }

    template <class F> void forEachMember(F&& f) const {
        const simdjson::dom::object object = m_e.get_object().value_unsafe();
        for (const auto& field : object)
            f(field.key, SimdView(field.value));
    }
    template <class F> void forEachElement(F&& f) const {
        const simdjson::dom::array array = m_e.get_array().value_unsafe();
        for (simdjson::dom::element e : array)
            f(SimdView(e));
    }

private:
    simdjson::dom::element m_e;
};
