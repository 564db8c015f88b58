// Every kind of request, run by the controller as a connection runs it, against the simulated NMEA
// 2000 gateway and its bus through the real communications library: the replies travel through the
// callbacks, the message-only window, the device object and the bus model, and each run ends as the
// command log would show it.
#include "tests/e2e/simulated_gateway.h"

#include "link/app/error_texts.h"
#include "link/commands/controller.h"
#include "link/commands/gateway_requests.h"
#include "link/commands/n2k_requests.h"
#include "link/comms/msg_only_wnd.h"
#include "link/connection/connection.h"
#include "platform/virtual_ui_thread.h"
#include "tests/link/task_journal.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

// One row per run, as the command log keeps them: the task's name, its result, its error.
struct LogRow {
    // Taken from the controller's current task name when its Started event arrives, so it is empty
    // for a request whose task gives no name, as the installation-details rows expected further
    // down show.
    std::string action;
    std::string result;
    std::string error;
    // Defaulted equality compares all three strings, so one EXPECT_EQ on vectors of rows checks
    // order, names, results and errors together.
    bool operator==(const LogRow&) const = default;
};

// Lets gtest print rows in failure messages, for example {Idle | Passed | } for a pause that ran
// through.
std::ostream& operator<<(std::ostream& os, const LogRow& row)
{
    return os << "{" << row.action << " | " << row.result << " | " << row.error << "}";
}

// Builds one row per started task from the events relayed by the observers it hands out; the rows
// are public so tests and the fixture can read, slice and clear them.
class CommandLog {
public:
    // Keeps a reference to the controller's task, not a copy, so the name read at each Started
    // event is that of the command running at that moment; the task must outlive the log.
    explicit CommandLog(const Task& task) : m_task(task) {}

    // Each request gets its own relay, but every relay appends to the same rows through this
    // pointer, so the log must outlive all the observers it has handed out.
    std::unique_ptr<TaskObserver> Observer()
    {
        return std::make_unique<tasktest::TaskEventRelay>([this](const std::string& event, int code) {
            // Started opens a new row, and every later event fills in the last row, so events are
            // taken to belong to the most recently started task.
            if (event == "Started") {
                rows.push_back({m_task.GetName(), "", ""});
                return;
            }
            // An event that comes before any Started has no row to fill and is dropped.
            if (rows.empty())
                return;
            // Error only sets the error text and leaves the result to a later event, so Started,
            // Error(code), Failed gives {name | Failed | text of code}; any event other than
            // Succeeded, Failed or Aborted becomes Timeout.
            if (event == "Error")
                rows.back().error = FormatErrorCode(code);
            else
                rows.back().result = event == "Succeeded" ? "Passed"
                                     : event == "Failed"  ? "Failed"
                                     : event == "Aborted" ? "Invalid"
                                                          : "Timeout";
        });
    }

    // Grows across runs: Run returns only the rows added since it began, and the opening policy
    // clears everything once the fixture is set up.
    std::vector<LogRow> rows;

private:
    const Task& m_task;
};

// The address the gateway must report after the opening policy; tests also use it as the
// destination of requests aimed at the gateway itself.
constexpr uint8_t kGatewayAddress = 1;

class RequestsEndToEnd : public SimulatedGateway {
protected:
    // The simulator must run before the port opens, and callbacks are registered before Open so
    // that no early reply is lost; the device's Opened event is then fired directly before the
    // opening policy runs.
    RequestsEndToEnd()
    {
        StartSimulator();
        EXPECT_EQ(connection.RegisterCallbacks(), 0);
        connection.m_wrapper.SetPort(kPort);
        connection.m_wrapper.SetBaud(115200);
        EXPECT_EQ(connection.m_wrapper.Open(), 0);
        connection.m_device.m_portEvents.Opened.Fire();
        // Asserts what the gateway reported and clears the log, so each test starts from an empty
        // log, a known address and receive-all mode.
        OpenedPolicy();
    }

    // What the connection does when its port opens, and once the gateway reports its mode: a
    // pause, the mode read, the desired mode (receive all), the gateway's NAME.
    void OpenedPolicy()
    {
        // Idle counts a run as finished only once the controller has disabled this timer again, so
        // it must be running before the first request.
        controller.m_tickTimer.Start();
        auto* pause = new CCoffeeBreak;
        // A 100 ms pause; Pump moves the virtual clock with real time, so it also lasts about 100
        // ms of wall time.
        pause->m_delay = 100;
        // The first mode command reads the mode and the second sets receive-all; the asserts below
        // check that the NAME update and the mode reply left the address and the mode in the
        // device.
        Run({pause, new COperatingMode, new COperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL),
             new CN2KDataRequest(N2KDataRequest_e::UpdateCANName)});
        ASSERT_EQ(connection.m_device.m_address, kGatewayAddress);
        ASSERT_EQ(connection.m_device.m_operatingMode, OPERATING_MODE_TRANSFER_RECEIVE_ALL);
        // Drops the opening rows so that each test sees only the rows of its own runs.
        log.rows.clear();
    }

    template <class Condition>
    bool Pump(Condition done)
    {
        // Runs the UI thread, its virtual clock following wall time, until done holds or the
        // shared deadline passes.
        return PumpInRealTime(ui, done);
    }

    bool Idle() const
    {
        // All three conditions are needed, because the queue can be empty while a command is still
        // running or while the tick timer is still on.
        return controller.m_task.m_command == nullptr && controller.Queued().empty() && !controller.m_tickTimer.m_enabled;
    }

    // Submits the requests, each with the log's observer, and runs until the queue is done.
    std::vector<LogRow> Run(std::vector<Command*> requests)
    {
        // Marks where this run's rows begin; with 2 rows already kept and 3 requests submitted,
        // the slice returned holds rows 2 to 4.
        const std::size_t first = log.rows.size();
        for (Command* request : requests) {
            // The observer is attached before Submit, so it is in place for whatever Submit
            // starts.
            request->m_observers.push_back(log.Observer());
            request->Submit(controller);
        }
        // A run that misses the deadline fails the test but still returns the rows logged so far.
        EXPECT_TRUE(Pump([&] { return Idle(); }));
        return {log.rows.begin() + static_cast<std::ptrdiff_t>(first), log.rows.end()};
    }

    // The row of a task that succeeded without an error.
    static LogRow Passed(const std::string& action) { return {action, "Passed", ""}; }

    // What the network view's refresh does: the table is emptied and filled again from the
    // gateway's NAME and every device's claim.
    void RefreshNetwork(const std::vector<sim::SimDevice>& devices)
    {
        // Cancels what the controller holds and empties the node table, so every node found
        // afterwards comes from the NAME and claims this refresh asks for.
        controller.CancelAll();
        connection.m_bus.nodes.clear();
        EXPECT_EQ(Run({new CN2KDataRequest(N2KDataRequest_e::UpdateCANName),
                       new CN2KDataRequest(N2KDataRequest_e::RequestAddressClaim)}),
                  (std::vector<LogRow>{Passed("Update CAN Name"), Passed("Requesting Address Claim Info")}));
        // Later claims would complete the next request as well: wait for all of them first.
        ASSERT_TRUE(Pump([&] {
            // The request's Passed row can come before all claims have arrived, so this waits
            // until every simulated device has a node in the table.
            return std::all_of(devices.begin(), devices.end(),
                               [&](const sim::SimDevice& d) { return connection.m_bus.FindNode(d.address) != nullptr; });
        }));
    }

    std::vector<sim::SimDevice> Devices()
    {
        // A snapshot of the simulated bus devices, taken on the simulator's thread.
        return Simulator([](const sim::Simulator& s) { return s.Bus().Devices(); });
    }

    platform::VirtualUiThread ui;
    // Declared after ui and before connection, so the UI thread is installed before the connection
    // is built and stays installed until the connection is destroyed.
    platform::ScopedUiThread installed{ui};
    // Uses the fixture's ui and the base class's library loader; the controller reference and the
    // log below point into it, so declaration order matters.
    CConnection connection{ui, &dll};
    CController& controller = connection.m_controller;
    CommandLog log{controller.m_task};
};

TEST_F(RequestsEndToEnd, PortOpenedPolicyLearnsTheGatewayAndPassesEveryStep)
{
    // The fixture ran it; here the rows the log kept of it, run again from the top.
    auto* pause = new CCoffeeBreak;
    pause->m_delay = 100;
    // The pause logs as Idle, and the three configuration reads share one name, so these rows are
    // told apart only by their order.
    EXPECT_EQ(Run({pause, new COperatingMode, new CN2KDataRequest(N2KDataRequest_e::UpdateProductInfo),
                   new CN2KDataRequest(N2KDataRequest_e::UpdateConfigInfo1),
                   new CN2KDataRequest(N2KDataRequest_e::UpdateConfigInfo2),
                   new CN2KDataRequest(N2KDataRequest_e::UpdateConfigInfo3)}),
              (std::vector<LogRow>{Passed("Idle"), Passed("Update Operating Mode"),
                                   Passed("Update Product Information"), Passed("Update Configuration Information"),
                                   Passed("Update Configuration Information"),
                                   Passed("Update Configuration Information")}));
    // The gateway is looked up at the address learned by the fixture's policy.
    const sNodeInformation* gateway = connection.m_bus.FindNode(kGatewayAddress);
    ASSERT_NE(gateway, nullptr);
    EXPECT_EQ(gateway->product.modelId, "KZT-1 NMEA 2000 PC Gateway");
    EXPECT_EQ(ConfigurationText(gateway->configuration, kInstallationDescription1), "Chart table");
    EXPECT_EQ(ConfigurationText(gateway->configuration, kManufacturerInformation), "Zelvane Marine, simulated gateway");
}

TEST_F(RequestsEndToEnd, ListDownloadsBaudAndPCodeReadsPass)
{
    std::vector<sPGNList> lists;
    // One handler serves both list events and stores a copy of each list, in arrival order.
    boost::function<int(sPGNList&)> onList = [&](sPGNList& list) {
        lists.push_back(list);
        return 0;
    };
    // Connected by address, so onList must stay alive until the Disconnect calls below.
    connection.m_device.RxPGNListReceived.Connect(&onList);
    connection.m_device.TxPGNListReceived.Connect(&onList);
    auto* rx = new CPGNDataRequest(PGNDataRequest_e::DownloadList);
    // m_list picks which of the two lists the download request fetches.
    rx->m_list = PGN_LIST_RX;
    auto* tx = new CPGNDataRequest(PGNDataRequest_e::DownloadList);
    tx->m_list = PGN_LIST_TX;
    EXPECT_EQ(Run({new CPGNDataRequest(PGNDataRequest_e::GetListsParams), rx, tx,
                   new CBaudRateRequest(BaudRateRequest_e::GetPortBaud),
                   new CBaudRateRequest(BaudRateRequest_e::GetHardwareBaud),
                   new CPortPCodeRequest(PortPCodeRequest_e::GetPortPCode)}),
              (std::vector<LogRow>{Passed("Get Lists Params"), Passed("Download Rx PGN Enable List"),
                                   Passed("Download Tx PGN Enable List"), Passed("Get Port Baudrate"),
                                   Passed("Get Hardware Baudrate"), Passed("Get Port P Code")}));
    // Disconnected before the ASSERT below, which would return early and leave the device holding
    // handlers that point at locals.
    connection.m_device.RxPGNListReceived.Disconnect(&onList);
    connection.m_device.TxPGNListReceived.Disconnect(&onList);
    // Two lists in request order: the receive list of kind 0 first, then the transmit list of kind
    // 1.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].kind, 0);
    EXPECT_TRUE(lists[0].pgns.contains(60928));
    EXPECT_EQ(lists[1].kind, 1);
    EXPECT_FALSE(lists[1].pgns.empty());
    // The port baud read back equals the 115200 the fixture opened the port with.
    EXPECT_EQ(connection.m_device.m_portBaud, 115200);
}

TEST_F(RequestsEndToEnd, EditedReceiveListIsActivatedAndCommitted)
{
    auto* enable = new CPGNDataRequest(PGNDataRequest_e::SetPGNEnable);
    enable->m_list = PGN_LIST_RX;
    enable->m_pgn = 130306;
    enable->m_entry = sPGNListEntry{PGN_ENABLE, 0, 0, sim::kExactPgnMask, 0};
    // The check below reads only the simulator's active receive list, so it shows that Activate
    // put the edited entry in use.
    EXPECT_EQ(Run({enable, new CPGNDataRequest(PGNDataRequest_e::ActivateLists),
                   new CPGNDataRequest(PGNDataRequest_e::CommitLists)}),
              (std::vector<LogRow>{Passed("Enable Rx PGN"), Passed("Activate PGN Enable Lists"),
                                   Passed("Commit PGN Enable Lists")}));
    EXPECT_TRUE(Simulator([](const sim::Simulator& s) { return s.Gateway().ActiveRxList().contains(130306); }));
}

TEST_F(RequestsEndToEnd, ProductInformationOfADeviceArrivesThroughTheBusModel)
{
    const auto devices = Devices();
    // Needs a populated bus, so that devices[1] exists and the refresh has put it in the node
    // table.
    ASSERT_GE(devices.size(), 5u);
    RefreshNetwork(devices);
    const sim::SimDevice& target = devices[1];
    auto* product = new CN2KDataRequest(N2KDataRequest_e::RequestProductInfo);
    product->m_destination = target.address;
    // A Passed row only means the request went out; the product fields arrive later through the
    // bus model, hence the pump below.
    EXPECT_EQ(Run({product}), (std::vector<LogRow>{Passed("Update Product Information (remote device)")}));
    // productValid reaching 1 shows that the product reply for this node has been stored.
    ASSERT_TRUE(Pump([&] { return connection.m_bus.FindNode(target.address)->productValid == 1; }));
    EXPECT_EQ(connection.m_bus.FindNode(target.address)->product.modelId, target.product.modelId);
}

TEST_F(RequestsEndToEnd, InstallationDescriptionIsWrittenAndReadBack)
{
    const auto devices = Devices();
    ASSERT_FALSE(devices.empty());
    const uint8_t address = devices[0].address;
    // The devices' own claims at power-up may have come before the port was open: ask for them.
    RefreshNetwork(devices);
    const std::string helm = "Helm station, port side";
    const std::string mast = "Mast foot";

    // Copies the text without a terminator and passes its length separately; the text must fit in
    // m_text, since std::copy checks no bound.
    auto write = [](InstallationDetailsRequest_e field, uint8_t destination, const std::string& text) {
        auto* request = new CInstallationDetailsRequest(field);
        request->m_destination = destination;
        std::copy(text.begin(), text.end(), request->m_text);
        request->m_length = static_cast<int32_t>(text.size());
        return request;
    };
    auto* readBack = new CN2KDataRequest(N2KDataRequest_e::RequestConfigInfo);
    readBack->m_destination = address;
    // Writes field 1 on a device and reads its configuration back, then writes field 2 on the
    // gateway and reads the gateway's own; the write rows have empty names.
    EXPECT_EQ(Run({write(InstallationDetailsRequest_e::Details1, address, helm), readBack,
                   write(InstallationDetailsRequest_e::Details2, kGatewayAddress, mast),
                   new CN2KDataRequest(N2KDataRequest_e::UpdateConfigInfo2)}),
              (std::vector<LogRow>{Passed(""), Passed("Update Configuration Information (remote device)"), Passed(""),
                                   Passed("Update Configuration Information")}));
    EXPECT_EQ(ConfigurationText(connection.m_bus.FindNode(address)->configuration, kInstallationDescription1), helm);
    EXPECT_EQ(ConfigurationText(connection.m_bus.FindNode(kGatewayAddress)->configuration, kInstallationDescription2),
              mast);
    // The written text must reach both the program's node table and the settings the simulator
    // keeps.
    EXPECT_EQ(Simulator([](const sim::Simulator& s) { return s.Gateway().Settings().config.installation2; }), mast);
}

TEST_F(RequestsEndToEnd, InstanceChangesAreAcknowledgedAndClaimedAgain)
{
    const auto devices = Devices();
    ASSERT_FALSE(devices.empty());
    const uint8_t address = devices[0].address;
    RefreshNetwork(devices);

    auto* device = new CChangeInstanceRequest(ChangeInstanceRequest_e::DeviceInstance);
    device->m_destination = address;
    // 0x2B is 43; the check below splits it into an upper part of 5 and a lower part of 3, since
    // (5 << 3) | 3 = 43.
    device->m_value = 0x2B;
    auto* system = new CChangeInstanceRequest(ChangeInstanceRequest_e::SystemInstance);
    system->m_destination = kGatewayAddress;
    system->m_value = 5;
    EXPECT_EQ(Run({device, system}),
              (std::vector<LogRow>{Passed("Change Device Instance"), Passed("Change System Instance")}));
    // The new device instance shows only once the device claims again, so the test waits for the
    // NAME in the table to change.
    ASSERT_TRUE(Pump([&] {
        const sCANName& name = connection.m_bus.FindNode(address)->name;
        return ((name.deviceInstanceUpper << 3) | name.deviceInstanceLower) == 0x2B;
    }));
    // The gateway's system instance is checked straight after the run, without waiting.
    EXPECT_EQ(connection.m_bus.FindNode(kGatewayAddress)->name.systemInstance, 5);
    EXPECT_EQ(Simulator([](const sim::Simulator& s) { return s.Gateway().Settings().name.systemInstance; }), 5);
}

}  // namespace
