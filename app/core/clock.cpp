/*
 * Supplies the process's current time from one replaceable clock held in a function-local static,
 * which the system clock fills until another is installed.
 */
#include "core/clock.h"

#include <chrono>

namespace {
class SystemClock final : public Clock {
public:
    qint64 epochMicros() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

std::unique_ptr<Clock>& slot() {
    static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    return clock;
}
} // namespace

Clock* Clock::install(std::unique_ptr<Clock> clock) {
    // Assignment destroys the previous clock, so pointers and references to it dangle afterwards.
    slot() = clock ? std::move(clock) : std::make_unique<SystemClock>();
    return slot().get();
}

Clock& Clock::instance() {
    return *slot();
}

LocalDateTime Clock::now() {
    return LocalDateTime::fromEpochMicros(instance().epochMicros());
}
qint64 Clock::nowEpochMicros() {
    return instance().epochMicros();
}
qint64 Clock::nowEpochMillis() {
    const qint64 us = instance().epochMicros();
    // Rounds down before 1970 too, where plain division would round towards zero: -1 gives -1,
    // -1001 gives -2.
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}
