/*
 * Checks that the simulator's message composer places each PGN field at its table offset and
 * resolution. It also checks the 0183 text helpers and the simulator's command-line options.
 * Composed payloads are read back through Bits, so the composer is checked against the protocol's
 * own bit extraction.
 */
#include "protocol/field_value.h"
#include "protocol/n183_decode.h"
#include "tools/simulator/n183_talker.h"
#include "tools/simulator/n2k_composer.h"
#include "protocol/n2k_tables.h"
#include "tools/simulator/options.h"

#include <gtest/gtest.h>

namespace {

// Reads an unsigned field of `count` bits starting at bit `offset`, using the decoder's own
// extractor.
uint64_t Bits(const std::vector<uint8_t>& data, unsigned offset, unsigned count)
{
    FieldValue value;
    ExtractBits(value, count, data.data(), data.size(), offset, false);
    return static_cast<uint64_t>(value.value);
}

TEST(Composer, FieldsLandAtTheirOffsetsInTheirResolution)
{
    // Set takes a value in physical units and scales it by the field's resolution. SetRaw stores
    // the value unscaled.
    sim::N2KComposer c(127250);
    c.SetRaw(0, 17).Set(1, 1.2217).Set(2, -0.0087).SetRaw(4, 1);
    const auto& d = c.Data();
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(d[0], 17);
    // At a resolution of 0.0001, 1.2217 becomes 12217.
    EXPECT_EQ(Bits(d, 8, 16), 12217u);
    // -0.0087 becomes -87, stored as a 16-bit two's complement value.
    EXPECT_EQ(Bits(d, 24, 16), static_cast<uint16_t>(-87));
    EXPECT_EQ(Bits(d, 40, 16), 0xFFFFu);  // not set: not available
    EXPECT_EQ(Bits(d, 56, 2), 1u);
    EXPECT_EQ(Bits(d, 58, 6), 0x3Fu);    // reserved bits stay ones
}

TEST(Composer, ValuesOutsideTheRangeStayClearOfTheSpecialValues)
{
    sim::N2KComposer c(128267);
    c.Set(2, 100.0).Set(1, -5.0);
    // 100.0 is past the field's range. It is clamped to 0x7FFC, below the top values that are
    // reserved as special values.
    EXPECT_EQ(Bits(c.Data(), 40, 16), 0x7FFCu);  // largest valid signed 16-bit value
    // A negative value in an unsigned field is stored as 0.
    EXPECT_EQ(Bits(c.Data(), 8, 32), 0u);
}

TEST(Composer, MultiplierAndDivisorResolutions)
{
    sim::N2KComposer c(127488);
    // At a resolution of 0.25 rpm, 2250 rpm becomes 9000.
    c.Set(1, 2250.0);  // 0.25 rpm
    EXPECT_EQ(Bits(c.Data(), 8, 16), 9000u);
}

TEST(Composer, RepeatedGroupGrowsTheMessage)
{
    sim::N2KComposer c(129540);
    // With no groups set, only the 3-byte fixed part is present.
    EXPECT_EQ(c.Data().size(), 3u);
    // A count of 2 adds two 12-byte groups, so the payload is 3 + 24 = 27 bytes. The second group
    // starts at byte 15. Its field 7 sits 40 bits in, and 41.5 is stored as 4150.
    c.SetRaw(3, 2).SetRawInGroup(4, 0, 7).SetRawInGroup(4, 1, 9).SetInGroup(7, 1, 41.5);
    ASSERT_EQ(c.Data().size(), 27u);
    EXPECT_EQ(c.Data()[3], 7);
    EXPECT_EQ(c.Data()[15], 9);
    EXPECT_EQ(Bits(c.Data(), 15 * 8 + 40, 16), 4150u);
    EXPECT_EQ(c.Data()[4], 0xFF);  // elevation of the first not set
}

TEST(Composer, FixedTextIsPaddedAndMessageTakesTheTablesPriority)
{
    sim::N2KComposer c(126996);
    c.SetText(2, "ABC");
    // The message has its full fixed length even though only three characters are set.
    EXPECT_EQ(c.Data().size(), 134u);
    EXPECT_EQ(c.Data()[4], 'A');
    // "ABC" fills bytes 4 to 6. The rest of the field is padded with 0xFF.
    EXPECT_EQ(c.Data()[7], 0xFF);
    const N2KMsg_s msg = c.Message(35);
    EXPECT_EQ(msg.priority, FindPGNDef(126996)->priority);
    EXPECT_EQ(msg.source, 35);
    EXPECT_EQ(msg.length, 134u);
}

TEST(Composer, PgnWithoutDefinitionOrFieldIsRefused)
{
    EXPECT_THROW(sim::N2KComposer(12345), std::invalid_argument);
    sim::N2KComposer c(127250);
    // Asking for a field number the PGN lacks throws out_of_range. Using SetInGroup on a field
    // outside a repeated group throws invalid_argument.
    EXPECT_THROW(c.Set(9, 1.0), std::out_of_range);
    EXPECT_THROW(c.SetInGroup(1, 0, 1.0), std::invalid_argument);
}

TEST(Nmea0183Text, ChecksumIsTheXorBetweenTheStartAndTheStar)
{
    // The checksum is the XOR of every character between '$' and '*', appended as two hex digits.
    EXPECT_EQ(sim::WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
}

TEST(Nmea0183Text, ArmouredPayloadUnpacksToTheSameBytes)
{
    const std::vector<uint8_t> bytes = {0x12, 0xF1, 0x01, 0x0C, 0x08, 0xFF, 0x00, 0x7E, 0x80};
    unsigned fill = 0;
    const std::string armoured = sim::ArmourSixBit(bytes, fill);
    // 9 bytes make 72 bits, which is exactly 12 six-bit characters, so no fill bits are needed.
    EXPECT_EQ(armoured.size(), 12u);
    EXPECT_EQ(fill, 0u);
    uint8_t out[kSixBitBufferSize];
    unsigned count = 0;
    ASSERT_EQ(UnarmourSixBit(armoured.c_str(), out, count), 0);
    ASSERT_EQ(count, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out));

    // 2 bytes make 16 bits. These need 3 characters (18 bits), leaving 2 fill bits.
    sim::ArmourSixBit(std::vector<uint8_t>{1, 2}, fill);
    EXPECT_EQ(fill, 2u);
}

TEST(SimulatorOptions, DefaultsPlayAnNmea2000GatewayOnCom200)
{
    std::string error;
    const auto options = sim::ParseOptions({}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, 200);
    EXPECT_EQ(options->simulator.gateway.family, sim::Family::Nmea2000);
    EXPECT_EQ(options->simulator.gateway.modelId, 14u);
    EXPECT_EQ(options->simulator.gateway.mode, 1);
    EXPECT_EQ(options->simulator.gateway.portBaud, 115200u);
}

TEST(SimulatorOptions, Nmea0183FamilyTakesItsOwnModelAndHardwareRate)
{
    std::string error;
    const auto options = sim::ParseOptions({"--family", "0183", "--port", "7", "--fault", "burst full 5", "--baud",
                                            "38400", "--device-id", "0x1234", "--quiet"},
                                           error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->simulator.gateway.modelId, 7u);
    EXPECT_EQ(options->simulator.gateway.hardwareBaud, 4800u);
    EXPECT_EQ(options->simulator.gateway.portBaud, 38400u);
    EXPECT_EQ(options->simulator.gateway.deviceId, 0x1234u);
    EXPECT_EQ(options->port, 7);
    EXPECT_EQ(options->simulator.startFaults, std::vector<std::string>{"burst full 5"});
    EXPECT_TRUE(options->quiet);
}

class BadOption : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadOption, IsRefusedWithAReason)
{
    std::string error;
    EXPECT_FALSE(sim::ParseOptions(GetParam(), error));
    EXPECT_FALSE(error.empty());
}

// Each case is refused: an out-of-range port, mode, baud or address; an unknown family, option or
// value; a missing argument; a stray word; or installation text that is too long.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadOption,
    ::testing::Values(std::vector<std::string>{"--port", "0"}, std::vector<std::string>{"--port", "256"},
                      std::vector<std::string>{"--mode", "5"}, std::vector<std::string>{"--baud", "14400"},
                      std::vector<std::string>{"--family", "183"}, std::vector<std::string>{"--address", "252"},
                      std::vector<std::string>{"--pcode", "2"}, std::vector<std::string>{"--port"},
                      std::vector<std::string>{"--colour", "red"}, std::vector<std::string>{"stray"},
                      std::vector<std::string>{"--installation1", std::string(71, 'x')}));

}  // namespace
