/*
 * Gives an nlohmann value the view interface of json_view.h by pointing at it, without copying. A
 * reader asks kind() first, then the accessor that fits; the two walks hand their callback further
 * views into the same tree.
 */
#pragma once

#include "core/json_view.h"

#include <nlohmann/json.hpp>

// View over nlohmann::ordered_json (include only from .cpp files).
class NlohmannView {
public:
    explicit NlohmannView(const nlohmann::ordered_json& value) : m_v(&value) {}

    JsonKind kind() const {
        using T = nlohmann::ordered_json::value_t;
        switch (m_v->type()) {
        case T::boolean:
            return JsonKind::Bool;
        case T::number_integer:
            return JsonKind::Int64;
        // nlohmann parses 5 as unsigned, while simdjson calls it Int64, so shared rules must
        // accept both kinds for one number.
        case T::number_unsigned:
            return JsonKind::Uint64;
        case T::number_float:
            return JsonKind::Double;
        case T::string:
            return JsonKind::String;
        case T::array:
            return JsonKind::Array;
        case T::object:
            return JsonKind::Object;
        default:
            return JsonKind::Null; // null, discarded, binary
        }
    }
    bool boolean() const { return m_v->get<bool>(); }
    std::int64_t int64() const { return m_v->get<std::int64_t>(); }
    std::uint64_t uint64() const { return m_v->get<std::uint64_t>(); }
    double real() const { return m_v->get<double>(); }
    std::string_view string() const { return m_v->get_ref<const std::string&>(); }
    // A scalar counts as not empty here, so the answer means something only for arrays and
    // objects.
    bool hasElements() const { return !m_v->empty(); }

    template <class F> void forEachMember(F&& f) const {
        for (auto it = m_v->begin(); it != m_v->end(); ++it)
            f(std::string_view(it.key()), NlohmannView(it.value()));
    }
    template <class F> void forEachElement(F&& f) const {
        for (const auto& e : *m_v)
            f(NlohmannView(e));
    }

private:
    // Not owned: the value must stay alive and in place while this view, or text taken from it, is
    // in use.
    const nlohmann::ordered_json* m_v;
};
