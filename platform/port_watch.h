// Arrival and removal of serial ports, reported by number on the user-interface thread. The main
// frame re-scans its port list on each report, as it does on the device-change broadcast.
//
// PollingPortWatch is the real backend: a thread timer looks at the same sources as the port scan
// (serial_devices.h) about once a second, so a device plugged in gets its number there. Tests drive
// it with the virtual user-interface thread, or announce changes by hand with ManualPortWatch.
#pragma once

#include "platform/serial_devices.h"
#include "platform/ui_thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace platform {

enum class PortChange { Arrived, Removed };

using PortChangeCallback = std::function<void(PortChange change, int port)>;

class PortWatch {
public:
    virtual ~PortWatch() = default;
    // Reports changes from now on; the ports present at the start are not reported.
    virtual bool Start(PortChangeCallback callback) = 0;
    // As Start, from the ports a scan made just before found present (the numbers of its numbered
    // ports), so that a change since that scan is reported too. A watch that looks at the devices
    // itself does not look again now: its first look reads them through.
    virtual bool StartFrom(PortChangeCallback callback, const std::set<int>& /*present*/)
    {
        return Start(std::move(callback));
    }
    // No report comes after Stop returns. A callback may stop the watch, or destroy it.
    virtual void Stop() = 0;
};

class PollingPortWatch final : public PortWatch {
public:
    static constexpr uint32_t kDefaultPeriodMs = 1000;

    explicit PollingPortWatch(SerialDeviceRoots roots = {}, uint32_t periodMs = kDefaultPeriodMs);
    ~PollingPortWatch() override;
    PollingPortWatch(const PollingPortWatch&) = delete;
    PollingPortWatch& operator=(const PollingPortWatch&) = delete;

    // False when no thread timer can be created (no user-interface thread installed, say).
    bool Start(PortChangeCallback callback) override;
    bool StartFrom(PortChangeCallback callback, const std::set<int>& present) override;
    void Stop() override;

    // One look at the sources, reporting what changed since the last one. The sources are read
    // through (and the port map locked) only when the names in their folders, the ports folder's
    // links or the port map have changed since, or when the last look left a port without a number.
    void Poll();
    // How many times the sources were read through since the watch was built.
    uint64_t FullLooks() const { return m_fullLooks; }

private:
    static void OnTimer(TimerId id);
    bool StartTimer(PortChangeCallback callback);
    std::set<int> PresentPorts();
    // The names in the folders the look reads and the port map's size and time, read without
    // opening a device or the map.
    std::string Fingerprint() const;

    SerialDeviceRoots m_roots;
    uint32_t m_periodMs;
    TimerId m_timer = 0;
    PortChangeCallback m_callback;
    std::set<int> m_present;
    std::string m_fingerprint;
    bool m_allNumbered = false;
    uint64_t m_fullLooks = 0;  // the last full look gave every port it found a number
    // False once the watch is destroyed; a Poll whose callback destroyed it stops reporting.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Reports exactly what the test announces, while started.
class ManualPortWatch final : public PortWatch {
public:
    bool Start(PortChangeCallback callback) override;
    void Stop() override;
    void Announce(PortChange change, int port);
    bool Started() const { return static_cast<bool>(m_callback); }

private:
    PortChangeCallback m_callback;
};

}  // namespace platform
