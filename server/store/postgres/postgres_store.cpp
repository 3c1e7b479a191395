/*
 * Runs each store transaction on a libpq connection of its own, taken from the pool in
 * PostgresStore and handed back when the PostgresTx is destroyed. A call on the transaction turns
 * its arguments into text parameters, runs SQL that is prepared once per connection, and parses
 * the text results into row structs by column position. Server errors become exceptions in
 * Connection::check. Opening the store connects and migrates before a transaction can begin, and
 * the store must outlive its transactions because they keep a reference to it.
 */
#include "store/postgres/postgres_store.h"

#include "store/postgres/postgres_schema.h"

#include <libpq-fe.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace velmora::server::store {

namespace {

// Covers failures other than a duplicate key, which check() reports as UniqueViolation so that
// callers can tell the two apart.
struct PostgresError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Parameters in text form; a missing optional is SQL NULL.
class Params {
public:
    Params& add(std::int64_t v) { return addText(std::to_string(v)); }
    Params& add(const std::string& v) { return addText(v); }
    // Pass text as std::string: a bare string literal converts to bool ahead of std::string and
    // would pick this overload.
    Params& add(bool v) { return addText(v ? "t" : "f"); }
    Params& add(const std::optional<std::string>& v) {
        if (!v) {
            // The empty placeholder keeps values_ and nulls_ the same length, so index i still
            // stands for parameter $i+1.
            values_.emplace_back();
            nulls_.push_back(true);
            return *this;
        }
        return addText(*v);
    }
    // The pointers lead into values_, so they hold only until the next add() or the end of this
    // object.
    std::vector<const char*> pointers() const {
        std::vector<const char*> out;
        for (std::size_t i = 0; i < values_.size(); ++i)
            out.push_back(nulls_[i] ? nullptr : values_[i].c_str());
        return out;
    }
    int size() const { return static_cast<int>(values_.size()); }

private:
    Params& addText(std::string v) {
        values_.push_back(std::move(v));
        nulls_.push_back(false);
        return *this;
    }
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
};

// Array literal for text[], with every element quoted ("NULL" unquoted for a missing one).
template <typename Range, typename Get> std::string arrayLiteral(const Range& range, Get get) {
    std::string out = "{";
    bool first = true;
    for (const auto& item : range) {
        if (!first)
            out += ',';
        first = false;
        const std::optional<std::string> value = get(item);
        if (!value) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (char c : *value) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

// Owns one libpq connection and the statements prepared on it. Prepared statements belong to the
// server session, so both live and end together and the map stays valid from one transaction to
// the next.
struct Connection {
    PGconn* conn = nullptr;
    // Keyed by the address of the SQL, not its text. SQL given to run() must therefore stay at a
    // fixed address for the life of the connection: a literal or a static string, never a
    // temporary, whose address could later hold different SQL.
    std::unordered_map<const char*, std::string> prepared;
    bool rollingBack = false; // a ROLLBACK was sent and its answer is still to be read

    ~Connection() { PQfinish(conn); }

    // Reads the answer to the ROLLBACK sent when the connection went back to the pool; false when the
    // connection cannot be used again.
    bool settle() {
        if (rollingBack) {
            rollingBack = false;
            bool ok = true;
            // libpq takes no new command until PQgetResult has returned null, so the loop reads to
            // the end even after a failed result.
            while (PGresult* r = PQgetResult(conn)) {
                ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
            }
            if (!ok)
                return false;
        }
        return PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    }

    // Uses the simple query protocol: no parameters, but several statements in one string are
    // allowed, which the migration scripts rely on.
    void exec(const char* sql) {
        Result r(PQexec(conn, sql), PQclear);
        check(r.get());
    }

    // Prepares the SQL on its first use on this connection, then executes it by name. Names count
    // up with the map (v0, v1, ...) and a statement enters the map only after PQprepare succeeded,
    // so a failed one is prepared again next time.
    Result run(const char* sql, const Params& params = {}) {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            std::string name = "v" + std::to_string(prepared.size());
            // No parameter types are given, so the server infers them from the SQL; that is why
            // some statements carry casts such as $2::text[].
            Result p(PQprepare(conn, name.c_str(), sql, 0, nullptr), PQclear);
            check(p.get());
            it = prepared.emplace(sql, name).first;
        }
        auto values = params.pointers();
        // The last argument asks for text results, the form that integer() and boolean() parse.
        Result r(PQexecPrepared(conn, it->second.c_str(), params.size(), values.data(), nullptr, nullptr, 0), PQclear);
        check(r.get());
        return r;
    }

    // Throws unless the command succeeded; the caller's Result still owns the PGresult and frees
    // it during unwinding. When libpq could not produce a result at all, r is null: the status
    // then reads as a fatal error, its message is empty, and the connection's own message is used
    // instead.
    void check(PGresult* r) {
        auto status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        std::string message = PQresultErrorMessage(r);
        // 23505 is PostgreSQL's unique_violation. It does not tell which key collided.
        if (state && std::strcmp(state, "23505") == 0)
            throw UniqueViolation(message);
        throw PostgresError(message.empty() ? PQerrorMessage(conn) : message);
    }
};

// Copies the value out, since libpq's buffer goes away with the result. A SQL NULL comes back as
// an empty string here; use optionalText() where the difference matters.
std::string text(PGresult* r, int row, int col) {
    return std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
}
std::optional<std::string> optionalText(PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col))
        return std::nullopt;
    return text(r, row, col);
}
std::int64_t integer(PGresult* r, int row, int col) {
    return std::strtoll(PQgetvalue(r, row, col), nullptr, 10);
}
bool boolean(PGresult* r, int row, int col) {
    return PQgetvalue(r, row, col)[0] == 't';
}

// readAccount() reads these columns by index, so a new column has to be added to both in the same
// position.
constexpr const char* accountColumns =
    "id, username, display_name, show_username, secret, last_step, fail_count, fail_since, locked_until, seq, "
    "purged_seq, created_at, epoch";

// Reads row 0 without checking that it exists; callers test PQntuples first.
AccountRow readAccount(PGresult* r) {
    AccountRow a;
    a.id = integer(r, 0, 0);
    a.username = text(r, 0, 1);
    a.displayName = text(r, 0, 2);
    a.showUsername = boolean(r, 0, 3);
    a.secret = text(r, 0, 4);
    a.lastStep = integer(r, 0, 5);
    a.failCount = integer(r, 0, 6);
    a.failSince = integer(r, 0, 7);
    a.lockedUntil = integer(r, 0, 8);
    a.seq = integer(r, 0, 9);
    a.purgedSeq = integer(r, 0, 10);
    a.createdAt = integer(r, 0, 11);
    a.epoch = text(r, 0, 12);
    return a;
}

// Fills RecordRow by position: the SELECT lists in records() and forEachRecord() and the member
// order of the struct must agree.
RecordRow readRecord(PGresult* r, int row) {
    return RecordRow{text(r, row, 0),    text(r, row, 1),    optionalText(r, row, 2), integer(r, row, 3),
                     boolean(r, row, 4), integer(r, row, 5), integer(r, row, 6)};
}

TrashRow readTrash(PGresult* r, int row) {
    return TrashRow{text(r, row, 0), text(r, row, 1), optionalText(r, row, 2), integer(r, row, 3), text(r, row, 4)};
}

// The lookups filter on the primary key or on a unique column, so there is at most one row to
// read.
std::optional<SignupRow> readSignup(PGresult* r) {
    if (PQntuples(r) == 0)
        return std::nullopt;
    return SignupRow{text(r, 0, 0), text(r, 0, 1),    text(r, 0, 2),   text(r, 0, 3),
                     text(r, 0, 4), integer(r, 0, 5), integer(r, 0, 6)};
}

class PostgresStore;

// Holds its connection exclusively from BEGIN until destruction. Once a statement has thrown,
// PostgreSQL refuses further ones in the same transaction, so a caller that catches
// UniqueViolation needs a new transaction to go on.
class PostgresTx final : public StoreTx {
public:
    PostgresTx(PostgresStore& store, std::unique_ptr<Connection> conn, bool write);
    ~PostgresTx() override;

    // If COMMIT throws, open_ stays true and the destructor still sends a ROLLBACK.
    void commit() override {
        conn_->exec("COMMIT");
        open_ = false;
    }

    std::optional<AccountRow> accountByName(const std::string& username) override {
        // Static so that the text is built once and c_str() keeps one address, as the prepared map
        // requires. The locking and plain forms are two separate prepared statements.
        static const std::string read = std::string("SELECT ") + accountColumns + " FROM accounts WHERE username = $1";
        static const std::string lock = read + " FOR UPDATE";
        auto r = conn_->run((write_ ? lock : read).c_str(), Params().add(username));
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readAccount(r.get());
    }

    std::optional<AccountRow> accountById(std::int64_t id) override {
        static const std::string read = std::string("SELECT ") + accountColumns + " FROM accounts WHERE id = $1";
        static const std::string lock = read + " FOR UPDATE";
        auto r = conn_->run((write_ ? lock : read).c_str(), Params().add(id));
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readAccount(r.get());
    }

    // An unknown token makes the subquery NULL, which matches no account and gives nullopt. FOR
    // UPDATE locks the accounts row alone; the tokens row inside the subquery stays unlocked.
    std::optional<AccountRow> accountForToken(const std::string& tokenHash) override {
        static const std::string read = std::string("SELECT ") + accountColumns +
                                        " FROM accounts WHERE id = (SELECT account_id FROM tokens WHERE hash = $1)";
        static const std::string lock = read + " FOR UPDATE";
        auto r = conn_->run((write_ ? lock : read).c_str(), Params().add(tokenHash));
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readAccount(r.get());
    }

    // Takes no lock, even in a write transaction, because it does not touch the accounts row.
    std::optional<std::int64_t> accountIdForToken(const std::string& tokenHash) override {
        auto r = conn_->run("SELECT account_id FROM tokens WHERE hash = $1", Params().add(tokenHash));
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return integer(r.get(), 0, 0);
    }

    // Stores just the six listed fields. The id comes from the database, and the fail counters,
    // lock time, sequences and epoch start at their column defaults whatever the row passed in
    // holds.
    std::int64_t insertAccount(const AccountRow& a) override {
        auto r = conn_->run("INSERT INTO accounts (username, display_name, show_username, secret, last_step, "
                            "created_at) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                            Params()
                                .add(a.username)
                                .add(a.displayName)
                                .add(a.showUsername)
                                .add(a.secret)
                                .add(a.lastStep)
                                .add(a.createdAt));
        return integer(r.get(), 0, 0);
    }

    // Writes absolute values, not increments. Read the account in the same write transaction
    // first, so that its row lock keeps a concurrent update from being overwritten.
    void saveAuthState(const AccountRow& a) override {
        conn_->run("UPDATE accounts SET last_step = $1, fail_count = $2, fail_since = $3, locked_until = $4 "
                   "WHERE id = $5",
                   Params().add(a.lastStep).add(a.failCount).add(a.failSince).add(a.lockedUntil).add(a.id));
    }

    void saveProfile(std::int64_t id, const std::string& displayName, bool showUsername) override {
        conn_->run("UPDATE accounts SET display_name = $1, show_username = $2 WHERE id = $3",
                   Params().add(displayName).add(showUsername).add(id));
    }

    void saveSequence(std::int64_t id, std::int64_t seq) override {
        conn_->run("UPDATE accounts SET seq = $1 WHERE id = $2", Params().add(seq).add(id));
    }

    void saveEpoch(std::int64_t id, const std::string& epoch) override {
        conn_->run("UPDATE accounts SET epoch = $1 WHERE id = $2", Params().add(epoch).add(id));
    }

    void deleteAccount(std::int64_t id) override {
        // One statement per table, because a prepared statement can hold only one command. The
        // accounts row goes last, and the surrounding transaction makes the four deletes take
        // effect together.
        for (const char* sql : {"DELETE FROM tokens WHERE account_id = $1", "DELETE FROM records WHERE account_id = $1",
                                "DELETE FROM trash WHERE account_id = $1", "DELETE FROM accounts WHERE id = $1"})
            conn_->run(sql, Params().add(id));
    }

    // The row lock is unconditional, so this needs a write transaction: PostgreSQL rejects FOR
    // UPDATE in a read-only one. The lock keeps failCount current between this read and
    // saveSignupFails().
    std::optional<SignupRow> signup(const std::string& enrollId) override {
        auto r = conn_->run("SELECT enroll_id, username, display_name, secret, client, fail_count, expires_at "
                            "FROM signups WHERE enroll_id = $1 FOR UPDATE",
                            Params().add(enrollId));
        return readSignup(r.get());
    }

    std::optional<SignupRow> signupForName(const std::string& username) override {
        auto r = conn_->run("SELECT enroll_id, username, display_name, secret, client, fail_count, expires_at "
                            "FROM signups WHERE username = $1 FOR UPDATE",
                            Params().add(username));
        return readSignup(r.get());
    }

    // A duplicate enroll_id raises UniqueViolation just as a duplicate username does.
    void insertSignup(const SignupRow& s) override {
        conn_->run("INSERT INTO signups (enroll_id, username, display_name, secret, client, fail_count, expires_at) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                   Params()
                       .add(s.enrollId)
                       .add(s.username)
                       .add(s.displayName)
                       .add(s.secret)
                       .add(s.client)
                       .add(s.failCount)
                       .add(s.expiresAt));
    }

    void saveSignupFails(const std::string& enrollId, std::int64_t failCount) override {
        conn_->run("UPDATE signups SET fail_count = $1 WHERE enroll_id = $2", Params().add(failCount).add(enrollId));
    }

    void deleteSignup(const std::string& enrollId) override {
        conn_->run("DELETE FROM signups WHERE enroll_id = $1", Params().add(enrollId));
    }

    // The bound is inclusive: a sign-up with expires_at 1000 is removed when now is 1000.
    void deleteExpiredSignups(std::int64_t now) override {
        conn_->run("DELETE FROM signups WHERE expires_at <= $1", Params().add(now));
    }

    void insertToken(const std::string& tokenHash, std::int64_t accountId, const std::string& device,
                     std::int64_t now) override {
        conn_->run("INSERT INTO tokens (hash, account_id, device, created_at) VALUES ($1, $2, $3, $4)",
                   Params().add(tokenHash).add(accountId).add(device).add(now));
    }

    void deleteToken(const std::string& tokenHash) override {
        conn_->run("DELETE FROM tokens WHERE hash = $1", Params().add(tokenHash));
    }

    // Insert and increment are one atomic statement, so concurrent hits on a key are not lost.
    // With windowStart 600 two hits return 1 and then 2; a hit with 660 finds a different window
    // and returns 1. The CASE sees the old window_start although the same SET replaces it. The hit
    // lasts only if the transaction commits.
    std::int64_t countHit(const std::string& key, std::int64_t windowStart) override {
        auto r = conn_->run("INSERT INTO rate_limits (key, window_start, count) VALUES ($1, $2, 1) "
                            "ON CONFLICT (key) DO UPDATE SET count = CASE WHEN rate_limits.window_start = $2 "
                            "THEN rate_limits.count + 1 ELSE 1 END, window_start = $2 RETURNING count",
                            Params().add(key).add(windowStart));
        return integer(r.get(), 0, 0);
    }

    // Ids without a record are simply absent from the result, a repeated id yields one row, and
    // the order is unspecified, so match the rows by id and not by position.
    std::vector<RecordRow> records(std::int64_t accountId, const std::vector<std::string>& ids) override {
        auto r = conn_->run("SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                            "WHERE account_id = $1 AND id = ANY($2::text[])",
                            Params().add(accountId).add(arrayLiteral(
                                ids, [](const std::string& id) { return std::optional<std::string>(id); })));
        std::vector<RecordRow> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.push_back(readRecord(r.get(), i));
        return out;
    }

    // One statement for the whole batch: a push of 400 changes is one round trip, not 400.
    void writeRecords(std::int64_t accountId, const std::vector<const RecordRow*>& rows) override {
        if (rows.empty())
            return;
        using Row = const RecordRow*;
        Params params;
        // Every array is built from the same rows in the same order, so position i in each of them
        // describes row i.
        params.add(accountId)
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(r->id); }))
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(r->kind); }))
            .add(arrayLiteral(rows, [](Row r) { return r->data; }))
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(std::to_string(r->version)); }))
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(r->deleted ? "t" : "f"); }))
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(std::to_string(r->seq)); }))
            .add(arrayLiteral(rows, [](Row r) { return std::optional<std::string>(std::to_string(r->changedAt)); }));
        // unnest() zips the arrays back into rows: ids {a,b} with versions {3,7} become (a,3) and
        // (b,7). The ids must be distinct within a batch, because ON CONFLICT DO UPDATE fails when
        // it would touch one row twice. An existing record is overwritten whatever its version;
        // comparing versions is up to the caller.
        conn_->run("INSERT INTO records (account_id, id, kind, data, version, deleted, seq, changed_at) "
                   "SELECT $1::bigint, t.* FROM unnest($2::text[], $3::text[], $4::text[], $5::bigint[], "
                   "$6::boolean[], $7::bigint[], $8::bigint[]) AS t "
                   "ON CONFLICT (account_id, id) DO UPDATE SET kind = excluded.kind, data = excluded.data, "
                   "version = excluded.version, deleted = excluded.deleted, seq = excluded.seq, "
                   "changed_at = excluded.changed_at",
                   params);
    }

    void forEachRecord(std::int64_t accountId, std::int64_t sinceSeq, bool liveOnly,
                       const std::function<void(const RecordRow&)>& fn) override {
        // sinceSeq is exclusive: with 7, the first record passed on has seq 8 or higher. The whole
        // result is in memory before the first callback, so fn may run other statements on this
        // transaction. The row passed to fn is a temporary and must be copied to be kept.
        auto r = conn_->run(liveOnly ? "SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                                       "WHERE account_id = $1 AND seq > $2 AND NOT deleted ORDER BY seq"
                                     : "SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                                       "WHERE account_id = $1 AND seq > $2 ORDER BY seq",
                            Params().add(accountId).add(sinceSeq));
        for (int i = 0; i < PQntuples(r.get()); ++i)
            fn(readRecord(r.get(), i));
    }

    // The trash holds one entry per account and id, so trashing the same id again replaces the
    // earlier data and time.
    void putTrash(std::int64_t accountId, const TrashRow& t) override {
        conn_->run("INSERT INTO trash (account_id, id, kind, data, deleted_at, deleted_by) "
                   "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (account_id, id) DO UPDATE SET "
                   "kind = excluded.kind, data = excluded.data, deleted_at = excluded.deleted_at, "
                   "deleted_by = excluded.deleted_by",
                   Params().add(accountId).add(t.id).add(t.kind).add(t.data).add(t.deletedAt).add(t.deletedBy));
    }

    std::optional<TrashRow> trashEntry(std::int64_t accountId, const std::string& id) override {
        auto r =
            conn_->run("SELECT id, kind, data, deleted_at, deleted_by FROM trash WHERE account_id = $1 AND id = $2",
                       Params().add(accountId).add(id));
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return readTrash(r.get(), 0);
    }

    void deleteTrash(std::int64_t accountId, const std::string& id) override {
        conn_->run("DELETE FROM trash WHERE account_id = $1 AND id = $2", Params().add(accountId).add(id));
    }

    std::vector<TrashRow> trash(std::int64_t accountId) override {
        // The id settles the order of entries with equal deletion times, which keeps the list
        // stable between calls.
        auto r = conn_->run("SELECT id, kind, data, deleted_at, deleted_by FROM trash WHERE account_id = $1 "
                            "ORDER BY deleted_at DESC, id",
                            Params().add(accountId));
        std::vector<TrashRow> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.push_back(readTrash(r.get(), i));
        return out;
    }

    void purge(std::int64_t cutoff, std::int64_t now) override {
        // Has to run before the DELETE below, which removes the rows that max(seq) is taken from.
        // With purged_seq 10 and expired markers at seq 12 and 15 it becomes 15; GREATEST keeps it
        // from ever moving down.
        conn_->run("UPDATE accounts a SET purged_seq = GREATEST(a.purged_seq, p.max_seq) FROM "
                   "(SELECT account_id, max(seq) AS max_seq FROM records WHERE deleted AND changed_at < $1 "
                   "GROUP BY account_id) p WHERE a.id = p.account_id",
                   Params().add(cutoff));
        // Uses the same condition as the UPDATE above; if the two differed, markers could vanish
        // without being covered by purged_seq.
        conn_->run("DELETE FROM records WHERE deleted AND changed_at < $1", Params().add(cutoff));
        conn_->run("DELETE FROM trash WHERE deleted_at < $1", Params().add(cutoff));
        deleteExpiredSignups(now);
        // With now at 1000000, counters whose window began before 913600 are dropped. A window
        // longer than 86400 could lose its count while still running.
        conn_->run("DELETE FROM rate_limits WHERE window_start < $1", Params().add(now - 86400));
    }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> conn_;
    // Decides whether the account lookups take row locks.
    bool write_;
    bool open_ = true;
};

// Keeps idle connections for reuse and opens new ones on demand. Work on a connection happens
// outside the mutex, since the transaction that took it is its only user.
class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string url) : url_(std::move(url)) {
        auto conn = connect();
        migrate(*conn);
        release(std::move(conn));
    }

    std::unique_ptr<StoreTx> begin(bool write) override {
        return std::make_unique<PostgresTx>(*this, acquire(), write);
    }
    std::string dialect() const override { return "postgresql"; }

    // Accepts an idle connection, or one whose ROLLBACK is on its way: after PQsendQuery libpq
    // reports it as active until the answer has been read, which settle() does later.
    void release(std::unique_ptr<Connection> conn) {
        const auto state = PQtransactionStatus(conn->conn);
        const bool settled = state == PQTRANS_IDLE || (conn->rollingBack && state == PQTRANS_ACTIVE);
        if (PQstatus(conn->conn) != CONNECTION_OK || !settled)
            return; // broken or mid-transaction: closed, not reused
        std::lock_guard lock(mutex_);
        // Limits the idle connections kept, not those in use: when 64 are waiting, a further one
        // is closed as it goes out of scope.
        if (pool_.size() < 64)
            pool_.push_back(std::move(conn));
    }

private:
    // Takes the most recently returned connection first. One that fails settle() is closed at the
    // end of the loop pass and the next is tried; an empty pool leads to a new connection.
    std::unique_ptr<Connection> acquire() {
        for (;;) {
            std::unique_ptr<Connection> conn;
            {
                std::lock_guard lock(mutex_);
                if (pool_.empty())
                    break;
                conn = std::move(pool_.back());
                pool_.pop_back();
            }
            // Done after the lock is released, because settle() may wait for the server and would
            // otherwise hold up every other thread using the pool.
            if (conn->settle())
                return conn;
        }
        return connect();
    }

    std::unique_ptr<Connection> connect() {
        auto conn = std::make_unique<Connection>();
        conn->conn = PQconnectdb(url_.c_str());
        // A failed PQconnectdb still returns an object that carries the error text; Connection
        // owns it already, so the throw frees it.
        if (PQstatus(conn->conn) != CONNECTION_OK)
            throw PostgresError(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn->conn));
        conn->exec("SET client_min_messages = warning");
        return conn;
    }

    // Brings the schema up to date in a single transaction. PostgreSQL can roll back table
    // changes, so a failing step leaves the database at the version it had before.
    void migrate(Connection& conn) {
        conn.exec("BEGIN");
        try {
            // Several servers may start at once on one database: one migrates, the others wait and find it done.
            conn.exec("SELECT pg_advisory_xact_lock(7305114)");
            conn.exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
            // Each applied step adds a row, and the highest one is the current version; coalesce
            // gives 0 for a new database. It is read after the lock is held, so a server that
            // waited sees what the other one committed.
            auto r = conn.run("SELECT coalesce(max(version), 0) FROM schema_version");
            std::int64_t version = integer(r.get(), 0, 0);
            const auto& steps = postgresMigrations();
            if (version > static_cast<std::int64_t>(steps.size()))
                throw PostgresError("the database was written by a newer server (schema " + std::to_string(version) +
                                    ")");
            // Version 0 with two steps runs entries 0 and 1 and records versions 1 and 2; at
            // version 2 the loop does nothing.
            for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
                conn.exec(std::string(steps[i]).c_str());
                conn.run("INSERT INTO schema_version (version) VALUES ($1)",
                         Params().add(static_cast<std::int64_t>(i + 1)));
            }
            conn.exec("COMMIT");
        } catch (...) {
            conn.exec("ROLLBACK");
            throw;
        }
    }

    std::string url_;
    // Guards pool_ only.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
};

// If BEGIN throws, the destructor does not run, so the connection is closed together with conn_
// and does not return to the pool.
PostgresTx::PostgresTx(PostgresStore& store, std::unique_ptr<Connection> conn, bool write)
    : store_(store), conn_(std::move(conn)), write_(write) {
    // Reads see one snapshot, so a pull's cursor and records agree; writes lock the account row they touch.
    conn_->exec(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

// A transaction that was not committed (every read, and a write that failed) is rolled back without waiting
// for the answer: the database ends it, and frees what it held, as soon as it reads the command, and the answer
// is read when the connection is next taken from the pool. A pull's answer so goes out one round trip sooner.
PostgresTx::~PostgresTx() {
    // If the command cannot be sent, rollingBack stays false and release() closes the connection,
    // which also ends the transaction. The flag must be set before release() looks at it.
    if (open_)
        conn_->rollingBack = PQsendQuery(conn_->conn, "ROLLBACK") == 1;
    store_.release(std::move(conn_));
}

} // namespace

// Throws when connecting or migrating fails, so a store that is returned has a current schema.
std::unique_ptr<Store> openPostgresStore(const std::string& url) {
    return std::make_unique<PostgresStore>(url);
}

} // namespace velmora::server::store
