/*
 * Tests the stored last-show time of the receive-all notice. EncodeShowTime and DecodeShowTime
 * convert an int64 time to and from eight little-endian bytes. ReceiveAllNoticeDue takes the
 * current time and the stored bytes, if any, and tells whether the notice should show again.
 */
#include "ui/views/pgnlists/receive_all_notice.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ReceiveAllNotice, ShowTimeIsEightLittleEndianBytes)
{
    // Bytes go least significant first, so 0x0102030405060708 is written 8, 7, and so on down to
    // 1.
    EXPECT_EQ(EncodeShowTime(0x0102030405060708), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Negative times use two's complement, so -2 is 0xFE followed by seven 0xFF bytes.
    EXPECT_EQ(EncodeShowTime(-2), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeShowTime({8, 7, 6, 5, 4, 3, 2, 1}), 0x0102030405060708);
    // Bytes beyond the eighth are ignored; fewer than eight decode to nullopt.
    EXPECT_EQ(DecodeShowTime({8, 7, 6, 5, 4, 3, 2, 1, 99}), 0x0102030405060708);
    EXPECT_EQ(DecodeShowTime({1, 2, 3}), std::nullopt);
    EXPECT_EQ(DecodeShowTime(EncodeShowTime(-1700000000)), -1700000000);
}

TEST(ReceiveAllNotice, ShowsAtMostOnceInSevenFullDays)
{
    const int64_t now = 1'800'000'000;
    constexpr int64_t day = 86400;
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> stored;
        bool due;
    };
    // Seven days is 604800 seconds: a time exactly that long ago is due, and one second less is
    // not. Nothing stored, or a value too short to decode, counts as due. A stored time at or
    // after now is not due. The smallest int64 counts as far past and the largest as future.
    const Case cases[] = {
        {"never shown", std::nullopt, true},
        {"value too short to hold a time", std::vector<uint8_t>{1, 2, 3, 4}, true},
        {"six days and 23 hours ago", EncodeShowTime(now - 6 * day - 23 * 3600), false},
        {"one second short of seven days", EncodeShowTime(now - 7 * day + 1), false},
        {"exactly seven days ago", EncodeShowTime(now - 7 * day), true},
        {"a year ago", EncodeShowTime(now - 365 * day), true},
        {"just now", EncodeShowTime(now), false},
        {"in the future", EncodeShowTime(now + 30 * day), false},
        {"the earliest time there is", EncodeShowTime(std::numeric_limits<int64_t>::min()), true},
        {"the latest time there is", EncodeShowTime(std::numeric_limits<int64_t>::max()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReceiveAllNoticeDue(now, c.stored), c.due);
    }
}
