#include "gateway_requests.h"

#include "controller.h"
#include "string_table.h"

CCoffeeBreak::CCoffeeBreak() : m_onPause([this] { return OnTimer(); })
{
    m_pauseTimer.Elapsed.Connect(&m_onPause);
}

CCoffeeBreak::~CCoffeeBreak() { m_pauseTimer.Elapsed.Disconnect(&m_onPause); }

uint32_t CCoffeeBreak::GetNameId() const { return IDS_TASK_IDLE; }

void CCoffeeBreak::Execute()
{
    if (m_delay <= 0) {
        OnTimer();
        return;
    }
    // A new platform timer, so that a retry waits the full delay too.
    m_pauseTimer.SetPeriod(static_cast<uint32_t>(m_delay));
    m_pauseTimer.Start();
}

int CCoffeeBreak::OnTimer()
{
    m_pauseTimer.Stop();
    CompleteRun(true);
    return 0;
}
