/*
 * Drives sim::Simulator, alone or through the VirtualGateway helper, in simulated milliseconds and
 * checks what it writes back to the program. sim_test::Received decodes that output into replies,
 * NMEA 2000 messages, NMEA 0183 sentences and error counters. SetLine, Advance, Receive and
 * Control each take the current time, and TakeOutput hands over what was written since the last
 * call. The gateway only listens and talks while the program's line is open at its port rate.
 * Faults, set with Control or given at start, damage the stream for a count of frames or a number
 * of seconds, and the tests check both the damage and the recovery.
 */
#include "tests/tools/sim_test_util.h"
#include "zcomms_records.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using gateway::Command;
using sim_test::VirtualGateway;

TEST(SimulatorLine, SaysNothingWhileThePortIsClosedOrAtAnotherRate)
{
    // With default options the line starts closed, so two seconds pass with no output at all.
    sim::Simulator simulator({});
    simulator.Advance(2000);
    EXPECT_TRUE(simulator.TakeOutput().empty());
    // The line is open but at 9600, not the gateway's port rate, so time still passes silently.
    simulator.SetLine(true, 9600, 2000);
    simulator.Advance(4000);
    EXPECT_TRUE(simulator.TakeOutput().empty());
    simulator.Receive(gateway::EncodeFrame(0x10, gateway::EncodeCommand(0, Command::GetOperatingMode)), 4000);
    EXPECT_TRUE(simulator.TakeOutput().empty());
    // Bytes heard at the wrong rate go to bytesIgnored instead of the frame parser, which is why
    // the request gets no reply.
    EXPECT_GT(simulator.Counters().bytesIgnored, 0u);
}

TEST(SimulatorLine, LineComingUpAnnouncesTheGatewayFirst)
{
    sim::Simulator simulator({});
    simulator.Advance(5000);
    simulator.SetLine(true, 115200, 5000);
    // One hundred milliseconds after the line opens is enough for traffic to start, and the
    // startup status must come before every other reply.
    simulator.Advance(5100);
    sim_test::Received received;
    received.Feed(simulator.TakeOutput());
    ASSERT_FALSE(received.replies.empty());
    EXPECT_EQ(received.replies.front().header.id, ZCOMMS_ID_STARTUP_STATUS);
    // Traffic starts from now; nothing piled up while the line was closed.
    EXPECT_LT(received.n2k.size(), 30u);
}

TEST(SimulatorStatus, SystemStatusComesOnceASecondWithTheBusLoad)
{
    VirtualGateway g;
    g.received.Clear();
    // Ten seconds of simulated time must give exactly ten system status replies, one per second.
    g.Advance(10'000);
    const auto statuses = g.received.RepliesWithId(ZCOMMS_ID_SYSTEM_STATUS);
    EXPECT_EQ(statuses.size(), 10u);
    // About 140 bus frames a second: some 8 percent of a 250 kbit/s bus.
    EXPECT_GE(statuses.back().payload.at(0), 5);
    EXPECT_LE(statuses.back().payload.at(0), 12);
}

TEST(SimulatorBaud, AfterARateChangeOnlyTheNewRateIsHeard)
{
    VirtualGateway g;
    g.Advance(500);
    g.received.Clear();
    // The reply to the new codes still comes at the old rate, before the change takes effect.
    g.Send(Command::SetPortBaudCodes, {2, 5, 8});
    ASSERT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.replies[0].header.id, ZCOMMS_ID_PORT_BAUD_CODES);

    // The program's port is still at 115200: the gateway neither hears nor speaks.
    g.received.Clear();
    g.Advance(3000);
    // This request goes out at 115200 while the gateway now listens at the new rate, so it is
    // dropped and nothing is sent back.
    g.Send(Command::GetOperatingMode);
    EXPECT_TRUE(g.received.replies.empty());
    EXPECT_TRUE(g.received.n2k.empty());

    // The program reopens at the new rate.
    g.simulator.SetLine(true, 230400, g.now);
    g.Collect();
    g.Send(Command::GetOperatingMode);
    g.Advance(1000);
    ASSERT_GE(g.received.replies.size(), 2u);
    EXPECT_EQ(g.received.replies[0].header.id, ZCOMMS_ID_STARTUP_STATUS);
    EXPECT_EQ(g.received.replies[1].header.id, ZCOMMS_ID_OPERATING_MODE);
    EXPECT_FALSE(g.received.n2k.empty());
}

TEST(SimulatorBaud, FramesAfterTheRateChangeInTheSameReadAreIgnored)
{
    VirtualGateway g;
    g.received.Clear();
    const std::vector<uint8_t> rate = {2, 5, 3};
    auto bytes = gateway::EncodeFrame(0x10, gateway::EncodeCommand(0, Command::SetPortBaudCodes, rate));
    const auto second = gateway::EncodeFrame(0x10, gateway::EncodeCommand(0, Command::GetOperatingMode));
    bytes.insert(bytes.end(), second.begin(), second.end());
    // Both frames arrive in one Receive call; only the rate change is answered, and the frame
    // after it in the same read is dropped.
    g.simulator.Receive(bytes, g.now);
    g.Collect();
    ASSERT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.replies[0].header.id, ZCOMMS_ID_PORT_BAUD_CODES);
    EXPECT_EQ(g.simulator.PortBaud(), 9600u);
}

TEST(SimulatorBus, MessageFromTheProgramGoesOutUnderTheGatewaysAddress)
{
    VirtualGateway g;
    g.received.Clear();
    // One message from the program under PGN 126208, after which exactly one message under that
    // PGN is expected back within 50 ms.
    g.SendN2K(126208, 35, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x01, 0x08, 0x03});
    g.Advance(50, 1);
    const auto acks = g.received.MessagesOf(126208);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].destination, 1);
    EXPECT_EQ(g.simulator.Counters().messagesFromProgram, 1u);
}

TEST(SimulatorFaults, BadChecksumsAndTruncatedFramesAreCountedAndDropped)
{
    VirtualGateway g;
    g.Advance(100);
    // badcrc 5 spoils exactly five frames and truncate 4 cuts exactly four; once both have run
    // out, a further second must bring more intact messages.
    g.simulator.Control("badcrc 5", g.now);
    g.Advance(1000);
    EXPECT_EQ(g.received.Counters().badChecksum, 5u);
    g.simulator.Control("truncate 4", g.now);
    g.Advance(1000);
    EXPECT_EQ(g.received.Counters().truncated, 4u);
    const uint64_t delivered = g.received.n2k.size();
    g.Advance(1000);
    EXPECT_GT(g.received.n2k.size(), delivered);
}

TEST(SimulatorFaults, GarbageIsSentBetweenFrames)
{
    VirtualGateway g;
    g.Advance(100);
    // Garbage can show up as stray bytes or as frames rejected for several reasons, so only the
    // sum of those counters has to rise, and status replies must still get through.
    g.simulator.Control("garbage 200", g.now);
    g.Advance(1000);
    const auto& c = g.received.Counters();
    EXPECT_GT(c.garbageBytes + c.badChecksum + c.truncated + c.oversized + c.badEscape, 0u);
    EXPECT_FALSE(g.received.RepliesWithId(ZCOMMS_ID_SYSTEM_STATUS).empty());
}

TEST(SimulatorFaults, SilenceStopsEverythingForItsDuration)
{
    VirtualGateway g;
    g.Advance(100);
    // Silence runs three seconds from g.now: at 2990 ms not even the answer to the request has
    // come out, and by 3990 ms traffic has resumed.
    EXPECT_EQ(g.simulator.Control("silence 3", g.now), "silent for 3 s");
    g.received.Clear();
    g.Send(Command::GetOperatingMode);
    g.Advance(2990);
    EXPECT_TRUE(g.received.replies.empty());
    EXPECT_TRUE(g.received.n2k.empty());
    g.Advance(1000);
    EXPECT_FALSE(g.received.n2k.empty());
    EXPECT_FALSE(g.received.RepliesWithId(ZCOMMS_ID_SYSTEM_STATUS).empty());
}

// Each parameter is a burst rate word and the frames per second it adds.
class Burst : public ::testing::TestWithParam<std::pair<const char*, uint64_t>> {};

TEST_P(Burst, AddsFramesAtTheAskedRate)
{
    VirtualGateway g;
    g.Advance(100);
    g.received.Clear();
    g.Advance(2000);
    const size_t normal = g.received.n2k.size();
    g.received.Clear();
    // A two-second burst must add exactly twice the asked rate, for example 2 × 1800 = 3600 frames
    // for "full", on top of the normal count measured just before; afterwards traffic returns to
    // normal with no bad checksums.
    g.simulator.Control(std::string("burst ") + GetParam().first + " 2", g.now);
    g.Advance(2000, 5);
    const uint64_t expected = 2 * GetParam().second;
    EXPECT_EQ(g.simulator.Counters().burstFrames, expected);
    EXPECT_EQ(g.received.n2k.size(), normal + expected);
    g.received.Clear();
    g.Advance(2000);
    EXPECT_EQ(g.received.n2k.size(), normal);
    EXPECT_EQ(g.received.Counters().badChecksum, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, Burst,
                         ::testing::Values(std::make_pair("full", uint64_t{1800}), std::make_pair("10x", uint64_t{18000}),
                                           std::make_pair("500", uint64_t{500})));

TEST(SimulatorFaults, BurstShowsInTheBusLoad)
{
    VirtualGateway g;
    // A five-second full-rate burst fills the bus, so after three seconds BusLoad reports at least
    // 99 percent.
    g.simulator.Control("burst full 5", g.now);
    g.Advance(3000);
    EXPECT_GE(g.simulator.BusLoad(), 99);
}

TEST(SimulatorFaults, FaultsOfTheCommandLineStartWhenTheProgramFirstOpensThePort)
{
    sim::SimulatorOptions options;
    // Start faults wait until the port is first opened at 1000 ms, so all three spoiled frames are
    // still seen after the open.
    options.startFaults = {"badcrc 3"};
    sim::Simulator simulator(options);
    simulator.Advance(1000);
    simulator.SetLine(true, 115200, 1000);
    simulator.Advance(3000);
    sim_test::Received received;
    received.Feed(simulator.TakeOutput());
    EXPECT_EQ(received.Counters().badChecksum, 3u);
}

TEST(SimulatorControl, UnknownOrMalformedCommandsAreExplained)
{
    sim::Simulator simulator({});
    // Each malformed command's reply names the command at fault, and blank input gives an empty
    // reply.
    EXPECT_NE(simulator.Control("explode", 0).find("unknown command"), std::string::npos);
    EXPECT_NE(simulator.Control("burst fast", 0).find("burst:"), std::string::npos);
    EXPECT_NE(simulator.Control("silence x", 0).find("silence:"), std::string::npos);
    EXPECT_NE(simulator.Control("help", 0).find("conflict"), std::string::npos);
    EXPECT_EQ(simulator.Control("   ", 0), "");
    EXPECT_NE(simulator.Control("status", 0).find("mode 1"), std::string::npos);
}

TEST(SimulatorControl, DurationsAndCountsTooLargeToHoldAreRefusedNotWrapped)
{
    // 2^64 / 1000 + 1 seconds wrap to a few milliseconds; 2^32 frames to none.
    VirtualGateway g;
    EXPECT_NE(g.simulator.Control("silence 18446744073709552", g.now).find("silence:"), std::string::npos);
    EXPECT_NE(g.simulator.Control("burst full 18446744073709552", g.now).find("burst:"), std::string::npos);
    EXPECT_NE(g.simulator.Control("badcrc 4294967296", g.now).find("badcrc:"), std::string::npos);
    EXPECT_NE(g.simulator.Control("truncate 4294967296", g.now).find("truncate:"), std::string::npos);
    // None of the refused faults took effect: a request gets its one reply and no frame is
    // spoiled.
    g.received.Clear();
    g.Send(Command::GetOperatingMode);
    EXPECT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.Counters().badChecksum + g.received.Counters().truncated, 0u);
}

// Options for an NMEA 0183 gateway, with model id 7 checked later against the reply header.
sim::SimulatorOptions Nmea0183()
{
    sim::SimulatorOptions options;
    options.gateway.family = sim::Family::Nmea0183;
    options.gateway.modelId = 7;
    return options;
}

TEST(SimulatorNmea0183, SendsSentencesWithCorrectChecksumsIncludingTheMakersOwn)
{
    VirtualGateway g(Nmea0183());
    g.Advance(6000);
    // An NMEA 0183 gateway sends no NMEA 2000 messages; each sentence must pass its checksum and
    // is keyed by the text before its first comma.
    EXPECT_TRUE(g.received.n2k.empty());
    std::set<std::string> kinds;
    for (const std::string& s : g.received.n183) {
        EXPECT_TRUE(sim_test::ChecksumValid(s)) << s;
        kinds.insert(s.substr(0, s.find(',')));
    }
    for (const char* kind : {"$GPRMC", "$GPGGA", "$GPGSA", "$GPGSV", "$GPVTG", "$GPZDA", "$HCHDG", "$SDDPT", "$SDDBT",
                             "$IIMWV", "$IIVHW", "$IIMTW", "$ERRPM", "$PQMVSTS", "!PQMVB"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    // About thirty headings in six seconds, or five a second, with one either side allowed for
    // where the window edges fall.
    size_t headings = 0;
    for (const std::string& s : g.received.n183)
        headings += s.starts_with("$HCHDG");
    EXPECT_GE(headings, 29u);
    EXPECT_LE(headings, 31u);
}

TEST(SimulatorNmea0183, AnswersOnItsOwnStreamWithItsModel)
{
    VirtualGateway g(Nmea0183());
    g.received.Clear();
    // The last argument picks the stream: the request is ignored on stream 0 and answered on
    // stream 1, with model id 7.
    g.Send(Command::GetOperatingMode, {}, 0);
    EXPECT_TRUE(g.received.replies.empty());
    g.Send(Command::GetOperatingMode, {}, 1);
    ASSERT_EQ(g.received.replies.size(), 1u);
    EXPECT_EQ(g.received.replies[0].header.stream, 1);
    EXPECT_EQ(g.received.replies[0].header.modelId, 7u);
}

TEST(SimulatorNmea0183, GpsSentencesDescribeTheSamePositionAsTheVessel)
{
    VirtualGateway g(Nmea0183());
    g.Advance(1100);
    // Keeps the last RMC sentence seen in the first 1.1 s; its status, latitude, longitude
    // hemisphere and date fields are matched as text.
    std::string rmc;
    for (const std::string& s : g.received.n183)
        if (s.starts_with("$GPRMC"))
            rmc = s;
    ASSERT_FALSE(rmc.empty());
    EXPECT_NE(rmc.find(",A,5419.3"), std::string::npos) << rmc;
    EXPECT_NE(rmc.find(",N,01007."), std::string::npos) << rmc;
    EXPECT_NE(rmc.find(",010624,"), std::string::npos) << rmc;
}

}  // namespace
