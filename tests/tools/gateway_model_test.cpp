/*
 * Exercises a simulated gateway through VirtualGateway, which turns commands into frames, passes
 * them to the simulator and collects the decoded replies in `received`. Most tests build a fresh
 * gateway, send one or more commands and check the header and payload of the last reply, so they
 * rely on the simulator's starting state (address 1, operating mode 1, port baud code 7, the
 * default PGN lists). Two parameterised suites cover the reply id for each listed command and the
 * refusal of out-of-range arguments. The last tests drive GatewayModel and the baud-code table
 * directly, without the frame layer.
 */
#include "comms/core/byte_io.h"
#include "tests/tools/sim_test_util.h"
#include "zcomms_errors.h"
#include "zcomms_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using gateway::Command;
using sim_test::Join;
using sim_test::U32;
using sim_test::VirtualGateway;

// One row of a parameterised suite: the test-name suffix, the command, its raw argument bytes and
// the reply id expected back.
struct CommandCase {
    const char* name;
    Command code;
    std::vector<uint8_t> args;
    uint16_t replyId;
};

class EveryCommand : public ::testing::TestWithParam<CommandCase> {};

// The header checks pin the fields the simulator puts on a successful reply on stream 0, so any
// command answered with a different device or model id fails here.
TEST_P(EveryCommand, IsAnsweredWithTheReplyTheProgramWaitsFor)
{
    VirtualGateway g;
    // Drops whatever replies the gateway gave before the command, so the count of one below
    // belongs to this command alone.
    g.received.Clear();
    g.Send(GetParam().code, GetParam().args);
    ASSERT_EQ(g.received.replies.size(), 1u);
    const auto& reply = g.received.replies[0];
    EXPECT_EQ(reply.header.id, GetParam().replyId);
    EXPECT_EQ(reply.header.error, 0);
    EXPECT_EQ(reply.header.stream, 0);
    EXPECT_EQ(reply.header.deviceId, 0x00C0FFEEu);
    EXPECT_EQ(reply.header.modelId, 14u);
}

// Each case must succeed (error 0). The lambda turns `name` into the test name, so names must be
// unique and usable as identifiers. SetRxPGN takes a U32 PGN, a one-byte flag and one U32 mask;
// SetTxPGN takes a second U32 after the mask.
INSTANTIATE_TEST_SUITE_P(
    Gateway, EveryCommand,
    ::testing::Values(
        CommandCase{"GetOperatingMode", Command::GetOperatingMode, {}, ZCOMMS_ID_OPERATING_MODE},
        CommandCase{"SetOperatingMode", Command::SetOperatingMode, {2, 0}, ZCOMMS_ID_OPERATING_MODE},
        CommandCase{"GetRxPGNList", Command::GetRxPGNList, {}, ZCOMMS_ID_RX_PGN_LIST},
        CommandCase{"GetTxPGNList", Command::GetTxPGNList, {}, ZCOMMS_ID_TX_PGN_LIST},
        CommandCase{"ClearRxPGNList", Command::ClearRxPGNList, {}, ZCOMMS_ID_PGN_LIST_DELETED},
        CommandCase{"ClearTxPGNList", Command::ClearTxPGNList, {}, ZCOMMS_ID_PGN_LIST_DELETED},
        CommandCase{"SetRxPGN", Command::SetRxPGN, Join({U32(129540), {1}, U32(0xFFFFFFFE)}), ZCOMMS_ID_RX_PGN},
        CommandCase{"SetTxPGN", Command::SetTxPGN, Join({U32(127250), {1}, U32(0xFFFFFFFE), U32(0xFFFFFFFE)}),
                    ZCOMMS_ID_TX_PGN},
        CommandCase{"GetRxPGN", Command::GetRxPGN, U32(127250), ZCOMMS_ID_RX_PGN},
        CommandCase{"GetTxPGN", Command::GetTxPGN, U32(59904), ZCOMMS_ID_TX_PGN},
        CommandCase{"Activate", Command::ActivatePGNEnableLists, {}, ZCOMMS_ID_ACTIVATE_PGN_LISTS},
        CommandCase{"DefaultList", Command::SetDefaultPGNEnableList, {1}, ZCOMMS_ID_DEFAULT_PGN_LIST},
        CommandCase{"ListParams", Command::GetPGNEnableListParams, {}, ZCOMMS_ID_PGN_LIST_PARAMS},
        CommandCase{"Commit", Command::CommitToEEPROM, {}, ZCOMMS_ID_COMMIT_TO_EEPROM},
        CommandCase{"GetPortBaud", Command::GetPortBaudCodes, {}, ZCOMMS_ID_PORT_BAUD_CODES},
        CommandCase{"SetPortBaudSameRate", Command::SetPortBaudCodes, {2, 5, 7}, ZCOMMS_ID_PORT_BAUD_CODES},
        CommandCase{"GetHardwareBaud", Command::GetHardwareBaudCodes, {}, ZCOMMS_ID_HARDWARE_BAUD_CODES},
        CommandCase{"SetHardwareBaud", Command::SetHardwareBaudCodes, {2, 5, 3}, ZCOMMS_ID_HARDWARE_BAUD_CODES},
        CommandCase{"GetPCode", Command::GetPortPCodes, {}, ZCOMMS_ID_PORT_P_CODES},
        CommandCase{"SetPCode", Command::SetPortPCodes, {2, 0xFF, 1}, ZCOMMS_ID_PORT_P_CODES},
        CommandCase{"GetProductInfo", Command::GetProductInfo, {}, ZCOMMS_ID_PRODUCT_INFO},
        CommandCase{"GetCanConfig", Command::GetCanConfig, {}, ZCOMMS_ID_CAN_CONFIG},
        CommandCase{"SetCanConfig", Command::SetCanConfig, {1, 2, 3}, ZCOMMS_ID_CAN_CONFIG},
        CommandCase{"GetCanInfo1", Command::GetCanInfoField, {1}, ZCOMMS_ID_CAN_INFO_FIELD1},
        CommandCase{"GetCanInfo2", Command::GetCanInfoField, {2}, ZCOMMS_ID_CAN_INFO_FIELD2},
        CommandCase{"GetCanInfo3", Command::GetCanInfoField, {3}, ZCOMMS_ID_CAN_INFO_FIELD3},
        CommandCase{"SetCanInfo1", Command::SetCanInfoField, {1, 3, 'A', 'f', 't'}, ZCOMMS_ID_CAN_INFO_FIELD1},
        CommandCase{"SetCanInfo2", Command::SetCanInfoField, {2, 0}, ZCOMMS_ID_CAN_INFO_FIELD2}),
    [](const auto& info) { return std::string(info.param.name); });

// The third argument of Send is the stream. Sending on stream 1 first and then on stream 0 shows
// the silence comes from the stream, not from a gateway that stopped answering.
TEST(GatewayStream, CommandOnTheOtherStreamGetsNoAnswer)
{
    VirtualGateway g;
    g.received.Clear();
    g.Send(Command::GetOperatingMode, {}, 1);
    EXPECT_TRUE(g.received.replies.empty());
    g.Send(Command::GetOperatingMode, {}, 0);
    EXPECT_EQ(g.received.replies.size(), 1u);
}

class Refusal : public ::testing::TestWithParam<CommandCase> {};

// A refusal keeps the reply id of the command, carries no payload and raises commandsRefused by
// one, so a refused command is counted once.
TEST_P(Refusal, CarriesTheCommandsReplyIdAndAnErrorCode)
{
    VirtualGateway g;
    g.received.Clear();
    g.Send(GetParam().code, GetParam().args);
    ASSERT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.replies[0].header.id, GetParam().replyId);
    EXPECT_EQ(g.received.replies[0].header.error, ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_TRUE(g.received.replies[0].payload.empty());
    EXPECT_EQ(g.simulator.Counters().commandsRefused, 1u);
}

// Each argument list differs from an accepted one in a single place: mode 0 or 5 instead of 2;
// baud code 12 (beyond the table) or 9 (BaudOfCode(9) is 0); tag 1 instead of 5; P code 3 where 0,
// 1 and 2 are accepted; address 35 or 252 instead of 1 or 7; field 3, which can be read but not
// set; two argument bytes where GetRxPGN takes a U32.
INSTANTIATE_TEST_SUITE_P(
    Gateway, Refusal,
    ::testing::Values(
        CommandCase{"ModeZero", Command::SetOperatingMode, {0, 0}, ZCOMMS_ID_OPERATING_MODE},
        CommandCase{"ModeFive", Command::SetOperatingMode, {5, 0}, ZCOMMS_ID_OPERATING_MODE},
        CommandCase{"BaudCodeOutsideTheTable", Command::SetPortBaudCodes, {2, 5, 12}, ZCOMMS_ID_PORT_BAUD_CODES},
        CommandCase{"BaudCodeTheLineCannotRun", Command::SetPortBaudCodes, {2, 5, 9}, ZCOMMS_ID_PORT_BAUD_CODES},
        CommandCase{"BaudListWithoutItsTag", Command::SetHardwareBaudCodes, {2, 1, 7}, ZCOMMS_ID_HARDWARE_BAUD_CODES},
        CommandCase{"PCodeThree", Command::SetPortPCodes, {2, 0xFF, 3}, ZCOMMS_ID_PORT_P_CODES},
        CommandCase{"PCodeAllOnes", Command::SetPortPCodes, {16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                    ZCOMMS_ID_PORT_P_CODES},
        CommandCase{"AddressOfADevice", Command::SetCanConfig, {35, 0, 0}, ZCOMMS_ID_CAN_CONFIG},
        CommandCase{"AddressOutOfRange", Command::SetCanConfig, {252, 0, 0}, ZCOMMS_ID_CAN_CONFIG},
        CommandCase{"ManufacturerText", Command::SetCanInfoField, {3, 1, 'x'}, ZCOMMS_ID_CAN_INFO_FIELD3},
        CommandCase{"ArgumentsOfTheWrongLength", Command::GetRxPGN, {1, 2}, ZCOMMS_ID_RX_PGN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewayRefusal, UnknownCommandGetsANegativeAcknowledgementNamingIt)
{
    VirtualGateway g;
    g.received.Clear();
    // A raw frame whose second byte, 0x7F, is no command the simulator knows; Send could not build
    // it from a Command value.
    g.SendFrame(gateway::FrameKind::Command, std::vector<uint8_t>{0, 0x7F, 1, 2});
    ASSERT_EQ(g.received.replies.size(), 1u);
    const auto& reply = g.received.replies[0];
    EXPECT_EQ(reply.header.id, ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE);
    // The payload repeats the unknown code 0x7F, then three zero bytes, then 2 and the two
    // argument bytes 1, 2 from the frame.
    EXPECT_EQ(reply.payload, (std::vector<uint8_t>{0x7F, 0, 0, 0, 2, 1, 2}));
}

// The first payload byte is the CAN address (the SetCanConfig test moves it to 7) and the second
// is the mode, so a fresh gateway answers {1, 1} and, after mode 2 is set, {1, 2}.
TEST(GatewayReplies, OperatingModeStartsAtOneAndFollowsTheSetCommand)
{
    VirtualGateway g;
    g.Send(Command::GetOperatingMode);
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{1, 1}));
    g.Send(Command::SetOperatingMode, {2, 0});
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{1, 2}));
    g.Send(Command::GetOperatingMode);
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{1, 2}));
}

// Baud replies are a byte count (2), the tag 5 and the rate code: the port starts at 7, which is
// 115200, and the hardware code set to 2 (4800) is echoed and then read back.
TEST(GatewayReplies, BaudCodesAreTheTagAndTheCodeOfTheRate)
{
    VirtualGateway g;
    g.Send(Command::GetPortBaudCodes);
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{2, 5, 7}));
    g.Send(Command::SetHardwareBaudCodes, {2, 5, 2});
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{2, 5, 2}));
    g.Send(Command::GetHardwareBaudCodes);
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{2, 5, 2}));
}

// P-code replies are a count (3), the tag 5, the stored code and the active code. Setting 1 stores
// and activates it ({3, 5, 1, 1}); setting 2 only changes the active one; setting 0 resets both to
// 0.
TEST(GatewayReplies, TemporaryPCodeIsActiveButNotStored)
{
    VirtualGateway g;
    g.Send(Command::SetPortPCodes, {2, 0xFF, 1});
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{3, 5, 1, 1}));
    g.Send(Command::SetPortPCodes, {2, 0xFF, 2});
    // The second code, the stored setting, keeps 1; the third, the one the program reads, is in force.
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{3, 5, 1, 2}));
    g.Send(Command::GetPortPCodes);
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{3, 5, 1, 2}));
    g.Send(Command::SetPortPCodes, {2, 0xFF, 0});
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{3, 5, 0, 0}));
}

// The arguments are address 7, system instance 9 and device instance 0x2B. The reply is the 8-byte
// encoded name built from those instances and the simulator's fixed name fields, then the address
// 7, then a byte 1.
TEST(GatewayReplies, CanConfigCarriesTheNameAndTheInstancesSet)
{
    VirtualGateway g;
    g.Send(Command::SetCanConfig, {7, 9, 0x2B});
    const auto reply = g.LastReply();
    ASSERT_EQ(reply->payload.size(), 10u);
    const sim::DeviceName expected{.uniqueNumber = 0x1C0FF, .manufacturer = 273, .deviceInstance = 0x2B,
                                   .function = 130, .deviceClass = 25, .systemInstance = 9};
    const auto name = sim::EncodeName(expected);
    EXPECT_TRUE(std::equal(name.begin(), name.end(), reply->payload.begin()));
    EXPECT_EQ(reply->payload[8], 7);
    EXPECT_EQ(reply->payload[9], 1);
    g.Send(Command::GetOperatingMode);
    // The address set above now leads the operating-mode reply, so both replies read the same
    // stored address.
    EXPECT_EQ(g.LastReply()->payload[0], 7);
}

// The product reply is read in order: two U16 values, two single bytes that are skipped, then the
// model text led by its length byte.
TEST(GatewayReplies, ProductInformationAndTextsAreTheGatewaysOwn)
{
    VirtualGateway g;
    g.Send(Command::GetProductInfo);
    const auto reply = g.LastReply();
    gateway::ByteReader product(reply->payload);
    EXPECT_EQ(product.U16(), 2100);
    EXPECT_EQ(product.U16(), 2750);
    product.U8();
    product.U8();
    const uint8_t modelLength = product.U8();
    const auto model = product.Bytes(modelLength);
    EXPECT_EQ(std::string(model.begin(), model.end()), "KZT-1 NMEA 2000 PC Gateway");

    // Info field 2 is set with a length byte 4 and four characters, and the read-back returns the
    // same length-led text under the field-2 reply id.
    g.Send(Command::SetCanInfoField, {2, 4, 'H', 'e', 'l', 'm'});
    g.Send(Command::GetCanInfoField, {2});
    EXPECT_EQ(g.LastReply()->payload, (std::vector<uint8_t>{4, 'H', 'e', 'l', 'm'}));
    EXPECT_EQ(g.LastReply()->header.id, ZCOMMS_ID_CAN_INFO_FIELD2);
}

// The six U16 values of the list-parameters reply, in the order they arrive: the ordinary receive
// count and its maximum, the protocol receive count and its maximum, then the transmit count and
// its maximum.
struct ListParams {
    uint16_t rxOrdinary, rxOrdinaryMax, rxProtocol, rxProtocolMax, tx, txMax;
};

// Sends the request and decodes the reply; LastReply must be this command's reply, so it is only
// called straight after Send.
ListParams Params(VirtualGateway& g)
{
    g.Send(Command::GetPGNEnableListParams);
    const auto reply = g.LastReply();
    gateway::ByteReader r(reply->payload);
    return {r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U16()};
}

// A fresh gateway has 13 of 48 ordinary receive PGNs and all 7 protocol PGNs enabled. Enabling
// 129540 brings the ordinary count to 14; turning 59904 off with flag 0 drops the protocol count
// to 6. Both replies carry the mask 0x03FFFF00 whatever mask was sent. Clearing empties the
// ordinary list, and loading default list 0 brings back 13.
TEST(GatewayLists, ParametersCountTheProtocolPgnsInTheirOwnPool)
{
    VirtualGateway g;
    ListParams p = Params(g);
    EXPECT_EQ(p.rxOrdinary, 13);
    EXPECT_EQ(p.rxOrdinaryMax, 48);
    EXPECT_EQ(p.rxProtocol, 7);
    EXPECT_EQ(p.rxProtocolMax, 7);
    EXPECT_EQ(p.tx, 7);
    EXPECT_EQ(p.txMax, 40);

    g.Send(Command::SetRxPGN, Join({U32(129540), {1}, U32(0xFFFFFFFE)}));
    EXPECT_EQ(g.LastReply()->payload, Join({U32(129540), {1}, U32(0x03FFFF00)}));
    g.Send(Command::SetRxPGN, Join({U32(59904), {0}, U32(0)}));
    EXPECT_EQ(g.LastReply()->payload, Join({U32(59904), {0}, U32(0x03FFFF00)}));
    p = Params(g);
    EXPECT_EQ(p.rxOrdinary, 14);
    EXPECT_EQ(p.rxProtocol, 6);

    g.Send(Command::ClearRxPGNList);
    EXPECT_EQ(Params(g).rxOrdinary, 0);
    g.Send(Command::SetDefaultPGNEnableList, {0});
    EXPECT_EQ(Params(g).rxOrdinary, 13);
}

TEST(GatewayLists, FullPoolRefusesANewPgn)
{
    VirtualGateway g;
    // The loop stops on the size of the model's edited list, not on a fixed count. Starting from
    // 20 entries (13 + 7), it adds PGNs from 130817 upward until the list holds 55 (7 + 48)
    // entries.
    for (uint32_t pgn = 130816 + 1; g.simulator.Gateway().EditedRxList().size() < 7 + 48; ++pgn)
        g.Send(Command::SetRxPGN, Join({U32(pgn), {1}, U32(0x03FFFF00)}));
    g.Send(Command::SetRxPGN, Join({U32(65300), {1}, U32(0x03FFFF00)}));
    // With both pools full, a further PGN is refused with the range error, and the list read back
    // still starts with the count 55.
    EXPECT_EQ(g.LastReply()->header.error, ERR_COMMS_DATA_OUT_OF_RANGE);
    g.Send(Command::GetRxPGNList);
    EXPECT_EQ(g.LastReply()->payload[0], 55);
}

TEST(GatewayLists, ReceiveListDecidesWhatComesThroughInModeOneOnceActivated)
{
    // Drives the model without the frame layer. Before any command, Receives follows the default
    // list: 127250 and 60928 pass, 129540 does not.
    sim::GatewayModel model({});
    EXPECT_TRUE(model.Receives(127250));
    EXPECT_TRUE(model.Receives(60928));
    EXPECT_FALSE(model.Receives(129540));

    // Each command is encoded and decoded with the same functions the frame path uses, so Handle
    // sees a parsed command. The dereference assumes the decode succeeds.
    auto command = [&](Command code, std::vector<uint8_t> args) {
        const auto payload = gateway::EncodeCommand(0, code, args);
        return model.Handle(*gateway::DecodeCommand(payload));
    };
    // Setting a PGN only changes the edited list. Receives changes only after
    // ActivatePGNEnableLists, and it covers just the PGN set (129540, not 129541).
    command(Command::SetRxPGN, Join({U32(129540), {1}, U32(0xFFFFFFFE)}));
    EXPECT_FALSE(model.Receives(129540));
    command(Command::ActivatePGNEnableLists, {});
    EXPECT_TRUE(model.Receives(129540));
    EXPECT_FALSE(model.Receives(129541));

    // A range entry stands for the 256 PGNs that share its upper bits.
    command(Command::SetRxPGN, Join({U32(130816), {1}, U32(0x03FF0000)}));
    command(Command::ActivatePGNEnableLists, {});
    EXPECT_TRUE(model.Receives(130900));
    EXPECT_FALSE(model.Receives(130815));

    // In mode 2, 129541 is received although no list entry holds it.
    command(Command::SetOperatingMode, {2, 0});
    EXPECT_TRUE(model.Receives(129541));
}

TEST(GatewayBaud, RateChangeIsAnsweredAndThenRunsAtTheNewRate)
{
    VirtualGateway g;
    g.received.Clear();
    // Code 8 is 230400. The reply still arrives, which shows it is sent before the rate changes.
    // PortBaud then reports the new rate, and LineUsable turns false.
    g.Send(Command::SetPortBaudCodes, {2, 5, 8});
    ASSERT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.replies[0].payload, (std::vector<uint8_t>{2, 5, 8}));
    EXPECT_EQ(g.simulator.PortBaud(), 230400u);
    EXPECT_FALSE(g.simulator.LineUsable());
}

// BaudOfCode returns 0 for codes that have no rate (1 and 9). CodeOfBaud returns 0 for a rate that
// is not in the table (14400).
TEST(GatewayBaud, CodesAndRatesMatchTheGatewaysTable)
{
    EXPECT_EQ(sim::BaudOfCode(2), 4800u);
    EXPECT_EQ(sim::BaudOfCode(7), 115200u);
    EXPECT_EQ(sim::BaudOfCode(8), 230400u);
    EXPECT_EQ(sim::BaudOfCode(1), 0u);
    EXPECT_EQ(sim::BaudOfCode(9), 0u);
    EXPECT_EQ(sim::CodeOfBaud(57600), 6);
    EXPECT_EQ(sim::CodeOfBaud(14400), 0);
}

}  // namespace
