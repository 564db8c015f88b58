/*
 * Checks that the meter sums the bytes added in the last second (times in milliseconds) and
 * reports them against the line's capacity of baud / 10 bytes a second. The result is in
 * thousandths of a percent, capped at 100000 and zero with no baud; for example, 4954 of 11520
 * bytes gives 43003.
 */
#include "comms/core/rx_load.h"

#include <gtest/gtest.h>

namespace {

TEST(RxLoadMeter, FullLineForOneSecondIsOneHundredPercent)
{
    gateway::RxLoadMeter meter;
    // 115200 baud carries 11520 bytes a second; deliver them in 100 ms slices.
    for (uint64_t t = 0; t < 1000; t += 100)
        meter.Add(t, 1152);
    EXPECT_EQ(meter.Load(999, 115200), 100'000);
}

TEST(RxLoadMeter, LoadIsInThousandthsOfAPercent)
{
    gateway::RxLoadMeter meter;
    meter.Add(500, 4954);  // 42.99 % of 115200 baud in the last second
    EXPECT_EQ(meter.Load(900, 115200), 43'003);
}

TEST(RxLoadMeter, BytesOlderThanASecondNoLongerCount)
{
    gateway::RxLoadMeter meter;
    meter.Add(0, 1000);
    meter.Add(950, 500);
    EXPECT_EQ(meter.Load(999, 9600), 100'000);
    EXPECT_EQ(meter.Load(1050, 9600), 52'083);
    EXPECT_EQ(meter.Load(2000, 9600), 0);
}

TEST(RxLoadMeter, MoreThanTheLineCanCarryIsCappedAndNoBaudIsZero)
{
    gateway::RxLoadMeter meter;
    meter.Add(10, 1'000'000);
    EXPECT_EQ(meter.Load(10, 4800), 100'000);
    EXPECT_EQ(meter.Load(10, 0), 0);
}

}  // namespace
