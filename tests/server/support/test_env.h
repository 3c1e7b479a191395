#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

// A temporary folder removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The store a test runs against, from VELMORA_TEST_STORE ("sqlite", the default, or "postgres"). For
// PostgreSQL each instance is a fresh database on the server the test fixture started, dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& sqliteDir);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& url() const { return url_; } // for --db
    bool postgres() const { return !database_.empty(); }

private:
    std::string url_;
    std::string database_;
    std::string adminUrl_;
};

bool usePostgres();
// The fixture's server URL (its "postgres" database), or empty when none was started.
std::string postgresAdminUrl();

} // namespace velmora::test
