/*
 * Sends requests to the host window over one named channel and holds the shared maximised state.
 * Each request looks up the messenger afresh, so one that appears later is used from then on. The
 * state changes by two routes, the host's own report and the reply to a toggle; the first works
 * only after init has run with a messenger present.
 */
#include "window/window_control.h"

#include "core/app_context.h"

#include "engine/method_channel.h"

#include <QCoreApplication>
#include <QMetaObject>

void MaximizedNotifier::set(bool value) {
    if (value == value_)
        return;
    // Stored before the signal, so a slot that reads value() sees the new state.
    value_ = value;
    emit changed(value);
}

engine::BinaryMessenger* WindowControl::messenger() {
    return AppContext::instance().messenger;
}

MaximizedNotifier& WindowControl::maximized() {
    static MaximizedNotifier notifier;
    return notifier;
}

void WindowControl::call(const std::string& method, engine::EncodableValue arguments, Reply onReply) {
    engine::BinaryMessenger* host = messenger();
    if (!host) {
        // No host: the call fails like one nobody answers, later on the event loop.
        if (onReply)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [onReply] { onReply({}); }, Qt::QueuedConnection);
        return;
    }
    engine::MethodChannel channel(*host, kChannel);
    std::function<void(const engine::MethodReply&)> raw;
    if (onReply) {
        // Folds errors and unanswered calls into an empty value, so callers test only the type
        // they expect.
        raw = [onReply](const engine::MethodReply& reply) {
            onReply(reply.kind == engine::MethodReply::Kind::Success ? reply.value : engine::EncodableValue());
        };
    }
    channel.invokeMethod(method, std::move(arguments), std::move(raw));
}

void WindowControl::init() {
    engine::BinaryMessenger* host = messenger();
    if (!host)
        return;
    // Installing again replaces the handler with the same one, so a second init changes nothing.
    engine::MethodChannel(*host, kChannel)
        .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult& result) {
            if (call.method == "maximized") {
                const bool* value = std::get_if<bool>(&call.arguments);
                // get_if gives null for another type, so a missing argument or an integer 1 counts
                // as not maximised.
                maximized().set(value && *value);
            }
            result.success();
        });
}

void WindowControl::startDrag() {
    call("startDrag");
}

void WindowControl::minimize() {
    call("minimize");
}

void WindowControl::toggleMaximize() {
    // Unlike the handler above, a reply that is not a boolean leaves the state as it was, so a
    // failed toggle does not report a restored window.
    call("toggleMaximize", {}, [](const engine::EncodableValue& reply) {
        if (const bool* value = std::get_if<bool>(&reply))
            maximized().set(*value);
    });
}
