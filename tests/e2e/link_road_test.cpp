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

#include <algorithm>
#include <functional>

namespace {

using namespace e2e;
using testing_link::Journal;

constexpr uint32_t kIsoRequest = 59904;
constexpr uint32_t kAddressClaim = 60928;
constexpr uint32_t kProductInformation = 126996;
constexpr uint32_t kConfigurationInformation = 126998;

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
    QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count());
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

bool SameName(const sCANName& n, const sim::DeviceName& s)
{
    const uint8_t instance = static_cast<uint8_t>(n.deviceInstanceLower | (n.deviceInstanceUpper << 3));
    return n.uniqueNumber == s.uniqueNumber && n.manufacturerCode == s.manufacturer && instance == s.deviceInstance &&
           n.deviceFunction == s.function && n.deviceClass == s.deviceClass && n.systemInstance == s.systemInstance &&
           n.industryGroup == s.industryGroup;
}

class LinkRoad : public SimulatedGateway {
protected:
    LinkRoad()
    {
        StartSimulator();
        EXPECT_EQ(link->RegisterCallbacks(), 0);
        link->m_wrapper.SetPort(kPort);
        link->m_wrapper.SetBaud(115200);
        EXPECT_EQ(link->m_wrapper.Open(), 0);
        link->m_device.m_portEvents.Opened.Fire();
    }
    ~LinkRoad() override
    {
        journal.reset();
        errors.reset();
        link.reset();
    }

    // A command as the requests send it: the device's stream first, then the delegate.
    int Send(const std::function<int(CDevice&)>& command)
    {
        CDevice& d = link->m_device;
        if (const int r = d.m_cmdSetStream(d.m_stream); r != 0)
            return r;
        return command(d);
    }

    int IsoRequest(uint32_t pgn, uint8_t destination)
    {
        N2KMsg_s request = ProgramMessage(kIsoRequest, 7, destination,
                                          {static_cast<uint8_t>(pgn), static_cast<uint8_t>(pgn >> 8),
                                           static_cast<uint8_t>(pgn >> 16)});
        return link->m_device.SendN2KMessage(&request);
    }

    std::vector<sim::SimDevice> Devices()
    {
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
        if (line.rfind("CANName", 0) == 0 || line.rfind("Product", 0) == 0 || line.rfind("OperatingMode", 0) == 0)
            gatewayEvents.push_back(line);
    }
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
    ASSERT_EQ(IsoRequest(kAddressClaim, 255), 0);

    const auto devices = Devices();
    ASSERT_GE(devices.size(), 5u);
    ASSERT_TRUE(RunLoopUntil([&] {
        return std::all_of(devices.begin(), devices.end(),
                           [&](const sim::SimDevice& d) { return link->m_bus.FindNode(d.address) != nullptr; });
    }));
    // Each newly claimed device is asked for its product and configuration, as the connection does.
    for (const auto& [address, node] : link->m_bus.nodes) {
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
    EXPECT_TRUE(link->m_bus.nodes.empty());
    EXPECT_EQ(link->m_device.m_stream, STREAM_UNKNOWN);
}

}  // namespace

#endif
