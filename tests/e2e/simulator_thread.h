// The gateway simulator on a pseudo-terminal, run on a thread of its own for one test, and the pump
// that lets a virtual user-interface thread follow the real clock while a test waits for what the
// simulator sends.
#pragma once

#include "platform/virtual_ui_thread.h"
#include "tests/support/deadline.h"
#include "tools/simulator/pty_gateway.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

using testing_support::kDeadline;

class SimulatorThread {
public:
    SimulatorThread() = default;
    ~SimulatorThread() { Stop(); }
    SimulatorThread(const SimulatorThread&) = delete;
    SimulatorThread& operator=(const SimulatorThread&) = delete;

    // Opens the terminal, makes its link and runs the simulator; throws when the terminal or the
    // link cannot be made.
    void Start(const sim::RunOptions& options)
    {
        m_gateway = std::make_unique<sim::PtyGateway>(m_io, options, nullptr);
        m_gateway->Start();
        m_thread = std::thread([this] { m_io.run(); });
    }

    // Stops the simulator, whose link goes, and its thread; nothing when it does not run.
    void Stop()
    {
        if (!m_gateway)
            return;
        std::promise<void> stopped;
        boost::asio::post(m_io, [&] {
            m_gateway->Stop();
            stopped.set_value();
        });
        stopped.get_future().wait();
        m_io.stop();
        m_thread.join();
        m_gateway.reset();
    }

    // Only while it runs; its operations run on the simulator's thread.
    sim::PtyGateway& Gateway() { return *m_gateway; }

private:
    boost::asio::io_context m_io;
    std::unique_ptr<sim::PtyGateway> m_gateway;
    std::thread m_thread;
};

// Runs the user-interface thread, its virtual clock following the real one, until the condition
// holds; false at the deadline.
template <class Condition>
bool PumpInRealTime(platform::VirtualUiThread& ui, Condition done, std::chrono::steady_clock::duration limit = kDeadline)
{
    const auto start = std::chrono::steady_clock::now();
    const uint64_t base = ui.Now();
    for (;;) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ui.RunUntil(base + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
        if (done())
            return true;
        if (elapsed > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace e2e
