// The program's side of a connection to the simulated NMEA 0183 gateway, through the real library.
#include "tests/e2e/simulated_gateway.h"

#include <set>

namespace {

using namespace e2e;

class Nmea0183Gateway : public SimulatedGateway {
protected:
    Nmea0183Gateway() : SimulatedGateway(sim::Family::Nmea0183)
    {
        StartSimulator();
        OpenPort(115200);
    }
};

TEST_F(Nmea0183Gateway, AnswersTheModeQueryOnItsOwnStreamOnly)
{
    AskOperatingModeOnBothStreams();
    const auto mode = receiver.Await(ZCOMMS_ID_OPERATING_MODE, 0);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->U32(16), 7u);  // an NMEA 0183 gateway
    EXPECT_EQ(mode->U32(24), 1u);

    // A later question's answer comes after any answer to the earlier ones.
    ASSERT_EQ(receiverWrapper->Command_GetHardwareBaudCodes(), 0);
    const auto hardware = receiver.Await(ZCOMMS_ID_HARDWARE_BAUD_CODES, 0);
    ASSERT_TRUE(hardware);
    EXPECT_EQ(hardware->record[53], 2);  // 4800 bit/s on the instrument side
    EXPECT_EQ(receiver.Replies(ZCOMMS_ID_OPERATING_MODE).size(), 1u);
}

TEST_F(Nmea0183Gateway, SendsRealLookingSentencesWithTheMakersOwn)
{
    std::set<std::string> kinds;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& s : receiver.N183())
            kinds.insert(s.substr(0, s.find(',')));
        return kinds.contains("$PQMVSTS") && kinds.contains("!PQMVB") && kinds.contains("$GPRMC") &&
               kinds.contains("$HCHDG") && kinds.contains("$SDDBT") && kinds.contains("$GPGSV");
    }));
    for (const std::string& s : receiver.N183())
        EXPECT_TRUE(sim_test::ChecksumValid(s)) << s;
    EXPECT_TRUE(receiver.N2K().empty());
    EXPECT_EQ(receiver.ReadErrors(), 0);
}

}  // namespace
