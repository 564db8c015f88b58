// The program's link objects against the simulated NMEA 2000 gateway: the real communications
// library calls the program's callbacks on its own thread, the copies cross to Qt's event loop, and
// the device object and the bus model learn the gateway and the network from what arrives.
// Built only where the Qt backend is.
#ifdef KEELSIGHT_WITH_QT

#include "tests/e2e/simulated_gateway.h"

#include "platform/qt/qt_ui_thread.h"
#include "tests/link/device_journal.h"
#include "tests/support/posted_errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace e2e;
using testing_link::Journal;

// PGNs the tests ask for; an ISO request carries the wanted one as three little-endian bytes.
constexpr uint32_t kIsoRequest = 59904;
constexpr uint32_t kAddressClaim = 60928;
constexpr uint32_t kProductInformation = 126996;
constexpr uint32_t kConfigurationInformation = 126998;

// One application serves the whole process and is built on first use. argc and argv are static
// because Qt keeps referring to them while the application lives.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "keelsight_e2e_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs Qt's event loop until done() holds or the deadline passes; true when done.
bool RunLoopUntil(const std::function<bool()>& done)
{
    // kDeadline bounds each wait and is converted to milliseconds for QDeadlineTimer.
    QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count());
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Handles events for at most 20 ms per pass, so done() and the deadline are checked again
        // at that pace.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool SameName(const sCANName& n, const sim::DeviceName& s)
{
    // The instance is split into a three-bit low part and a high part above it: low 3 and high 5
    // give 3 | 5 << 3 = 43.
    const uint8_t instance = static_cast<uint8_t>(n.deviceInstanceLower | (n.deviceInstanceUpper << 3));
    return n.uniqueNumber == s.uniqueNumber && n.manufacturerCode == s.manufacturer && instance == s.deviceInstance &&
           n.deviceFunction == s.function && n.deviceClass == s.deviceClass && n.systemInstance == s.systemInstance &&
           n.industryGroup == s.industryGroup;
}

// Members are built in declaration order. The application comes first, then the UI thread and its
// installation, then the connection on that thread, and last the two observers of the connection.
class LinkRoad : public SimulatedGateway {
protected:
    LinkRoad()
    {
        StartSimulator();
        EXPECT_EQ(link->RegisterCallbacks(), 0);
        link->m_wrapper.SetPort(kPort);
        link->m_wrapper.SetBaud(115200);
        EXPECT_EQ(link->m_wrapper.Open(), 0);
        // The port was opened through the wrapper, so its Opened event is fired here. The Closed
        // event fired at the end of the bus test is what empties the bus and resets the stream.
        link->m_device.m_portEvents.Opened.Fire();
    }
    ~LinkRoad() override
    {
        // Releases the observers before the connection they watch, and all three before the UI
        // thread and its installation, which are declared earlier, are destroyed.
        journal.reset();
        errors.reset();
        link.reset();
    }

    // A command as the requests send it: the device's stream first, then the delegate.
    int Send(const std::function<int(CDevice&)>& command)
    {
        CDevice& d = link->m_device;
        // A failure to set the stream is returned without sending the command.
        if (const int r = d.m_cmdSetStream(d.m_stream); r != 0)
            return r;
        return command(d);
    }

    int IsoRequest(uint32_t pgn, uint8_t destination)
    {
        // The PGN goes low byte first: 60928 is 0xEE00, so it is sent as 0x00, 0xEE, 0x00.
        N2KMsg_s request = ProgramMessage(kIsoRequest, 7, destination,
                                          {static_cast<uint8_t>(pgn), static_cast<uint8_t>(pgn >> 8),
                                           static_cast<uint8_t>(pgn >> 16)});
        return link->m_device.SendN2KMessage(&request);
    }

    std::vector<sim::SimDevice> Devices()
    {
        // Returns the simulator's device list by value, so the test can keep using it after the
        // call.
        return Simulator([](const sim::Simulator& s) { return s.Bus().Devices(); });
    }

    QCoreApplication& app = App();  // before the Qt backend
    platform::QtUiThread thread;
    platform::ScopedUiThread installed{thread};
    std::unique_ptr<CConnection> link = std::make_unique<CConnection>(thread, &dll);
    std::unique_ptr<testing_support::PostedErrors> errors = std::make_unique<testing_support::PostedErrors>(*link);
    std::unique_ptr<testing_link::DeviceJournal> journal =
        std::make_unique<testing_link::DeviceJournal>(link->m_device, &link->m_bus);
};

TEST_F(LinkRoad, DeviceLearnsTheGatewaysModeNameAndProductInformation)
{
    CDevice& device = link->m_device;
    ASSERT_EQ(device.RequestOperatingMode(), 0);
    // The fields checked next have been learned by the time the mode leaves NONE.
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode != OPERATING_MODE_NONE; }));
    EXPECT_EQ(device.m_operatingMode, OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_EQ(device.m_modelId, 14);
    EXPECT_EQ(GetGatewayFamily(device.m_modelId), 2);
    EXPECT_EQ(device.m_deviceId, 0x00C0FFEE);
    EXPECT_EQ(device.m_stream, STREAM_N2K);
    EXPECT_EQ(device.m_address, 1);

    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdSetOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL); }), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL; }));

    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetCanConfig(); }), 0);
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetProductInfoN2K(); }), 0);
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetCanInfoField1(); }), 0);
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetCanInfoField2(); }), 0);
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetCanInfoField3(); }), 0);
    ASSERT_TRUE(RunLoopUntil([&] {
        const sNodeInformation* gateway = link->m_bus.FindNode(1);
        return gateway && gateway->productValid && gateway->configuration.present[2];
    }));
    const sNodeInformation& gateway = *link->m_bus.FindNode(1);
    EXPECT_TRUE(SameName(gateway.name, options.simulator.gateway.name));
    EXPECT_EQ(gateway.product.modelId, "KZT-1 NMEA 2000 PC Gateway");
    EXPECT_EQ(gateway.product.softwareVersionCode, "1.8.4");
    EXPECT_EQ(gateway.product.modelSerialCode, "KZT1-0042117");
    EXPECT_EQ(gateway.product.productCode, 2750);
    EXPECT_EQ(testing_link::ConfigurationTextOf(gateway.configuration),
              "1,1,1 'Chart table' 'Keelsight gateway simulator' 'Zelvane Marine, simulated gateway'");

    Journal gatewayEvents;
    for (const std::string& line : journal->lines) {
        // rfind(prefix, 0) == 0 tests for a prefix, keeping only the gateway's own events, in
        // journal order.
        if (line.rfind("CANName", 0) == 0 || line.rfind("Product", 0) == 0 || line.rfind("OperatingMode", 0) == 0)
            gatewayEvents.push_back(line);
    }
    // There are two operating-mode events, one from the initial query and one from the mode
    // change, and both come before the name and the product.
    EXPECT_EQ(gatewayEvents,
              (Journal{"OperatingMode(1)", "OperatingMode(2)", "CANName(" + testing_link::NameText(gateway.name) + ")",
                       "Product(" + testing_link::ProductText(gateway.product) + ")"}));
    EXPECT_TRUE(errors->list.empty());
}

TEST_F(LinkRoad, BusListsEveryDeviceWithItsProductAndConfigurationAfterISORequests)
{
    CDevice& device = link->m_device;
    ASSERT_EQ(device.RequestOperatingMode(), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode != OPERATING_MODE_NONE; }));
    // Sent to 255 so that every device on the bus answers.
    ASSERT_EQ(IsoRequest(kAddressClaim, 255), 0);

    const auto devices = Devices();
    ASSERT_GE(devices.size(), 5u);
    ASSERT_TRUE(RunLoopUntil([&] {
        return std::all_of(devices.begin(), devices.end(),
                           [&](const sim::SimDevice& d) { return link->m_bus.FindNode(d.address) != nullptr; });
    }));
    // Each newly claimed device is asked for its product and configuration, as the connection does.
    for (const auto& [address, node] : link->m_bus.nodes) {
        // Asks every node the bus holds, not only those in the device list.
        ASSERT_EQ(IsoRequest(kProductInformation, address), 0);
        ASSERT_EQ(IsoRequest(kConfigurationInformation, address), 0);
    }
    ASSERT_TRUE(RunLoopUntil([&] {
        return std::all_of(devices.begin(), devices.end(), [&](const sim::SimDevice& d) {
            const sNodeInformation* node = link->m_bus.FindNode(d.address);
            return node && node->productValid && node->configurationValid;
        });
    }));
    for (const sim::SimDevice& d : devices) {
        const sNodeInformation& node = *link->m_bus.FindNode(d.address);
        EXPECT_EQ(node.nameValid, 1) << d.label;
        EXPECT_TRUE(SameName(node.name, d.name)) << d.label;
        EXPECT_EQ(node.product.modelId, d.product.modelId) << d.label;
        EXPECT_EQ(node.product.softwareVersionCode, d.product.softwareVersion) << d.label;
        EXPECT_EQ(node.product.modelSerialCode, d.product.serialCode) << d.label;
        EXPECT_EQ(node.product.productCode, d.product.productCode) << d.label;
        EXPECT_EQ(ConfigurationText(node.configuration, 0), d.config.installation1) << d.label;
        EXPECT_EQ(ConfigurationText(node.configuration, 1), d.config.installation2) << d.label;
        EXPECT_EQ(ConfigurationText(node.configuration, 2), d.config.manufacturer) << d.label;
    }
    EXPECT_GT(link->m_n2kStock.entries.size(), devices.size()) << "the store saw the same messages";
    EXPECT_TRUE(errors->list.empty());

    link->m_wrapper.Close();
    link->m_device.m_portEvents.Closed.Fire();
    // Closing the port and firing Closed clears every node and returns the stream to unknown.
    EXPECT_TRUE(link->m_bus.nodes.empty());
    EXPECT_EQ(link->m_device.m_stream, STREAM_UNKNOWN);
}

// The user-interface thread stops serving its loop (as if busy for a second or more) during a
// burst at ten times a full bus. The messages that arrive while its queue is full are lost, but
// each is counted; a gateway reply that arrives meanwhile still comes through. When the gateway
// goes quiet, every NMEA 2000 message it sent was either delivered or counted.
TEST_F(LinkRoad, StalledThreadLosesNoMessageUncountedAndNoReply)
{
    CDevice& device = link->m_device;
    uint64_t delivered = 0;
    // Counts every message that reaches the program's handler; it is connected before any traffic
    // is asked for.
    boost::function<int(N2KMsg_s&)> count = [&](N2KMsg_s&) { return static_cast<int>(++delivered); };
    device.N2KMessageReceived.Connect(&count);
    ASSERT_EQ(device.RequestOperatingMode(), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode != OPERATING_MODE_NONE; }));
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdSetOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL); }), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL; }));

    // Looked up in the loaded library by name; the test stops if the function is absent.
    const auto statistics = reinterpret_cast<ZCommsGetStatistics_fn>(dlsym(dll.Module(), "ZCommsGetStatistics"));
    ASSERT_NE(statistics, nullptr);
    const auto library = [&] {
        ZCommsStatistics_s s{};
        statistics(link->m_wrapper.Handle(), &s);
        return s;
    };
    const auto answered = [&] { return Simulator([](const sim::Simulator& s) { return s.Counters().commandsAnswered; }); };

    // The simulator's reply starts with the command word when it accepts the command.
    ASSERT_EQ(Control("burst 10x 20").rfind("burst", 0), 0u);
    // Stalled: the loop is not served until the queue has overflowed well past its limit.
    ASSERT_TRUE(WaitFor([&] { return link->LostMessages() > 2000; }));
    const uint64_t answeredBefore = answered();
    // Cleared so that the later wait can end only when a fresh mode reply is applied, not on the
    // value already held.
    device.m_operatingMode = OPERATING_MODE_NONE;
    ASSERT_EQ(Send([](CDevice& d) { return d.m_cmdGetOperatingMode(); }), 0);
    // WaitFor does not serve Qt's loop, so the thread stays stalled while the simulator answers.
    ASSERT_TRUE(WaitFor([&] { return answered() > answeredBefore; }));
    const uint64_t lostAtAnswer = link->LostMessages();
    ASSERT_TRUE(WaitFor([&] { return link->LostMessages() > lostAtAnswer + 1000; }))
        << "the reply arrived while the queue was full";

    // Serving again: the reply comes through, and once the gateway is quiet everything is accounted for.
    ASSERT_TRUE(RunLoopUntil([&] { return device.m_operatingMode == OPERATING_MODE_TRANSFER_RECEIVE_ALL; }));
    // The sent count is read after this command, and the equality below assumes it no longer
    // grows.
    Control("silence 60");
    const uint64_t sent = Simulator([](const sim::Simulator& s) { return s.Counters().n2kSent; });
    // Losses are counted in two places: the program's queue and the library's own overflow
    // counter.
    const auto counted = [&] { return link->LostMessages() + library().n2kOverflow; };
    // Waits for the delivered and counted messages to reach the sent count; the equality after it
    // shows that none was counted twice.
    EXPECT_TRUE(RunLoopUntil([&] { return delivered + counted() >= sent; }));
    EXPECT_EQ(sent, delivered + counted()) << "delivered " << delivered << ", lost in the program "
                                           << link->LostMessages() << ", in the library " << library().n2kOverflow;
    const ZCommsStatistics_s s = library();
    // No frame was damaged, so every loss counted above comes from overflow.
    EXPECT_EQ(s.badChecksum + s.truncated + s.oversized + s.badEscape + s.malformed, 0u);
    std::printf("stalled thread: %llu NMEA 2000 messages sent, %llu delivered, %llu lost and counted\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(delivered),
                static_cast<unsigned long long>(counted()));
    EXPECT_TRUE(errors->list.empty());
    // count and delivered are locals of this test, while the device lives on until the fixture's
    // destructor, so the handler is disconnected here.
    device.N2KMessageReceived.Disconnect(&count);
}

}  // namespace

#endif
