// The wall clock in UTC, as the program's log names show it.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct UtcTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

UtcTime UtcNow();

// "yyyymmdd_hhmmss": the time as the program's log file names carry it.
std::string UtcStamp(const UtcTime& time);

// Tests fix the clock; an empty function gives the real one back.
void SetUtcNowForTesting(std::function<UtcTime()> clock);

}  // namespace platform
