/*
 * Checks the simulator's NMEA 0183 text helpers against the protocol decoder and checks its
 * command-line parser. Checksums are compared with a known sentence, and six-bit armouring is
 * round-tripped through UnarmourSixBit. The parser is checked for its defaults, for a full 0183
 * command line, and for a table of command lines it must refuse with a message.
 */
#include "protocol/n183_decode.h"
#include "tools/simulator/n183_talker.h"
#include "tools/simulator/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Nmea0183Text, ChecksumIsTheXorBetweenTheStartAndTheStar)
{
    EXPECT_EQ(sim::WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
}

TEST(Nmea0183Text, ArmouredPayloadUnpacksToTheSameBytes)
{
    // Nine bytes are 72 bits, exactly twelve six-bit characters, so no fill bits are needed.
    const std::vector<uint8_t> bytes = {0x12, 0xF1, 0x01, 0x0C, 0x08, 0xFF, 0x00, 0x7E, 0x80};
    unsigned fill = 0;
    const std::string armoured = sim::ArmourSixBit(bytes, fill);
    EXPECT_EQ(armoured.size(), 12u);
    EXPECT_EQ(fill, 0u);
    uint8_t out[kSixBitBufferSize];
    unsigned count = 0;
    ASSERT_EQ(UnarmourSixBit(armoured.c_str(), out, count), 0);
    ASSERT_EQ(count, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out));

    // Two bytes are 16 bits, which fill three characters of 18 bits, leaving 2 fill bits.
    sim::ArmourSixBit(std::vector<uint8_t>{1, 2}, fill);
    EXPECT_EQ(fill, 2u);
}

TEST(SimulatorOptions, DefaultsPlayAnNmea2000GatewayOnCom200)
{
    std::string error;
    // An empty argument list gives the defaults.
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
    // The 0183 family sets model id 7 and a hardware rate of 4800 while --baud sets only the port
    // rate; the --fault text is kept whole as one start fault.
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

// Each command line carries one fault: a port of 0 or 256, an unlisted mode, rate or family, an
// address or pcode the parser rejects, a missing value, an unknown option, a stray word, or an
// installation text of 71 characters.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadOption,
    ::testing::Values(std::vector<std::string>{"--port", "0"}, std::vector<std::string>{"--port", "256"},
                      std::vector<std::string>{"--mode", "5"}, std::vector<std::string>{"--baud", "14400"},
                      std::vector<std::string>{"--family", "183"}, std::vector<std::string>{"--address", "252"},
                      std::vector<std::string>{"--pcode", "2"}, std::vector<std::string>{"--port"},
                      std::vector<std::string>{"--colour", "red"}, std::vector<std::string>{"stray"},
                      std::vector<std::string>{"--installation1", std::string(71, 'x')}));

}  // namespace
