#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

using Json = nlohmann::ordered_json;

// The server answered with a status of 400 or more (or the app refused input before sending: status 400,
// its own code, an empty body).
class ApiException : public std::exception {
public:
    ApiException(int status, std::string error, Json body);
    int status() const { return status_; }
    const std::string& error() const { return error_; }
    const Json& body() const { return body_; }                           // always an object
    const char* what() const noexcept override { return text_.c_str(); } // "ApiException(401, no_account)"

private:
    int status_;
    std::string error_;
    Json body_;
    std::string text_;
};

// The server could not be reached or did not answer in time: no decision was made on the server.
class OfflineException : public std::exception {
public:
    const char* what() const noexcept override { return "OfflineException"; }
};

// A response body that is not UTF-8 (JSON that does not parse throws nlohmann's parse error).
class ResponseFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one way the app talks to the sync server.
class VelmoraApi {
public:
    virtual ~VelmoraApi() = default;
    // method "GET"/"POST"; path appended to the base URL as it is (queries included); body none = no body;
    // token none = no authorization. Completes with the decoded body of a successful answer (an object).
    virtual QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                                   std::optional<QString> token = std::nullopt) = 0;
};

struct ApiLimits {
    int connectMs = 10'000; // TCP connection and TLS handshake
    int headersMs = 30'000; // from sending the request to the end of the response head; the body is not limited
};

// JSON over HTTPS/1.1, one new connection per call, closed at its end whatever happens. Trusts exactly the
// pinned certificate (no system roots): a server whose chain does not lead to the pin, or whose certificate
// does not name the URL's address, is refused before any byte of the request leaves.
class HttpVelmoraApi final : public VelmoraApi {
public:
    HttpVelmoraApi(QString baseUrl, QByteArray pinnedCertificatePem, ApiLimits limits = {});

    QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt) override;

    const QString& baseUrl() const { return baseUrl_; }

private:
    QString baseUrl_;
    QByteArray pinnedCertificate_;
    ApiLimits limits_;
};

// The decoded form of a response: strict UTF-8, empty body → {}, JSON that is not an object → {}; then a
// status of 400 or more becomes ApiException. Exposed for tests of the decoding rules.
Json decodeResponse(int status, const QByteArray& body);
