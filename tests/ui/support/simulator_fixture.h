// Widget tests against the gateway simulator through the real communications library: the
// simulator runs on a pseudo-terminal on a thread of its own (e2e::SimulatorThread), linked as
// COM200 in a ports folder of the test's own, and the application is built over the real library.
// Pump runs the virtual user-interface thread on the real clock until a condition holds.
#pragma once

#include "link/comms/dll_load.h"
#include "tests/e2e/simulator_thread.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"

#include <future>
#include <string>

namespace ui_test {

class SimulatorFixture : public AppFixture {
protected:
    static constexpr int kSimulatorPort = 200;

    SimulatorFixture()
    {
        const std::string root = folder.path().toStdString();
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        sim::RunOptions options;
        options.port = kSimulatorPort;
        options.quiet = true;
        m_simulator.Start(options);
        MakeApp(&dll);
    }

    // The test's document has closed its port and gone by now; the application goes before the
    // simulator stops.
    ~SimulatorFixture() override
    {
        app.reset();
        m_simulator.Stop();
    }

    // The gateway goes as an unplugged adapter does: its port's link goes with it.
    void StopSimulator() { m_simulator.Stop(); }

    // A control command ("burst 10x 3"), run on the simulator's thread; returns its answer.
    std::string Control(const std::string& command)
    {
        std::promise<std::string> answer;
        m_simulator.Gateway().Control(command, [&](const std::string& text) { answer.set_value(text); });
        return answer.get_future().get();
    }

    template <class Condition>
    bool Pump(Condition done)
    {
        return e2e::PumpInRealTime(uiThread, done);
    }

    CDllLoadZComms dll;

private:
    testing_support::ScopedEnvironment m_environment;
    e2e::SimulatorThread m_simulator;
};

}  // namespace ui_test
