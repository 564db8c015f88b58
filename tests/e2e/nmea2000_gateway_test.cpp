// The program's side of a connection to the simulated NMEA 2000 gateway, through the real
// communications library: the replies it waits for, the devices on the bus, live traffic, a refused
// command and a baud change that the program's port follows.
#include "tests/e2e/simulated_gateway.h"
#include "tests/support/threads.h"

#include <dlfcn.h>

#include <set>

namespace {

using namespace e2e;

// PGNs the tests send or look for; a request carries the wanted PGN as three little-endian bytes.
constexpr uint32_t kIsoRequest = 59904;
constexpr uint32_t kAddressClaim = 60928;
constexpr uint32_t kGroupFunction = 126208;
constexpr uint32_t kProductInformation = 126996;
constexpr uint32_t kConfigurationInformation = 126998;

// Each test starts with the simulator running and the port open at the fixture's default rate.
class Nmea2000Gateway : public SimulatedGateway {
protected:
    Nmea2000Gateway()
    {
        StartSimulator();
        OpenPort();
    }

    // A gateway command as the device object sends it: the stream first.
    template <class Fn>
    void Command(Fn send)
    {
        // An ASSERT inside this helper ends only the helper, not the test body, which goes on
        // after a failed command.
        ASSERT_EQ(receiverWrapper->Command_SetStream(STREAM_N2K), 0);
        ASSERT_EQ(send(*receiverWrapper), 0);
    }

    void Request(uint32_t pgn, uint8_t destination)
    {
        N2KMsg_s request = ProgramMessage(kIsoRequest, 7, destination,
                                          {static_cast<uint8_t>(pgn), static_cast<uint8_t>(pgn >> 8),
                                           static_cast<uint8_t>(pgn >> 16)});
        // The request is written as an ordinary outgoing NMEA 2000 message through Command, so the
        // stream is set first.
        Command([&](CZCommsWrapper& w) { return w.N2K_Write(&request); });
    }

    // The claims seen so far, by source address.
    std::map<uint8_t, Bytes> Claims()
    {
        // A later claim from the same source replaces an earlier one, so which claim is kept
        // follows the order MessagesOf returns.
        std::map<uint8_t, Bytes> claims;
        for (const N2KMsg_s& m : receiver.MessagesOf(kAddressClaim))
            claims[m.source] = Bytes(m.data, m.data + 8);
        return claims;
    }

    std::vector<sim::SimDevice> Devices()
    {
        return Simulator([](const sim::Simulator& s) { return s.Bus().Devices(); });
    }
};

TEST_F(Nmea2000Gateway, ModeQueryOnBothStreamsIsAnsweredOnceOnTheGatewaysStream)
{
    AskOperatingModeOnBothStreams();
    // The second argument picks which reply of that id to wait for, counting from zero; the mode
    // change further down waits for index 1.
    const auto mode = receiver.Await(ZCOMMS_ID_OPERATING_MODE, 0);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->Error(), 0);
    EXPECT_EQ(mode->U32(12), 0x00C0FFEEu);  // device identifier
    EXPECT_EQ(mode->U32(16), 14u);          // model: an NMEA 2000 gateway
    EXPECT_EQ(mode->U32(24), 0u);           // its stream
    EXPECT_EQ(mode->U32(28), 1u);           // its address
    EXPECT_EQ(mode->U32(32), 1u);           // "Transfer Normal" at start
    // The question on the other stream stays unanswered: a later question's answer comes first.
    Command([](CZCommsWrapper& w) { return w.Command_GetCanConfig(); });
    ASSERT_TRUE(receiver.Await(ZCOMMS_ID_CAN_CONFIG, 0));
    EXPECT_EQ(receiver.Replies(ZCOMMS_ID_OPERATING_MODE).size(), 1u);

    Command([](CZCommsWrapper& w) { return w.Command_SetOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL); });
    const auto changed = receiver.Await(ZCOMMS_ID_OPERATING_MODE, 1);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->U32(32), 2u);
}

TEST_F(Nmea2000Gateway, GatewayReportsItsNameProductInformationAndTexts)
{
    Command([](CZCommsWrapper& w) { return w.Command_GetCanConfig(); });
    Command([](CZCommsWrapper& w) { return w.Command_GetProductInfoN2K(); });
    Command([](CZCommsWrapper& w) { return w.Command_GetCanInfoField1(); });
    Command([](CZCommsWrapper& w) { return w.Command_GetCanInfoField2(); });
    Command([](CZCommsWrapper& w) { return w.Command_GetCanInfoField3(); });

    const auto config = receiver.Await(ZCOMMS_ID_CAN_CONFIG, 0);
    ASSERT_TRUE(config);
    const auto name = sim::EncodeName(options.simulator.gateway.name);
    // The encoded name sits at bytes 33 to 40 of the record, the odd offset the record builder
    // uses.
    EXPECT_EQ(Bytes(config->record.begin() + 33, config->record.begin() + 41), Bytes(name.begin(), name.end()));
    EXPECT_EQ(config->record[42], 1);
    EXPECT_EQ(config->record[43], 1);

    const auto product = receiver.Await(ZCOMMS_ID_PRODUCT_INFO, 0);
    ASSERT_TRUE(product);
    // The 16-bit value at 32 is taken from a 32-bit read by masking off the two bytes above it.
    EXPECT_EQ(product->U32(32) & 0xFFFF, 2100u);
    EXPECT_EQ(product->Text(38), "KZT-1 NMEA 2000 PC Gateway");
    EXPECT_EQ(product->Text(71), "1.8.4");
    EXPECT_EQ(product->Text(137), "KZT1-0042117");

    const auto field1 = receiver.Await(ZCOMMS_ID_CAN_INFO_FIELD1, 0);
    const auto field2 = receiver.Await(ZCOMMS_ID_CAN_INFO_FIELD2, 0);
    const auto field3 = receiver.Await(ZCOMMS_ID_CAN_INFO_FIELD3, 0);
    ASSERT_TRUE(field1 && field2 && field3);
    EXPECT_EQ(field1->Text(34), "Chart table");
    EXPECT_EQ(field2->Text(34), "Keelsight gateway simulator");
    EXPECT_EQ(field3->Text(34), "Zelvane Marine, simulated gateway");
}

TEST_F(Nmea2000Gateway, EveryDeviceClaimsAndAnswersRequestsForItsProductAndConfiguration)
{
    Request(kAddressClaim, 255);
    const auto devices = Devices();
    ASSERT_GE(devices.size(), 5u);
    // Claims() counts distinct sources, so the wait ends once as many sources as simulated devices
    // have claimed.
    ASSERT_TRUE(WaitFor([&] { return Claims().size() >= devices.size(); }));
    const auto claims = Claims();
    for (const sim::SimDevice& device : devices) {
        const auto name = sim::EncodeName(device.name);
        ASSERT_TRUE(claims.contains(device.address)) << device.label;
        EXPECT_EQ(claims.at(device.address), Bytes(name.begin(), name.end())) << device.label;
    }
    // Every claim went to the global address, not just the latest one from each source.
    for (const N2KMsg_s& m : receiver.MessagesOf(kAddressClaim))
        EXPECT_EQ(m.destination, 255);

    for (const sim::SimDevice& device : devices) {
        Request(kProductInformation, device.address);
        Request(kConfigurationInformation, device.address);
    }
    // Returns the first message of a PGN from one source, or none if none has arrived yet.
    auto from = [&](uint32_t pgn, uint8_t source) -> std::optional<N2KMsg_s> {
        for (const N2KMsg_s& m : receiver.MessagesOf(pgn))
            if (m.source == source)
                return m;
        return std::nullopt;
    };
    for (const sim::SimDevice& device : devices) {
        std::optional<N2KMsg_s> product;
        std::optional<N2KMsg_s> config;
        // The lambda stores into the outer optionals, so after the wait they hold the messages
        // found.
        ASSERT_TRUE(WaitFor([&] {
            product = from(kProductInformation, device.address);
            config = from(kConfigurationInformation, device.address);
            return product && config;
        })) << device.label;
        // The model id starts four bytes into the product message.
        EXPECT_EQ(product->length, 134u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(product->data + 4), device.product.modelId.size()),
                  device.product.modelId);
        const std::string& text = device.config.installation1;
        // The first byte is the text length plus two, and the text starts at byte 2: an
        // 11-character text gives 13.
        EXPECT_EQ(config->data[0], text.size() + 2) << device.label;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(config->data + 2), text.size()), text);
    }
}

TEST_F(Nmea2000Gateway, LiveTrafficArrivesWholeWithTheGatewaysTimeStamps)
{
    Command([](CZCommsWrapper& w) { return w.Command_SetOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL); });
    ASSERT_TRUE(receiver.Await(ZCOMMS_ID_OPERATING_MODE, 0));
    // Clearing drops what arrived before the mode change, so the counts below cover only the new
    // mode.
    receiver.Clear();
    ASSERT_TRUE(WaitFor([&] {
        return receiver.MessagesOf(127250).size() >= 20 && !receiver.MessagesOf(129540).empty() &&
               !receiver.MessagesOf(129029).empty() && !receiver.MessagesOf(127489).empty();
    }));
    const auto satellites = receiver.MessagesOf(129540);
    // 3 + 12 × 12 = 147 bytes, far more than a single CAN frame's eight, so a match shows the
    // message was put together whole.
    EXPECT_EQ(satellites.front().length, 3u + 12 * 12);
    EXPECT_EQ(satellites.front().source, 35);
    EXPECT_EQ(receiver.MessagesOf(129029).front().length, 43u);
    std::set<uint8_t> sources;
    // Time stamps must never go back across all messages in arrival order; last starts at 0, so
    // the first message always passes.
    uint32_t last = 0;
    for (const N2KMsg_s& m : receiver.N2K()) {
        sources.insert(m.source);
        EXPECT_GE(m.timeStamp, last);
        last = m.timeStamp;
    }
    // At least five sources show traffic from several devices, not just the gateway.
    EXPECT_GE(sources.size(), 5u);
    EXPECT_EQ(receiver.ReadErrors(), 0);
}

TEST_F(Nmea2000Gateway, ModeOneDeliversOnlyTheReceiveList)
{
    // Waiting for 15 messages of one PGN gives the others time to appear; in the mode the gateway
    // starts in, they stay absent.
    ASSERT_TRUE(WaitFor([&] { return receiver.MessagesOf(127250).size() >= 15; }));
    EXPECT_TRUE(receiver.MessagesOf(129540).empty());
    EXPECT_TRUE(receiver.MessagesOf(127257).empty());
}

TEST_F(Nmea2000Gateway, RefusedCommandCarriesTheErrorInItsReply)
{
    // Both refusals come back as replies carrying the error, not as failed calls. The simulator's
    // port rate stays 115200, so the refused codes changed nothing.
    unsigned char invalid[] = {5, 12};
    Command([&](CZCommsWrapper& w) { return w.Command_SetPortBaudCodes(2, invalid); });
    const auto refused = receiver.Await(ZCOMMS_ID_PORT_BAUD_CODES, 0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Error(), ERR_COMMS_DATA_OUT_OF_RANGE);
    Command([](CZCommsWrapper& w) { return w.Command_SetOperatingMode(5); });
    const auto mode = receiver.Await(ZCOMMS_ID_OPERATING_MODE, 0);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->Error(), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(Simulator([](const sim::Simulator& s) { return s.PortBaud(); }), 115200u);
}

TEST_F(Nmea2000Gateway, BaudChangeIsFollowedByThePortReopenedAtTheNewRate)
{
    unsigned char codes[] = {5, 8};
    // Code 8 is the new rate; the reply holds the count 2 at 32 and that code at 53, the second
    // code byte.
    Command([&](CZCommsWrapper& w) { return w.Command_SetPortBaudCodes(2, codes); });
    const auto reply = receiver.Await(ZCOMMS_ID_PORT_BAUD_CODES, 0);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Error(), 0);
    EXPECT_EQ(reply->U32(32), 2u);
    EXPECT_EQ(reply->record[53], 8);

    // At the old rate the gateway is deaf and dumb.
    ASSERT_TRUE(WaitFor([&] { return !Simulator([](const sim::Simulator& s) { return s.LineUsable(); }); }));
    Command([](CZCommsWrapper& w) { return w.Command_GetOperatingMode(); });
    // The simulator counts the query's bytes as ignored, showing that it no longer understands the
    // old rate.
    ASSERT_TRUE(WaitFor([&] { return Simulator([](const sim::Simulator& s) { return s.Counters().bytesIgnored; }) > 0; }));

    // The program follows: close and reopen at the new rate.
    receiver.Clear();
    // 230400 is the rate the test pairs with code 8.
    receiverWrapper->SetBaud(230400);
    ASSERT_EQ(receiverWrapper->Open(), 0);
    Command([](CZCommsWrapper& w) { return w.Command_GetOperatingMode(); });
    const auto mode = receiver.Await(ZCOMMS_ID_OPERATING_MODE, 0);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->Error(), 0);
    ASSERT_TRUE(WaitFor([&] { return receiver.MessagesOf(127250).size() >= 5; }));
}

TEST_F(Nmea2000Gateway, InstanceCommandIsAcknowledgedAndTheDeviceClaimsWithItsNewInstance)
{
    N2KMsg_s command = ProgramMessage(kGroupFunction, 7, 12, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x02, 0x03, 0x03, 0x04, 0x05});
    Command([&](CZCommsWrapper& w) { return w.N2K_Write(&command); });
    std::optional<N2KMsg_s> ack;
    ASSERT_TRUE(WaitFor([&] {
        // An acknowledgement is recognised among the group-function messages by its first data
        // byte being 2.
        for (const N2KMsg_s& m : receiver.MessagesOf(kGroupFunction))
            if (m.data[0] == 2)
                ack = m;
        return ack.has_value();
    }));
    EXPECT_EQ(ack->source, 12);
    // It goes to address 1, the address the mode reply gives for the gateway.
    EXPECT_EQ(ack->destination, 1);
    EXPECT_EQ(ack->data[5], 2);
    EXPECT_EQ(ack->data[6], 0);
    // The first simulated device is taken as the one at address 12, now with instance 0x2B.
    const sim::DeviceName expected = Devices()[0].name;
    EXPECT_EQ(expected.deviceInstance, 0x2B);
    // The claim made at start-up may still be the latest one seen: wait for the new one.
    const auto name = sim::EncodeName(expected);
    const Bytes claimed(name.begin(), name.end());
    ASSERT_TRUE(WaitFor([&] {
        const auto claims = Claims();
        const auto it = claims.find(12);
        return it != claims.end() && it->second == claimed;
    }));
}

TEST_F(Nmea2000Gateway, FaultsOnDemandAreCountedByTheLibraryAndTrafficGoesOn)
{
    // Traffic is awaited first so the faults hit frames of a running stream. The counts are then
    // polled from the library until both reach what was injected.
    ASSERT_TRUE(WaitFor([&] { return receiver.N2K().size() >= 10; }));
    EXPECT_EQ(Control("badcrc 3"), "the next 3 frames carry a wrong checksum");
    EXPECT_EQ(Control("truncate 2"), "the next 2 frames are cut short");
    const auto get = reinterpret_cast<ZCommsGetStatistics_fn>(dlsym(dll.Module(), "ZCommsGetStatistics"));
    ASSERT_NE(get, nullptr);
    ZCommsStatistics_s stats{};
    ASSERT_TRUE(WaitFor([&] {
        get(receiverWrapper->Handle(), &stats);
        return stats.badChecksum >= 3 && stats.truncated >= 2;
    }));
    const size_t before = receiver.N2K().size();
    // Ten more messages after the faults show that the library kept reading.
    ASSERT_TRUE(WaitFor([&] { return receiver.N2K().size() > before + 10; }));
}

TEST_F(Nmea2000Gateway, TheLibrarysThreadEndsWhenTheGatewayGoesAway)
{
    // The fixture's open started the port's thread among others of the test; a reopen shows which it is.
    ASSERT_EQ(receiverWrapper->Close(), 0);
    // Only threads started during the reopen are recorded, so exactly one isolates the port's
    // thread from the rest of the test's threads.
    const std::set<pid_t> started =
        testing_support::ThreadsStartedBy([&] { EXPECT_EQ(receiverWrapper->Open(), 0); });
    ASSERT_EQ(started.size(), 1u);
    const size_t before = receiver.N2K().size();
    // New traffic proves that thread is reading before the simulator is stopped.
    ASSERT_TRUE(WaitFor([&] { return receiver.N2K().size() > before; }));
    StopSimulator();
    EXPECT_TRUE(WaitFor([&] { return !testing_support::ThreadRuns(*started.begin()); }))
        << "the port's thread lives on after the line is gone";
    // With the line gone, a command fails to write. Close still succeeds, and the loss of the line
    // is not counted as a read error.
    EXPECT_EQ(receiverWrapper->Command_GetOperatingMode(), ERR_COMMS_WRITE_FAILED);
    EXPECT_EQ(receiverWrapper->Close(), 0);
    EXPECT_EQ(receiver.ReadErrors(), 0);
}

}  // namespace
