// The program's start, document and frames over the real communications library and the gateway
// simulator on a pseudo-terminal, linked as COM200 in a ports folder of the test's own. The
// user-interface thread is the virtual one, moved on as real time passes, so the simulator's
// answers arrive as they would in the program.
#include "link/comms/dll_load.h"
#include "tests/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tools/simulator/pty_gateway.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/tabbed_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

constexpr int kPort = 200;
// Generous: a sanitizer build on a busy machine must never fail on time alone.
constexpr auto kDeadline = 30s;

class DocumentEndToEnd : public ui_test::AppFixture {
protected:
    DocumentEndToEnd()
    {
        m_environment.Set("KEELSIGHT_PORTS_DIR", folder.path().toStdString() + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", folder.path().toStdString() + "/config");
        sim::RunOptions options;
        options.port = kPort;
        m_gateway = std::make_unique<sim::PtyGateway>(m_io, options, nullptr);
        m_gateway->Start();
        m_thread = std::thread([this] { m_io.run(); });
        MakeApp(&m_library);
    }
    ~DocumentEndToEnd() override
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

    // Delivers what the library posted and lets virtual time follow real time until the
    // condition holds; false at the deadline.
    template <class Condition>
    bool PumpUntil(Condition condition)
    {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!condition()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > kDeadline)
                return false;
            uiThread.Advance(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count()));
            last = now;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    CDllLoadZComms m_library;

private:
    testing_support::ScopedEnvironment m_environment;
    boost::asio::io_context m_io;
    std::unique_ptr<sim::PtyGateway> m_gateway;
    std::thread m_thread;
};

TEST_F(DocumentEndToEnd, OpeningTheSimulatorsPortSwitchesItsModeThenAsksForTheBusAndTheSamePortIsBusyForASecondConnection)
{
    ASSERT_EQ(m_library.State(), 0);
    ASSERT_TRUE(app->m_portList.HasPort(kPort));
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnDoc& doc = *main.ActiveDocument();

    std::vector<std::string> started;
    boost::function<int()> onStarted = [&] {
        started.push_back(doc.m_controller.m_task.GetName());
        return 0;
    };
    doc.m_controller.m_task.m_events.Started.Connect(&onStarted);
    std::vector<int> reported;
    boost::function<int(OperatingMode_e)> onMode = [&](OperatingMode_e mode) {
        reported.push_back(mode);
        return 0;
    };
    doc.m_device.OperatingModeReceived.Connect(&onMode);

    doc.OpenPort(kPort);
    ASSERT_TRUE(doc.m_wrapper.IsOpen());
    const std::string description = app->m_portList.ports.at(kPort).description;
    EXPECT_EQ(doc.GetTitle(), QString::fromStdString("COM200: " + description));
    EXPECT_EQ(app->m_connFrames[0]->windowTitle(), doc.GetTitle());
    ASSERT_EQ(doc.m_controller.Queued().size(), 2u);  // the pause, then the mode query

    // The devices' own claims may queue their requests before the gateway's report arrives, so
    // the policy's tasks are picked out of all that ran.
    const std::vector<std::string> policy = {"Update Operating Mode", "Change Operating Mode", "Update CAN Name",
                                             "Requesting Address Claim Info"};
    const auto policyTasks = [&] {
        std::vector<std::string> seen;
        for (const std::string& name : started)
            if (std::find(policy.begin(), policy.end(), name) != policy.end())
                seen.push_back(name);
        return seen;
    };
    ASSERT_TRUE(PumpUntil([&] { return policyTasks().size() >= policy.size() && doc.m_bus.nodes.size() >= 3; }));
    EXPECT_EQ(policyTasks(), policy);
    EXPECT_THAT(reported, ElementsAre(OPERATING_MODE_TRANSFER_NORMAL, OPERATING_MODE_TRANSFER_RECEIVE_ALL));
    EXPECT_EQ(doc.m_device.m_operatingMode, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    EXPECT_THAT(app->m_connFrames[0]->Pane(ui::Column::Left).TabLabels(),
                ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_TRUE(PumpUntil([&] { return !doc.m_n2kStock.entries.empty(); }));
    main.UpdateCommandUI();
    EXPECT_TRUE(main.Action(ui::ID_TRANSFER_RECEIVE_ALL)->isChecked());

    CNMEAConnFrame* second = app->OnFileNewConnection();
    ASSERT_NE(second, nullptr);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    second->GetDocument().OpenPort(kPort);
    EXPECT_THAT(prompts.MessageTexts(), ElementsAre("COM port 200 already open. Please select a different port."));
    EXPECT_EQ(second->GetDocument().GetTitle(), "NMEA Connection");
    EXPECT_FALSE(second->GetDocument().m_wrapper.IsOpen());
    EXPECT_TRUE(doc.m_wrapper.IsOpen());

    doc.m_controller.m_task.m_events.Started.Disconnect(&onStarted);
    doc.m_device.OperatingModeReceived.Disconnect(&onMode);
}

}  // namespace
