/*
 * Holds the PostgreSQL schema as an ordered list of SQL scripts, built on first use and handed out
 * by reference. The store's migrate() starts at the index equal to the version recorded in the
 * database, so a new database runs the list from the top and an older one runs just the entries it
 * lacks.
 */
#pragma once

#include <string_view>
#include <vector>

namespace velmora::server::store {

// Numbered migrations: entry i brings the schema to version i + 1. Only ever append.
inline const std::vector<std::string_view>& postgresMigrations() {
    // A database at version 1 skips entry 0 and runs entry 1, so editing an entry that already ran
    // changes nothing there. An entry may hold several statements because it goes through PQexec,
    // not a prepared statement. No foreign keys link the tables: deleting an account has to clear
    // its rows elsewhere explicitly.
    static const std::vector<std::string_view> steps = {
        R"sql(
CREATE TABLE accounts (
    id BIGSERIAL PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    show_username BOOLEAN NOT NULL DEFAULT FALSE,
    secret TEXT NOT NULL,
    last_step BIGINT NOT NULL DEFAULT 0,
    fail_count BIGINT NOT NULL DEFAULT 0,
    fail_since BIGINT NOT NULL DEFAULT 0,
    locked_until BIGINT NOT NULL DEFAULT 0,
    seq BIGINT NOT NULL DEFAULT 0,
    purged_seq BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE TABLE signups (
    enroll_id TEXT PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL,
    secret TEXT NOT NULL,
    client TEXT NOT NULL,
    fail_count BIGINT NOT NULL DEFAULT 0,
    expires_at BIGINT NOT NULL
);
CREATE TABLE tokens (
    hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL,
    device TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX tokens_account ON tokens (account_id);
CREATE TABLE records (
    account_id BIGINT NOT NULL,
    id TEXT NOT NULL,
    kind TEXT NOT NULL,
    data TEXT,
    version BIGINT NOT NULL,
    deleted BOOLEAN NOT NULL,
    seq BIGINT NOT NULL,
    changed_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, id)
);
CREATE INDEX records_seq ON records (account_id, seq);
CREATE TABLE trash (
    account_id BIGINT NOT NULL,
    id TEXT NOT NULL,
    kind TEXT NOT NULL,
    data TEXT,
    deleted_at BIGINT NOT NULL,
    deleted_by TEXT NOT NULL,
    PRIMARY KEY (account_id, id)
);
CREATE INDEX trash_time ON trash (deleted_at);
CREATE TABLE rate_limits (
    key TEXT PRIMARY KEY,
    window_start BIGINT NOT NULL,
    count BIGINT NOT NULL
);
)sql",
        // The account's history epoch: a new value whenever the server finds that the account went back in time.
        R"sql(ALTER TABLE accounts ADD COLUMN epoch TEXT NOT NULL DEFAULT '';)sql",
    };
    return steps;
}

} // namespace velmora::server::store
