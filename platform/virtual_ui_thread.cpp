/*
 * Runs timers in virtual time for tests, with the timers kept in a map ordered by identifier.
 * RunUntil alternates between draining posted messages through DeliverNextMessage and firing the
 * earliest due, unpaused timer. Each firing moves m_now to that due time. A flag set for the
 * duration of a run rejects nested runs started from inside a handler.
 */
#include "platform/virtual_ui_thread.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

VirtualUiThread::~VirtualUiThread() = default;

TimerId VirtualUiThread::CreateTimer(uint32_t periodMs, TimerProc proc)
{
    if (m_failCreations > 0) {
        --m_failCreations;
        return 0;
    }
    // The map is ordered, so this finds the first gap: with ids 1, 2 and 4 in use, it returns 3.
    TimerId id = 1;
    for (const auto& [used, timer] : m_timers) {
        if (used != id)
            break;
        ++id;
    }
    // The clamp keeps the period nonzero, which the tick arithmetic divides by.
    const uint32_t period = std::max(periodMs, kMinimumTimerPeriodMs);
    m_timers.emplace(id, VirtualTimer{period, m_now + period, m_created++, proc});
    return id;
}

void VirtualUiThread::DestroyTimer(TimerId id) { m_timers.erase(id); }

void VirtualUiThread::PauseTimer(TimerId id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second.paused = true;
}

void VirtualUiThread::ResumeTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second.paused)
        return;
    VirtualTimer& timer = it->second;
    timer.paused = false;
    // The ticks up to now would have been delivered, and dropped, by now.
    if (timer.due <= m_now)
        timer.due += timer.period * ((m_now - timer.due) / timer.period + 1);
}

bool VirtualUiThread::IsPaused(TimerId id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.paused;
}

void VirtualUiThread::Advance(uint64_t ms) { RunUntil(m_now + ms); }

void VirtualUiThread::RunUntil(uint64_t time)
{
    if (m_running)
        throw std::logic_error("VirtualUiThread::RunUntil called from inside a delivery");
    // Clears m_running even when a procedure throws, so a later run is not refused.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);

    for (;;) {
        // Messages drain completely before each tick, so posts from a handler come before the next
        // tick.
        if (DeliverNextMessage())
            continue;
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.paused || it->second.due > time)
                continue;
            // The earliest due time wins, and ties go to the timer created first.
            if (next == m_timers.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.sequence < next->second.sequence))
                next = it;
        }
        if (next == m_timers.end())
            break;
        VirtualTimer& timer = next->second;
        // The max keeps time from moving backward when the timer's due time is behind m_now after
        // a stall.
        m_now = std::max(m_now, timer.due);
        // Expirations missed while the thread stalled merge into this one tick.
        timer.due += timer.period * (1 + (m_now - timer.due) / timer.period);
        const TimerId id = next->first;
        // The id and procedure are copied first, since the procedure may destroy the timer and
        // invalidate the reference.
        const TimerProc proc = timer.proc;
        ++m_ticks;
        proc(id);
    }
    // Time reaches the target even when nothing fired.
    m_now = std::max(m_now, time);
}

std::optional<uint32_t> VirtualUiThread::TimerPeriod(TimerId id) const
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return std::nullopt;
    return it->second.period;
}

std::optional<uint64_t> VirtualUiThread::NextExpiry(TimerId id) const
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return std::nullopt;
    return it->second.due;
}

}  // namespace platform
