/*
 * Runs periodic ticks for Timer objects through platform timers on the user-interface thread. Each
 * created Timer is entered in the TimerRegistry under its platform identifier. The single callback
 * TimerProc routes every tick to Dispatch, which looks the Timer up and either fires Elapsed or,
 * if the timer is stopped, pauses the platform timer once. Start resumes a paused platform timer
 * or creates one, and SetPeriod replaces it.
 */
#include "link/events/timer.h"

#include <cstdio>

namespace {

void TimerProc(platform::TimerId id) { Timer::Dispatch(id); }

}  // namespace

TimerRegistry& TimerRegistry::Instance()
{
    static TimerRegistry registry;
    return registry;
}

Timer* TimerRegistry::Find(platform::TimerId id) const
{
    auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : it->second;
}

Timer::Timer() = default;

Timer::~Timer()
{
    if (m_created)
        DestroyPlatformTimer();
}

void Timer::Start()
{
    if (m_created) {
        m_enabled = true;
        // A timer that stayed stopped until a tick arrived was paused by Dispatch; without this
        // resume, Start would leave it silent.
        if (m_paused) {
            m_paused = false;
            if (platform::UiThread* thread = platform::CurrentUiThread())
                thread->ResumeTimer(m_id);
        }
        return;
    }
    if (CreatePlatformTimer())
        m_enabled = true;
}

void Timer::SetPeriod(uint32_t periodMs)
{
    m_period = periodMs;
    if (!m_created)
        return;
    DestroyPlatformTimer();
    // A timer that cannot be re-created goes back to idle rather than keep an identifier the
    // platform may hand to another timer, and rather than look enabled while it never ticks.
    if (!CreatePlatformTimer())
        m_enabled = false;
}

void Timer::Dispatch(platform::TimerId id)
{
    Timer* timer = TimerRegistry::Instance().Find(id);
    if (timer == nullptr)
        return;
    if (timer->m_enabled) {
        timer->Elapsed.Fire();
        return;
    }
    // m_paused makes the pause happen only on the first tick dropped after Stop, not on every
    // later one.
    if (!timer->m_paused) {
        timer->m_paused = true;
        if (platform::UiThread* thread = platform::CurrentUiThread())
            thread->PauseTimer(id);
    }
}

bool Timer::CreatePlatformTimer()
{
    platform::UiThread* thread = platform::CurrentUiThread();
    const platform::TimerId id = thread != nullptr ? thread->CreateTimer(m_period, &TimerProc) : 0;
    // Zero counts as failure both from the platform and when there is no UI thread, so 0 never
    // enters the registry.
    if (id == 0) {
        std::fprintf(stderr, "Keelsight: could not create a %u ms timer\n", static_cast<unsigned>(m_period));
        return false;
    }
    m_id = id;
    m_created = true;
    m_paused = false;
    TimerRegistry::Instance().Insert(id, this);
    return true;
}

void Timer::DestroyPlatformTimer()
{
    if (platform::UiThread* thread = platform::CurrentUiThread())
        thread->DestroyTimer(m_id);
    TimerRegistry::Instance().Remove(m_id);
    m_id = 0;
    m_created = false;
}
