// The wall clock in the user's time zone, beside the UTC clock (utc_clock.h): the times the views
// show and the seconds since 1970 that the program stores.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    // The same moment as seconds since 1970-01-01 UTC.
    int64_t epochSeconds = 0;
};

LocalTime LocalNow();

// The local time of a moment given as seconds since 1970 UTC and milliseconds 0 to 999; nothing
// when the moment cannot be converted (beyond what the time zone functions can represent).
std::optional<LocalTime> LocalTimeAt(int64_t epochSeconds, int millisecond = 0);

// Tests fix the clock; an empty function gives the real one back. LocalTimeAt is not affected.
void SetLocalNowForTesting(std::function<LocalTime()> clock);

}  // namespace platform
