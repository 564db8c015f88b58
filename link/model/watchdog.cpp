/*
 * Watches a device for silence using the Timer it derives from. The constructor sets a 2000 ms
 * period and routes the timer's Elapsed to OnTimer. Start subscribes to five of the device's
 * decode events and stamps the time, and every OnTraffic overload restamps it. OnTimer compares
 * that stamp with the clock; once the silence is long enough, it stops the timer and drops the
 * subscriptions before firing TimedOut.
 */
#include "link/model/watchdog.h"

#include "platform/ui_thread.h"

#include <chrono>

namespace {

constexpr uint32_t kWatchPeriodMs = 2000;

}  // namespace

WatchDog::WatchDog(CDevice* d) : device(d)
{
    SetPeriod(kWatchPeriodMs);
    m_tick.Connect(Elapsed, [this] { return OnTimer(); });
}

WatchDog::~WatchDog() = default;

int64_t WatchDog::Now()
{
    // Whole seconds, truncated: the UI thread's monotonic milliseconds divided by 1000, or the
    // steady clock when this thread has no UI thread object.
    const platform::UiThread* thread = platform::CurrentUiThread();
    if (thread != nullptr)
        return static_cast<int64_t>(thread->MonotonicMs() / 1000);
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void WatchDog::Start()
{
    DecodeEvents& e = device->m_decodeEvents;
    m_traffic.Connect(e.N2KRx, [this](N2KMsg_s& r) { return OnTraffic(r); });
    m_traffic.Connect(e.N183Rx, [this](N183Msg_s& r) { return OnTraffic(r); });
    m_traffic.Connect(e.OperationMode, [this](sDecodeOperatingMode& r) { return OnTraffic(r); });
    m_traffic.Connect(e.StartupStatus, [this](sDecodeStartupStatus& r) { return OnTraffic(r); });
    m_traffic.Connect(e.SystemStatus, [this](sDecodeSystemStatus& r) { return OnTraffic(r); });
    // Stamped before the timer runs, so the first tick measures from Start and not from an older
    // stamp or zero.
    m_lastTraffic = Now();
    Timer::Start();
}

void WatchDog::Stop()
{
    Timer::Stop();
    m_traffic.DisconnectAll();
}

int WatchDog::OnTraffic(N2KMsg_s&)
{
    m_lastTraffic = Now();
    return 0;
}

int WatchDog::OnTraffic(N183Msg_s&)
{
    m_lastTraffic = Now();
    return 0;
}

int WatchDog::OnTraffic(sDecodeOperatingMode&)
{
    m_lastTraffic = Now();
    return 0;
}

int WatchDog::OnTraffic(sDecodeStartupStatus&)
{
    m_lastTraffic = Now();
    return 0;
}

int WatchDog::OnTraffic(sDecodeSystemStatus&)
{
    m_lastTraffic = Now();
    return 0;
}

int WatchDog::OnTimer()
{
    const int64_t elapsed = Now() - m_lastTraffic;
    // Seconds are scaled to milliseconds and compared with the period: with 2000 ms, an elapsed 2
    // gives 2000, which is not above it, and 3 gives 3000, which times out.
    if (elapsed * 1000 > static_cast<int64_t>(m_period)) {
        Stop();
        // Nothing of the watchdog may be touched after this: a subscriber may destroy it.
        TimedOut.Fire();
    }
    return 0;
}
