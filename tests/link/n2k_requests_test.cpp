/*
 * Drives the NMEA 2000 request commands through RequestRig and checks what each one sends, what
 * name it gets, what the journal records and which events complete it. Gateway codes, and instance
 * or installation requests aimed at the gateway's own address, become calls on the gateway's
 * interface. Requests for any other address are written as one bus message whose 16-byte head and
 * data are compared as hex. Each test submits a request, runs the rig's thread clock forward and
 * reads back the fake's calls, the written messages, rig.names and the journal lines.
 */
#include "link/commands/n2k_requests.h"

#include "link/app/error_texts.h"
#include "tests/link/request_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using tasktest::ExpectEachReplyCompletes;
using tasktest::HexBytes;
using tasktest::Lines;
using tasktest::RequestRig;

// The gateway's own bus address. Instance and installation requests whose destination equals it go
// to the gateway's calls instead of the bus.
constexpr uint8_t kGateway = 10;

// The 16 bytes before the data of an NMEA 2000 record, and its data up to its length; the rest of
// the 224 data bytes must be zero.
struct Written {
    std::string head;
    std::string data;
};

// Returns the record's first 16 bytes as hex, plus its data up to its length, capped at the size
// of the data array. It also fails the test if any byte after that length is non-zero.
Written Describe(const N2KMsg_s& msg)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&msg);
    const std::size_t length = std::min<std::size_t>(msg.length, sizeof msg.data);
    EXPECT_TRUE(std::all_of(msg.data + length, msg.data + sizeof msg.data, [](uint8_t b) { return b == 0; }));
    return {HexBytes(bytes, 16), HexBytes(msg.data, length)};
}

// Builds a data request aimed at destination, which defaults to all devices; the caller passes it
// on to Submit or FirstSend.
CN2KDataRequest* DataRequest(N2KDataRequest_e code, uint8_t destination = kN2KAllDevices)
{
    auto* r = new CN2KDataRequest(code);
    r->m_destination = destination;
    return r;
}

CChangeInstanceRequest* InstanceRequest(ChangeInstanceRequest_e kind, uint8_t destination, uint8_t value)
{
    auto* r = new CChangeInstanceRequest(kind);
    r->m_destination = destination;
    r->m_value = value;
    return r;
}

// Copies at most kInstallationTextMax characters and sets m_length to the number copied. A test
// that wants a length outside the text must overwrite m_length afterwards.
CInstallationDetailsRequest* InstallationRequest(InstallationDetailsRequest_e field, uint8_t destination,
                                                 const std::string& text)
{
    auto* r = new CInstallationDetailsRequest(field);
    r->m_destination = destination;
    const std::size_t n = std::min(text.size(), kInstallationTextMax);
    std::copy_n(text.data(), n, r->m_text);
    r->m_length = static_cast<int32_t>(n);
    return r;
}

// A NAME with device instance 0x2A (upper 5, lower 2) and system instance 3.
sCANName GatewayName()
{
    sCANName name;
    name.uniqueNumber = 1234;
    name.manufacturerCode = 529;
    name.deviceInstanceLower = 2;
    name.deviceInstanceUpper = 5;
    name.deviceFunction = 130;
    name.deviceClass = 25;
    name.systemInstance = 3;
    name.industryGroup = 4;
    return name;
}

// Gives the device the gateway's address and enters the gateway's NAME in the bus table. Requests
// for the gateway therefore find an entry holding device instance 0x2A and system instance 3.
struct N2KRig : RequestRig {
    N2KRig()
    {
        device.m_address = kGateway;
        sCANName name = GatewayName();
        bus.ProcessAddressClaim(kGateway, name);
    }
    // Runs the request's first send; returns the calls it made.
    Lines FirstSend(Command* request)
    {
        Submit(request);
        // In every journal here the first run starts at time 50, so running to 50 covers exactly
        // the first send.
        thread.RunUntil(50);
        return fake.TakeCalls();
    }
};

TEST(N2KDataRequestTest, GatewayCodesAskTheGatewayUnderTheirNames)
{
    const std::vector<std::tuple<N2KDataRequest_e, std::string, std::string>> cases = {
        {N2KDataRequest_e::UpdateCANName, "GetCanConfig()", "Update CAN Name"},
        {N2KDataRequest_e::UpdateProductInfo, "GetProductInfoN2K()", "Update Product Information"},
        {N2KDataRequest_e::UpdateConfigInfo1, "GetCanInfoField1()", "Update Configuration Information"},
        {N2KDataRequest_e::UpdateConfigInfo2, "GetCanInfoField2()", "Update Configuration Information"},
        {N2KDataRequest_e::UpdateConfigInfo3, "GetCanInfoField3()", "Update Configuration Information"},
    };
    for (const auto& [code, call, name] : cases) {
        SCOPED_TRACE(name + " " + call);
        N2KRig rig;
        // Each gateway code sends SetStream(0) and then one gateway call, and writes nothing to
        // the bus.
        EXPECT_EQ(rig.FirstSend(DataRequest(code)), (Lines{"SetStream(0)", call}));
        EXPECT_EQ(rig.names, std::vector<std::string>{name});
    }
}

TEST(N2KDataRequestTest, RemoteCodesSendAnISORequestForTheirPGN)
{
    struct Case {
        N2KDataRequest_e code;
        uint8_t destination;
        std::string head, data, name;
    };
    // Time stamp 0, PGN 59904, priority 7, source 255, destination, length 3.
    const std::vector<Case> cases = {
        {N2KDataRequest_e::RequestAddressClaim, kN2KAllDevices, "00 00 00 00 00 EA 00 00 07 FF FF 00 03 00 00 00",
         "00 EE 00", "Requesting Address Claim Info"},
        {N2KDataRequest_e::RequestProductInfo, 35, "00 00 00 00 00 EA 00 00 07 FF 23 00 03 00 00 00", "14 F0 01",
         "Update Product Information (remote device)"},
        {N2KDataRequest_e::RequestConfigInfo, 35, "00 00 00 00 00 EA 00 00 07 FF 23 00 03 00 00 00", "16 F0 01",
         "Update Configuration Information (remote device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        N2KRig rig;
        // Each remote code writes exactly one message. Between cases only the destination byte in
        // the head and the three data bytes naming the asked-for PGN differ.
        EXPECT_EQ(rig.FirstSend(DataRequest(c.code, c.destination)), (Lines{"SetStream(0)", "N2KWrite()"}));
        ASSERT_EQ(rig.fake.messages.size(), 1u);
        const Written w = Describe(rig.fake.messages[0]);
        EXPECT_EQ(w.head, c.head);
        EXPECT_EQ(w.data, c.data);
        EXPECT_EQ(rig.names, std::vector<std::string>{c.name});
    }
}

TEST(N2KDataRequestTest, AddressClaimRequestKeepsAllDevicesAsItsDestination)
{
    N2KRig rig;
    // Built without DataRequest, so m_destination keeps whatever the constructor set; the written
    // message still goes to 255.
    rig.FirstSend(new CN2KDataRequest(N2KDataRequest_e::RequestAddressClaim));
    ASSERT_EQ(rig.fake.messages.size(), 1u);
    EXPECT_EQ(rig.fake.messages[0].destination, 255);
}

TEST(N2KDataRequestTest, CodeWithoutMeaningIsNamedUnknownSendsNothingAndFailsTwice)
{
    N2KRig rig;
    // Code 3 matches none of the named codes, so nothing is sent. The journal shows a second run
    // at 100 after the first fails at 50, and no third run by time 1000.
    rig.Submit(DataRequest(static_cast<N2KDataRequest_e>(3), 35));
    rig.thread.RunUntil(1000);
    EXPECT_TRUE(rig.fake.TakeCalls().empty());
    EXPECT_EQ(rig.names, (std::vector<std::string>{"Unknown", "Unknown"}));
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -490", "50 O Failed", "100 O Started",
                                         "100 O Error -490", "100 O Failed"}));
}

TEST(N2KDataRequestTest, CompletesOnAnyClaimProductOrConfigurationEventFromAnyDevice)
{
    // The request is for device 35, yet events fired for device 40 complete it: any claim, product
    // or configuration event counts.
    ExpectEachReplyCompletes<N2KRig>([] { return DataRequest(N2KDataRequest_e::RequestConfigInfo, 35); },
                                     {{"claim", [](N2KRig& r) {
                                           sCANName n;
                                           r.bus.AddressClaimed.Fire(40, n);
                                       }},
                                      {"product", [](N2KRig& r) {
                                           sProductInformation p;
                                           r.bus.ProductInformationReceived.Fire(40, p);
                                       }},
                                      {"configuration", [](N2KRig& r) {
                                           sConfigurationInformation c;
                                           r.bus.ConfigurationInformationReceived.Fire(40, c);
                                       }}});
}

// An address claim from the source, of a device whose unique number ends in the source's number.
N2KMsg_s Claim(uint8_t source)
{
    // Builds an 8-byte address claim broadcast from source. The first NAME byte is the source, so
    // claims from different sources carry different NAMEs.
    N2KMsg_s m{};
    m.pgn = kPGNAddressClaim;
    m.priority = 6;
    m.source = source;
    m.destination = kN2KAllDevices;
    m.length = 8;
    const uint8_t name[8] = {source, 0x23, 0x21, 0x11, 0x2A, 0x82, 0x33, 0xC3};
    std::copy_n(name, 8, m.data);
    return m;
}

TEST(N2KDataRequestTest, NameRequestsCompleteOnTheClaimTheyAskedForThoughTheTableStaysAsItWas)
{
    struct Case {
        std::string label;
        N2KDataRequest_e code;
        uint8_t destination;
        std::function<void(N2KRig&)> answer;
    };
    const std::vector<Case> cases = {
        {"the gateway's NAME, already in the table", N2KDataRequest_e::UpdateCANName, kN2KAllDevices,
         [](N2KRig& r) {
             sCANName n = GatewayName();
             r.device.CANNameReceived.Fire(n);
         }},
        {"every device's claim, each already in the table, completes the run once",
         N2KDataRequest_e::RequestAddressClaim, kN2KAllDevices,
         [](N2KRig& r) {
             for (uint8_t source : {35, 36, 37}) {
                 N2KMsg_s claim = Claim(source);
                 r.device.N2KMessageReceived.Fire(claim);
             }
         }},
        {"the one device asked", N2KDataRequest_e::RequestAddressClaim, 35, [](N2KRig& r) {
             N2KMsg_s claim = Claim(35);
             r.device.N2KMessageReceived.Fire(claim);
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        N2KRig rig;
        // Claims from 35, 36 and 37 are entered before the request, so every answer below repeats
        // a NAME the table already holds.
        for (uint8_t source : {35, 36, 37}) {
            N2KMsg_s claim = Claim(source);
            rig.device.N2KMessageReceived.Fire(claim);
        }
        int claimed = 0;
        // Counts AddressClaimed firings from here on. A count of zero shows that no entry changed,
        // even though the request still completes at 60.
        boost::function<int(unsigned char, sCANName&)> onClaimed = [&](unsigned char, sCANName&) { return ++claimed, 0; };
        rig.bus.AddressClaimed.Connect(&onClaimed);
        rig.Submit(DataRequest(c.code, c.destination));
        rig.thread.RunUntil(60);
        // The answer is fired at 60, after the first send at 50. The run to 5000 then shows no
        // later run or timeout in the journal.
        c.answer(rig);
        rig.thread.RunUntil(5000);
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "60 O Succeeded"}));
        EXPECT_EQ(claimed, 0) << "the table did not change";
        rig.bus.AddressClaimed.Disconnect(&onClaimed);
    }
}

TEST(N2KDataRequestTest, AClaimRequestToOneDeviceWaitsForThatDevicesClaim)
{
    N2KRig rig;
    rig.Submit(DataRequest(N2KDataRequest_e::RequestAddressClaim, 35));
    rig.thread.RunUntil(60);
    // A claim from another source, and then a message from the asked source with a PGN other than
    // the address claim, both leave the request waiting.
    N2KMsg_s other = Claim(36);
    rig.device.N2KMessageReceived.Fire(other);
    N2KMsg_s notAClaim = Claim(35);
    notAClaim.pgn = 126993;
    rig.device.N2KMessageReceived.Fire(notAClaim);
    rig.thread.RunUntil(1000);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started"}));
    N2KMsg_s asked = Claim(35);
    rig.device.N2KMessageReceived.Fire(asked);
    // The matching claim completes the request at once, at the time the clock had already reached.
    EXPECT_EQ(rig.journal.Take(), (Lines{"1000 O Succeeded"}));
}

TEST(N2KDataRequestTest, NameRequestCompletesWhenTheGatewayReportsNoAddress)
{
    // Uses the plain rig, whose device has no address set and whose table has no gateway entry.
    RequestRig rig;
    rig.Submit(DataRequest(N2KDataRequest_e::UpdateCANName));
    rig.thread.RunUntil(60);
    sDecodeCanConfig config{};
    config.header.replyId = ZCOMMS_ID_CAN_CONFIG;
    config.header.modelId = 35;
    const uint8_t name[8] = {0x39, 0x30, 0x60, 0x24, 0x2B, 0x82, 0x32, 0xC9};
    std::copy_n(name, 8, config.name);
    config.address = 35;
    // The gateway reports that it has no valid address; the request still completes and the
    // device's address becomes 254.
    config.addressValid = 0;
    rig.device.m_decodeEvents.CanConfig.Fire(config);
    rig.thread.RunUntil(5000);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "60 O Succeeded"}));
    EXPECT_EQ(rig.device.m_address, 254);
}

TEST(ChangeInstanceRequestTest, RemoteDeviceGetsAGroupFunctionCommand)
{
    struct Case {
        ChangeInstanceRequest_e kind;
        uint8_t value;
        std::string head, data, name;
    };
    // PGN 126208, priority 7, source 255, destination 35.
    const std::vector<Case> cases = {
        {ChangeInstanceRequest_e::DeviceInstance, 0x2B, "00 00 00 00 00 ED 01 00 07 FF 23 00 0A 00 00 00",
         "01 00 EE 00 F8 02 03 03 04 05", "Change Device Instance"},
        {ChangeInstanceRequest_e::DeviceInstance, 252, "00 00 00 00 00 ED 01 00 07 FF 23 00 0A 00 00 00",
         "01 00 EE 00 F8 02 03 04 04 1F", "Change Device Instance"},
        {ChangeInstanceRequest_e::SystemInstance, 9, "00 00 00 00 00 ED 01 00 07 FF 23 00 08 00 00 00",
         "01 00 EE 00 F8 01 08 09", "Change System Instance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        N2KRig rig;
        // A device instance is split into its low three bits and the remaining bits, sent as two
        // fields: 0x2B gives 3 and 5, and 252 gives 4 and 31. A system instance is one field, so
        // its message is two bytes shorter.
        EXPECT_EQ(rig.FirstSend(InstanceRequest(c.kind, 35, c.value)), (Lines{"SetStream(0)", "N2KWrite()"}));
        ASSERT_EQ(rig.fake.messages.size(), 1u);
        const Written w = Describe(rig.fake.messages[0]);
        EXPECT_EQ(w.head, c.head);
        EXPECT_EQ(w.data, c.data);
        EXPECT_EQ(rig.names, std::vector<std::string>{c.name});
    }
}

TEST(ChangeInstanceRequestTest, GatewayGetsItsOwnCommandWithTheOtherInstanceAsTheTableHoldsIt)
{
    N2KRig rig;
    // For the gateway, one call carries both instances. Setting device instance 0x2B keeps system
    // instance 3 from the table, giving (10,3,43). Setting system instance 9 keeps device instance
    // 0x2A, giving (10,9,42).
    EXPECT_EQ(rig.FirstSend(InstanceRequest(ChangeInstanceRequest_e::DeviceInstance, kGateway, 0x2B)),
              (Lines{"SetStream(0)", "SetCanConfig(10,3,43)"}));
    N2KRig rig2;
    EXPECT_EQ(rig2.FirstSend(InstanceRequest(ChangeInstanceRequest_e::SystemInstance, kGateway, 9)),
              (Lines{"SetStream(0)", "SetCanConfig(10,9,42)"}));
}

TEST(ChangeInstanceRequestTest, GatewayInstancesWithAllBitsSetAreSentBackUnchanged)
{
    N2KRig rig;
    sCANName name = GatewayName();
    // With lower 7, upper 31 and system 15 in the table, the kept device instance is 31 times 8
    // plus 7, which is 255, and the kept system instance is 15. Both reach SetCanConfig as they
    // are.
    name.deviceInstanceLower = 7;
    name.deviceInstanceUpper = 31;
    name.systemInstance = 15;
    rig.bus.nodes.at(kGateway).name = name;
    EXPECT_EQ(rig.FirstSend(InstanceRequest(ChangeInstanceRequest_e::SystemInstance, kGateway, 4)),
              (Lines{"SetStream(0)", "SetCanConfig(10,4,255)"}));
    N2KRig rig2;
    rig2.bus.nodes.at(kGateway).name = name;
    EXPECT_EQ(rig2.FirstSend(InstanceRequest(ChangeInstanceRequest_e::DeviceInstance, kGateway, 1)),
              (Lines{"SetStream(0)", "SetCanConfig(10,15,1)"}));
}

TEST(ChangeInstanceRequestTest, GatewayWithoutATableEntryGetsNothingAndNoEntryIsInvented)
{
    N2KRig rig;
    // With the table empty, the gateway request fails with -489 on each of two runs, and the
    // failed lookup must not add an entry.
    rig.bus.nodes.clear();
    rig.Submit(InstanceRequest(ChangeInstanceRequest_e::DeviceInstance, kGateway, 3));
    rig.thread.RunUntil(1000);
    EXPECT_TRUE(rig.fake.TakeCalls().empty());
    EXPECT_TRUE(rig.bus.nodes.empty());
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -489", "50 O Failed", "100 O Started",
                                         "100 O Error -489", "100 O Failed"}));
}

TEST(ChangeInstanceRequestTest, UnknownGatewayAddressIsNeverTakenForAnEntry)
{
    N2KRig rig;
    // The device's address is 254 and no entry exists there, so the lookup fails with -489 and
    // creates none.
    rig.device.m_address = 254;
    rig.FirstSend(InstanceRequest(ChangeInstanceRequest_e::SystemInstance, 254, 3));
    EXPECT_FALSE(rig.bus.nodes.contains(254));
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -489", "50 O Failed"}));
}

TEST(ChangeInstanceRequestTest, GatewayWithoutAnAddressIsNotGivenAddress254)
{
    // Its entry waits at 254 until it has an address; a configuration command would make 254 its own.
    N2KRig rig;
    rig.device.m_address = 254;
    sCANName name = GatewayName();
    rig.bus.ProcessAddressClaim(254, name);
    ASSERT_TRUE(rig.bus.nodes.contains(254));
    EXPECT_TRUE(rig.FirstSend(InstanceRequest(ChangeInstanceRequest_e::DeviceInstance, 254, 3)).empty());
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -489", "50 O Failed"}));
}

TEST(ChangeInstanceRequestTest, KindWithoutMeaningSendsNothingOnEitherPath)
{
    for (uint8_t destination : {kGateway, uint8_t{35}}) {
        SCOPED_TRACE(destination);
        N2KRig rig;
        // Kind 3 fails with -490 before anything is sent, both for the gateway and for a remote
        // device.
        EXPECT_TRUE(rig.FirstSend(InstanceRequest(static_cast<ChangeInstanceRequest_e>(3), destination, 1)).empty());
        EXPECT_EQ(rig.names, std::vector<std::string>{"Unknown"});
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -490", "50 O Failed"}));
    }
}

TEST(ChangeInstanceRequestTest, CompletesOnAnInstanceAcknowledgementOrTheGatewayNAME)
{
    ExpectEachReplyCompletes<N2KRig>(
        [] { return InstanceRequest(ChangeInstanceRequest_e::DeviceInstance, kGateway, 4); },
        {{"device instance", [](N2KRig& r) { r.bus.DeviceInstanceAcknowledged.Fire(); }},
         {"system instance", [](N2KRig& r) { r.bus.SystemInstanceAcknowledged.Fire(); }},
         {"gateway NAME", [](N2KRig& r) {
              sCANName n = GatewayName();
              r.device.CANNameReceived.Fire(n);
          }}});
}

TEST(InstallationDetailsRequestTest, RemoteDeviceGetsTheTextInAGroupFunctionCommand)
{
    struct Case {
        InstallationDetailsRequest_e field;
        std::string text;
        std::string head, data;
    };
    const std::vector<Case> cases = {
        {InstallationDetailsRequest_e::Details2, "Helm1", "00 00 00 00 00 ED 01 00 07 FF 23 00 0E 00 00 00",
         "01 16 F0 01 F8 01 02 07 01 48 65 6C 6D 31"},
        {InstallationDetailsRequest_e::Details1, "", "00 00 00 00 00 ED 01 00 07 FF 23 00 09 00 00 00",
         "01 16 F0 01 F8 01 01 02 01"},
        {InstallationDetailsRequest_e::Details1, std::string(70, 'x'),
         "00 00 00 00 00 ED 01 00 07 FF 23 00 4F 00 00 00",
         "01 16 F0 01 F8 01 01 48 01 " + HexBytes(reinterpret_cast<const unsigned char*>(std::string(70, 'x').data()), 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        N2KRig rig;
        // The message length is 9 plus the text length, and the data byte at index 7 is the text
        // length plus 2. "Helm1" gives 14 and 7, the empty text gives 9 and 2, and seventy
        // characters give 79 and 72.
        EXPECT_EQ(rig.FirstSend(InstallationRequest(c.field, 35, c.text)), (Lines{"SetStream(0)", "N2KWrite()"}));
        ASSERT_EQ(rig.fake.messages.size(), 1u);
        const Written w = Describe(rig.fake.messages[0]);
        EXPECT_EQ(w.head, c.head);
        EXPECT_EQ(w.data, c.data);
        // Installation requests carry an empty name in rig.names.
        EXPECT_EQ(rig.names, std::vector<std::string>{""});
    }
}

TEST(InstallationDetailsRequestTest, GatewayGetsExactlyTheRequestsCharacters)
{
    N2KRig rig;
    // The gateway receives the text exactly, up to the full seventy characters, in the call for
    // the chosen description field.
    EXPECT_EQ(rig.FirstSend(InstallationRequest(InstallationDetailsRequest_e::Details2, kGateway, "Helm1")),
              (Lines{"SetStream(0)", "SetCanInfoField2(Helm1)"}));

    N2KRig full;
    const std::string seventy(70, 'y');
    auto* request = InstallationRequest(InstallationDetailsRequest_e::Details1, kGateway, seventy);
    EXPECT_EQ(full.FirstSend(request), (Lines{"SetStream(0)", "SetCanInfoField1(" + seventy + ")"}));
}

TEST(InstallationDetailsRequestTest, LengthOutsideTheTextIsHeldToItsBounds)
{
    N2KRig rig;
    auto* tooLong = InstallationRequest(InstallationDetailsRequest_e::Details1, 35, std::string(70, 'z'));
    // An m_length of 216 is held to the seventy characters, giving length 79 and 72 at index 7. An
    // m_length of -5 is held to 0, giving 9 and 2, the same as an empty text.
    tooLong->m_length = 216;
    rig.FirstSend(tooLong);
    N2KRig rig2;
    auto* negative = InstallationRequest(InstallationDetailsRequest_e::Details1, 35, "abc");
    negative->m_length = -5;
    rig2.FirstSend(negative);
    ASSERT_EQ(rig.fake.messages.size(), 1u);
    ASSERT_EQ(rig2.fake.messages.size(), 1u);
    EXPECT_EQ(rig.fake.messages[0].length, 79u);
    EXPECT_EQ(rig.fake.messages[0].data[7], 72);
    EXPECT_EQ(rig2.fake.messages[0].length, 9u);
    EXPECT_EQ(rig2.fake.messages[0].data[7], 2);
}

TEST(InstallationDetailsRequestTest, FieldOtherThanTheTwoDescriptionsSendsNothing)
{
    for (uint8_t destination : {kGateway, uint8_t{35}}) {
        SCOPED_TRACE(destination);
        N2KRig rig;
        // Field 3 is neither description, so it fails with -490 under the name Unknown and sends
        // nothing, on either path.
        EXPECT_TRUE(rig.FirstSend(InstallationRequest(static_cast<InstallationDetailsRequest_e>(3), destination,
                                                      "Maker"))
                        .empty());
        EXPECT_EQ(rig.names, std::vector<std::string>{"Unknown"});
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -490", "50 O Failed"}));
    }
}

TEST(InstallationDetailsRequestTest, CompletesOnAnInstallationAcknowledgementOrTheGatewayConfiguration)
{
    // Completes on the installation acknowledgement from the bus, or on configuration information
    // reported by the gateway device itself.
    ExpectEachReplyCompletes<N2KRig>(
        [] { return InstallationRequest(InstallationDetailsRequest_e::Details1, 35, "Mast"); },
        {{"acknowledgement", [](N2KRig& r) { r.bus.InstallationDescriptionAcknowledged.Fire(); }},
         {"gateway configuration", [](N2KRig& r) {
              sConfigurationInformation c;
              r.device.ConfigurationInformationReceived.Fire(c);
          }}});
}

TEST(N2KRequestTest, RefusedMessageWriteFailsTheRunAtOnce)
{
    N2KRig rig;
    // The scripted write status -1193 becomes the run's error, and the run fails at time 50
    // without waiting for any reply.
    rig.fake.Script("N2KWrite", {-1193});
    rig.Submit(InstanceRequest(ChangeInstanceRequest_e::SystemInstance, 35, 2));
    rig.thread.RunUntil(50);
    EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "50 O Error -1193", "50 O Failed"}));
}

TEST(N2KRequestTest, AComposerRefusalSaysWhetherTheValueOrTheProgramIsAtFault)
{
    struct Case {
        N2KComposeError_e error;
        int status;
    };
    // A value that does not fit or finds no room is blamed on the request's parameters; every
    // other composer refusal maps to the internal error.
    const Case cases[] = {
        {N2KComposeError_e::DoesNotFit, ERR_REQUEST_PARAMETER_INVALID},
        {N2KComposeError_e::NoRoom, ERR_REQUEST_PARAMETER_INVALID},
        {N2KComposeError_e::NoDefinition, ERR_REQUEST_INTERNAL},
        {N2KComposeError_e::NoSuchField, ERR_REQUEST_INTERNAL},
        {N2KComposeError_e::NoFixedPlace, ERR_REQUEST_INTERNAL},
        {N2KComposeError_e::NotInGroup, ERR_REQUEST_INTERNAL},
        {N2KComposeError_e::WrongKind, ERR_REQUEST_INTERNAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeRefusalStatus(c.error), c.status) << N2KComposeErrorText(c.error);
    // The internal status must have a readable text for the user.
    EXPECT_STREQ(ErrorCodeText(ERR_REQUEST_INTERNAL), "Library Internal Error!");
}

}  // namespace
