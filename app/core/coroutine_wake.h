#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>

// Wakes a waiting coroutine whenever something it watches happens (a socket's signal, a deadline). Many pokes may
// come before the coroutine runs again; they fold into one resumption, posted to the event loop so that the
// coroutine never runs inside the signal that poked it. Destroying the object drops a resumption not yet run.
class CoroutineWake final : public QObject {
public:
    void poke() {
        pending_ = true;
        if (!waiting_)
            return;
        const auto handle = std::exchange(waiting_, {});
        QMetaObject::invokeMethod(
            this, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        CoroutineWake& wake;
        bool await_ready() const noexcept { return wake.pending_; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wake.waiting_ = handle; }
        void await_resume() noexcept { wake.pending_ = false; }
    };
    Awaiter next() { return Awaiter{*this}; }

private:
    bool pending_ = false;
    std::coroutine_handle<> waiting_;
};
