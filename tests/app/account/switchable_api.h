#pragma once

// The real client, or the same call to a closed local port while the test has the device "offline": a real
// refused connection, not a made-up answer. Records the paths asked for.

#include "sync/velmora_api.h"

#include <QStringList>

#include <memory>

namespace accounttest {

class SwitchableApi final : public VelmoraApi {
public:
    SwitchableApi(std::shared_ptr<VelmoraApi> online, const QByteArray& pem)
        : online_(std::move(online)), offline_(std::make_shared<HttpVelmoraApi>("https://127.0.0.1:9", pem)) {}
    QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt) override {
        paths << path;
        // The client stays alive for the whole call, even when the test lets go of this object meanwhile.
        const std::shared_ptr<VelmoraApi> api = offline ? offline_ : online_;
        co_return co_await api->call(std::move(method), std::move(path), std::move(body), std::move(token));
    }
    bool offline = false;
    QStringList paths;

private:
    std::shared_ptr<VelmoraApi> online_, offline_;
};

} // namespace accounttest
