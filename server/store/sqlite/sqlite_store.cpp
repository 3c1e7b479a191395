#include "store/sqlite/sqlite_store.h"

#include "store/sqlite/sqlite_schema.h"

#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

namespace velmora::server::store {

namespace {

// Covers SQLite failures except the constraint clashes that step() reports as UniqueViolation.
// Neither type derives from the other, so a handler for one does not catch the other.
struct SqliteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection with its prepared statements, reused across transactions.
struct Connection {
    // Owned by this struct and closed in the destructor, also when opening failed halfway.
    sqlite3* db = nullptr;
    // Keyed by the address of the SQL text, not its content. The text must therefore stay at one
    // address for the connection's whole life, as literals and static strings do; a temporary
    // string's address could later match a different query.
    std::unordered_map<const char*, sqlite3_stmt*> statements;

    // Statements are finalized before the close because sqlite3_close_v2 keeps the connection
    // alive as long as any of them remains.
    ~Connection() {
        for (auto& [sql, stmt] : statements)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
    }

    // Runs every statement in the string, which prepare() would not: it compiles only the first.
    // The multi-table migration script depends on this.
    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is copied because SQLite allocated it and it has to be freed before the
            // throw.
            std::string text = message ? message : "sqlite error";
            sqlite3_free(message);
            throw SqliteError(text);
        }
    }

    // Compiles a query on its first use and returns the same handle afterwards. A failed compile
    // throws before anything is cached, so the next call tries again.
    sqlite3_stmt* prepare(const char* sql) {
        auto it = statements.find(sql);
        if (it != statements.end())
            return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw SqliteError(sqlite3_errmsg(db));
        statements.emplace(sql, stmt);
        return stmt;
    }
};

// Binds parameters and steps one cached statement; resets it when done.
class Statement {
public:
    // Two Statements built from the same SQL pointer on one connection share a single handle, so
    // they must not be alive at the same time.
    Statement(Connection& c, const char* sql) : conn_(c), stmt_(c.prepare(sql)) {}
    // The reset ends the query so that the cached handle can run again. Clearing the bindings
    // drops pointers into caller strings that may soon be gone.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    // Each bind() call fills the next parameter, and SQLite numbers them from 1, so the chain of
    // calls must follow the order of the placeholders.
    Statement& bind(std::int64_t v) {
        check(sqlite3_bind_int64(stmt_, ++index_, v));
        return *this;
    }
    // SQLITE_STATIC makes SQLite read the caller's buffer without copying it. The string must stay
    // alive and unchanged until the last step(), so do not pass a temporary.
    Statement& bind(const std::string& v) {
        check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
        return *this;
    }
    // An absent value becomes SQL NULL, which stays distinct from an empty string when
    // optionalText() reads it back.
    Statement& bind(const std::optional<std::string>& v) {
        if (!v) {
            check(sqlite3_bind_null(stmt_, ++index_));
            return *this;
        }
        return bind(*v);
    }

    // Returns true when a row is ready to read and false when the statement has finished; every
    // other result throws.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // connect() turns extended result codes on, so a clash on a UNIQUE column such as username
        // arrives as SQLITE_CONSTRAINT_UNIQUE and is caught by the second test.
        if (rc == SQLITE_CONSTRAINT || sqlite3_extended_errcode(conn_.db) == SQLITE_CONSTRAINT_UNIQUE)
            throw UniqueViolation(sqlite3_errmsg(conn_.db));
        throw SqliteError(sqlite3_errmsg(conn_.db));
    }
    // Steps to completion and ignores any rows, for statements whose result is not needed.
    void run() {
        while (step()) {
        }
    }

    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    // NULL reads as an empty string. The text is fetched before its byte count, so the count
    // refers to the UTF-8 form, and passing the length keeps embedded zero bytes.
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::optional<std::string> optionalText(int col) const {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL)
            return std::nullopt;
        return text(col);
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw SqliteError(sqlite3_errmsg(conn_.db));
    }

    Connection& conn_;
    // Borrowed from the connection's cache, so it is reset here but never finalized.
    sqlite3_stmt* stmt_;
    int index_ = 0;
};

// The order is a contract with readAccount(), which reads by position: a new column goes at the
// end here and gets the next index there.
constexpr const char* accountColumns =
    "id, username, display_name, show_username, secret, last_step, fail_count, fail_since, locked_until, seq, "
    "purged_seq, created_at, epoch";

AccountRow readAccount(const Statement& s) {
    AccountRow a;
    a.id = s.integer(0);
    a.username = s.text(1);
    a.displayName = s.text(2);
    a.showUsername = s.integer(3) != 0;
    a.secret = s.text(4);
    a.lastStep = s.integer(5);
    a.failCount = s.integer(6);
    a.failSince = s.integer(7);
    a.lockedUntil = s.integer(8);
    a.seq = s.integer(9);
    a.purgedSeq = s.integer(10);
    a.createdAt = s.integer(11);
    a.epoch = s.text(12);
    return a;
}

class SqliteStore;

class SqliteTx final : public StoreTx {
public:
    SqliteTx(SqliteStore& store, std::unique_ptr<Connection> conn, bool write);
    ~SqliteTx() override;

    // If COMMIT throws, open_ stays true and the destructor still attempts a rollback.
    void commit() override {
        conn_->exec("COMMIT");
        open_ = false;
    }

    std::optional<AccountRow> accountByName(const std::string& username) override {
        // Static, so that c_str() gives the statement cache the same address on every call.
        static const std::string sql = std::string("SELECT ") + accountColumns + " FROM accounts WHERE username = ?";
        Statement s(*conn_, sql.c_str());
        s.bind(username);
        if (!s.step())
            return std::nullopt;
        return readAccount(s);
    }

    std::optional<AccountRow> accountById(std::int64_t id) override {
        static const std::string sql = std::string("SELECT ") + accountColumns + " FROM accounts WHERE id = ?";
        Statement s(*conn_, sql.c_str());
        s.bind(id);
        if (!s.step())
            return std::nullopt;
        return readAccount(s);
    }

    // For an unknown hash the subquery yields NULL, which equals no id, so the result is empty
    // just as for a missing account.
    std::optional<AccountRow> accountForToken(const std::string& tokenHash) override {
        static const std::string sql = std::string("SELECT ") + accountColumns +
                                       " FROM accounts WHERE id = (SELECT account_id FROM tokens WHERE hash = ?)";
        Statement s(*conn_, sql.c_str());
        s.bind(tokenHash);
        if (!s.step())
            return std::nullopt;
        return readAccount(s);
    }

    std::optional<std::int64_t> accountIdForToken(const std::string& tokenHash) override {
        Statement s(*conn_, "SELECT account_id FROM tokens WHERE hash = ?");
        s.bind(tokenHash);
        if (!s.step())
            return std::nullopt;
        return s.integer(0);
    }

    // Stores only the six listed fields; the lockout counters, sequences and epoch start from
    // their column defaults whatever the row holds. The id in the row is ignored and the generated
    // one is returned.
    std::int64_t insertAccount(const AccountRow& a) override {
        Statement s(*conn_, "INSERT INTO accounts (username, display_name, show_username, secret, last_step, "
                            "created_at) VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
        s.bind(a.username)
            .bind(a.displayName)
            .bind(a.showUsername ? 1 : 0)
            .bind(a.secret)
            .bind(a.lastStep)
            .bind(a.createdAt);
        // SQLite completes the insert before it delivers the first RETURNING row, so a single step
        // is enough. The id must be read before the Statement is reset.
        s.step();
        return s.integer(0);
    }

    // Writes just the login counters, so a stale copy of the row cannot overwrite the profile or
    // the sequence.
    void saveAuthState(const AccountRow& a) override {
        Statement s(*conn_, "UPDATE accounts SET last_step = ?, fail_count = ?, fail_since = ?, locked_until = ? "
                            "WHERE id = ?");
        s.bind(a.lastStep).bind(a.failCount).bind(a.failSince).bind(a.lockedUntil).bind(a.id).run();
    }

    void saveProfile(std::int64_t id, const std::string& displayName, bool showUsername) override {
        Statement s(*conn_, "UPDATE accounts SET display_name = ?, show_username = ? WHERE id = ?");
        s.bind(displayName).bind(showUsername ? 1 : 0).bind(id).run();
    }

    void saveSequence(std::int64_t id, std::int64_t seq) override {
        Statement s(*conn_, "UPDATE accounts SET seq = ? WHERE id = ?");
        s.bind(seq).bind(id).run();
    }

    void saveEpoch(std::int64_t id, const std::string& epoch) override {
        Statement s(*conn_, "UPDATE accounts SET epoch = ? WHERE id = ?");
        s.bind(epoch).bind(id).run();
    }

    // Four separate statements, atomic only through the surrounding transaction. AUTOINCREMENT
    // keeps the id from being given to a later account.
    void deleteAccount(std::int64_t id) override {
        for (const char* sql : {"DELETE FROM tokens WHERE account_id = ?", "DELETE FROM records WHERE account_id = ?",
                                "DELETE FROM trash WHERE account_id = ?", "DELETE FROM accounts WHERE id = ?"}) {
            Statement s(*conn_, sql);
            s.bind(id).run();
        }
    }

    std::optional<SignupRow> signup(const std::string& enrollId) override {
        Statement s(*conn_, "SELECT enroll_id, username, display_name, secret, client, fail_count, expires_at "
                            "FROM signups WHERE enroll_id = ?");
        s.bind(enrollId);
        return readSignup(s);
    }

    std::optional<SignupRow> signupForName(const std::string& username) override {
        Statement s(*conn_, "SELECT enroll_id, username, display_name, secret, client, fail_count, expires_at "
                            "FROM signups WHERE username = ?");
        s.bind(username);
        return readSignup(s);
    }

    void insertSignup(const SignupRow& r) override {
        Statement s(*conn_, "INSERT INTO signups (enroll_id, username, display_name, secret, client, fail_count, "
                            "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(r.enrollId)
            .bind(r.username)
            .bind(r.displayName)
            .bind(r.secret)
            .bind(r.client)
            .bind(r.failCount)
            .bind(r.expiresAt)
            .run();
    }

    void saveSignupFails(const std::string& enrollId, std::int64_t failCount) override {
        Statement s(*conn_, "UPDATE signups SET fail_count = ? WHERE enroll_id = ?");
        s.bind(failCount).bind(enrollId).run();
    }

    void deleteSignup(const std::string& enrollId) override {
        Statement s(*conn_, "DELETE FROM signups WHERE enroll_id = ?");
        s.bind(enrollId).run();
    }

    // The bound is inclusive: a sign-up with expires_at 500 is removed when now is 500.
    void deleteExpiredSignups(std::int64_t now) override {
        Statement s(*conn_, "DELETE FROM signups WHERE expires_at <= ?");
        s.bind(now).run();
    }

    void insertToken(const std::string& tokenHash, std::int64_t accountId, const std::string& device,
                     std::int64_t now) override {
        Statement s(*conn_, "INSERT INTO tokens (hash, account_id, device, created_at) VALUES (?, ?, ?, ?)");
        s.bind(tokenHash).bind(accountId).bind(device).bind(now).run();
    }

    void deleteToken(const std::string& tokenHash) override {
        Statement s(*conn_, "DELETE FROM tokens WHERE hash = ?");
        s.bind(tokenHash).run();
    }

    // One upsert both counts and restarts the window. The CASE sees the stored window_start,
    // although the same UPDATE replaces it. Hits with window starts 600, 600 and 1200 return 1, 2
    // and 1.
    std::int64_t countHit(const std::string& key, std::int64_t windowStart) override {
        Statement s(*conn_, "INSERT INTO rate_limits (key, window_start, count) VALUES (?1, ?2, 1) "
                            "ON CONFLICT (key) DO UPDATE SET "
                            "count = CASE WHEN window_start = ?2 THEN count + 1 ELSE 1 END, window_start = ?2 "
                            "RETURNING count");
        s.bind(key).bind(windowStart);
        s.step();
        return s.integer(0);
    }

    // Follows the order of ids and skips those not found, so the result can be shorter than the
    // input; match rows by id, not by position. Deletion markers are returned too.
    std::vector<RecordRow> records(std::int64_t accountId, const std::vector<std::string>& ids) override {
        std::vector<RecordRow> out;
        for (const auto& id : ids) {
            Statement s(*conn_, "SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                                "WHERE account_id = ? AND id = ?");
            s.bind(accountId).bind(id);
            if (s.step())
                out.push_back(readRecord(s));
        }
        return out;
    }

    // Replaces the whole stored row without comparing versions, so any conflict check must come
    // first. The account's own seq is not touched; saveSequence() does that.
    void writeRecords(std::int64_t accountId, const std::vector<const RecordRow*>& rows) override {
        for (const RecordRow* r : rows) {
            Statement s(*conn_, "INSERT INTO records (account_id, id, kind, data, version, deleted, seq, changed_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, id) DO UPDATE SET "
                                "kind = excluded.kind, data = excluded.data, version = excluded.version, "
                                "deleted = excluded.deleted, seq = excluded.seq, changed_at = excluded.changed_at");
            s.bind(accountId)
                .bind(r->id)
                .bind(r->kind)
                .bind(r->data)
                .bind(r->version)
                .bind(r->deleted ? 1 : 0)
                .bind(r->seq)
                .bind(r->changedAt)
                .run();
        }
    }

    // Streams rows without collecting them. Each row passed to fn is a temporary, valid only
    // during the call, and fn must not start the same query on this transaction because the cached
    // handle is shared. If fn throws, the Statement is still reset.
    void forEachRecord(std::int64_t accountId, std::int64_t sinceSeq, bool liveOnly,
                       const std::function<void(const RecordRow&)>& fn) override {
        Statement s(*conn_, liveOnly ? "SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                                       "WHERE account_id = ? AND seq > ? AND deleted = 0 ORDER BY seq"
                                     : "SELECT id, kind, data, version, deleted, seq, changed_at FROM records "
                                       "WHERE account_id = ? AND seq > ? ORDER BY seq");
        s.bind(accountId).bind(sinceSeq);
        while (s.step())
            fn(readRecord(s));
    }

    // Keeps one entry per record id: deleting the same record again replaces the earlier trash
    // copy.
    void putTrash(std::int64_t accountId, const TrashRow& r) override {
        Statement s(*conn_, "INSERT INTO trash (account_id, id, kind, data, deleted_at, deleted_by) "
                            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, id) DO UPDATE SET "
                            "kind = excluded.kind, data = excluded.data, deleted_at = excluded.deleted_at, "
                            "deleted_by = excluded.deleted_by");
        s.bind(accountId).bind(r.id).bind(r.kind).bind(r.data).bind(r.deletedAt).bind(r.deletedBy).run();
    }

    std::optional<TrashRow> trashEntry(std::int64_t accountId, const std::string& id) override {
        Statement s(*conn_, "SELECT id, kind, data, deleted_at, deleted_by FROM trash WHERE account_id = ? AND id = ?");
        s.bind(accountId).bind(id);
        if (!s.step())
            return std::nullopt;
        return readTrash(s);
    }

    void deleteTrash(std::int64_t accountId, const std::string& id) override {
        Statement s(*conn_, "DELETE FROM trash WHERE account_id = ? AND id = ?");
        s.bind(accountId).bind(id).run();
    }

    // Entries with equal deleted_at are ordered by id, which keeps the listing stable.
    std::vector<TrashRow> trash(std::int64_t accountId) override {
        Statement s(*conn_, "SELECT id, kind, data, deleted_at, deleted_by FROM trash WHERE account_id = ? "
                            "ORDER BY deleted_at DESC, id");
        s.bind(accountId);
        std::vector<TrashRow> out;
        while (s.step())
            out.push_back(readTrash(s));
        return out;
    }

    void purge(std::int64_t cutoff, std::int64_t now) override {
        {
            // Must run before the delete below, which removes the markers it reads. With
            // purged_seq 40 and expired markers at 35 and 52, the account moves to 52. The outer
            // WHERE limits the update to accounts that have such markers, since the two-argument
            // max() would otherwise return NULL.
            Statement s(*conn_, "UPDATE accounts SET purged_seq = max(purged_seq, (SELECT max(seq) FROM records r "
                                "WHERE r.account_id = accounts.id AND r.deleted = 1 AND r.changed_at < ?1)) "
                                "WHERE id IN (SELECT account_id FROM records WHERE deleted = 1 AND changed_at < ?1)");
            s.bind(cutoff).run();
        }
        {
            Statement s(*conn_, "DELETE FROM records WHERE deleted = 1 AND changed_at < ?");
            s.bind(cutoff).run();
        }
        {
            Statement s(*conn_, "DELETE FROM trash WHERE deleted_at < ?");
            s.bind(cutoff).run();
        }
        deleteExpiredSignups(now);
        Statement s(*conn_, "DELETE FROM rate_limits WHERE window_start < ?");
        // With now at 200000, windows that started before 113600 are dropped. A window longer than
        // 86400 could lose its count while still running.
        s.bind(now - 86400).run();
    }

private:
    // Does the step itself, unlike the two readers below, which expect the Statement to be on a
    // row already.
    static std::optional<SignupRow> readSignup(Statement& s) {
        if (!s.step())
            return std::nullopt;
        return SignupRow{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5), s.integer(6)};
    }
    // Fills the struct by position, so the SELECT lists in records() and forEachRecord() must
    // match the field order of RecordRow.
    static RecordRow readRecord(const Statement& s) {
        return RecordRow{s.text(0),         s.text(1),    s.optionalText(2), s.integer(3),
                         s.integer(4) != 0, s.integer(5), s.integer(6)};
    }
    static TrashRow readTrash(const Statement& s) {
        return TrashRow{s.text(0), s.text(1), s.optionalText(2), s.integer(3), s.text(4)};
    }

    SqliteStore& store_;
    std::unique_ptr<Connection> conn_;
    // Empty for a read transaction. In a write transaction it is held until the object is
    // destroyed, not just until commit(), so a thread that begins a second write transaction while
    // the first still exists would block on itself.
    std::unique_lock<std::mutex> writeLock_;
    bool open_ = true;
};

class SqliteStore final : public Store {
public:
    // Migration finishes before the constructor returns, so no transaction sees an older schema.
    // The connection it used becomes the first one in the pool.
    explicit SqliteStore(std::string path) : path_(std::move(path)) {
        auto conn = connect();
        migrate(*conn);
        release(std::move(conn));
    }

    std::unique_ptr<StoreTx> begin(bool write) override { return std::make_unique<SqliteTx>(*this, acquire(), write); }
    std::string dialect() const override { return "sqlite"; }

    std::mutex& writeMutex() { return writeMutex_; }

    // Keeps at most 32 idle connections; a surplus one is closed when the parameter goes out of
    // scope. This does not limit how many are in use at once.
    void release(std::unique_ptr<Connection> conn) {
        std::lock_guard lock(poolMutex_);
        if (pool_.size() < 32)
            pool_.push_back(std::move(conn));
    }

private:
    std::unique_ptr<Connection> acquire() {
        {
            // The lock covers only the pool access, so opening a new connection below does not
            // hold up other threads.
            std::lock_guard lock(poolMutex_);
            if (!pool_.empty()) {
                auto conn = std::move(pool_.back());
                pool_.pop_back();
                return conn;
            }
        }
        return connect();
    }

    std::unique_ptr<Connection> connect() {
        auto conn = std::make_unique<Connection>();
        // NOMUTEX turns off SQLite's own locking of the connection, so only one thread may use it
        // at a time. Each transaction having its connection to itself provides that, as long as
        // the transaction is not shared between threads.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        // SQLite normally supplies a handle even when opening fails, which is where the error text
        // comes from; the Connection destructor then closes it.
        if (sqlite3_open_v2(path_.c_str(), &conn->db, flags, nullptr) != SQLITE_OK)
            throw SqliteError("cannot open " + path_ + ": " + sqlite3_errmsg(conn->db));
        // Waits up to 10 seconds for a lock held elsewhere. It is set before the switch to WAL,
        // which may need a lock itself.
        sqlite3_busy_timeout(conn->db, 10000);
        sqlite3_extended_result_codes(conn->db, 1);
        conn->exec("PRAGMA journal_mode = WAL");
        // NORMAL in WAL mode keeps every committed transaction across a crash of the process; only a power
        // cut can lose the last ones.
        conn->exec("PRAGMA synchronous = NORMAL");
        return conn;
    }

    // Applies all pending steps in one transaction, so a failure leaves the old version intact.
    // Taking the write lock before reading the version makes a second process that starts at the
    // same moment wait, and it then finds the steps already done.
    void migrate(Connection& conn) {
        conn.exec("BEGIN IMMEDIATE");
        try {
            conn.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            std::int64_t version = 0;
            {
                // On a new database max() gives one NULL row, which integer() reads as 0. The
                // inner scope resets the query before the schema changes.
                Statement s(conn, "SELECT max(version) FROM schema_version");
                if (s.step())
                    version = s.integer(0);
            }
            const auto& steps = sqliteMigrations();
            if (version > static_cast<std::int64_t>(steps.size()))
                throw SqliteError("the database was written by a newer server (schema " + std::to_string(version) +
                                  ")");
            // Version n means entries 0 to n - 1 are in place, so version 1 starts at steps[1] and
            // then records 2.
            for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
                // Copied into a string because exec() needs a terminating zero, which a
                // string_view does not promise.
                conn.exec(std::string(steps[i]).c_str());
                Statement s(conn, "INSERT INTO schema_version (version) VALUES (?)");
                s.bind(static_cast<std::int64_t>(i + 1)).run();
            }
            conn.exec("COMMIT");
        } catch (...) {
            conn.exec("ROLLBACK");
            throw;
        }
    }

    std::string path_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
    std::mutex writeMutex_;
};

// The destructor does not run when a constructor throws, so a failed BEGIN has to return the
// connection here; the write lock is released by its own member. A read transaction uses a
// deferred BEGIN and takes its snapshot at the first read.
SqliteTx::SqliteTx(SqliteStore& store, std::unique_ptr<Connection> conn, bool write)
    : store_(store), conn_(std::move(conn)) {
    if (write)
        writeLock_ = std::unique_lock(store.writeMutex());
    try {
        conn_->exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        store_.release(std::move(conn_));
        throw;
    }
}

// Rolls back unless commit() succeeded, then returns the connection with its cached statements.
// The write lock is a member, so it is released only after this body, when the database
// transaction has ended.
SqliteTx::~SqliteTx() {
    if (open_) {
        char* message = nullptr;
        if (sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, &message) != SQLITE_OK) {
            sqlite3_free(message);
            return; // a connection in an unknown state is dropped, not pooled
        }
    }
    store_.release(std::move(conn_));
}

} // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

} // namespace velmora::server::store
