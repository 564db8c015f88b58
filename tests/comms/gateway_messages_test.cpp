// Messages inside the frames: NMEA 2000 addressing, NMEA 0183 text, commands and their replies.
#include "comms/core/gateway_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The message is zero-filled first so padding and unused data bytes have known values; priority 3
// and time stamp 1234 are fixed for the round trips to check.
N2KMsg_s Message(uint32_t pgn, uint8_t source, uint8_t destination, Bytes data)
{
    N2KMsg_s m;
    std::memset(&m, 0, sizeof m);
    m.priority = 3;
    m.pgn = pgn;
    m.source = source;
    m.destination = destination;
    m.timeStamp = 1234;
    m.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), m.data);
    return m;
}

N2KMsg_s RoundTrip(const N2KMsg_s& in)
{
    Bytes payload;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(gateway::EncodeN2K(in, payload));
    N2KMsg_s out;
    // Filling with 0xCC exposes any field or data byte the decoder leaves unwritten.
    std::memset(&out, 0xCC, sizeof out);
    EXPECT_TRUE(gateway::DecodeN2K(payload, out));
    return out;
}

struct Addressing {
    const char* name;
    uint32_t pgnIn;
    uint8_t destinationIn;
    uint32_t pgnOut;
    uint8_t destinationOut;
};

class N2KAddressing : public ::testing::TestWithParam<Addressing> {};

TEST_P(N2KAddressing, AddressedPgnsKeepLowByteZeroAndDestinationInItsField)
{
    const auto& a = GetParam();
    // Source 35 and three data bytes are the same in every case; only the PGN and destination
    // change.
    const N2KMsg_s out = RoundTrip(Message(a.pgnIn, 35, a.destinationIn, {1, 2, 3}));
    EXPECT_EQ(out.pgn, a.pgnOut);
    EXPECT_EQ(out.destination, a.destinationOut);
}

// 59904 + 12 sent with destination 255 decodes as PGN 59904 to address 12, while broadcast PGNs
// such as 127250 and 130816 come back with destination 255 whatever was sent.
INSTANTIATE_TEST_SUITE_P(
    Pgns, N2KAddressing,
    ::testing::Values(Addressing{"iso_request_to_one", 59904, 12, 59904, 12},
                      Addressing{"iso_request_to_all", 59904, 255, 59904, 255},
                      Addressing{"destination_in_low_byte_moves_to_its_field", 59904 + 12, 255, 59904, 12},
                      Addressing{"address_claim_to_global", 60928, 255, 60928, 255},
                      Addressing{"group_function_to_one", 126208, 7, 126208, 7},
                      Addressing{"broadcast_gets_destination_255", 127250, 7, 127250, 255},
                      Addressing{"proprietary_broadcast", 130816, 3, 130816, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(N2KMessage, LongMessageTravelsWholeWithItsDataAndTheRestZeroed)
{
    // 223 bytes is accepted here and 224 is refused in the next test; the values 1 to 223 contain
    // no zero, so a byte left uncopied would show.
    Bytes data(223);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    const N2KMsg_s out = RoundTrip(Message(126996, 35, 255, data));
    EXPECT_EQ(out.length, 223u);
    EXPECT_EQ(0, std::memcmp(out.data, data.data(), data.size()));
    // The byte after the data is zero despite the 0xCC fill.
    EXPECT_EQ(out.data[223], 0);
    EXPECT_EQ(out.timeStamp, 1234u);
    EXPECT_EQ(out.priority, 3);
    EXPECT_EQ(out.source, 35);
    EXPECT_EQ(out.reserved, 0);
}

TEST(N2KMessage, MessagesThatCannotTravelAreRefused)
{
    Bytes payload;
    N2KMsg_s m = Message(127250, 1, 255, {});
    // The three refusals in turn: length 224, priority 8, and PGN 0x40000, one above the largest
    // 18-bit value.
    m.length = 224;
    EXPECT_FALSE(gateway::EncodeN2K(m, payload));
    m.length = 8;
    m.priority = 8;
    EXPECT_FALSE(gateway::EncodeN2K(m, payload));
    m.priority = 2;
    m.pgn = 0x40000;
    EXPECT_FALSE(gateway::EncodeN2K(m, payload));
    // Refused encodes leave the output payload empty.
    EXPECT_TRUE(payload.empty());
}

TEST(N2KMessage, PayloadThatDisagreesWithItsLengthByteIsMalformed)
{
    Bytes payload;
    ASSERT_TRUE(gateway::EncodeN2K(Message(127250, 1, 255, {1, 2, 3, 4, 5, 6, 7, 8}), payload));
    N2KMsg_s out;
    // One byte short and one byte extra must both be refused.
    Bytes shortOne(payload.begin(), payload.end() - 1);
    EXPECT_FALSE(gateway::DecodeN2K(shortOne, out));
    Bytes longOne = payload;
    longOne.push_back(0);
    EXPECT_FALSE(gateway::DecodeN2K(longOne, out));
    Bytes lengthTooBig = payload;
    // In this layout index 11 holds the length byte; 224 is refused even though the payload itself
    // is unchanged.
    lengthTooBig[11] = 224;
    EXPECT_FALSE(gateway::DecodeN2K(lengthTooBig, out));
}

TEST(N183Sentence, IsDeliveredWithoutCrLfZeroTerminatedWithItsLength)
{
    // Four little-endian time-stamp bytes, here 16, come before the sentence text with its CR LF.
    Bytes payload = {0x10, 0, 0, 0};
    const std::string text = "$IIHDG,238.5,,,,*56\r\n";
    payload.insert(payload.end(), text.begin(), text.end());
    N183Msg_s out;
    std::memset(&out, 0xCC, sizeof out);
    ASSERT_TRUE(gateway::DecodeN183(payload, out));
    EXPECT_EQ(out.timeStamp, 16u);
    // 19 is the sentence length without the CR LF.
    EXPECT_EQ(out.length, 19u);
    EXPECT_STREQ(out.text, "$IIHDG,238.5,,,,*56");
    // Byte 299 is zero despite the 0xCC fill.
    EXPECT_EQ(out.text[299], 0);
}

TEST(N183Sentence, LongestSentenceFitsAndOneMoreCharacterDoesNot)
{
    Bytes payload;
    // "$" plus 298 characters is the longest sentence accepted; one more character is refused by
    // both the decoder and the encoder.
    const std::string longest = "$" + std::string(298, 'A');
    ASSERT_TRUE(gateway::EncodeN183(7, longest, payload));
    N183Msg_s out;
    ASSERT_TRUE(gateway::DecodeN183(payload, out));
    EXPECT_EQ(out.length, 299u);
    EXPECT_EQ(out.text[299], 0);

    payload.push_back('A');
    EXPECT_FALSE(gateway::DecodeN183(payload, out));
    Bytes refused;
    EXPECT_FALSE(gateway::EncodeN183(7, longest + "A", refused));
}

TEST(N183Sentence, EmptyOrEmbeddedNulOrLineBreakIsMalformed)
{
    N183Msg_s out;
    // The length-7 constructor keeps the NUL inside the text; the cases are empty, only CR LF, an
    // embedded NUL, and a line break mid-sentence.
    for (const std::string& text : {std::string(""), std::string("\r\n"), std::string("$GP\0GGA", 7),
                                   std::string("$GPGGA\r\n$GPRMC")}) {
        Bytes payload = {0, 0, 0, 0};
        payload.insert(payload.end(), text.begin(), text.end());
        EXPECT_FALSE(gateway::DecodeN183(payload, out)) << text;
    }
    // Three bytes cannot hold the four time-stamp bytes.
    EXPECT_FALSE(gateway::DecodeN183(Bytes{0, 0, 0}, out));
}

// replyId is 0 where no reply answers the command.
struct CommandCase {
    const char* name;
    Bytes payload;
    bool valid;
    uint16_t replyId;
};

class CommandArgs : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandArgs, LayoutIsCheckedAndTheAnsweringReplyIsKnown)
{
    const auto& c = GetParam();
    // Decoding succeeds even for bad arguments and unknown codes; argument validity is checked
    // separately.
    const auto command = gateway::DecodeCommand(c.payload);
    ASSERT_TRUE(command);
    EXPECT_EQ(gateway::CommandArgsValid(*command), c.valid);
    EXPECT_EQ(gateway::ReplyIdFor(*command), c.replyId);
}

// Counts must match their lists (count 2 with codes 5 and 7 is valid, 3 is not); a count of 0 or
// 17 is refused, and a set-text whose length byte disagrees gets 0xA043 rather than 0xA045.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandArgs,
    ::testing::Values(
        CommandCase{"get_mode", {0, 0x01}, true, 0xA011},
        CommandCase{"set_mode", {0, 0x02, 2, 0}, true, 0xA011},
        CommandCase{"set_mode_missing_high_byte", {0, 0x02, 2}, false, 0xA011},
        CommandCase{"set_rx_pgn", {0, 0x14, 0x12, 0xF1, 1, 0, 1, 3, 0, 0, 0}, true, 0xA046},
        CommandCase{"set_port_baud", {0, 0x31, 2, 5, 7}, true, 0xA012},
        CommandCase{"code_list_count_disagrees", {0, 0x31, 3, 5, 7}, false, 0xA012},
        CommandCase{"code_list_empty", {0, 0x35, 0}, false, 0xA013},
        CommandCase{"code_list_too_long", {0, 0x35, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0xA013},
        CommandCase{"get_text_field_2", {0, 0x43, 2}, true, 0xA044},
        CommandCase{"get_text_field_4", {0, 0x43, 4}, false, 0},
        CommandCase{"set_text_field_3", {1, 0x44, 3, 2, 'h', 'i'}, true, 0xA045},
        CommandCase{"set_text_length_disagrees", {1, 0x44, 1, 3, 'h', 'i'}, false, 0xA043},
        CommandCase{"unknown_code", {0, 0x7F}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Commands, TextOfTheLongestAllowedLengthIsValidAndOneMoreIsNot)
{
    // Field 1 with length 71 and 71 characters is valid; length 72 with 72 characters is not.
    Bytes args = {1, 71};
    args.insert(args.end(), 71, 'x');
    auto payload = gateway::EncodeCommand(0, gateway::Command::SetCanInfoField, args);
    EXPECT_TRUE(gateway::CommandArgsValid(*gateway::DecodeCommand(payload)));
    args[1] = 72;
    args.push_back('x');
    payload = gateway::EncodeCommand(0, gateway::Command::SetCanInfoField, args);
    EXPECT_FALSE(gateway::CommandArgsValid(*gateway::DecodeCommand(payload)));
}

TEST(Replies, HeaderRoundTripsWithNegativeErrors)
{
    // A negative error and a device id using more than 16 bits test the header's signed and wide
    // fields.
    const gateway::ReplyHeader h{0xA013, 1, -1159, 0xC0FFEE, 36};
    const auto payload = gateway::EncodeReply(h, Bytes{9, 8});
    const auto r = gateway::DecodeReply(payload);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header.id, 0xA013);
    EXPECT_EQ(r->header.stream, 1);
    EXPECT_EQ(r->header.error, -1159);
    EXPECT_EQ(r->header.deviceId, 0xC0FFEEu);
    EXPECT_EQ(r->header.modelId, 36u);
    EXPECT_EQ(Bytes(r->payload.begin(), r->payload.end()), (Bytes{9, 8}));
    // A payload cut to 14 bytes is too short to hold a header and is refused.
    EXPECT_FALSE(gateway::DecodeReply(Bytes(payload.begin(), payload.begin() + 14)));
}

}  // namespace
