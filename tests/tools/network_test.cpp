/*
 * Drives a simulated bus of six devices through VirtualGateway on a virtual clock and checks the
 * network behaviour the program relies on. The tests cover address claims at power-up and on
 * request, answers to ISO requests and negative acknowledgements, group-function commands and
 * field writes with their acknowledgements, address conflicts, message rates, the gateway's
 * receive filter, and time stamps with priorities. Each test builds its own gateway, advances the
 * clock so devices start, clears what was received, sends one or more frames and advances again.
 * It then inspects the decoded messages in arrival order, using Claims, Acknowledgements and
 * AnswerTo to pick out the relevant ones.
 */
#include "protocol/n2k_tables.h"
#include "tests/tools/sim_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using sim_test::VirtualGateway;

// A request names the wanted PGN in three payload bytes, low byte first, so {0x00, 0xEE, 0x00}
// asks for 0x00EE00 = 60928, the address claim.
constexpr uint32_t kIsoRequest = 59904;
constexpr uint32_t kAddressClaim = 60928;
constexpr uint32_t kGroupFunction = 126208;

// In mode 2 every bus message comes through.
VirtualGateway ReceiveAll()
{
    sim::SimulatorOptions options;
    // Product and configuration messages and full periodic traffic reach the program only in this
    // mode; ModeOneLetsOnlyTheReceiveListThrough shows the default passes only its receive list.
    options.gateway.mode = 2;
    return VirtualGateway(options);
}

// Maps each claiming source address to the first eight data bytes of its claim; a later claim from
// the same address overwrites the earlier one, so size() counts distinct claiming addresses, not
// claims.
std::map<uint8_t, std::array<uint8_t, 8>> Claims(const sim_test::Received& received)
{
    std::map<uint8_t, std::array<uint8_t, 8>> claims;
    for (const N2KMsg_s& m : received.MessagesOf(kAddressClaim)) {
        std::array<uint8_t, 8> name{};
        std::copy_n(m.data, 8, name.begin());
        claims[m.source] = name;
    }
    return claims;
}

TEST(Network, EveryDeviceClaimsItsAddressAtPowerUp)
{
    VirtualGateway g;
    // 100 ms of virtual time is enough for every power-up claim; later tests advance the same
    // amount before clearing.
    g.Advance(100);
    const auto claims = Claims(g.received);
    // One distinct claimed address per simulated device, six in all.
    ASSERT_EQ(claims.size(), 6u);
    for (const sim::SimDevice& device : g.simulator.Bus().Devices()) {
        ASSERT_TRUE(claims.contains(device.address)) << device.label;
        // The eight claim bytes must equal the device's NAME as sim::EncodeName encodes it.
        EXPECT_EQ(claims.at(device.address), sim::EncodeName(device.name)) << device.label;
    }
    // Claims are broadcasts to the global address 255.
    for (const N2KMsg_s& m : g.received.MessagesOf(kAddressClaim))
        EXPECT_EQ(m.destination, 255);
}

TEST(Network, AddressClaimRequestToAllIsAnsweredByEveryDeviceWithinTensOfMilliseconds)
{
    VirtualGateway g;
    g.Advance(100);
    g.received.Clear();
    // Asks for 60928, the address claim, from 255 so every device must answer.
    g.SendN2K(kIsoRequest, 255, {0x00, 0xEE, 0x00});
    // One-millisecond steps let answers arrive at the times the simulator gives them; 50 ms is the
    // whole budget.
    g.Advance(50, 1);
    EXPECT_EQ(Claims(g.received).size(), 6u);
}

TEST(Network, RequestToOneDeviceIsAnsweredByThatDeviceOnly)
{
    VirtualGateway g = ReceiveAll();
    g.received.Clear();
    // 0x01F014 = 126996, asked only of address 35.
    g.SendN2K(kIsoRequest, 35, {0x14, 0xF0, 0x01});
    g.Advance(50, 1);
    const auto products = g.received.MessagesOf(126996);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].source, 35);
    // The fast-packet message arrives whole, 134 bytes; the model text starts at byte 4 and "GX-10
    // GNSS Receiver" is 19 characters, so padding begins at byte 23.
    EXPECT_EQ(products[0].length, 134u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(products[0].data + 4), 19), "GX-10 GNSS Receiver");
    EXPECT_EQ(products[0].data[4 + 19], 0xFF);  // the model text is padded
}

TEST(Network, ConfigurationInformationHoldsThreeAsciiTexts)
{
    VirtualGateway g = ReceiveAll();
    g.received.Clear();
    // 0x01F016 = 126998, asked of address 12.
    g.SendN2K(kIsoRequest, 12, {0x16, 0xF0, 0x01});
    g.Advance(50, 1);
    const auto configs = g.received.MessagesOf(126998);
    ASSERT_EQ(configs.size(), 1u);
    const std::string text1 = "Under the chart table";
    const std::string text2 = "Aft of the mast, 1.2 m";
    const uint8_t* d = configs[0].data;
    // Each text starts with a length byte that counts its two header bytes, then 1, then the
    // characters: "Under the chart table" has 21 characters, so d[0] is 23.
    EXPECT_EQ(d[0], text1.size() + 2);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 2), text1.size()), text1);
    // The second text follows the first directly, at offset d[0], here 23.
    const uint8_t* second = d + d[0];
    EXPECT_EQ(second[0], text2.size() + 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second + 2), text2.size()), text2);
}

TEST(Network, RequestForAPgnTheDeviceDoesNotSendIsRefusedWithANegativeAcknowledgement)
{
    VirtualGateway g = ReceiveAll();
    g.received.Clear();
    // 0x01FD02 = 130306.
    g.SendN2K(kIsoRequest, 40, {0x02, 0xFD, 0x01});  // wind data, from the depth sounder
    g.Advance(50, 1);
    const auto naks = g.received.MessagesOf(59392);
    ASSERT_EQ(naks.size(), 1u);
    EXPECT_EQ(naks[0].source, 40);
    // The refusal goes to address 1, not to the source 255 that ProgramMessage puts on the
    // request.
    EXPECT_EQ(naks[0].destination, 1);
    // Control byte 1, and bytes 5 to 7 repeat the refused PGN low byte first.
    EXPECT_EQ(naks[0].data[0], 1);
    EXPECT_EQ(naks[0].data[5] | naks[0].data[6] << 8 | naks[0].data[7] << 16, 130306);
}

TEST(Network, RequestForAPgnTheDeviceSendsGetsItAtOnce)
{
    VirtualGateway g = ReceiveAll();
    // Two seconds let the depth sounder's periodic traffic get going before the request.
    g.Advance(2000);
    g.received.Clear();
    // 0x01F50B = 128267.
    g.SendN2K(kIsoRequest, 40, {0x0B, 0xF5, 0x01});  // water depth
    // The answer must come within 20 ms, far less than the one-second interval the rates test
    // shows for this PGN from address 40.
    g.Advance(20, 1);
    EXPECT_EQ(g.received.MessagesOf(128267).size(), 1u);
}

// Keeps group-function messages whose function byte is 2; the tests send commands with 1 and field
// writes with 5.
std::vector<N2KMsg_s> Acknowledgements(const sim_test::Received& received)
{
    std::vector<N2KMsg_s> acks;
    for (const N2KMsg_s& m : received.MessagesOf(kGroupFunction))
        if (m.data[0] == 2)
            acks.push_back(m);
    return acks;
}

// The acknowledgements of a group-function message the program sends to a device, after the
// devices have claimed their addresses.
std::vector<N2KMsg_s> AnswerTo(VirtualGateway& g, uint8_t destination, std::vector<uint8_t> data, uint8_t priority = 7)
{
    // The 100 ms lets the power-up claims finish, so after Clear only traffic caused by the
    // command remains.
    g.Advance(100);
    g.received.Clear();
    g.SendN2K(kGroupFunction, destination, std::move(data), priority);
    g.Advance(50, 1);
    return Acknowledgements(g.received);
}

TEST(Network, DeviceInstanceCommandIsAcknowledgedAppliedAndClaimedAgain)
{
    VirtualGateway g;
    // Command (1) for 0x00EE00 = 60928 with two parameter pairs, field 3 set to 3 and field 4 set
    // to 5.
    const auto acks = AnswerTo(g, 12, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x02, 0x03, 0x03, 0x04, 0x05});
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].source, 12);
    EXPECT_EQ(acks[0].destination, 1);
    // The acknowledgement repeats the PGN, a PGN error byte of 0, the parameter count 2 and 0 for
    // the parameter errors; one-parameter acknowledgements below carry 0xF0 instead.
    EXPECT_EQ(std::vector<uint8_t>(acks[0].data, acks[0].data + 7), (std::vector<uint8_t>{2, 0x00, 0xEE, 0x00, 0, 2, 0}));
    const auto claims = Claims(g.received);
    ASSERT_TRUE(claims.contains(12));
    // 0x2B is 5 × 8 + 3: both written values end up combined in deviceInstance.
    EXPECT_EQ(g.simulator.Bus().Devices()[0].name.deviceInstance, 0x2B);
    // The new claim carries the NAME with that instance.
    EXPECT_EQ(claims.at(12), sim::EncodeName(g.simulator.Bus().Devices()[0].name));
    // The acknowledgement comes before the new claim.
    EXPECT_EQ(g.received.n2k.front().pgn, kGroupFunction);
}

TEST(Network, SystemInstanceCommandIsAcknowledgedWithOneParameter)
{
    VirtualGateway g;
    // One parameter, field 8 set to 9, on the device at 35, which is Devices()[1].
    const auto acks = AnswerTo(g, 35, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x01, 0x08, 0x09});
    ASSERT_EQ(acks.size(), 1u);
    // The count of 1 is repeated, and the error nibble 0 sits in 0xF0.
    EXPECT_EQ(acks[0].data[5], 1);
    EXPECT_EQ(acks[0].data[6], 0xF0);
    EXPECT_EQ(g.simulator.Bus().Devices()[1].name.systemInstance, 9);
}

TEST(Network, OutOfRangeInstanceIsRefusedInTheAcknowledgementAndNotApplied)
{
    VirtualGateway g;
    // The same field with 0x10 = 16 instead of the accepted 9.
    const auto acks = AnswerTo(g, 35, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x01, 0x08, 0x10});
    ASSERT_EQ(acks.size(), 1u);
    // Error nibble 3; the instance stays 0 and, with nothing applied, no new address claim
    // follows.
    EXPECT_EQ(acks[0].data[6], 0xF3);
    EXPECT_EQ(g.simulator.Bus().Devices()[1].name.systemInstance, 0);
    EXPECT_TRUE(Claims(g.received).empty());
}

TEST(Network, InstallationDescriptionCommandIsAcknowledgedAndTheNewTextSent)
{
    VirtualGateway g;
    // Command for 0x01F016 = 126998 at 51: field 2 gets a text coded as configuration texts are,
    // length 7 = 5 + 2, then 1, then "Bilge".
    const auto acks = AnswerTo(g, 51, {0x01, 0x16, 0xF0, 0x01, 0xF8, 0x01, 0x02, 0x07, 0x01, 'B', 'i', 'l', 'g', 'e'});
    ASSERT_EQ(acks.size(), 1u);
    // Bytes 1 to 3 of the acknowledgement carry the commanded PGN, low byte first.
    EXPECT_EQ(acks[0].data[1] | acks[0].data[2] << 8 | acks[0].data[3] << 16, 126998);
    EXPECT_EQ(acks[0].data[6], 0xF0);
    EXPECT_EQ(g.simulator.Bus().Devices()[3].config.installation2, "Bilge");
    // The changed configuration is sent out once by itself.
    ASSERT_EQ(g.received.MessagesOf(126998).size(), 1u);
}

TEST(Network, ManufacturerTextCannotBeWritten)
{
    // Sent at time 0, without the warm-up the other commands use.
    VirtualGateway g;
    g.received.Clear();
    // Field 3 instead of field 2, with the one-character text "X", length 3 = 1 + 2.
    g.SendN2K(kGroupFunction, 51, {0x01, 0x16, 0xF0, 0x01, 0xF8, 0x01, 0x03, 0x03, 0x01, 'X'});
    g.Advance(50, 1);
    const auto acks = Acknowledgements(g.received);
    ASSERT_EQ(acks.size(), 1u);
    // Error nibble 4 marks the field as not writable.
    EXPECT_EQ(acks[0].data[6], 0xF4);
}

TEST(Network, WriteFieldsChangesTheDataInstanceOfLaterMessages)
{
    VirtualGateway g = ReceiveAll();
    // A second of traffic first, so messages after the write can be told apart by time stamp.
    g.Advance(1000);
    g.received.Clear();
    // Engine 0 of the engine gateway becomes engine 2.
    g.SendN2K(kGroupFunction, 51, {5, 0x00, 0xF2, 0x01, 0xFF, 1, 1, 1, 0, 1, 2}, 3);
    // A full second so both engines send again after the acknowledgement.
    g.Advance(1000, 1);
    const auto acks = Acknowledgements(g.received);
    ASSERT_EQ(acks.size(), 1u);
    // Write fields (5) for 0x01F200 = 127488; the acknowledgement names that PGN with PGN error 0
    // and parameter nibble 0.
    EXPECT_EQ(acks[0].data[1] | acks[0].data[2] << 8 | acks[0].data[3] << 16, 127488);
    EXPECT_EQ(acks[0].data[4], 0);
    EXPECT_EQ(acks[0].data[6], 0xF0);
    std::set<uint8_t> instances;
    // Only messages stamped after the acknowledgement count, so earlier ones with instance 0 are
    // excluded; the other engine keeps instance 1.
    for (const N2KMsg_s& m : g.received.MessagesOf(127488))
        if (m.timeStamp > acks[0].timeStamp)
            instances.insert(m.data[0]);
    EXPECT_EQ(instances, (std::set<uint8_t>{1, 2}));
}

TEST(Network, WriteFieldsWithoutAMatchingInstanceIsRefused)
{
    VirtualGateway g;
    g.received.Clear();
    // Selection value 7 at the engine gateway, while the compass below gets the selection 0 that
    // works at 51.
    g.SendN2K(kGroupFunction, 51, {5, 0x00, 0xF2, 0x01, 0xFF, 1, 1, 1, 7, 1, 2}, 3);
    g.SendN2K(kGroupFunction, 12, {5, 0x00, 0xF2, 0x01, 0xFF, 1, 1, 1, 0, 1, 2}, 3);
    g.Advance(50, 1);
    const auto acks = Acknowledgements(g.received);
    // The compass's answer comes first, though its write was sent second.
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0].source, 12);
    EXPECT_EQ(acks[0].data[4], 1);  // the compass sends no engine data
    EXPECT_EQ(acks[1].source, 51);
    // A selection that matches no engine instance gives parameter error 3.
    EXPECT_EQ(acks[1].data[6], 0xF3);
}

// The second tank of the engine gateway is instance 1 with fluid type 1: its first byte is 0x11.
TEST(Network, WriteFieldsSelectsAndWritesOnlyTheFluidInstanceBits)
{
    struct Case {
        const char* name;
        uint8_t selection;
        uint8_t newValue;
        uint8_t ackError;                 // the parameter's error nibble
        std::set<uint8_t> firstBytesAfter;  // of both tanks' later messages
    };
    // The selection is compared with the four-bit instance field alone, so the whole byte 0x11
    // finds no tank, and 16 does not fit in four bits.
    const Case cases[] = {
        {"instance 1 becomes 5, its fluid type stays", 1, 5, 0x0, {0x00, 0x15}},
        {"the whole byte matches no tank", 0x11, 5, 0x3, {0x00, 0x11}},
        {"a value wider than the four-bit field is refused", 1, 16, 0x3, {0x00, 0x11}},
    };
    for (const Case& c : cases) {
        // A fresh gateway per case, since a successful write changes the simulator for any case
        // after it.
        VirtualGateway g = ReceiveAll();
        g.Advance(1000);
        g.received.Clear();
        // 0x01F211 = 127505; byte 8 selects by the current value of field 1 and byte 10 is its new
        // value.
        g.SendN2K(kGroupFunction, 51, {5, 0x11, 0xF2, 0x01, 0xFF, 1, 1, 1, c.selection, 1, c.newValue}, 3);
        // Six seconds so both tanks, at 8 messages per 10 s, send again after the acknowledgement.
        g.Advance(6000, 1);
        const auto acks = Acknowledgements(g.received);
        ASSERT_EQ(acks.size(), 1u) << c.name;
        EXPECT_EQ(acks[0].data[6], 0xF0 | c.ackError) << c.name;
        std::set<uint8_t> firstBytes;
        for (const N2KMsg_s& m : g.received.MessagesOf(127505))
            if (m.timeStamp > acks[0].timeStamp)
                firstBytes.insert(m.data[0]);
        // The first tank stays 0x00; the second becomes 0x15 only when the low four bits took 5,
        // else it stays 0x11.
        EXPECT_EQ(firstBytes, c.firstBytesAfter) << c.name;
    }
}

TEST(Network, AddressConflictEndsWithBothDevicesOnDifferentAddresses)
{
    VirtualGateway g;
    g.Advance(100);
    g.received.Clear();
    // Makes the display claim address 12 and returns a text describing what was done.
    const std::string what = g.simulator.Control("conflict", g.now);
    g.Advance(50, 1);
    const auto claims = g.received.MessagesOf(kAddressClaim);
    // Exactly three claims in 50 ms: the conflicting one, the winner's repeat and the loser's
    // claim elsewhere.
    ASSERT_EQ(claims.size(), 3u);
    EXPECT_EQ(claims[0].source, 12);  // the display claims the compass's address
    EXPECT_EQ(claims[1].source, 12);  // the winner holds it
    EXPECT_NE(claims[2].source, 12);  // the loser moves
    const auto& devices = g.simulator.Bus().Devices();
    // The first and last listed devices end on different addresses.
    EXPECT_NE(devices.front().address, devices.back().address);
    EXPECT_NE(what.find("claims address 12"), std::string::npos);
}

// The expected count of one PGN from one source in ten seconds of virtual time: 100 is ten per
// second.
struct RateCase {
    uint32_t pgn;
    uint8_t source;
    size_t perTenSeconds;
};

TEST(Network, TrafficRunsAtTheDevicesRates)
{
    VirtualGateway g = ReceiveAll();
    // One second first, so every periodic sender is under way and the counted window is a steady
    // ten seconds.
    g.Advance(1000);
    g.received.Clear();
    g.Advance(10'000);
    const RateCase cases[] = {{127250, 12, 100}, {127251, 12, 100}, {127257, 12, 10}, {129025, 35, 100},
                              {129026, 35, 40},  {129029, 35, 10},  {129540, 35, 10}, {128267, 40, 10},
                              {130310, 40, 20},  {127488, 51, 200}, {127489, 51, 40}, {127505, 51, 8},
                              {130306, 105, 100}};
    for (const RateCase& c : cases) {
        size_t count = 0;
        for (const N2KMsg_s& m : g.received.MessagesOf(c.pgn))
            count += m.source == c.source;
        EXPECT_EQ(count, c.perTenSeconds) << c.pgn;
    }
    // Fast-packet messages travel whole.
    EXPECT_EQ(g.received.MessagesOf(129029).front().length, 43u);
    // 3 header bytes plus 12 entries of 12 bytes = 147; byte 2 holds the entry count 12.
    EXPECT_EQ(g.received.MessagesOf(129540).front().length, 3u + 12 * 12);
    EXPECT_EQ(g.received.MessagesOf(129540).front().data[2], 12);
}

TEST(Network, ModeOneLetsOnlyTheReceiveListThrough)
{
    VirtualGateway g;
    // Default options, so the gateway filters by its receive list.
    g.Advance(5000);
    std::set<uint32_t> pgns;
    for (const N2KMsg_s& m : g.received.n2k)
        pgns.insert(m.pgn);
    EXPECT_TRUE(pgns.contains(127250));
    EXPECT_TRUE(pgns.contains(129029));
    // Both are sent on the bus, as the rates test shows, but are not let through.
    EXPECT_FALSE(pgns.contains(129540));
    EXPECT_FALSE(pgns.contains(127257));
    // Every PGN that got through must be on the active list, and the filtered counter shows others
    // were held back.
    for (uint32_t pgn : pgns)
        EXPECT_TRUE(g.simulator.Gateway().ActiveRxList().contains(pgn)) << pgn;
    EXPECT_GT(g.simulator.Counters().framesFiltered, 0u);

    // Switching to mode 2 by command lets 129540 through from then on.
    g.Send(gateway::Command::SetOperatingMode, {2, 0});
    g.received.Clear();
    g.Advance(2000);
    EXPECT_FALSE(g.received.MessagesOf(129540).empty());
}

TEST(Network, MessagesCarryTheGatewayClockAndTheirDefinitionsPriority)
{
    VirtualGateway g = ReceiveAll();
    g.Advance(3000);
    uint32_t last = 0;
    // Time stamps never go backwards, and each priority equals the one in the PGN table.
    for (const N2KMsg_s& m : g.received.n2k) {
        EXPECT_GE(m.timeStamp, last);
        last = m.timeStamp;
        const PGNDef_s* def = FindPGNDef(m.pgn);
        ASSERT_NE(def, nullptr) << m.pgn;
        EXPECT_EQ(m.priority, def->priority) << m.pgn;
    }
    // After 3000 ms the last stamp is above 2900, so stamps follow the virtual clock in
    // milliseconds.
    EXPECT_GT(last, 2900u);
}

}  // namespace
