#include "sync/records.h"

#include "api_error.h"
#include "auth/accounts.h"
#include "auth/crypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

namespace velmora::server::sync {

namespace {

using store::RecordRow;

// JSON string literal of `text` (which is valid UTF-8: it came through the JSON parser).
void appendString(std::string& out, const std::string& text) {
    out += nlohmann::json(text).dump();
}

// Record object as the client reads it: data for a live record, "deleted": true otherwise. Stored data is
// our own compact JSON text, so it goes out as it is, without another parse.
void appendRecord(std::string& out, const RecordRow& r) {
    out += "{\"id\":";
    appendString(out, r.id);
    out += ",\"kind\":";
    appendString(out, r.kind);
    out += ",\"version\":";
    out += std::to_string(r.version);
    if (r.deleted || !r.data) {
        out += ",\"deleted\":true}";
    } else {
        out += ",\"data\":";
        out += *r.data;
        out += '}';
    }
}

std::int64_t trashCutoff(const Context& ctx) {
    return ctx.now() - ctx.limits.trashDays * 86400;
}

} // namespace

std::string isoUtc(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::string push(Context& ctx, const std::string& token, const http::PushRequest& request) {
    const std::int64_t now = ctx.now();
    auto tx = ctx.store.begin(true);
    auto account = auth::authenticatedAccount(*tx, token); // locks the account row

    std::vector<std::string> ids;
    ids.reserve(request.changes.size());
    for (const auto& change : request.changes)
        ids.push_back(change.id);
    std::unordered_map<std::string, RecordRow> current;
    for (auto& row : tx->records(account.id, ids))
        current.emplace(row.id, std::move(row));

    std::string applied = "[", conflicts = "[";
    std::vector<std::string> written; // ids to write, in first-change order
    std::unordered_set<std::string> writtenIds;
    for (const auto& change : request.changes) {
        auto it = current.find(change.id);
        RecordRow* stored = it == current.end() ? nullptr : &it->second;
        const std::int64_t storedVersion = stored ? stored->version : 0;
        if (change.base == storedVersion) {
            // The version is the account's next sequence number, so a record id never gets a version it had
            // before, even when it was forgotten after the purge and made again.
            const std::int64_t version = ++account.seq;
            RecordRow next{change.id, change.kind, std::nullopt, version, change.deleted, version, now};
            if (change.deleted) {
                if (stored && !stored->deleted && stored->data)
                    tx->putTrash(account.id, {change.id, stored->kind, stored->data, now, "user"});
            } else {
                next.data = change.data;
                if (stored && stored->deleted)
                    tx->deleteTrash(account.id, change.id); // brought back by a device: no longer in the trash
            }
            if (writtenIds.insert(change.id).second)
                written.push_back(change.id);
            current[change.id] = std::move(next);
            if (applied.size() > 1)
                applied += ',';
            applied += "{\"id\":";
            appendString(applied, change.id);
            applied += ",\"version\":" + std::to_string(version) + "}";
            continue;
        }
        // A retry of a change whose answer was lost finds its own result stored: answer it as applied.
        const bool sameAsStored =
            stored && (change.deleted ? stored->deleted : !stored->deleted && stored->data == change.data);
        if (sameAsStored) {
            if (applied.size() > 1)
                applied += ',';
            applied += "{\"id\":";
            appendString(applied, change.id);
            applied += ",\"version\":" + std::to_string(stored->version) + "}";
            continue;
        }
        if (conflicts.size() > 1)
            conflicts += ',';
        appendRecord(conflicts, stored ? *stored : RecordRow{change.id, change.kind, std::nullopt, 0, true, 0, 0});
    }

    if (!written.empty()) {
        std::vector<const RecordRow*> rows;
        rows.reserve(written.size());
        for (const auto& id : written)
            rows.push_back(&current.at(id));
        tx->writeRecords(account.id, rows);
        tx->saveSequence(account.id, account.seq);
    }
    tx->commit();
    return "{\"applied\":" + applied + "],\"conflicts\":" + conflicts + "]}";
}

namespace {

// A cursor or version beyond the account's sequence comes from a future this server no longer has: the
// database was replaced by an older copy. The sequence jumps well past it, so that no version any device may
// have seen is handed out again, and the account gets a new epoch, which tells every device that the history
// it remembers is no longer the server's.
void catchUpRewound(Context& ctx, std::int64_t accountId, std::int64_t highest) {
    auto tx = ctx.store.begin(true);
    auto account = tx->accountById(accountId); // locks the account row
    if (!account)
        throw unauthorized();
    if (highest <= account->seq)
        return; // another request did it meanwhile
    tx->saveSequence(accountId, highest + rewindMargin);
    tx->saveEpoch(accountId, auth::hexEncode(auth::randomBytes(8)));
    tx->commit();
}

} // namespace

std::string pull(Context& ctx, const std::string& token, std::int64_t since, std::int64_t seen) {
    auto tx = ctx.store.begin(false);
    auto account = auth::authenticatedAccount(*tx, token);
    const bool rewound = std::max(since, seen) > account.seq;
    if (rewound) {
        const std::int64_t id = account.id;
        tx.reset();
        catchUpRewound(ctx, id, std::max(since, seen));
        tx = ctx.store.begin(false);
        account = auth::authenticatedAccount(*tx, token);
    }
    // A cursor from before the oldest deletion still kept, or from a future this server lost, cannot be brought
    // up to date by changes alone: send everything.
    const bool full = since == 0 || since < account.purgedSeq || rewound;
    std::string out = full ? "{\"full\":true,\"records\":[" : "{\"full\":false,\"records\":[";
    bool first = true;
    tx->forEachRecord(account.id, full ? 0 : since, full, [&](const RecordRow& r) {
        if (!first)
            out += ',';
        first = false;
        appendRecord(out, r);
    });
    out += "],\"cursor\":" + std::to_string(account.seq) + ",\"epoch\":";
    appendString(out, account.epoch);
    out += '}';
    return out;
}

std::string trash(Context& ctx, const std::string& token) {
    const std::int64_t cutoff = trashCutoff(ctx);
    auto tx = ctx.store.begin(false);
    const std::int64_t accountId = auth::authenticate(*tx, token);
    std::string out = "{\"items\":[";
    bool first = true;
    for (const auto& item : tx->trash(accountId)) {
        if (item.deletedAt < cutoff)
            continue; // due for the next purge
        if (!first)
            out += ',';
        first = false;
        out += "{\"id\":";
        appendString(out, item.id);
        out += ",\"kind\":";
        appendString(out, item.kind);
        out += ",\"data\":";
        out += item.data ? *item.data : "null";
        out += ",\"deletedAt\":\"" + isoUtc(item.deletedAt) + "\",\"deletedBy\":";
        appendString(out, item.deletedBy);
        out += '}';
    }
    out += "]}";
    return out;
}

std::string restore(Context& ctx, const std::string& token, const http::IdRequest& request) {
    const std::int64_t now = ctx.now();
    auto tx = ctx.store.begin(true);
    auto account = auth::authenticatedAccount(*tx, token);
    auto entry = tx->trashEntry(account.id, request.id);
    auto rows = tx->records(account.id, {request.id});
    if (!entry || entry->deletedAt < trashCutoff(ctx) || rows.empty() || !rows.front().deleted)
        throw ApiError(404, "not_found");
    RecordRow next{request.id, entry->kind, entry->data, account.seq + 1, false, account.seq + 1, now};
    tx->writeRecords(account.id, {&next});
    tx->saveSequence(account.id, next.seq);
    tx->deleteTrash(account.id, request.id);
    tx->commit();
    std::string out = "{\"id\":";
    appendString(out, next.id);
    out += ",\"version\":" + std::to_string(next.version) + "}";
    return out;
}

void purgeExpired(Context& ctx) {
    auto tx = ctx.store.begin(true);
    tx->purge(trashCutoff(ctx), ctx.now());
    tx->commit();
}

} // namespace velmora::server::sync
