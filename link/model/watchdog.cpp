#include "link/model/watchdog.h"

#include "platform/ui_thread.h"

#include <chrono>

namespace {

constexpr uint32_t kWatchPeriodMs = 2000;

}  // namespace

WatchDog::WatchDog(CDevice* d)
    : device(d),
      m_onTimer([this] { return OnTimer(); }),
      m_onN2K([this](N2KMsg_s& r) { return OnTraffic(r); }),
      m_onN183([this](N183Msg_s& r) { return OnTraffic(r); }),
      m_onOperatingMode([this](sDecodeOperatingMode& r) { return OnTraffic(r); }),
      m_onStartupStatus([this](sDecodeStartupStatus& r) { return OnTraffic(r); }),
      m_onSystemStatus([this](sDecodeSystemStatus& r) { return OnTraffic(r); })
{
    SetPeriod(kWatchPeriodMs);
    Elapsed.Connect(&m_onTimer);
}

WatchDog::~WatchDog()
{
    Elapsed.Disconnect(&m_onTimer);
    Disconnect();
}

int64_t WatchDog::Now()
{
    const platform::UiThread* thread = platform::CurrentUiThread();
    if (thread != nullptr)
        return static_cast<int64_t>(thread->MonotonicMs() / 1000);
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void WatchDog::Start()
{
    DecodeEvents& e = device->m_decodeEvents;
    e.N2KRx.Connect(&m_onN2K);
    e.N183Rx.Connect(&m_onN183);
    e.OperationMode.Connect(&m_onOperatingMode);
    e.StartupStatus.Connect(&m_onStartupStatus);
    e.SystemStatus.Connect(&m_onSystemStatus);
    m_lastTraffic = Now();
    Timer::Start();
}

void WatchDog::Stop()
{
    Timer::Stop();
    Disconnect();
}

void WatchDog::Disconnect()
{
    DecodeEvents& e = device->m_decodeEvents;
    e.N2KRx.Disconnect(&m_onN2K);
    e.N183Rx.Disconnect(&m_onN183);
    e.OperationMode.Disconnect(&m_onOperatingMode);
    e.StartupStatus.Disconnect(&m_onStartupStatus);
    e.SystemStatus.Disconnect(&m_onSystemStatus);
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
    if (elapsed * 1000 > static_cast<int64_t>(m_period)) {
        Stop();
        // Nothing of the watchdog may be touched after this: a subscriber may destroy it.
        TimedOut.Fire();
    }
    return 0;
}
