/*
 * Turns the app's method calls into calls on WindowOps and answers them through the MethodResult.
 * The constructor registers handle() on the channel; handle() picks the branch by method name and
 * reads the arguments with flag(), text() and edge(), which fall back to a default instead of
 * failing. sendMaximized() goes the other way, from host to app.
 */
#include "window_channel.h"

#include "window_ops.h"

#include <QTimer>

namespace {

// A missing key and a value of another type both give false. The type is tested first because
// std::get throws on a mismatch.
bool flag(const engine::EncodableValue& args, const std::string& key) {
    const engine::EncodableValue* v = args.find(key);
    return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}

QString text(const engine::EncodableValue& args, const std::string& key) {
    const engine::EncodableValue* v = args.find(key);
    if (!v || !std::holds_alternative<std::string>(*v))
        return {};
    return QString::fromStdString(std::get<std::string>(*v));
}

int edge(const engine::EncodableValue& args) {
    const engine::EncodableValue* v = args.find("edge");
    if (!v || !std::holds_alternative<std::int32_t>(*v))
        return WindowChannel::kDefaultEdge;
    return std::get<std::int32_t>(*v);
}

} // namespace

WindowChannel::WindowChannel(engine::BinaryMessenger& messenger, WindowOps& window, QObject* parent)
    : QObject(parent), channel_(messenger, kName), window_(window) {
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResult& result) { handle(call, result); });
}

WindowChannel::~WindowChannel() {
    // The handler captures this, so it is taken off before the object goes; a later call would
    // otherwise reach a destroyed channel.
    channel_.setMethodCallHandler(nullptr);
}

void WindowChannel::sendMaximized(bool maximized) {
    channel_.invokeMethod("maximized", maximized);
}

void WindowChannel::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    const std::string& method = call.method;
    const engine::EncodableValue& args = call.arguments;
    if (method == "startDrag") {
        window_.startDrag();
        result.success();
    } else if (method == "startResize") {
        window_.startResize(edge(args));
        result.success();
    } else if (method == "minimize") {
        window_.minimize();
        result.success();
    } else if (method == "toggleMaximize") {
        result.success(window_.toggleMaximize());
    } else if (method == "isMaximized") {
        result.success(window_.isMaximized());
    } else if (method == "hideToTray") {
        window_.hideToTray(flag(args, "hint"), text(args, "title"), text(args, "body"));
        result.success();
    } else if (method == "quit") {
        // The reply is queued first, so the caller's call completes before the program ends.
        result.success();
        // The zero timeout runs the quit from the event loop, after this handler has returned.
        // With this as the context object, the quit is dropped if the channel is destroyed first.
        QTimer::singleShot(0, this, [this] { window_.quitCompletely(); });
    } else if (method == "setTrayTexts") {
        window_.setTrayTexts(text(args, "open"), text(args, "quit"), text(args, "tip"));
        result.success();
    } else if (method == "setAutoStart") {
        window_.setAutoStart(flag(args, "on"));
        result.success();
    } else {
        result.notImplemented();
    }
}
