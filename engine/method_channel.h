#pragma once

#include "binary_messenger.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The answer to one method call; answering more than once keeps the first answer.
class MethodResult final {
public:
    explicit MethodResult(std::shared_ptr<Responder> responder) : responder_(std::move(responder)) {}
    void success(EncodableValue value = {}) { send(MethodReply::success(std::move(value))); }
    void error(std::string code, std::string message = {}, EncodableValue details = {}) {
        send(MethodReply::error(std::move(code), std::move(message), std::move(details)));
    }
    void notImplemented() { send(MethodReply::notImplemented()); }

private:
    void send(const MethodReply& reply) { responder_->respond(codec::encodeReply(reply)); }
    std::shared_ptr<Responder> responder_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult& result)>;

// Named method calls over a messenger. Bytes that do not decode are answered with an error.
class MethodChannel final {
public:
    MethodChannel(BinaryMessenger& messenger, std::string name) : messenger_(messenger), name_(std::move(name)) {}

    void invokeMethod(const std::string& method, EncodableValue arguments = {},
                      std::function<void(const MethodReply&)> onReply = nullptr);
    void setMethodCallHandler(MethodCallHandler handler);

    const std::string& name() const { return name_; }

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

} // namespace engine
