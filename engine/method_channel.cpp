/*
 * Carries named calls over the messenger in both directions, encoding on the way out and decoding
 * on the way in. A CodecError is turned into an answer: bad_reply for the local caller, bad_call
 * for the remote one.
 */
#include "method_channel.h"

namespace engine {

void MethodChannel::invokeMethod(const std::string& method, EncodableValue arguments,
                                 std::function<void(const MethodReply&)> onReply) {
    ReplyCallback raw;
    if (onReply) {
        raw = [onReply = std::move(onReply)](const Bytes& bytes) {
            MethodReply reply;
            try {
                reply = codec::decodeReply(bytes);
            } catch (const CodecError& e) {
                reply = MethodReply::error("bad_reply", e.what());
            }
            // Called outside the try, so a CodecError thrown by onReply itself is not reported as
            // a bad reply.
            onReply(reply);
        };
    }
    messenger_.send(name_, codec::encodeCall({method, std::move(arguments)}), std::move(raw));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
    if (!handler) {
        // Wrapping an empty handler in the lambda below would throw std::bad_function_call on the
        // first message.
        messenger_.setMessageHandler(name_, nullptr);
        return;
    }
    messenger_.setMessageHandler(
        name_, [handler = std::move(handler)](const Bytes& message, std::shared_ptr<Responder> responder) {
            MethodResult result(responder);
            MethodCall call;
            try {
                call = codec::decodeCall(message);
            } catch (const CodecError& e) {
                result.error("bad_call", e.what());
                return;
            }
            handler(call, result);
        });
}

} // namespace engine
