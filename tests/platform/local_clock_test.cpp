#include "platform/local_clock.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <limits>
#include <tuple>

namespace {

// A zone of its own (one hour east of UTC, with summer time), written out so no zone files are needed.
class LocalClock : public ::testing::Test {
protected:
    LocalClock()
    {
        environment.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    ~LocalClock() override { platform::SetLocalNowForTesting(nullptr); }

    // Destroyed last, after the environment has given TZ back.
    struct ZoneReread {
        ~ZoneReread() { tzset(); }
    } zoneReread;
    testing_support::ScopedEnvironment environment;
};

TEST_F(LocalClock, MomentsAreShownInTheLocalZone)
{
    const struct {
        int64_t epochSeconds;
        int millisecond;
        platform::LocalTime expected;
    } cases[] = {
        {0, 0, {1970, 1, 1, 1, 0, 0, 0, 0}},
        {-1, 999, {1970, 1, 1, 0, 59, 59, 999, -1}},
        {1704067199, 5, {2024, 1, 1, 0, 59, 59, 5, 1704067199}},  // 2023-12-31 23:59:59 UTC, winter
        {1719835200, 250, {2024, 7, 1, 14, 0, 0, 250, 1719835200}},  // 12:00 UTC, summer time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epochSeconds);
        const auto local = platform::LocalTimeAt(c.epochSeconds, c.millisecond);
        ASSERT_TRUE(local);
        const platform::LocalTime& e = c.expected;
        EXPECT_EQ((std::tuple{local->year, local->month, local->day, local->hour, local->minute, local->second,
                              local->millisecond, local->epochSeconds}),
                  (std::tuple{e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond, e.epochSeconds}));
    }
}

TEST_F(LocalClock, AMomentBeyondTheCalendarIsNotConverted)
{
    EXPECT_FALSE(platform::LocalTimeAt(std::numeric_limits<int64_t>::max()));
    EXPECT_FALSE(platform::LocalTimeAt(std::numeric_limits<int64_t>::min()));
}

TEST_F(LocalClock, NowIsTheSystemClockInTheLocalZoneUntilATestFixesIt)
{
    // The same clock as the one read: std::time may run on a coarser clock that lags a second behind.
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = seconds();
    const platform::LocalTime now = platform::LocalNow();
    const int64_t after = seconds();
    EXPECT_GE(now.epochSeconds, before);
    EXPECT_LE(now.epochSeconds, after);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
    const auto same = platform::LocalTimeAt(now.epochSeconds);
    ASSERT_TRUE(same);
    EXPECT_EQ(now.hour, same->hour);
    EXPECT_EQ(now.minute, same->minute);

    platform::SetLocalNowForTesting([] { return platform::LocalTime{2024, 3, 7, 10, 15, 2, 731, 1709802902}; });
    EXPECT_EQ(platform::LocalNow().millisecond, 731);
    EXPECT_EQ(platform::LocalNow().epochSeconds, 1709802902);
    platform::SetLocalNowForTesting(nullptr);
    EXPECT_GE(platform::LocalNow().epochSeconds, after);
}

}  // namespace
