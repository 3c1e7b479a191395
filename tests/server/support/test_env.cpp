/*
 * Provides storage that lives as long as one test: a randomly named folder, and either a SQLite
 * file inside it or a new PostgreSQL database. Environment variables choose the store and name the
 * file holding the admin URL. Creating and dropping a database each use a short admin connection
 * of their own, while a SQLite file goes with its folder.
 */
#include "test_env.h"

#include "auth/crypto.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmora::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string name = "velmora-test-" + server::auth::hexEncode(server::auth::randomBytes(6));
    path_ = fs::temp_directory_path() / name;
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw for file errors; an exception leaving a destructor would
    // end the test process.
    fs::remove_all(path_, ec);
}

bool usePostgres() {
    const char* kind = std::getenv("VELMORA_TEST_STORE");
    return kind && std::string(kind) == "postgres";
}

std::string postgresAdminUrl() {
    const char* file = std::getenv("VELMORA_TEST_PG_URL_FILE");
    if (!file)
        return {};
    std::ifstream in(file);
    std::string url;
    std::getline(in, url);
    return url;
}

namespace {

void adminExec(const std::string& adminUrl, const std::string& sql) {
    PGconn* conn = PQconnectdb(adminUrl.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test PostgreSQL: " + message);
    }
    PGresult* result = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // The text belongs to the connection, so it is copied before PQfinish frees it.
    std::string message = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(sql + ": " + message);
}

} // namespace

TestDatabase::TestDatabase(const fs::path& sqliteDir) {
    if (!usePostgres()) {
        url_ = (sqliteDir / "velmora.db").string();
        return;
    }
    adminUrl_ = postgresAdminUrl();
    if (adminUrl_.empty())
        throw std::runtime_error("VELMORA_TEST_STORE=postgres but no PostgreSQL fixture (VELMORA_TEST_PG_URL_FILE)");
    database_ = "velmora_t_" + server::auth::hexEncode(server::auth::randomBytes(6));
    adminExec(adminUrl_, "CREATE DATABASE " + database_);
    // Only the part after the last slash is replaced: a URL ending in ":5432/postgres" now ends in
    // ":5432/velmora_t_" plus 12 hex digits.
    auto slash = adminUrl_.rfind('/');
    url_ = adminUrl_.substr(0, slash + 1) + database_;
}

TestDatabase::~TestDatabase() {
    if (database_.empty())
        return;
    try {
        // FORCE ends sessions still open on the database, which would otherwise make the drop
        // fail.
        adminExec(adminUrl_, "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (...) {
        // the fixture's cleanup removes the whole server anyway
    }
}

} // namespace velmora::test
