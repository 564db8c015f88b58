/*
 * Reads the system UTC clock into calendar fields and formats them as a file-name stamp. A
 * function-local override, when set, replaces the system clock for every UtcNow call.
 */
#include "platform/utc_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// A function-local static, so the override exists on first use. UtcNow reads it and
// SetUtcNowForTesting assigns through this reference.
std::function<UtcTime()>& Override()
{
    static std::function<UtcTime()> clock;
    return clock;
}

}  // namespace

UtcTime UtcNow()
{
    if (Override())
        return Override()();
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    // For times before 1970 the remainder is negative, so it is lifted by 1000 below: -250 becomes
    // 750.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
            static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

std::string UtcStamp(const UtcTime& time)
{
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return stamp;
}

void SetUtcNowForTesting(std::function<UtcTime()> clock)
{
    Override() = std::move(clock);
}

}  // namespace platform
