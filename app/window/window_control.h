#pragma once

#include "engine/encodable_value.h"

#include <QObject>

#include <functional>
#include <string>

namespace engine {
class BinaryMessenger;
}

// Whether the host window is maximised, as last reported by the host or by toggleMaximize. Screens
// redraw their maximise button and the resize grips from it.
class MaximizedNotifier final : public QObject {
    Q_OBJECT
public:
    bool value() const { return value_; }
    void set(bool value);

signals:
    void changed(bool maximized);

private:
    bool value_ = false;
};

// The app's side of the channel "notebook/window": requests to the host window, and the one call the host
// makes ("maximized"). Every failure (no host, an error, a method the host lacks) is swallowed: the reply is
// null and nothing reaches the user, so without a host every window action simply does nothing.
class WindowControl final {
public:
    static constexpr const char* kChannel = "notebook/window";
    using Reply = std::function<void(const engine::EncodableValue&)>;

    // Sends the call; `onReply`, if given, later receives the host's value, or null after any failure.
    static void call(const std::string& method, engine::EncodableValue arguments = {}, Reply onReply = {});

    // Installs the handler for the host's calls (again: no change): "maximized" sets `maximized` (true only
    // for the boolean true); every call is answered with null.
    static void init();

    static MaximizedNotifier& maximized();

    static void startDrag();
    static void minimize();
    // Waits for the host's reply: a boolean becomes the new `maximized`; anything else changes nothing.
    static void toggleMaximize();

private:
    static engine::BinaryMessenger* messenger();
};
