/*
 * Gives tests an HTTPS client for the server and signs accounts up through its public API.
 * Requests with and without a body end in one conversion to Reply, so a broken connection and an
 * HTTP error reach the test in the same shape. Sign-up calls start, computes the current one-time
 * code from the secret it returns, and calls finish with that code. The token from finish is what
 * later calls pass in.
 */
#include "client.h"

#include "auth/totp.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace velmora::test {

namespace {
// A server killed or closing a connection mid-request must fail the request, not the test process.
const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();
} // namespace

Client::Client(int port, const std::string& certFile)
    : client_(std::make_unique<httplib::SSLClient>("127.0.0.1", port)) {
    client_->set_ca_cert_path(certFile.c_str());
    client_->enable_server_certificate_verification(true);
    client_->set_connection_timeout(10);
    client_->set_read_timeout(60);
    client_->set_write_timeout(60);
    // Calls on one Client share a connection while the server holds it open, so the first call
    // pays for the TLS handshake. The race test relies on this.
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
}

Client::~Client() = default;

namespace {
Reply toReply(const httplib::Result& result) {
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.raw = result->body;
    // Parsing without exceptions turns a non-JSON answer into a discarded value: error() then
    // gives "" and the text stays readable in raw.
    reply.body = nlohmann::ordered_json::parse(result->body, nullptr, false);
    return reply;
}
httplib::Headers headersFor(const std::string& token) {
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return headers;
}
} // namespace

Reply Client::get(const std::string& path, const std::string& token) {
    return toReply(client_->Get(path, headersFor(token)));
}

Reply Client::post(const std::string& path, const std::string& body, const std::string& token) {
    return toReply(client_->Post(path, headersFor(token), body, "application/json; charset=utf-8"));
}

std::string codeFor(const std::string& key, std::int64_t unixSeconds) {
    char text[8];
    // The counter is the number of whole 30-second steps: 59 gives 1, 60 gives 2. Zero padding
    // keeps six digits, so 42 becomes "000042".
    std::snprintf(text, sizeof text, "%06u", server::auth::hotp(key, static_cast<std::uint64_t>(unixSeconds / 30), 6));
    return text;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TestAccount signUp(Client& client, const std::string& username) {
    Reply started = client.postJson(
        "/v1/signup/start", nlohmann::ordered_json{{"username", username}, {"displayName", "Test " + username}});
    if (started.status != 200)
        throw std::runtime_error("signup/start: " + std::to_string(started.status) + " " + started.raw);
    // The secret travels as base32 text, while codeFor needs the raw bytes; these are also kept in
    // the account for later codes.
    auto key = server::auth::base32Decode(started.body["secret"].get<std::string>());
    Reply finished = client.postJson("/v1/signup/finish", nlohmann::ordered_json{{"enrollId", started.body["enrollId"]},
                                                                                 {"code", codeFor(*key, nowSeconds())},
                                                                                 {"device", "test"}});
    if (finished.status != 200)
        throw std::runtime_error("signup/finish: " + std::to_string(finished.status) + " " + finished.raw);
    return {finished.body["username"].get<std::string>(), finished.body["token"].get<std::string>(), *key};
}

} // namespace velmora::test
