#pragma once

#include "engine/method_channel.h"

#include <QObject>
#include <QPointer>

class WindowOps;

// The host's end of the channel "notebook/window": runs each call of the app on the window and
// answers it once. Arguments are read leniently: a key counts only when the argument is a map, a
// boolean only when it is true, a text is empty unless it is text, "edge" is 17 unless an integer.
// Unknown methods are answered "not implemented".
class WindowChannel final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "notebook/window";
    static constexpr int kDefaultEdge = 17; // bottom-right corner

    WindowChannel(engine::BinaryMessenger& messenger, WindowOps& window, QObject* parent = nullptr);
    ~WindowChannel() override;

    // Tells the app that the window's maximised state is now `maximized` (no reply expected).
    void sendMaximized(bool maximized);

private:
    void handle(const engine::MethodCall& call, engine::MethodResult& result);

    engine::MethodChannel channel_;
    WindowOps& window_;
};
