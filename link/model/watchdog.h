// Notices that a connection has gone silent: once started, it watches the gateway's traffic (NMEA
// 2000 messages, NMEA 0183 sentences, operating-mode, start-up and system status replies) and,
// at a 2000 ms tick that finds the seconds count at least 3 past the last traffic, stops itself
// and fires TimedOut: between about 2 and 5 seconds of silence. The seconds come from the
// platform's monotonic clock, so a change of the wall clock neither fakes nor hides a silence.
// A subscriber of TimedOut may destroy the watchdog. User-interface thread only.
#pragma once

#include "link/events/events.h"
#include "link/events/timer.h"
#include "link/model/device.h"

#include <boost/function.hpp>

#include <cstdint>

class WatchDog : public Timer {
public:
    explicit WatchDog(CDevice* device);
    // Also disconnects from the device's events when the watchdog is still watching.
    ~WatchDog();
    WatchDog(const WatchDog&) = delete;
    WatchDog& operator=(const WatchDog&) = delete;

    // Watches from now on. A second Start while watching restarts the wait.
    void Start();
    void Stop();

    int OnTraffic(N2KMsg_s&);
    int OnTraffic(N183Msg_s&);
    int OnTraffic(sDecodeOperatingMode&);
    int OnTraffic(sDecodeStartupStatus&);
    int OnTraffic(sDecodeSystemStatus&);
    int OnTimer();

    CDevice* device;
    int64_t m_lastTraffic = 0;  // whole seconds of the monotonic clock
    TEvent0<int> TimedOut;

private:
    static int64_t Now();

    ScopedConnections m_tick;     // its own timer's Elapsed
    ScopedConnections m_traffic;  // the device's traffic, while watching
};
