#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class SSLClient;
}

namespace velmora::test {

struct Reply {
    int status = 0; // 0 when the request failed below HTTP
    nlohmann::ordered_json body;
    std::string raw;
    std::string error() const {
        return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : "";
    }
};

// HTTPS client that trusts only the server's own certificate and checks the address against it, as the app does.
class Client {
public:
    Client(int port, const std::string& certFile);
    ~Client();

    Reply get(const std::string& path, const std::string& token = {});
    Reply post(const std::string& path, const std::string& body, const std::string& token = {});
    Reply postJson(const std::string& path, const nlohmann::ordered_json& body, const std::string& token = {}) {
        return post(path, body.dump(), token);
    }

private:
    std::unique_ptr<httplib::SSLClient> client_;
};

struct TestAccount {
    std::string username;
    std::string token;
    std::string key; // raw TOTP key
};

std::string codeFor(const std::string& key, std::int64_t unixSeconds);
std::int64_t nowSeconds();

// Signs up `username` through the two sign-up calls with the current code; fails the test on any error.
TestAccount signUp(Client& client, const std::string& username);

} // namespace velmora::test
