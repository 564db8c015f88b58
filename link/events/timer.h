// A periodic timer without a window, ticking on the user-interface thread (platform::UiThread).
//
// Stopping only clears m_enabled: the platform timer keeps its phase and its ticks are dropped,
// so Start on a timer that already has a platform timer does not restart its phase; the next
// tick comes when the running platform timer next expires. The first tick dropped pauses the
// platform timer, so that a stopped timer does not wake the thread; Start resumes it on its phase. Only SetPeriod creates a new platform
// timer (even for an unchanged period) and so a new phase; it leaves m_enabled as it was.
// If the platform cannot create a timer, the Timer is left idle (not created, not enabled) and
// the next Start tries again.
#pragma once

#include "link/events/events.h"
#include "platform/ui_thread.h"

#include <cstdint>
#include <map>

class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Start();
    void Stop() { m_enabled = false; }
    void SetPeriod(uint32_t periodMs);

    // The tick of the platform timer `id`: fires Elapsed of the timer registered under it when
    // that timer is enabled; ignores identifiers it does not know.
    static void Dispatch(platform::TimerId id);

    platform::TimerId m_id = 0;  // meaningful only while m_created
    uint32_t m_period = 1000;    // ms
    bool m_enabled = false;      // owners read it, and clear it to stop the timer
    bool m_created = false;
    TEvent0<int> Elapsed;

private:
    bool m_paused = false;  // the platform timer is paused while the timer is stopped

public:

private:
    bool CreatePlatformTimer();
    void DestroyPlatformTimer();
};

// The process-wide map from platform timer identifier to Timer; it holds exactly the timers that
// have a platform timer. User-interface thread only.
class TimerRegistry {
public:
    static TimerRegistry& Instance();

    void Insert(platform::TimerId id, Timer* timer) { m_timers[id] = timer; }
    void Remove(platform::TimerId id) { m_timers.erase(id); }
    Timer* Find(platform::TimerId id) const;
    std::size_t Size() const { return m_timers.size(); }

private:
    TimerRegistry() = default;
    std::map<platform::TimerId, Timer*> m_timers;
};
