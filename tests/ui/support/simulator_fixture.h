// Widget tests against the gateway simulator through the real communications library: the
// simulator runs on a pseudo-terminal on a thread of its own, linked as COM200 in a ports folder of
// the test's own; the application is built over the real library with the desired operating mode
// given. Pump runs the virtual user-interface thread on the real clock until a condition holds.
#pragma once

#include "link/comms/dll_load.h"
#include "tests/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tools/simulator/pty_gateway.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace ui_test {

class SimulatorFixture : public AppFixture {
protected:
    static constexpr int kSimulatorPort = 200;
    // Generous: a slow machine or a sanitizer build must never fail on time alone.
    static constexpr std::chrono::seconds kDeadline{30};

    SimulatorFixture()
    {
        const std::string root = folder.path().toStdString();
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        sim::RunOptions options;
        options.port = kSimulatorPort;
        options.quiet = true;
        m_gateway = std::make_unique<sim::PtyGateway>(m_io, options, nullptr);
        m_gateway->Start();
        m_thread = std::thread([this] { m_io.run(); });
        MakeApp(&dll);
    }

    // Stop the simulator only after the test's document has closed its port.
    ~SimulatorFixture() override
    {
        app.reset();
        std::promise<void> stopped;
        boost::asio::post(m_io, [&] {
            m_gateway->Stop();
            stopped.set_value();
        });
        stopped.get_future().wait();
        m_io.stop();
        m_thread.join();
    }

    // A control command ("burst 10x 3"), run on the simulator's thread; returns its answer.
    std::string Control(const std::string& command)
    {
        std::promise<std::string> answer;
        m_gateway->Control(command, [&](const std::string& text) { answer.set_value(text); });
        return answer.get_future().get();
    }

    // The user-interface thread, its virtual clock following the real one, until the condition
    // holds; false at the deadline.
    template <class Condition>
    bool Pump(Condition done, std::chrono::milliseconds deadline = kDeadline)
    {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t base = uiThread.Now();
        for (;;) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            uiThread.RunUntil(base + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
            if (done())
                return true;
            if (elapsed > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    CDllLoadZComms dll;

private:
    testing_support::ScopedEnvironment m_environment;
    boost::asio::io_context m_io;
    std::unique_ptr<sim::PtyGateway> m_gateway;
    std::thread m_thread;
};

}  // namespace ui_test
