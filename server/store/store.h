#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::server::store {

struct AccountRow {
    std::int64_t id = 0;
    std::string username;
    std::string displayName;
    bool showUsername = false;
    std::string secret; // sealed TOTP key
    std::int64_t lastStep = 0;
    std::int64_t failCount = 0;
    std::int64_t failSince = 0;
    std::int64_t lockedUntil = 0;
    std::int64_t seq = 0;       // latest change sequence of the account's records
    std::int64_t purgedSeq = 0; // highest sequence of a deletion no longer kept
    std::int64_t createdAt = 0;
    std::string epoch; // changes when the account's history was found to have gone back (a restored backup)
};

struct SignupRow {
    std::string enrollId;
    std::string username;
    std::string displayName;
    std::string secret; // sealed
    std::string client; // address that started it
    std::int64_t failCount = 0;
    std::int64_t expiresAt = 0;
};

struct RecordRow {
    std::string id;
    std::string kind;
    std::optional<std::string> data; // compact JSON object text; none when deleted
    std::int64_t version = 0;
    bool deleted = false;
    std::int64_t seq = 0;
    std::int64_t changedAt = 0;
};

struct TrashRow {
    std::string id;
    std::string kind;
    std::optional<std::string> data;
    std::int64_t deletedAt = 0;
    std::string deletedBy;
};

// A unique key already held (username, pending sign-up): the caller turns it into username_taken.
struct UniqueViolation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One transaction. Destroying it without commit() rolls everything back. In a write transaction, reading an
// account row locks it until the end, so all writes of one account are serialised, also across processes.
class StoreTx {
public:
    virtual ~StoreTx() = default;
    virtual void commit() = 0;

    virtual std::optional<AccountRow> accountByName(const std::string& username) = 0;
    virtual std::optional<AccountRow> accountById(std::int64_t id) = 0;
    virtual std::optional<std::int64_t> accountIdForToken(const std::string& tokenHash) = 0;
    // The account a token belongs to, in one statement (locked as accountById does in a write transaction).
    virtual std::optional<AccountRow> accountForToken(const std::string& tokenHash) = 0;
    virtual std::int64_t insertAccount(const AccountRow& row) = 0; // UniqueViolation when the name is taken
    virtual void saveAuthState(const AccountRow& row) = 0;         // lastStep, failCount, failSince, lockedUntil
    virtual void saveProfile(std::int64_t id, const std::string& displayName, bool showUsername) = 0;
    virtual void saveSequence(std::int64_t id, std::int64_t seq) = 0;
    virtual void saveEpoch(std::int64_t id, const std::string& epoch) = 0;
    virtual void deleteAccount(std::int64_t id) = 0; // with its tokens, records and trash

    virtual std::optional<SignupRow> signup(const std::string& enrollId) = 0;
    virtual std::optional<SignupRow> signupForName(const std::string& username) = 0;
    virtual void insertSignup(const SignupRow& row) = 0; // UniqueViolation when the name is pending
    virtual void saveSignupFails(const std::string& enrollId, std::int64_t failCount) = 0;
    virtual void deleteSignup(const std::string& enrollId) = 0;
    virtual void deleteExpiredSignups(std::int64_t now) = 0;

    virtual void insertToken(const std::string& tokenHash, std::int64_t accountId, const std::string& device,
                             std::int64_t now) = 0;
    virtual void deleteToken(const std::string& tokenHash) = 0;

    // Counts one hit on `key` in the fixed window starting at `windowStart`; the count in that window after it.
    virtual std::int64_t countHit(const std::string& key, std::int64_t windowStart) = 0;

    virtual std::vector<RecordRow> records(std::int64_t accountId, const std::vector<std::string>& ids) = 0;
    virtual void writeRecords(std::int64_t accountId, const std::vector<const RecordRow*>& rows) = 0;
    // Records with seq > sinceSeq in sequence order (live ones only when liveOnly).
    virtual void forEachRecord(std::int64_t accountId, std::int64_t sinceSeq, bool liveOnly,
                               const std::function<void(const RecordRow&)>& fn) = 0;

    virtual void putTrash(std::int64_t accountId, const TrashRow& row) = 0;
    virtual std::optional<TrashRow> trashEntry(std::int64_t accountId, const std::string& id) = 0;
    virtual void deleteTrash(std::int64_t accountId, const std::string& id) = 0;
    virtual std::vector<TrashRow> trash(std::int64_t accountId) = 0; // newest first

    // Drops trash entries and deletion markers older than `cutoff` (raising each account's purgedSeq), pending
    // sign-ups that expired and rate-limit windows that ended.
    virtual void purge(std::int64_t cutoff, std::int64_t now) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    virtual std::unique_ptr<StoreTx> begin(bool write) = 0;
    virtual std::string dialect() const = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file path (empty: DIR/velmora.db).
std::unique_ptr<Store> openStore(const std::string& url, const std::string& dataDir);

} // namespace velmora::server::store
