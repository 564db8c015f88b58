/*
 * Checks how CDevice turns decoded gateway replies and port events into its stored state and its
 * public events. Each DeviceReplyTest case pairs a feed function, which fires records on
 * device.m_decodeEvents, with the journal lines and State expected afterwards; a DeviceJournal
 * attached before the feed records what comes out. The record helpers start from Reply, which
 * zeroes a record and fills its header, then set only the fields a case is about. The plain tests
 * connect their own delegates to check single points, such as error copies or the state during a
 * port event, and disconnect them before the delegates go out of scope.
 */
#include "link/model/device.h"

#include "tests/link/device_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_link::DeviceJournal;
using testing_link::Journal;

// Every Reply header carries this id, so the expected states can name it as the stored device id.
constexpr uint32_t kDeviceId = 0x00C0FFEE;

// Zeroes the whole record first, so any field a helper leaves unset reads 0; e.g. the last two
// transmit parameters in Params print as 0,0. The default model 14 is a family 2 id in
// GatewayFamilyTest, which is why most cases begin with ModelIdChanged(14).
template <class Record>
Record Reply(int32_t stream = 0, int32_t error = 0, uint32_t model = 14)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    r.header.error = error;
    r.header.deviceId = kDeviceId;
    r.header.modelId = model;
    r.header.stream = stream;
    return r;
}

sDecodeOperatingMode Mode(uint32_t address, uint32_t mode, int32_t stream = 0)
{
    auto r = Reply<sDecodeOperatingMode>(stream);
    r.address = address;
    r.mode = mode;
    return r;
}

// Only codes[1] varies between cases, while codes[0] stays 5. With model 14 and code 7 the tests
// expect a stored port baud of 115200; with model 7 and code 18, a reported hardware baud of
// 1000000.
sDecodePortBaudCodes Baud(uint32_t model, uint32_t count, uint8_t code)
{
    auto r = Reply<sDecodePortBaudCodes>(0, 0, model);
    r.count = count;
    r.codes[0] = 5;
    r.codes[1] = code;
    return r;
}

sDecodeSystemStatus SystemStatus(int32_t stream, int32_t error, uint8_t load)
{
    auto r = Reply<sDecodeSystemStatus>(stream, error);
    r.busLoad = load;
    return r;
}

// Copies exactly eight bytes, so name must hold at least eight.
sDecodeCanConfig CanConfig(std::vector<uint8_t> name, uint8_t address, uint8_t valid, int32_t stream = 0)
{
    auto r = Reply<sDecodeCanConfig>(stream);
    std::memcpy(r.name, name.data(), 8);
    r.address = address;
    r.addressValid = valid;
    return r;
}

// Copies at most the size of the text field and adds no terminator; the zeroed record supplies one
// only when the text is shorter than the field.
sDecodeCanInfoField CanInfo(const std::string& text)
{
    auto r = Reply<sDecodeCanInfoField>();
    std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text));
    return r;
}

// The defaults equal what a fresh CDevice holds, as the dropped-reply cases expect kInitial.
// Address 254 is also what remains when a reply names address 255.
struct State {
    int address = 254;
    int32_t modelId = 0xFFFF;
    int32_t deviceId = 0;
    int stream = 255;
    int mode = 0;
    int32_t portBaud = 0;
    bool operator==(const State&) const = default;
};

// Reads the fields straight from the device; stream and mode are cast to int so State compares and
// prints them as numbers.
State StateOf(const CDevice& d)
{
    return {d.m_address, d.m_modelId, d.m_deviceId, static_cast<int>(d.m_stream), static_cast<int>(d.m_operatingMode),
            d.m_portBaud};
}

// Lets gtest print both sides of a failed State comparison.
std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << "{address " << s.address << ", model " << s.modelId << ", device " << s.deviceId << ", stream "
              << s.stream << ", mode " << s.mode << ", port baud " << s.portBaud << "}";
}

// The state of a device that has taken no reply, or whose reply was dropped before its header was
// stored.
constexpr State kInitial{};
// kInitial after a clean stream 0 reply with model 14: model and device id are stored and stream
// becomes 0, while address, mode and port baud are untouched.
constexpr State kAfterFamily2Reply{254, 14, int32_t(kDeviceId), 0, 0, 0};

// One table row: the name that becomes the test name, the feed run against the device's decode
// events, and the journal lines and state expected after it.
struct ReplyCase {
    const char* name;
    std::function<void(DecodeEvents&)> feed;
    Journal events;
    State state;
};

// Names a failing case by its name instead of dumping the function object.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class DeviceReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// The journal is built before the feed so that even the first event is recorded; no bus is given.
TEST_P(DeviceReplyTest, RepliesBecomeStateAndEvents)
{
    CDevice device;
    DeviceJournal journal(device);
    GetParam().feed(device.m_decodeEvents);
    EXPECT_EQ(journal.lines, GetParam().events);
    EXPECT_EQ(StateOf(device), GetParam().state);
}

// A NAME of every field: unique 12345, manufacturer 291, device instance 3/5, function 130, class
// 25, system instance 9, industry group 4.
const std::vector<uint8_t> kName = {0x39, 0x30, 0x60, 0x24, 0x2B, 0x82, 0x32, 0xC9};

// Binds an event member and a record into a feed. The lambda is mutable because Fire takes the
// record by non-const reference and must bind the lambda's own copy; each run fires that same
// copy.
template <class R>
std::function<void(DecodeEvents&)> Fire(TEvent1<int, R&> DecodeEvents::*event, R record)
{
    return [event, record](DecodeEvents& e) mutable { (e.*event).Fire(record); };
}

// pgns and masks are read at the same index, so masks needs at least as many values as pgns. count
// is set separately, so a case may claim more or fewer entries than it fills.
sDecodeRxPGNList RxList(uint32_t count, std::vector<uint32_t> pgns, std::vector<uint32_t> masks)
{
    auto r = Reply<sDecodeRxPGNList>();
    r.count = count;
    for (size_t i = 0; i < pgns.size(); ++i) {
        r.pgn[i] = pgns[i];
        r.mask[i] = masks[i];
    }
    return r;
}

// Fills every slot with 130000 plus its index and leaves the masks at 0, while count may be far
// larger than the number of slots.
sDecodeRxPGNList FullRxListWithCount(uint32_t count)
{
    auto r = Reply<sDecodeRxPGNList>();
    r.count = count;
    for (uint32_t i = 0; i < ZCOMMS_PGN_LIST_CAPACITY; ++i)
        r.pgn[i] = 130000 + i;
    return r;
}

sDecodeTxPGNList TxList()
{
    auto r = Reply<sDecodeTxPGNList>();
    r.count = 2;
    r.pgn[0] = 129025;
    r.word1[0] = 1000;
    r.word2[0] = 7;
    r.pgn[1] = 127250;
    r.word1[1] = 100;
    r.word2[1] = 8;
    return r;
}

sDecodePGNEnableListStatus Params()
{
    auto r = Reply<sDecodePGNEnableListStatus>();
    const uint16_t rx[4] = {10, 50, 3, 7};
    std::memcpy(r.rx, rx, sizeof rx);
    r.tx[0] = 12;
    r.tx[1] = 40;
    return r;
}

// Copies data.size() bytes and leaves the rest of the array zero, which is why a count larger than
// the data shows zeros, e.g. "9 0 0 0".
sDecodeArray_u8 Array(uint32_t word, uint32_t count, std::vector<uint8_t> data)
{
    auto r = Reply<sDecodeArray_u8>();
    r.word = word;
    r.count = count;
    std::memcpy(r.data, data.data(), data.size());
    return r;
}

// With terminated false, the modelId array is filled with 'M' to its end, leaving no terminator
// inside the field.
sDecodeProductInfoN2K Product(bool terminated)
{
    auto r = Reply<sDecodeProductInfoN2K>();
    r.databaseVersion = 2100;
    r.productCode = 1234;
    r.certificationLevel = 1;
    r.loadEquivalency = 2;
    std::strcpy(r.modelId, "GW-1");
    std::strcpy(r.softwareVersion, "1.0.2");
    std::strcpy(r.modelVersion, "A");
    std::strcpy(r.serialCode, "SN123");
    if (!terminated)
        std::memset(r.modelId, 'M', sizeof r.modelId);
    return r;
}

// The record is rebuilt on each run and fired together with the field number; the cases use 2 and
// 3, and 4 to fall outside 1 to 3.
std::function<void(DecodeEvents&)> FireText(const std::string& text, int field)
{
    return [text, field](DecodeEvents& e) {
        auto r = CanInfo(text);
        e.CanInfo.Fire(r, field);
    };
}

// Runs the same feed twice, to show what a repeated reply does and does not change.
std::function<void(DecodeEvents&)> Twice(std::function<void(DecodeEvents&)> f)
{
    return [f](DecodeEvents& e) {
        f(e);
        f(e);
    };
}

using D = DecodeEvents;
// The line that the first reply with the default model 14 produces on a fresh device; a later
// reply with the same model adds no such line, as SameModelIdAgainFiresNoChange shows.
const std::string kFamily2 = "ModelIdChanged(14)";

// Across these cases, streams 0 and 1 store their header, and stream 2 is dropped whole. Stream 3
// is dropped by the strict handlers and passed on without the header by the lenient ones, which
// leave the state at kInitial and fire no ModelIdChanged; a negative stream behaves like the
// lenient stream 3. A reply with an error still stores its header before its Error line.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceReplyTest,
    ::testing::Values(
        ReplyCase{"OperatingModeSetsModeAndMapsAddress255ToNone",
                  Fire(&D::OperationMode, Mode(255, 2)),
                  {kFamily2, "OperatingMode(2)"},
                  {254, 14, int32_t(kDeviceId), 0, 2, 0}},
        ReplyCase{"SameModelIdAgainFiresNoChange",
                  Twice(Fire(&D::OperationMode, Mode(35, 1))),
                  {kFamily2, "OperatingMode(1)", "OperatingMode(1)"},
                  {35, 14, int32_t(kDeviceId), 0, 1, 0}},
        ReplyCase{"ModeAbove4StoresTheAddressAndReportsDataNotValid",
                  Fire(&D::OperationMode, Mode(35, 5)),
                  {kFamily2, "Error(-496,0,'')"},
                  {35, 14, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"AddressWordKeepsOnlyItsLowByte",
                  Fire(&D::OperationMode, Mode(0x123, 4, 1)),
                  {kFamily2, "OperatingMode(4)"},
                  {0x23, 14, int32_t(kDeviceId), 1, 4, 0}},
        ReplyCase{"StrictGateDropsAStreamOtherThan0Or1WithItsError",
                  Fire(&D::StartupStatus, Reply<sDecodeStartupStatus>(3, -1)),
                  {},
                  kInitial},
        ReplyCase{"StrictGateDropsAnOperatingModeOnStream2",
                  Fire(&D::OperationMode, Mode(35, 2, 2)),
                  {},
                  kInitial},
        ReplyCase{"LenientGateReportsAnErrorOnStream3WithoutTheHeader",
                  Fire(&D::SystemStatus, SystemStatus(3, -1, 37)),
                  {"Error(-1,0,'')"},
                  kInitial},
        ReplyCase{"LenientGateReportsBusLoadOnStream3WithoutTheHeader",
                  Fire(&D::SystemStatus, SystemStatus(3, 0, 37)),
                  {"BusLoad(37)", "SystemStatus"},
                  kInitial},
        ReplyCase{"LenientGateDropsStream2Whole",
                  Fire(&D::SystemStatus, SystemStatus(2, -1, 37)),
                  {},
                  kInitial},
        ReplyCase{"LenientGateGoesOnWithoutTheHeaderForANegativeStream",
                  Fire(&D::CommitToEEPROM, Reply<sDecodeTag>(-1)),
                  {"CommitToEEPROM"},
                  kInitial},
        ReplyCase{"HeaderIsAppliedBeforeTheErrorTest",
                  Fire(&D::PGNListDeleted, Reply<sDecodeTag>(1, -1153, 36)),
                  {"ModelIdChanged(36)", "Error(-1153,0,'')"},
                  {254, 36, int32_t(kDeviceId), 1, 0, 0}},
        ReplyCase{"PortBaudOfAFamily2GatewayIsStoredAndReported",
                  Fire(&D::PortBaudCodes, Baud(14, 2, 7)),
                  {kFamily2, "PortBaud(115200)"},
                  {254, 14, int32_t(kDeviceId), 0, 0, 115200}},
        ReplyCase{"HardwareBaudOfAFamily1GatewayIsReportedOnly",
                  Fire(&D::HardwareBaudCodes, Baud(7, 2, 18)),
                  {"ModelIdChanged(7)", "HardwareBaud(1000000)"},
                  {254, 7, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"BaudCodeMarkedInvalidIsIgnored",
                  Fire(&D::PortBaudCodes, Baud(14, 2, 11)),
                  {kFamily2},
                  kAfterFamily2Reply},
        ReplyCase{"BaudCodeBeyondTheTableIsIgnored",
                  Fire(&D::PortBaudCodes, Baud(14, 2, 25)),
                  {kFamily2},
                  kAfterFamily2Reply},
        ReplyCase{"BaudReplyWithAnotherCountIsIgnored",
                  Fire(&D::PortBaudCodes, Baud(14, 3, 7)),
                  {kFamily2},
                  kAfterFamily2Reply},
        ReplyCase{"BaudReplyOfAFamily0GatewayIsIgnored",
                  Fire(&D::PortBaudCodes, Baud(99, 2, 7)),
                  {"ModelIdChanged(99)"},
                  {254, 99, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"ReceiveListKeepsTheFirstEntryOfARepeatedPGN",
                  Fire(&D::RxPGNList, RxList(3, {127250, 129025, 127250}, {1, 2, 3})),
                  {kFamily2, "RxPGNList(kind 0: 127250=1,1,0,1,0 129025=1,1,0,2,0)"},
                  kAfterFamily2Reply},
        ReplyCase{"EmptyReceiveListIsStillReported",
                  Fire(&D::RxPGNList, RxList(0, {}, {})),
                  {kFamily2, "RxPGNList(kind 0:)"},
                  kAfterFamily2Reply},
        ReplyCase{"TransmitListCarriesBothWords",
                  Fire(&D::TxPGNList, TxList()),
                  {kFamily2, "TxPGNList(kind 1: 127250=1,1,0,100,8 129025=1,1,0,1000,7)"},
                  kAfterFamily2Reply},
        ReplyCase{"OnePGNReplies",
                  [](DecodeEvents& e) {
                      // Fires one receive reply and then one transmit reply; the journal shows
                      // their fields in that order, with enable as the raw 1 and 0.
                      auto rx = Reply<sDecodeRxPGN>();
                      rx.pgn = 130306;
                      rx.enable = 1;
                      rx.mask = 3;
                      e.RxPGN.Fire(rx);
                      auto tx = Reply<sDecodeTxPGN>();
                      tx.pgn = 129025;
                      tx.enable = 0;
                      tx.word1 = 1000;
                      tx.word2 = 9;
                      e.TxPGN.Fire(tx);
                  },
                  {kFamily2, "RxPGN(130306,1,3)", "TxPGN(129025,0,1000,9)"},
                  kAfterFamily2Reply},
        ReplyCase{"ListAcknowledgements",
                  [](DecodeEvents& e) {
                      // One zeroed tag record serves all four acknowledgements, and the journal
                      // keeps their firing order.
                      auto tag = Reply<sDecodeTag>();
                      e.ActivatePGNLists.Fire(tag);
                      e.DefaultPGNList.Fire(tag);
                      e.PGNListDeleted.Fire(tag);
                      e.CommitToEEPROM.Fire(tag);
                  },
                  {kFamily2, "PGNListsActivated", "DefaultPGNList", "PGNListDeleted", "CommitToEEPROM"},
                  kAfterFamily2Reply},
        ReplyCase{"ListParametersWidenEachValue",
                  Fire(&D::PGNListsParams, Params()),
                  {kFamily2, "PGNListsParams(10,50,3,7/12,40,0,0)"},
                  kAfterFamily2Reply},
        ReplyCase{"NegativeAcknowledgeCarriesTheRefusedReplyAndItsData",
                  Fire(&D::NegativeAcknowledge, Array(0xA012, 3, {1, 2, 3})),
                  {kFamily2, "NegativeAcknowledge(40978, 1 2 3 #3)"},
                  kAfterFamily2Reply},
        ReplyCase{"NegativeAcknowledgeCountBeyondTheArrayIsCutToIt",
                  Fire(&D::NegativeAcknowledge, Array(0xA012, 100000, {9})),
                  {kFamily2, "NegativeAcknowledge(40978, 9 0 0 0 #224)"},
                  kAfterFamily2Reply},
        ReplyCase{"PCodeInForceIsTheThirdByteWithTheTemporaryTwoKept",
                  [](DecodeEvents& e) {
                      // The records differ only in their second and third bytes; the test expects
                      // 2, 0 and 1, and then 1 again for the record whose third byte is 0xFF.
                      auto a = Array(0, 3, {5, 0, 2});
                      e.PortPCodes.Fire(a);
                      auto b = Array(0, 3, {5, 1, 0});
                      e.PortPCodes.Fire(b);
                      auto c = Array(0, 3, {5, 0, 1});
                      e.PortPCodes.Fire(c);
                      auto d = Array(0, 3, {5, 0, 0xFF});
                      e.PortPCodes.Fire(d);
                  },
                  {kFamily2, "PortPCode(2)", "PortPCode(0)", "PortPCode(1)", "PortPCode(1)"},
                  kAfterFamily2Reply},
        ReplyCase{"CanConfigStoresAValidAddressAndReportsTheNAME",
                  Fire(&D::CanConfig, CanConfig(kName, 35, 1)),
                  {kFamily2, "CANName(u12345 m291 di3/5 f130 c25 si9 ig4)"},
                  {35, 14, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"CanConfigWithoutAValidAddressStillReportsTheNAME",
                  Fire(&D::CanConfig, CanConfig(kName, 35, 0)),
                  {kFamily2, "CANName(u12345 m291 di3/5 f130 c25 si9 ig4)"},
                  kAfterFamily2Reply},
        ReplyCase{"CanConfigOnStream3IsDroppedWhole",
                  Fire(&D::CanConfig, CanConfig(kName, 35, 1, 3)),
                  {},
                  kInitial},
        // Device instance lower 6, function 254, system instance 14, industry group 6: values that
        // a not-available check would take for "out of range" and drop.
        ReplyCase{"NAMEFieldsOneBelowAllOnesSurvive",
                  Fire(&D::CanConfig, CanConfig({0x39, 0x30, 0x60, 0x24, 0x2E, 0xFE, 0x32, 0xEE}, 35, 1)),
                  {kFamily2, "CANName(u12345 m291 di6/5 f254 c25 si14 ig6)"},
                  {35, 14, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"NAMEFieldsOfAllOnesSurvive",
                  Fire(&D::CanConfig, CanConfig({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 35, 1)),
                  {kFamily2, "CANName(u2097151 m2047 di7/31 f255 c127 si15 ig7)"},
                  {35, 14, int32_t(kDeviceId), 0, 0, 0}},
        ReplyCase{"ProductInformationTakesEveryField",
                  Fire(&D::ProductInfo, Product(true)),
                  {kFamily2, "Product(db2100 pc1234 cl1 le2 'GW-1' '1.0.2' 'A' 'SN123')"},
                  kAfterFamily2Reply},
        ReplyCase{"UnterminatedProductTextIsReadWithinItsField",
                  Fire(&D::ProductInfo, Product(false)),
                  {kFamily2, "Product(db2100 pc1234 cl1 le2 '" + std::string(33, 'M') + "' '1.0.2' 'A' 'SN123')"},
                  kAfterFamily2Reply},
        ReplyCase{"ConfigurationFieldSetsOnlyItsOwnText",
                  FireText("Engine room", 2),
                  {kFamily2, "Configuration(0,1,0 '' 'Engine room' '')"},
                  kAfterFamily2Reply},
        ReplyCase{"ConfigurationFieldNumberOutside1To3GivesAnEmptyRecord",
                  FireText("Engine room", 4),
                  {kFamily2, "Configuration(0,0,0 '' '' '')"},
                  kAfterFamily2Reply},
        ReplyCase{"ConfigurationTextLongerThanItsSlotIsCutTo71",
                  FireText(std::string(74, 'x'), 3),
                  {kFamily2, "Configuration(0,0,1 '' '' '" + std::string(71, 'x') + "')"},
                  kAfterFamily2Reply},
        ReplyCase{"ErrorReplyStoresNothingBeyondTheHeader",
                  Fire(&D::PortBaudCodes, [] {
                      // The same record as the successful port baud case, but carrying error -82;
                      // the expected state keeps port baud 0, so the error stops the payload while
                      // the header is still stored.
                      auto r = Baud(14, 2, 7);
                      r.header.error = -82;
                      return r;
                  }()),
                  {kFamily2, "Error(-82,0,'')"},
                  kAfterFamily2Reply}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A zero-initialised message with only its PGN set, since the journal logs just the PGN.
N2KMsg_s N2K(uint32_t pgn)
{
    N2KMsg_s m{};
    m.pgn = pgn;
    return m;
}

// strcpy needs text to fit in m.text with its terminator; length excludes the terminator.
N183Msg_s N183(const char* text)
{
    N183Msg_s m{};
    std::strcpy(m.text, text);
    m.length = static_cast<uint32_t>(std::strlen(text));
    return m;
}

// The first message, an NMEA 0183 sentence, sets the stream; a later NMEA 2000 message leaves it
// unchanged, while both still reach the journal in order.
TEST(DeviceTest, FirstTrafficFixesTheStreamAndLaterTrafficLeavesIt)
{
    CDevice device;
    DeviceJournal journal(device);
    auto sentence = N183("$GPRMC,1");
    auto message = N2K(127250);
    device.m_decodeEvents.N183Rx.Fire(sentence);
    EXPECT_EQ(device.m_stream, STREAM_N183);
    device.m_decodeEvents.N2KRx.Fire(message);
    EXPECT_EQ(device.m_stream, STREAM_N183);
    EXPECT_EQ(journal.lines, (Journal{"N183Message($GPRMC,1)", "N2KMessage(127250)"}));
}

// A reply header on stream 1 replaces the stream taken from traffic; the test expects STREAM_N183
// afterwards.
TEST(DeviceTest, ReplyStreamReplacesTheStreamOfTheTraffic)
{
    CDevice device;
    auto message = N2K(127250);
    device.m_decodeEvents.N2KRx.Fire(message);
    EXPECT_EQ(device.m_stream, STREAM_N2K);
    auto tag = Reply<sDecodeTag>(1);
    device.m_decodeEvents.ActivatePGNLists.Fire(tag);
    EXPECT_EQ(device.m_stream, STREAM_N183);
}

// The count asks for 100000 entries, yet only the record's slots are read: the list holds
// ZCOMMS_PGN_LIST_CAPACITY entries, and its largest key is the last slot's PGN. The delegate lives
// on the stack, so it is disconnected before the test returns.
TEST(DeviceTest, ListCountBeyondTheRecordsSlotsReadsOnlyTheSlots)
{
    CDevice device;
    std::size_t entries = 0;
    uint32_t last = 0;
    // rbegin needs a non-empty list; the full record ensures one here.
    TEvent1<int, sPGNList&>::Delegate look = [&](sPGNList& list) {
        entries = list.pgns.size();
        last = list.pgns.rbegin()->first;
        return 0;
    };
    device.RxPGNListReceived.Connect(&look);
    auto r = FullRxListWithCount(100000);
    device.m_decodeEvents.RxPGNList.Fire(r);
    EXPECT_EQ(entries, ZCOMMS_PGN_LIST_CAPACITY);
    EXPECT_EQ(last, 130000u + ZCOMMS_PGN_LIST_CAPACITY - 1);
    device.RxPGNListReceived.Disconnect(&look);
}

// Mode 9 is above 4, so the reply produces an error. Each delegate takes CError by value, so the
// first delegate's change to its copy must not reach the second, and both see the empty text.
TEST(DeviceTest, ErrorSubscribersEachGetTheirOwnCopy)
{
    CDevice device;
    std::vector<std::string> texts;
    TEvent1<int, CError>::Delegate first = [&](CError e) {
        texts.push_back(e.text);
        e.text = "changed";
        return 0;
    };
    TEvent1<int, CError>::Delegate second = [&](CError e) {
        texts.push_back(e.text);
        return 0;
    };
    device.ErrorReceived.Connect(&first);
    device.ErrorReceived.Connect(&second);
    auto r = Mode(35, 9);
    device.m_decodeEvents.OperationMode.Fire(r);
    EXPECT_EQ(texts, (std::vector<std::string>{"", ""}));
    device.ErrorReceived.Disconnect(&first);
    device.ErrorReceived.Disconnect(&second);
}

// The device's own handling of Closed and Opened must run before look, which must see kInitial
// both times. Each round first rebuilds the state from a baud reply and a mode reply.
TEST(DeviceTest, PortEventsResetTheStateBeforeAnyOtherSubscriberRuns)
{
    CDevice device;
    std::vector<State> seen;
    TEvent0<int>::Delegate look = [&] {
        seen.push_back(StateOf(device));
        return 0;
    };
    device.m_portEvents.Opened.Connect(&look);
    device.m_portEvents.Closed.Connect(&look);
    auto port = Baud(14, 2, 7);
    auto mode = Mode(35, 2);
    for (TEvent0<int>* event : {&device.m_portEvents.Closed, &device.m_portEvents.Opened}) {
        device.m_decodeEvents.PortBaudCodes.Fire(port);
        device.m_decodeEvents.OperationMode.Fire(mode);
        // ASSERT stops the test if the feed did not set the state, since the reset check would
        // then prove nothing. Address 35 and mode 2 come from the mode reply, 115200 from the baud
        // reply.
        ASSERT_EQ(StateOf(device), (State{35, 14, int32_t(kDeviceId), 0, 2, 115200}));
        event->Fire();
    }
    EXPECT_EQ(seen, (std::vector<State>{kInitial, kInitial}));
    device.m_portEvents.Opened.Disconnect(&look);
    device.m_portEvents.Closed.Disconnect(&look);
}

// Ids in no listed family, including 0xFFFF and -1, map to 0; streaming the id names the one that
// failed.
TEST(GatewayFamilyTest, ModelIdsMapToTheirFamilies)
{
    for (int32_t id : {7, 28, 30, 31})
        EXPECT_EQ(GetGatewayFamily(id), 1) << id;
    for (int32_t id : {14, 16, 27, 29, 32, 34, 35, 36})
        EXPECT_EQ(GetGatewayFamily(id), 2) << id;
    for (int32_t id : {0, 1, 8, 15, 33, 37, 0xFFFF, -1})
        EXPECT_EQ(GetGatewayFamily(id), 0) << id;
}

}  // namespace
