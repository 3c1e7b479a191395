#pragma once

#include "core/local_date_time.h"

#include <QtGlobal>

#include <memory>

// The one source of "now" for the whole app. Production reads the system clock; tests install a
// ManualClock so dates, ids and timers that depend on the time are reproducible.
class Clock {
public:
    virtual ~Clock() = default;

    // Microseconds since the Unix epoch.
    virtual qint64 epochMicros() const = 0;

    static LocalDateTime now();
    static qint64 nowEpochMicros();
    static qint64 nowEpochMillis();

    // Replaces the clock of the process (nullptr restores the system clock). Returns the installed clock.
    static Clock* install(std::unique_ptr<Clock> clock);
    static Clock& instance();
};

// A clock that stands still until told to move.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 epochMicros = 0) : m_micros(epochMicros) {}
    explicit ManualClock(const LocalDateTime& localTime) : m_micros(localTime.toEpochMicros()) {}

    qint64 epochMicros() const override { return m_micros; }
    void set(const LocalDateTime& localTime) { m_micros = localTime.toEpochMicros(); }
    void advanceMicros(qint64 micros) { m_micros += micros; }
    void advanceSeconds(qint64 seconds) { m_micros += seconds * 1'000'000; }
    // Moves by calendar days in local time, so a day is a day across a daylight-saving change.
    void advanceDays(int days) { set(LocalDateTime::fromEpochMicros(m_micros).addDays(days)); }

private:
    qint64 m_micros;
};

// Installs a ManualClock for the lifetime of a test scope and restores the system clock afterwards.
class ScopedManualClock {
public:
    explicit ScopedManualClock(const LocalDateTime& start)
        : m_clock(static_cast<ManualClock*>(Clock::install(std::make_unique<ManualClock>(start)))) {}
    ~ScopedManualClock() { Clock::install(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock* operator->() const { return m_clock; }
    ManualClock& operator*() const { return *m_clock; }

private:
    ManualClock* m_clock;
};
