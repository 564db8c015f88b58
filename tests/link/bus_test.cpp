/*
 * Tests the bus model, which keeps a table of nodes keyed by source address and is fed by messages
 * fired through a CDevice's decode events. Address claims (PGN 60928) add, move, replace or update
 * entries. Each change fires NodeAdded, NodeRemoved, AddressClaimed or an instance-change event in
 * a fixed order. Product (126996) and configuration (126998) messages are read only within their
 * declared length and are stored on a known entry. Gateway records from CanConfig and CanInfo fill
 * the gateway's entry, and acknowledgements in 126208 become events. A DeviceJournal writes every
 * event as a text line, and the tests compare those lines.
 */
#include "link/model/bus.h"

#include "tests/link/device_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_link::DeviceJournal;
using testing_link::Journal;
using Bytes = std::vector<uint8_t>;

// Builds the message from zeroed storage, so every byte past the data reads 0. The declared length
// is taken as given and may differ from the data's size. This lets a test declare a message
// shorter than the bytes it carries. Data longer than the buffer is cut to sizeof m.data.
N2KMsg_s Message(uint32_t pgn, uint8_t source, const Bytes& data, uint32_t length)
{
    N2KMsg_s m;
    std::memset(&m, 0, sizeof m);
    m.pgn = pgn;
    m.priority = 6;
    m.source = source;
    m.destination = 255;
    m.length = length;
    if (!data.empty())
        std::memcpy(m.data, data.data(), std::min<size_t>(data.size(), sizeof m.data));
    return m;
}

// Declares exactly as many bytes as the data holds.
N2KMsg_s Message(uint32_t pgn, uint8_t source, const Bytes& data)
{
    return Message(pgn, source, data, static_cast<uint32_t>(data.size()));
}

// NAME A: unique 0x12345, manufacturer 137, device instance 2/5, function 130, class 25, system
// instance 3, industry group 4. B is another device.
const Bytes kA = {0x45, 0x23, 0x21, 0x11, 0x2A, 0x82, 0x33, 0xC3};
const Bytes kB = {0x21, 0x43, 0x65, 0x22, 0x00, 0x8C, 0x51, 0xC0};
// Expected text of kA. The unique number is the low 21 bits of bytes 0–2 read little-endian:
// 0x212345 becomes 0x12345 = 74565. The manufacturer is the top three bits of byte 2 plus byte 3
// times 8: 1 + 0x11·8 = 137. Byte 4 (0x2A) gives the lower instance 2 from its low three bits and
// the upper instance 5 from the rest.
const std::string kAText = "u74565 m137 di2/5 f130 c25 si3 ig4";
// Expected text of kB. 0x654321 cut to 21 bits is 0x54321 = 344865, and byte 4 of 0 gives di0/0.
const std::string kBText = "u344865 m275 di0/0 f140 c40 si0 ig4";

// Returns a changed copy, so the constants stay untouched. For example, With(kA, 4, 0x29) keeps
// upper instance 5 but sets the lower instance to 1, the low three bits of 0x29.
Bytes With(Bytes name, size_t index, uint8_t value)
{
    name[index] = value;
    return name;
}

// Members are built in declaration order: the bus takes the device, and the journal takes both.
// Reordering them would hand out objects that are not built yet.
class BusTest : public ::testing::Test {
protected:
    // Fires the claim as though the device had decoded it from the wire. The eight NAME bytes are
    // the message's data.
    void Claim(uint8_t source, const Bytes& name)
    {
        auto m = Message(60928, source, name);
        device.m_decodeEvents.N2KRx.Fire(m);
    }
    void Send(N2KMsg_s m) { device.m_decodeEvents.N2KRx.Fire(m); }
    // The bus model's events, without the device's re-fired messages.
    Journal BusLines()
    {
        Journal out;
        // Take empties the journal, so each call sees only the lines written since the last one.
        for (std::string& line : journal.Take()) {
            // rfind at position 0 is a starts-with test; it drops the device's re-fired raw
            // messages.
            if (line.rfind("N2KMessage(", 0) != 0)
                out.push_back(std::move(line));
        }
        return out;
    }
    // Lists addresses in the table's iteration order. The expected lists throughout take that
    // order to be ascending.
    std::vector<uint8_t> Addresses() const
    {
        std::vector<uint8_t> a;
        for (const auto& [address, node] : bus.nodes)
            a.push_back(address);
        return a;
    }

    CDevice device;
    CBus bus{&device};
    DeviceJournal journal{device, &bus};
};

// One claim scenario: the claims made first, the claim under test, the bus lines it must fire and
// the addresses left afterwards.
struct ClaimCase {
    const char* name;
    std::vector<std::pair<uint8_t, Bytes>> before;
    uint8_t source;
    Bytes claim;
    Journal events;
    std::vector<uint8_t> addresses;
};

// Lets gtest print a failing case by its name alone instead of dumping its bytes.
void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class BusClaimTest : public BusTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(BusClaimTest, ClaimFiresItsEventsInOrder)
{
    const ClaimCase& c = GetParam();
    for (const auto& [source, name] : c.before)
        Claim(source, name);
    // Discards the lines from the setup claims, so only the claim under test is compared.
    journal.Take();
    Claim(c.source, c.claim);
    EXPECT_EQ(BusLines(), c.events);
    EXPECT_EQ(Addresses(), c.addresses);
}

// A known NAME at a new address fires the old entry's removal before the new one is added.
// Claiming an address held by another device removes the target entry first (10), then the
// claimer's old one (11). Byte 4 values 0x2E and 0x28 give lower instances 6 and 0, and byte 7
// 0xE3 gives industry group (0xE3 >> 4) & 7 = 6. Sources 254 and 255 never become entries.
INSTANTIATE_TEST_SUITE_P(
    Claims, BusClaimTest,
    ::testing::Values(
        ClaimCase{"FirstClaimAddsTheDevice", {}, 10, kA, {"NodeAdded(10)", "AddressClaimed(10, " + kAText + ")"}, {10}},
        ClaimCase{"SameNAMEAgainFiresNothing", {{10, kA}}, 10, kA, {}, {10}},
        ClaimCase{"OtherDeviceInstanceIsAChange", {{10, kA}}, 10, With(kA, 4, 0x29), {"DeviceInstanceChanged(10)"}, {10}},
        ClaimCase{"OtherDeviceAndSystemInstanceAreTwoChanges",
                  {{10, kA}}, 10, With(With(kA, 4, 0x29), 7, 0xC9),
                  {"DeviceInstanceChanged(10)", "SystemInstanceChanged(10)"}, {10}},
        ClaimCase{"SameDeviceAtANewAddressMoves",
                  {{10, kA}}, 11, kA,
                  {"NodeRemoved(10)", "NodeAdded(11)", "AddressClaimed(11, " + kAText + ")"}, {11}},
        ClaimCase{"OtherDeviceAtATakenAddressReplacesIt",
                  {{10, kA}}, 10, kB,
                  {"NodeRemoved(10)", "NodeAdded(10)", "AddressClaimed(10, " + kBText + ")"}, {10}},
        ClaimCase{"MovingOntoAnotherDevicesAddressRemovesBoth",
                  {{10, kB}, {11, kA}}, 10, kA,
                  {"NodeRemoved(10)", "NodeRemoved(11)", "NodeAdded(10)", "AddressClaimed(10, " + kAText + ")"}, {10}},
        ClaimCase{"UniqueNumberOfAllOnesIsKept", {}, 10, {0xFF, 0xFF, 0x3F, 0x11, 0x2A, 0x82, 0x33, 0xC3},
                  {"NodeAdded(10)", "AddressClaimed(10, u2097151 m137 di2/5 f130 c25 si3 ig4)"}, {10}},
        ClaimCase{"DeviceInstanceSixIsKept", {}, 10, With(kA, 4, 0x2E),
                  {"NodeAdded(10)", "AddressClaimed(10, u74565 m137 di6/5 f130 c25 si3 ig4)"}, {10}},
        ClaimCase{"IndustryGroupSixIsKept", {}, 10, With(kA, 7, 0xE3),
                  {"NodeAdded(10)", "AddressClaimed(10, u74565 m137 di2/5 f130 c25 si3 ig6)"}, {10}},
        ClaimCase{"ChangeBetweenInstanceSixAndZeroIsSeen", {{10, With(kA, 4, 0x2E)}}, 10, With(kA, 4, 0x28),
                  {"DeviceInstanceChanged(10)"}, {10}},
        ClaimCase{"ClaimFromSource254IsNotADevice", {}, 254, kA, {}, {}},
        ClaimCase{"ClaimFromSource255IsNotADevice", {}, 255, kA, {}, {}}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// A claim that changes only instances updates the entry in place. With byte 4 at 0x29 and byte 7
// at 0xC9, the lower instance becomes 1 and the system instance 9, while the industry group stays
// 4. The product received earlier remains valid.
TEST_F(BusTest, InstanceChangesUpdateTheEntryButKeepItsInformation)
{
    Claim(10, kA);
    // 134 bytes make a full product message: four numeric bytes, four 32-byte texts and two more
    // bytes, as ProductBytes lays them out.
    auto product = Message(126996, 10, Bytes(134, 0x41));
    Send(product);
    Claim(10, With(With(kA, 4, 0x29), 7, 0xC9));
    const sNodeInformation* node = bus.FindNode(10);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name.deviceInstanceLower, 1);
    EXPECT_EQ(node->name.systemInstance, 9);
    EXPECT_EQ(node->name.industryGroup, 4);
    EXPECT_EQ(node->productValid, 1);
}

// A different NAME at the same address rebuilds the entry rather than patching it. The new device
// therefore starts with no product, no configuration and an empty model ID.
TEST_F(BusTest, ReplacingDeviceStartsWithoutProductOrConfiguration)
{
    Claim(10, kA);
    Send(Message(126996, 10, Bytes(134, 0x41)));
    // The length byte 5 counts itself, the control byte and the three characters.
    Send(Message(126998, 10, {5, 1, 'a', 'b', 'c'}));
    Claim(10, kB);
    const sNodeInformation* node = bus.FindNode(10);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->nameValid, 1);
    EXPECT_EQ(node->productValid, 0);
    EXPECT_EQ(node->configurationValid, 0);
    EXPECT_EQ(node->product.modelId, "");
    EXPECT_EQ(node->configuration.present[0], 0);
}

// A device's product information (model ID of the given letter) and one configuration text.
struct Known {
    uint8_t address;
    const Bytes& name;
    char letter;
};

class BusKnownDevicesTest : public BusTest {
protected:
    // Every product byte is the letter, so the model ID starts with it. The configuration carries
    // the letter as its first text. Both can then be traced back to the device after it moves.
    void Learn(const Known& k)
    {
        Claim(k.address, k.name);
        Send(Message(126996, k.address, Bytes(134, static_cast<uint8_t>(k.letter))));
        // The length 3 covers the length byte, the control byte and one character, so only the
        // first text is set.
        Send(Message(126998, k.address, {3, 1, static_cast<uint8_t>(k.letter)}));
    }
    // "letter at address", or "fresh at address" for an entry without product or configuration.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (const auto& [address, node] : bus.nodes) {
            const std::string where = " at " + std::to_string(address);
            // An entry holding only one of the two falls through to the check below and fails it.
            if (node.productValid == 0 && node.configurationValid == 0) {
                out.push_back("fresh" + where);
                continue;
            }
            const std::string model = node.product.modelId.substr(0, 1);
            EXPECT_EQ(testing_link::ConfigurationTextOf(node.configuration), "1,0,0 '" + model + "' '' ''");
            out.push_back(model + where);
        }
        return out;
    }
};

// Each case starts with A at 10 and B at 11, both with their information. A device pushed out by a
// conflict is remembered by its NAME, so a later claim by that NAME gets its product and
// configuration back. In the first case, B at 10 removes both entries, A reclaims 10 and B
// reappears at 12. Changing byte 0 of kA gives a new unique number, so that device starts fresh.
TEST_F(BusKnownDevicesTest, KnownDevicesKeepTheirInformationThroughAnAddressConflict)
{
    const struct {
        const char* name;
        std::vector<std::pair<uint8_t, Bytes>> claims;
        std::vector<std::string> entries;
    } cases[] = {
        {"the intruder loses and moves on", {{10, kB}, {10, kA}, {12, kB}}, {"A at 10", "B at 12"}},
        {"the intruder wins and the other moves", {{10, kB}, {12, kA}}, {"B at 10", "A at 12"}},
        {"a device moves to a free address", {{12, kA}}, {"B at 11", "A at 12"}},
        {"a new device takes an address", {{10, With(kA, 0, 0x46)}}, {"fresh at 10", "B at 11"}},
        {"a new device takes an address and the old one comes back",
         {{10, With(kA, 0, 0x46)}, {12, kA}}, {"fresh at 10", "B at 11", "A at 12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and learns A and B again.
        bus.nodes.clear();
        Learn({10, kA, 'A'});
        Learn({11, kB, 'B'});
        for (const auto& [address, name] : c.claims)
            Claim(address, name);
        EXPECT_EQ(Entries(), c.entries);
    }
}

// A is pushed out by B and remembered, but the port close forgets it. A's later claim at 12
// therefore starts fresh.
TEST_F(BusKnownDevicesTest, DevicesPushedOutAreForgottenWhenThePortCloses)
{
    Learn({10, kA, 'A'});
    Claim(10, kB);
    device.m_portEvents.Closed.Fire();
    Claim(12, kA);
    EXPECT_EQ(Entries(), std::vector<std::string>{"fresh at 12"});
}

// operator[] default-builds an entry whose NAME is not valid. Such an entry never matches a claim,
// so the claim replaces it with full removal and addition events.
TEST_F(BusTest, EntryWithoutAValidNAMECountsAsAnotherDevice)
{
    bus.nodes[10];  // as a view's careless look-up would leave it
    journal.Take();
    Claim(10, Bytes(8, 0));
    EXPECT_EQ(BusLines(), (Journal{"NodeRemoved(10)", "NodeAdded(10)", "AddressClaimed(10, u0 m0 di0/0 f0 c0 si0 ig0)"}));
    EXPECT_EQ(bus.FindNode(10)->nameValid, 1);
}

// The declared length of 7 decides, even though eight NAME bytes sit in the buffer.
TEST_F(BusTest, ClaimShorterThanANAMEIsNotProcessed)
{
    Send(Message(60928, 10, kA, 7));
    EXPECT_TRUE(BusLines().empty());
    EXPECT_TRUE(bus.nodes.empty());
}

// FindNode must not go through operator[], or a miss would leave an entry behind.
TEST_F(BusTest, LookUpNeverAddsAnEntry)
{
    EXPECT_EQ(bus.FindNode(42), nullptr);
    EXPECT_TRUE(bus.nodes.empty());
}

// Checks journal.lines rather than BusLines, so neither bus events nor raw messages may appear on
// close.
TEST_F(BusTest, ClosingThePortEmptiesTheTableSilently)
{
    Claim(10, kA);
    Claim(11, kB);
    journal.Take();
    device.m_portEvents.Closed.Fire();
    EXPECT_TRUE(bus.nodes.empty());
    EXPECT_TRUE(journal.lines.empty());
}

// ForgetNodes fires NodeRemoved for each entry in ascending address order. It empties the table
// only afterwards, so each handler can still look up the entry being removed.
TEST_F(BusTest, ForgettingTheDevicesTellsTheRemovalOfEachWhileItsEntryIsStillThere)
{
    Claim(11, kB);
    Claim(10, kA);
    journal.Take();
    std::vector<std::string> seen;
    ScopedConnections told;
    // The handler returns an int because the event's delegates do.
    told.Connect(bus.NodeRemoved, [&](unsigned char address) {
        seen.push_back(std::to_string(address) + (bus.FindNode(address) != nullptr ? " known" : " gone"));
        return 0;
    });
    bus.ForgetNodes();
    EXPECT_TRUE(bus.nodes.empty());
    EXPECT_EQ(BusLines(), (Journal{"NodeRemoved(10)", "NodeRemoved(11)"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"10 known", "11 known"}));
}

TEST_F(BusTest, MessagesOfOtherPGNsAreIgnored)
{
    // 61183 is 60928 + 255. The bus matches the PGN value exactly, so this claim is not taken,
    // though the device still re-fires both messages.
    Send(Message(60928 + 255, 10, kA));  // an address claim not delivered in its PGN's own form
    Send(Message(127250, 10, kA));
    EXPECT_EQ(journal.lines, (Journal{"N2KMessage(61183)", "N2KMessage(127250)"}));
    EXPECT_TRUE(bus.nodes.empty());
}

// 126996 as a device sends it: texts padded with 0xFF, zeros or blanks, one with a byte above 0x7F.
Bytes ProductBytes()
{
    // Bytes 0–1 read little-endian give 0x0834 = 2100, and bytes 2–3 give 0x04D2 = 1234. The four
    // texts follow at 4, 36, 68 and 100, then byte 132 = 1 and byte 133 = 2, for 134 bytes in all.
    Bytes d = {0x34, 0x08, 0xD2, 0x04};
    // Pads each text to 32 bytes; a longer string would overrun t.
    auto text = [&](const std::string& s, uint8_t pad) {
        Bytes t(32, pad);
        std::memcpy(t.data(), s.data(), s.size());
        d.insert(d.end(), t.begin(), t.end());
    };
    text("GW-1", 0xFF);
    text("1.0.2", 0x00);
    text("A", ' ');
    // The 0xB0 byte ends the text, so the trailing X is never read.
    text("SN123\xB0X", 0xFF);
    d.push_back(1);
    d.push_back(2);
    return d;
}

// Trailing 0xFF and 0x00 padding is trimmed, but blanks are kept, giving A plus 31 spaces.
// BusProduct is written before the device re-fires the raw message.
TEST_F(BusTest, ProductInformationTakesEveryFieldFromTheMessage)
{
    Claim(10, kA);
    journal.Take();
    Send(Message(126996, 10, ProductBytes()));
    const std::string expected = "db2100 pc1234 cl1 le2 'GW-1' '1.0.2' 'A" + std::string(31, ' ') + "' 'SN123'";
    EXPECT_EQ(journal.lines, (Journal{"BusProduct(10, " + expected + ")", "N2KMessage(126996)"}));
    EXPECT_EQ(bus.FindNode(10)->productValid, 1);
    EXPECT_EQ(testing_link::ProductText(bus.FindNode(10)->product), expected);
}

// The product event fires for any sender, but only a known address gets it stored.
TEST_F(BusTest, ProductInformationForAnUnknownAddressIsReportedButNotStored)
{
    Send(Message(126996, 12, ProductBytes()));
    ASSERT_EQ(journal.lines.size(), 2u);
    EXPECT_EQ(journal.lines[0].rfind("BusProduct(12, db2100", 0), 0u);
    EXPECT_TRUE(bus.nodes.empty());
}

// 0xFF and 0xFE in bytes 132 and 133 are read as not available and stay 0.
TEST_F(BusTest, ProductInformationNumbersNotAvailableStayZero)
{
    Bytes d = ProductBytes();
    d[132] = 0xFF;
    d[133] = 0xFE;
    Send(Message(126996, 12, d));
    EXPECT_EQ(journal.lines[0].rfind("BusProduct(12, db2100 pc1234 cl0 le0", 0), 0u);
}

TEST_F(BusTest, ShortProductInformationIsReadOnlyAsFarAsItsData)
{
    // A length of 40 covers the four number bytes, the first text (bytes 4–35) and four bytes of
    // the second (36–39), hence '1.0.'. Bytes 132–133 lie beyond it and read as 0 despite being in
    // the buffer.
    N2KMsg_s m = Message(126996, 12, ProductBytes(), 40);  // the buffer behind the data holds the rest
    Send(m);
    EXPECT_EQ(journal.lines[0], "BusProduct(12, db2100 pc1234 cl0 le0 'GW-1' '1.0.' '' '')");
}

// One configuration parse: the data, the length it declares and the expected flags and texts.
struct ConfigurationCase {
    const char* name;
    Bytes data;
    uint32_t length;
    std::string expected;
};

void PrintTo(const ConfigurationCase& c, std::ostream* os) { *os << c.name; }

class BusConfigurationTest : public BusTest, public ::testing::WithParamInterface<ConfigurationCase> {};

TEST_P(BusConfigurationTest, ConfigurationTextsAreReadWithinTheData)
{
    const ConfigurationCase& c = GetParam();
    // Address 10 has no entry here, so exactly two lines are expected: the bus event and the raw
    // message.
    Send(Message(126998, 10, c.data, c.length));
    ASSERT_EQ(journal.lines.size(), 2u);
    EXPECT_EQ(journal.lines[0], "BusConfiguration(10, " + c.expected + ")");
}

// The length byte counts itself and the control byte, so Text("xyz") is {5, 1, 'x', 'y', 'z'}.
// Tests pass control 0 for a text that is not ASCII.
Bytes Text(const std::string& s, uint8_t control = 1)
{
    Bytes d(s.size() + 2);
    d[0] = static_cast<uint8_t>(s.size() + 2);
    d[1] = control;
    std::copy(s.begin(), s.end(), d.begin() + 2);
    return d;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes d;
    for (const Bytes& p : parts)
        d.insert(d.end(), p.begin(), p.end());
    return d;
}

// 2 + 10 + 5 = 17 bytes; the empty first text still counts as present.
const Bytes kThree = Join({Text(""), Text("ABCDEFGH"), Text("xyz")});
// 102 + 6 = 108 bytes. The first length byte, 102, still fits in a uint8_t.
const Bytes kLong = Join({Text(std::string(100, 'L')), Text("next")});

// Expected strings give three present flags, then three texts. TextRunningPast: the second field
// starts at 3 and declares 7 bytes, ending at 10, past the length of 6. FieldsBeyond: the length
// of 6 holds two 3-byte fields exactly, so the third is not read. LengthByteBeyond: the first
// field of 202 bytes is cut to 71, and the next declares 255 bytes from 202, beyond the 224
// declared, so the parse stops.
INSTANTIATE_TEST_SUITE_P(
    Texts, BusConfigurationTest,
    ::testing::Values(
        ConfigurationCase{"ThreeTextsFollowOneAnother", kThree, uint32_t(kThree.size()), "1,1,1 '' 'ABCDEFGH' 'xyz'"},
        ConfigurationCase{"TextThatIsNotASCIIIsEmptyWithItsFlag", Join({Text("AB", 0), Text("x")}), 7,
                          "1,1,0 '' 'x' ''"},
        ConfigurationCase{"TextStopsBeforeAByteAbove0x7F", Text("Ma\xE4st"), 7, "1,0,0 'Ma' '' ''"},
        ConfigurationCase{"TextLongerThanASlotIsCutTo71", kLong, uint32_t(kLong.size()),
                          "1,1,0 '" + std::string(71, 'L') + "' 'next' ''"},
        ConfigurationCase{"LengthByteBelow2StopsTheParse", Join({Text("a"), Bytes{1, 1}, Text("b")}), 8,
                          "1,0,0 'a' '' ''"},
        ConfigurationCase{"LengthByteOf0StopsTheParse", Join({Bytes{0, 1}, Text("b")}), 5, "0,0,0 '' '' ''"},
        ConfigurationCase{"TextRunningPastTheDataStopsTheParse", Join({Text("a"), Text("bcdef")}), 6,
                          "1,0,0 'a' '' ''"},
        ConfigurationCase{"FieldsBeyondTheDataSetNoFlag", Join({Text("a"), Text("b"), Text("c")}), 6,
                          "1,1,0 'a' 'b' ''"},
        ConfigurationCase{"EmptyMessageSetsNoFlag", {}, 0, "0,0,0 '' '' ''"},
        ConfigurationCase{"LengthByteBeyondTheBufferStopsTheParse", Join({Text(std::string(200, 'x')), Bytes{255, 1}}),
                          224, "1,0,0 '" + std::string(71, 'x') + "' '' ''"}),
    [](const ::testing::TestParamInfo<ConfigurationCase>& info) { return std::string(info.param.name); });

// The second message carries only a first text. It replaces Helm with Cockpit, leaves Mast and
// Maker alone and keeps all three flags set.
TEST_F(BusTest, ConfigurationTextsAddUpInTheEntryAndAnEmptyPresentTextReplaces)
{
    Claim(10, kA);
    Send(Message(126998, 10, Join({Text("Helm"), Text("Mast"), Text("Maker")})));
    Send(Message(126998, 10, Text("Cockpit")));
    const sConfigurationInformation& c = bus.FindNode(10)->configuration;
    EXPECT_EQ(testing_link::ConfigurationTextOf(c), "1,1,1 'Cockpit' 'Mast' 'Maker'");
    EXPECT_EQ(bus.FindNode(10)->configurationValid, 1);
}

// Gateway NAME: unique 12345, manufacturer 291, device instance 3/5, function 130, class 25,
// system instance 9, industry group 4.
sDecodeCanConfig GatewayConfig(uint8_t address)
{
    // The record is zeroed so fields the test leaves alone read as 0. Per the NAME comment above,
    // bytes 0–2 give 0x603039 cut to 21 bits = 12345, and the manufacturer is 3 + 0x24·8 = 291.
    sDecodeCanConfig r;
    std::memset(&r, 0, sizeof r);
    r.header.modelId = 36;
    const uint8_t name[8] = {0x39, 0x30, 0x60, 0x24, 0x2B, 0x82, 0x32, 0xC9};
    std::memcpy(r.name, name, 8);
    r.address = address;
    r.addressValid = 1;
    return r;
}

sDecodeCanInfoField GatewayText(const char* text)
{
    sDecodeCanInfoField r;
    std::memset(&r, 0, sizeof r);
    r.header.modelId = 36;
    // strcpy needs the text, with its terminator, to fit r.text.
    std::strcpy(r.text, text);
    return r;
}

// The config record fires ModelIdChanged and a claim at its own address. Each info record's index
// (1, 2) sets that text slot alone. The entry therefore gathers 1,1,0 while each event carries
// only its own slot.
TEST_F(BusTest, GatewayRepliesFillItsEntryAtItsAddress)
{
    auto config = GatewayConfig(35);
    device.m_decodeEvents.CanConfig.Fire(config);
    auto helm = GatewayText("Helm");
    auto mast = GatewayText("Mast");
    device.m_decodeEvents.CanInfo.Fire(helm, 1);
    device.m_decodeEvents.CanInfo.Fire(mast, 2);
    EXPECT_EQ(journal.lines,
              (Journal{"ModelIdChanged(36)", "NodeAdded(35)", "AddressClaimed(35, u12345 m291 di3/5 f130 c25 si9 ig4)",
                       "CANName(u12345 m291 di3/5 f130 c25 si9 ig4)", "BusConfiguration(35, 1,0,0 'Helm' '' '')",
                       "Configuration(1,0,0 'Helm' '' '')", "BusConfiguration(35, 0,1,0 '' 'Mast' '')",
                       "Configuration(0,1,0 '' 'Mast' '')"}));
    EXPECT_EQ(testing_link::ConfigurationTextOf(bus.FindNode(35)->configuration), "1,1,0 'Helm' 'Mast' ''");
}

// A gateway without an address is kept at 254. Once its address arrives, the entry moves to 35 and
// keeps the configuration gathered at 254.
TEST_F(BusTest, GatewayRecordsWithoutAnAddressAreKeptAt254UntilItHasOne)
{
    auto config = GatewayConfig(35);
    config.addressValid = 0;
    device.m_decodeEvents.CanConfig.Fire(config);
    auto helm = GatewayText("Helm");
    device.m_decodeEvents.CanInfo.Fire(helm, 1);
    EXPECT_EQ(journal.lines,
              (Journal{"ModelIdChanged(36)", "NodeAdded(254)", "AddressClaimed(254, u12345 m291 di3/5 f130 c25 si9 ig4)",
                       "CANName(u12345 m291 di3/5 f130 c25 si9 ig4)", "BusConfiguration(254, 1,0,0 'Helm' '' '')",
                       "Configuration(1,0,0 'Helm' '' '')"}));
    ASSERT_NE(bus.FindNode(254), nullptr);
    EXPECT_EQ(testing_link::ConfigurationTextOf(bus.FindNode(254)->configuration), "1,0,0 'Helm' '' ''");
    journal.Take();

    config.addressValid = 1;
    device.m_decodeEvents.CanConfig.Fire(config);
    EXPECT_EQ(BusLines(), (Journal{"NodeRemoved(254)", "NodeAdded(35)",
                                   "AddressClaimed(35, u12345 m291 di3/5 f130 c25 si9 ig4)",
                                   "CANName(u12345 m291 di3/5 f130 c25 si9 ig4)"}));
    EXPECT_EQ(Addresses(), std::vector<uint8_t>{35});
    EXPECT_EQ(testing_link::ConfigurationTextOf(bus.FindNode(35)->configuration), "1,0,0 'Helm' '' ''");
}

// Claims from 254 and 255 are dropped, so the gateway's entry keeps its unique number.
TEST_F(BusTest, ClaimsFromOtherDevicesAt254NeverTakeTheGatewaysEntry)
{
    auto config = GatewayConfig(35);
    config.addressValid = 0;
    device.m_decodeEvents.CanConfig.Fire(config);
    journal.Take();
    Claim(254, kA);
    Claim(255, kB);
    EXPECT_TRUE(BusLines().empty());
    EXPECT_EQ(Addresses(), std::vector<uint8_t>{254});
    EXPECT_EQ(bus.FindNode(254)->name.uniqueNumber, 12345u);
}

struct AcknowledgeCase {
    const char* name;
    Bytes data;
    Journal events;
};

void PrintTo(const AcknowledgeCase& c, std::ostream* os) { *os << c.name; }

class BusAcknowledgeTest : public BusTest, public ::testing::WithParamInterface<AcknowledgeCase> {};

TEST_P(BusAcknowledgeTest, AcknowledgementBecomesItsEvent)
{
    // Sender 77 has no entry; acknowledgement events do not need one.
    Send(Message(126208, 77, GetParam().data));
    Journal expected = GetParam().events;
    expected.push_back("N2KMessage(126208)");
    EXPECT_EQ(journal.lines, expected);
}

// Byte 0 is 2 for an acknowledgement and 1 for a command. Bytes 1–3 are the PGN, little-endian:
// 0x00EE00 = 60928, 0x01F016 = 126998, 0x01F014 = 126996. Byte 4 is the PGN error code, and byte 5
// the parameter count. Parameter error codes follow, two per byte, low nibble first: two
// parameters read both nibbles (0x10 fails), one reads only the low nibble (0xF0 passes).
INSTANTIATE_TEST_SUITE_P(
    Acknowledgements, BusAcknowledgeTest,
    ::testing::Values(
        AcknowledgeCase{"DeviceInstanceTwoParametersWithoutError", {2, 0x00, 0xEE, 0x00, 0, 2, 0x00}, {"DeviceInstanceAcknowledged"}},
        AcknowledgeCase{"DeviceInstanceWithAParameterErrorIsIgnored", {2, 0x00, 0xEE, 0x00, 0, 2, 0x10}, {}},
        AcknowledgeCase{"SystemInstanceLooksOnlyAtTheFirstErrorCode", {2, 0x00, 0xEE, 0x00, 0, 1, 0xF0}, {"SystemInstanceAcknowledged"}},
        AcknowledgeCase{"SystemInstanceWithAnErrorIsIgnored", {2, 0x00, 0xEE, 0x00, 0, 1, 0x01}, {}},
        AcknowledgeCase{"InstallationDescription", {2, 0x16, 0xF0, 0x01, 0, 1, 0xF0}, {"InstallationDescriptionAcknowledged"}},
        AcknowledgeCase{"InstallationDescriptionWithAnErrorIsIgnored", {2, 0x16, 0xF0, 0x01, 0, 1, 0x01}, {}},
        AcknowledgeCase{"PGNErrorCodeIsIgnored", {2, 0x00, 0xEE, 0x00, 1, 1, 0xF0}, {}},
        AcknowledgeCase{"CommandIsNoAcknowledgement", {1, 0x00, 0xEE, 0x00, 0xF8, 1, 0x08, 0x09}, {}},
        AcknowledgeCase{"AcknowledgementOfAnotherPGNIsIgnored", {2, 0x14, 0xF0, 0x01, 0, 1, 0x00}, {}},
        AcknowledgeCase{"AcknowledgementShorterThanItsParametersIsIgnored", {2, 0x00, 0xEE, 0x00, 0, 1}, {}}),
    [](const ::testing::TestParamInfo<AcknowledgeCase>& info) { return std::string(info.param.name); });

// Destroying the bus must disconnect every handler it put on the device. Otherwise the device
// would later fire into a freed bus.
TEST(BusLifetimeTest, DestroyedBusHearsNothingMore)
{
    CDevice device;
    {
        CBus bus(&device);
        // Building the bus connects exactly one handler to the raw-message event.
        EXPECT_EQ(device.N2KMessageReceived.ConnectionCount(), 1u);
    }
    EXPECT_EQ(device.N2KMessageReceived.ConnectionCount(), 0u);
    EXPECT_EQ(device.CANNameReceived.ConnectionCount(), 0u);
    EXPECT_EQ(device.ProductInformationReceived.ConnectionCount(), 0u);
    EXPECT_EQ(device.ConfigurationInformationReceived.ConnectionCount(), 0u);
    EXPECT_EQ(device.m_portEvents.Closed.ConnectionCount(), 1u) << "only the device's own reset";
}

}  // namespace
