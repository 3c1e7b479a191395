/*
 * Looks up the messenger in AppContext on each call and sends through a channel object made for
 * that one call.
 */
#include "core/host_window_call.h"

#include "core/app_context.h"
#include "engine/method_channel.h"

void callHostWindow(const std::string& method, engine::EncodableValue arguments) {
    engine::BinaryMessenger* messenger = AppContext::instance().messenger;
    if (!messenger)
        return;
    engine::MethodChannel(*messenger, "notebook/window").invokeMethod(method, std::move(arguments));
}
