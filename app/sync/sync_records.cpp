#include "sync/sync_records.h"

#include "core/notebook_data.h"

#include <charconv>
#include <cmath>
#include <cstdint>

void LocalRecords::add(SyncRecord record) {
    if (const auto it = index_.constFind(record.id); it != index_.cend()) {
        records_[*it].data = std::move(record.data);
        return;
    }
    index_.insert(record.id, records_.size());
    records_.push_back(std::move(record));
}

void LocalRecords::replace(const QString& id, const std::optional<SyncRecord>& record) {
    const auto it = index_.constFind(id);
    if (record) {
        if (it != index_.cend())
            records_[*it] = *record;
        else
            add(*record);
        return;
    }
    if (it == index_.cend())
        return;
    const std::size_t pos = *it;
    index_.erase(it);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (std::size_t i = pos; i < records_.size(); ++i)
        index_[records_[i].id] = i;
}

const SyncRecord* LocalRecords::find(const QString& id) const {
    const auto it = index_.constFind(id);
    return it == index_.cend() ? nullptr : &records_[*it];
}

namespace syncing {
namespace {

constexpr double kIntegralLimit = 1e15;

bool isCanonInteger(double d) {
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kIntegralLimit;
}

// FNV-1a fed with the compact JSON text of canon(value), written piece by piece without building it.
class CanonHasher {
public:
    void value(const Json& v) {
        switch (v.type()) {
        case Json::value_t::object: {
            byte('{');
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first)
                    byte(',');
                first = false;
                string(key);
                byte(':');
                value(item);
            }
            byte('}');
            break;
        }
        case Json::value_t::array: {
            byte('[');
            bool first = true;
            for (const auto& item : v) {
                if (!first)
                    byte(',');
                first = false;
                value(item);
            }
            byte(']');
            break;
        }
        case Json::value_t::string:
            string(v.get_ref<const std::string&>());
            break;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            if (isCanonInteger(d))
                integer(static_cast<std::int64_t>(d));
            else
                text(v.dump());
            break;
        }
        case Json::value_t::number_integer:
            integer(v.get<std::int64_t>());
            break;
        case Json::value_t::boolean:
            literal(v.get<bool>() ? "true" : "false");
            break;
        case Json::value_t::null:
            literal("null");
            break;
        default:
            text(v.dump()); // unsigned integers
        }
    }

    std::uint64_t result() const { return hash_; }

private:
    void byte(unsigned char c) {
        hash_ ^= c;
        hash_ *= 0x100000001b3ULL;
    }
    void integer(std::int64_t value) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        for (const char* c = buffer; c != end; ++c)
            byte(static_cast<unsigned char>(*c));
    }
    void literal(const char* s) {
        for (; *s; ++s)
            byte(static_cast<unsigned char>(*s));
    }
    void text(const std::string& s) {
        for (const char c : s)
            byte(static_cast<unsigned char>(c));
    }
    // The escapes of the JSON writer: \" \\ \b \f \n \r \t, other controls as \u00xx; the rest as it is.
    void string(const std::string& s) {
        static const char* hex = "0123456789abcdef";
        byte('"');
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                text("\\\"");
                break;
            case '\\':
                text("\\\\");
                break;
            case '\b':
                text("\\b");
                break;
            case '\f':
                text("\\f");
                break;
            case '\n':
                text("\\n");
                break;
            case '\r':
                text("\\r");
                break;
            case '\t':
                text("\\t");
                break;
            default:
                if (c < 0x20) {
                    text("\\u00");
                    byte(hex[c >> 4]);
                    byte(hex[c & 15]);
                } else {
                    byte(c);
                }
            }
        }
        byte('"');
    }

    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

} // namespace

QString signedHex(std::uint64_t bits) {
    const auto value = static_cast<std::int64_t>(bits);
    if (value >= 0)
        return QString::number(static_cast<qulonglong>(value), 16);
    // The magnitude of a negative value, including the lowest one, fits in 64 unsigned bits.
    return QLatin1Char('-') + QString::number(static_cast<qulonglong>(0 - bits), 16);
}

namespace {

SyncRecord dayRecord(const char* prefix, const char* kind, const QString& itemId, Json json, const QString& day) {
    json["day"] = day.toStdString();
    return SyncRecord{QString::fromLatin1(prefix) + itemId, QString::fromLatin1(kind), std::move(json)};
}

bool inConflict(const std::vector<SyncConflict>& conflicts, const QString& id) {
    for (const auto& c : conflicts)
        if (c.id == id)
            return true;
    return false;
}

} // namespace

LocalRecords localRecords(const NotebookData& data) {
    LocalRecords out;
    for (const auto& [day, list] : data.tasks)
        for (const auto& task : list)
            out.add(dayRecord("task:", "task", task->id, task->toJson(), day));
    for (const auto& [day, list] : data.appointments)
        for (const auto& appt : list)
            out.add(dayRecord("appt:", "appointment", appt->id, appt->toJson(), day));
    for (const auto& account : data.accounts)
        out.add({QStringLiteral("acc:") + account->id, QStringLiteral("account"), account->toJson()});
    for (const auto& tx : data.transactions)
        out.add({QStringLiteral("tx:") + tx->id, QStringLiteral("transaction"), tx->toJson()});
    for (const auto& plan : data.installments)
        out.add({QStringLiteral("plan:") + plan->id, QStringLiteral("installment"), plan->toJson()});

    Json values = Json::object();
    for (const auto& [code, amount] : data.savings)
        values[code.toStdString()] = amount;
    Json savings = Json::object();
    savings["values"] = std::move(values);
    out.add({QStringLiteral("savings"), QStringLiteral("savings"), std::move(savings)});

    Json settings = Json::object();
    settings["defaultCurrency"] = data.defaultCurrency->code.toStdString();
    if (data.weekStart)
        settings["weekStart"] = *data.weekStart;
    out.add({QStringLiteral("settings"), QStringLiteral("settings"), std::move(settings)});
    return out;
}

QString idAfter(const QString& recordId) {
    const qsizetype colon = recordId.indexOf(QLatin1Char(':'));
    return colon < 0 ? recordId : recordId.mid(colon + 1);
}

Json canon(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        return isCanonInteger(d) ? Json(static_cast<std::int64_t>(d)) : value;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (const auto& [key, item] : value.items())
            out[key] = canon(item);
        return out;
    }
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(canon(item));
        return out;
    }
    default:
        return value;
    }
}

QString recordHash(const Json& data) {
    if (data.is_null())
        return {};
    CanonHasher hasher;
    hasher.value(data);
    return signedHex(hasher.result());
}

Json pendingChanges(const LocalRecords& local, const MetaMap& meta, const std::vector<SyncConflict>& conflicts) {
    Json changes = Json::array();
    for (const auto& record : local.list()) {
        if (inConflict(conflicts, record.id))
            continue;
        const Meta* entry = meta.find(record.id);
        if (entry && entry->hash == recordHash(record.data))
            continue;
        Json change = Json::object();
        change["id"] = record.id.toStdString();
        change["kind"] = record.kind.toStdString();
        change["base"] = entry ? entry->version : qint64(0);
        change["data"] = record.data;
        changes.push_back(std::move(change));
    }
    for (const auto& [id, entry] : meta) {
        if (entry.hash.isEmpty() || local.contains(id) || inConflict(conflicts, id))
            continue;
        Json change = Json::object();
        change["id"] = id.toStdString();
        change["kind"] = entry.kind.toStdString();
        change["base"] = entry.version;
        change["deleted"] = true;
        changes.push_back(std::move(change));
    }
    return changes;
}

bool hasPendingChanges(const LocalRecords& local, const MetaMap& meta) {
    for (const auto& record : local.list()) {
        const Meta* entry = meta.find(record.id);
        if (!entry || entry->hash != recordHash(record.data))
            return true;
    }
    for (const auto& [id, entry] : meta)
        if (!entry.hash.isEmpty() && !local.contains(id))
            return true;
    return false;
}

} // namespace syncing
