#include "sync/record_merge.h"

#include "wallet/amounts.h"

#include <QSet>

#include <functional>
#include <optional>

namespace syncing {
namespace {

// A field's value on one side; none when the side has no such key.
const Json* fieldOf(const Json& data, const std::string& key) {
    const auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

bool same(const Json* a, const Json* b) {
    if (!a || !b)
        return a == b;
    return sameData(*a, *b);
}

double numberOr0(const Json* value) {
    return value ? value->get<double>() : 0.0;
}

// server + (mine - base), to the cent.
Json deltaMerge(const Json* base, const Json* mine, const Json* server) {
    return wallet::roundToCents(numberOr0(server) + (numberOr0(mine) - numberOr0(base)));
}

// The keys of both sides: the server's in its order, then those only this device has.
std::vector<std::string> keysOf(const Json& mine, const Json& server) {
    std::vector<std::string> keys;
    QSet<QString> seen;
    for (const auto* side : {&server, &mine})
        for (const auto& [key, value] : side->items())
            if (!seen.contains(QString::fromStdString(key))) {
                seen.insert(QString::fromStdString(key));
                keys.push_back(key);
            }
    return keys;
}

// A field both sides changed to different values: the combined value when the field can have one.
using BothChanged =
    std::function<std::optional<Json>(const std::string& key, const Json* base, const Json* mine, const Json* server)>;

// Field by field; a field absent from the result side is left out.
struct ObjectMerge {
    bool collided = false;
    Json merged = Json::object();
    QStringList fields;
};

ObjectMerge mergeObjects(const Json& base, const Json& mine, const Json& server, Collisions collisions,
                         const BothChanged& bothChanged) {
    ObjectMerge out;
    for (const std::string& key : keysOf(mine, server)) {
        const Json* b = fieldOf(base, key);
        const Json* m = fieldOf(mine, key);
        const Json* s = fieldOf(server, key);
        const Json* taken = nullptr;
        if (same(m, s) || same(m, b))
            taken = s;
        else if (same(s, b))
            taken = m;
        else if (std::optional<Json> combined = bothChanged(key, b, m, s)) {
            out.merged[key] = std::move(*combined);
            continue;
        } else {
            out.fields << QString::fromStdString(key);
            if (collisions == Collisions::Ask)
                out.collided = true;
            taken = collisions == Collisions::KeepMine ? m : s;
        }
        if (taken)
            out.merged[key] = *taken;
    }
    return out;
}

// The savings' amounts per currency: each one is a balance. A currency missing on a side counts as 0 there
// (an entry is removed only when it is empty).
std::optional<Json> mergeSavingsValues(const Json* base, const Json* mine, const Json* server) {
    if (!mine || !server || !mine->is_object() || !server->is_object())
        return std::nullopt;
    const Json& b = base && base->is_object() ? *base : Json::object();
    for (const auto* side : {&b, mine, server})
        for (const auto& [code, amount] : side->items())
            if (!amount.is_number())
                return std::nullopt;
    auto amounts = mergeObjects(b, *mine, *server, Collisions::Ask,
                                [](const std::string&, const Json* bv, const Json* mv, const Json* sv) {
                                    return std::optional<Json>(deltaMerge(bv, mv, sv));
                                });
    return std::move(amounts.merged);
}

} // namespace

bool sameData(const Json& a, const Json& b) {
    return canon(a) == canon(b);
}

RecordMerge mergeRecord(const QString& kind, const Json& base, const Json& mine, const Json& server,
                        Collisions collisions) {
    auto whole = [&](QStringList fields = {}) {
        RecordMerge r;
        r.fields = std::move(fields);
        if (collisions == Collisions::Ask)
            return r;
        r.clean = true;
        r.merged = collisions == Collisions::KeepMine ? mine : server;
        return r;
    };
    if (sameData(mine, server))
        return {true, server, {}};
    if (base.is_null())
        return whole();
    if (mine.is_null() || server.is_null()) {
        // A deletion merges only with a side that left the record as it was.
        if (sameData(mine, base))
            return {true, server, {}};
        if (sameData(server, base))
            return {true, mine, {}};
        return whole();
    }
    if (!mine.is_object() || !server.is_object() || !base.is_object())
        return whole();

    const bool account = kind == QLatin1String("account");
    const bool savings = kind == QLatin1String("savings");
    const bool sameCurrency = same(fieldOf(base, "currency"), fieldOf(mine, "currency")) &&
                              same(fieldOf(base, "currency"), fieldOf(server, "currency"));
    auto bothChanged = [&](const std::string& key, const Json* b, const Json* m, const Json* s) -> std::optional<Json> {
        if (account && key == "balance" && sameCurrency && b && m && s && b->is_number() && m->is_number() &&
            s->is_number())
            return deltaMerge(b, m, s);
        if (savings && key == "values")
            return mergeSavingsValues(b, m, s);
        return std::nullopt;
    };
    ObjectMerge fields = mergeObjects(base, mine, server, collisions, bothChanged);
    RecordMerge result;
    result.fields = std::move(fields.fields);
    result.clean = !fields.collided;
    if (result.clean)
        result.merged = std::move(fields.merged);
    return result;
}

} // namespace syncing
