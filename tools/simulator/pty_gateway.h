// The simulator on a pseudo-terminal: the terminal's far end is linked as COMn in the ports folder,
// so the program opens it like any serial port; the link goes when the gateway is destroyed. The
// gateway watches the terminal's settings for the rate the program set and whether it has the port
// open, reads and writes through Boost.Asio, and runs the simulator on the steady clock.
#pragma once

#include "tools/simulator/options.h"
#include "tools/simulator/simulator.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class PtyGateway {
public:
    using Log = std::function<void(const std::string&)>;

    // Opens the terminal and makes the link; throws std::runtime_error when either cannot be done.
    PtyGateway(boost::asio::io_context& io, const RunOptions& options, Log log);
    ~PtyGateway();
    PtyGateway(const PtyGateway&) = delete;
    PtyGateway& operator=(const PtyGateway&) = delete;

    // Starts reading and the simulator's clock; runs on the io_context's thread from then on.
    void Start();
    // Stops both and removes the link.
    void Stop();

    // A control command, run on the io_context's thread; its answer goes to done, if given.
    void Control(std::string command, std::function<void(const std::string&)> done = nullptr);
    // Runs fn with the simulator on the io_context's thread.
    void Inspect(std::function<void(const Simulator&)> fn);

    const std::string& DevicePath() const { return m_devicePath; }
    const std::string& LinkPath() const { return m_linkPath; }

    static constexpr std::chrono::milliseconds kTick{5};

private:
    uint64_t Now() const;
    void ArmRead();
    void OnReadable();
    void Tick();
    void UpdateLine(bool open);
    void Flush();
    void WriteNext();
    void RemoveLink();

    boost::asio::io_context& m_io;
    Simulator m_simulator;
    Log m_log;
    boost::asio::posix::stream_descriptor m_master;
    boost::asio::steady_timer m_timer;
    std::chrono::steady_clock::time_point m_start;
    std::string m_devicePath;
    std::string m_linkPath;
    bool m_reading = false;
    bool m_lineOpen = false;
    bool m_lineWasUsable = false;
    bool m_stopped = false;
    std::deque<std::vector<uint8_t>> m_writes;
    size_t m_queuedBytes = 0;
    bool m_writing = false;
};

// Whether the link COMn left in the ports folder may be replaced by a new gateway whose terminal is
// ownDevice: a link pointing nowhere, to ownDevice itself, or to a character device no process
// holds was left by a simulator that did not end cleanly. Anything else is in use.
bool IsStaleLink(const std::string& linkPath, const std::string& ownDevice);

// The rate a terminal speed constant stands for; 0 for none.
uint32_t BaudOfSpeed(unsigned speed);
unsigned SpeedOfBaud(uint32_t baud);

}  // namespace sim
