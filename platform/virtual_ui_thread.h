// A deterministic user-interface thread for tests: virtual time in milliseconds that only moves
// when the test says so. Nothing runs on its own; RunUntil and Advance deliver, in order:
//   1. every posted message (posted messages always come before a timer due at the same moment,
//      and messages posted by a handler are delivered before the next tick);
//   2. the due timer ticks, by due time, then by creation order.
// Stall models a thread that is busy: time moves on without delivering anything, and each timer
// then receives one tick for all the expirations it missed, keeping its phase.
// Timer identifiers are the lowest free ones, so a destroyed timer's identifier is reused, as the
// operating system's are.
#pragma once

#include "platform/ui_thread.h"

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

class VirtualUiThread final : public UiThread {
public:
    VirtualUiThread() = default;
    ~VirtualUiThread() override;

    TimerId CreateTimer(uint32_t periodMs, TimerProc proc) override;
    void DestroyTimer(TimerId id) override;
    void PauseTimer(TimerId id) override;
    void ResumeTimer(TimerId id) override;

    uint64_t Now() const { return m_now; }
    uint64_t MonotonicMs() const override { return m_now; }
    // Delivers everything due up to and including now + ms, then sets the time to now + ms.
    void Advance(uint64_t ms);
    void RunUntil(uint64_t time);
    // Delivers what is due at the current time (posted messages first).
    void RunPending() { RunUntil(m_now); }
    // The thread is busy for ms: time moves on and nothing is delivered.
    void Stall(uint64_t ms) { m_now += ms; }

    // The next `count` timer creations fail (CreateTimer returns 0).
    void FailTimerCreations(int count) { m_failCreations = count; }

    std::size_t TimerCount() const { return m_timers.size(); }
    bool HasTimer(TimerId id) const { return m_timers.contains(id); }
    std::optional<uint32_t> TimerPeriod(TimerId id) const;
    std::optional<uint64_t> NextExpiry(TimerId id) const;
    uint64_t TimersCreated() const { return m_created; }
    bool IsPaused(TimerId id) const;
    // The ticks delivered to timer procedures so far: the thread's wake-ups for timers.
    uint64_t TicksDelivered() const { return m_ticks; }

private:
    void WakeForPostedMessage() override {}

    struct VirtualTimer {
        uint32_t period;
        uint64_t due;
        uint64_t sequence;
        TimerProc proc;
        bool paused = false;
    };
    std::map<TimerId, VirtualTimer> m_timers;
    uint64_t m_now = 0;
    uint64_t m_created = 0;
    uint64_t m_ticks = 0;
    int m_failCreations = 0;
    bool m_running = false;
};

}  // namespace platform
