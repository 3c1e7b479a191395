/*
 * Holds the SQL that creates the SQLite schema and brings it up to date, as an ordered list that
 * migrate() walks from the version stored in the database. A fresh database runs both entries,
 * while one at version 1 runs just the second. Entries already applied are not run again, so an
 * edit to an old entry reaches new databases but not existing ones.
 */
#pragma once

#include <string_view>
#include <vector>

namespace velmora::server::store {

// Numbered migrations: entry i brings the schema to version i + 1. Only ever append.
inline const std::vector<std::string_view>& sqliteMigrations() {
    // The tables declare no foreign keys, so deleteAccount() clears the dependent rows itself. The
    // index on (account_id, seq) serves the ordered scan in forEachRecord(), and the one on
    // deleted_at serves purge(). SQLite accepts a new NOT NULL column on an existing table only
    // with a non-null default, which is why the second entry has one.
    static const std::vector<std::string_view> steps = {
        R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    show_username INTEGER NOT NULL DEFAULT 0,
    secret TEXT NOT NULL,
    last_step INTEGER NOT NULL DEFAULT 0,
    fail_count INTEGER NOT NULL DEFAULT 0,
    fail_since INTEGER NOT NULL DEFAULT 0,
    locked_until INTEGER NOT NULL DEFAULT 0,
    seq INTEGER NOT NULL DEFAULT 0,
    purged_seq INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);
CREATE TABLE signups (
    enroll_id TEXT PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    secret TEXT NOT NULL,
    client TEXT NOT NULL,
    fail_count INTEGER NOT NULL DEFAULT 0,
    expires_at INTEGER NOT NULL
);
CREATE TABLE tokens (
    hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL,
    device TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX tokens_account ON tokens (account_id);
CREATE TABLE records (
    account_id INTEGER NOT NULL,
    id TEXT NOT NULL,
    kind TEXT NOT NULL,
    data TEXT,
    version INTEGER NOT NULL,
    deleted INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    changed_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, id)
);
CREATE INDEX records_seq ON records (account_id, seq);
CREATE TABLE trash (
    account_id INTEGER NOT NULL,
    id TEXT NOT NULL,
    kind TEXT NOT NULL,
    data TEXT,
    deleted_at INTEGER NOT NULL,
    deleted_by TEXT NOT NULL,
    PRIMARY KEY (account_id, id)
);
CREATE INDEX trash_time ON trash (deleted_at);
CREATE TABLE rate_limits (
    key TEXT PRIMARY KEY,
    window_start INTEGER NOT NULL,
    count INTEGER NOT NULL
);
)sql",
        // The account's history epoch: a new value whenever the server finds that the account went back in time.
        R"sql(ALTER TABLE accounts ADD COLUMN epoch TEXT NOT NULL DEFAULT '';)sql",
    };
    return steps;
}

} // namespace velmora::server::store
