// Requests that configure the gateway itself, and the pause that paces the queue.
#pragma once

#include "command.h"
#include "timer.h"

#include <cstdint>

// Holds the queue for its delay: completes as succeeded that long after each run starts, and at
// once when the delay is 0 (or negative). Sends nothing.
class CCoffeeBreak : public CCommand {
public:
    CCoffeeBreak();
    ~CCoffeeBreak() override;

    uint32_t GetNameId() const override;
    void Execute() override;
    int OnTimer();

    Timer m_pauseTimer;
    int32_t m_delay = 0;  // ms
    boost::function<int()> m_onPause;
};
