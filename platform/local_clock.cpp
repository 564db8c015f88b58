/*
 * Converts seconds since 1970 into local calendar fields with localtime_r. LocalNow uses the test
 * override when one is set, else the system clock split into whole seconds and milliseconds. When
 * conversion fails, LocalNow still returns the moment's seconds and milliseconds, with the
 * calendar fields left at their defaults.
 */
#include "platform/local_clock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace platform {

namespace {

std::function<LocalTime()>& Override()
{
    static std::function<LocalTime()> clock;
    return clock;
}

}  // namespace

std::optional<LocalTime> LocalTimeAt(int64_t epochSeconds, int millisecond)
{
    // With a time_t narrower than 64 bits, a value it cannot hold gives nothing instead of being
    // cut short by the cast.
    if constexpr (sizeof(std::time_t) < sizeof(int64_t)) {
        if (epochSeconds < std::numeric_limits<std::time_t>::min() ||
            epochSeconds > std::numeric_limits<std::time_t>::max())
            return std::nullopt;
    }
    const auto seconds = static_cast<std::time_t>(epochSeconds);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts))
        return std::nullopt;
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                     parts.tm_sec,         millisecond,      epochSeconds};
}

LocalTime LocalNow()
{
    if (Override())
        return Override()();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    // Floor division keeps the milliseconds in 0 to 999: -1500 ms gives (-1500 - 999) / 1000 = -2
    // seconds and 500 ms; 1700 ms gives 1 and 700.
    const int64_t seconds = sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000;
    const int millisecond = static_cast<int>(sinceEpoch - seconds * 1000);
    if (const auto local = LocalTimeAt(seconds, millisecond))
        return *local;
    LocalTime fallback;
    fallback.epochSeconds = seconds;
    fallback.millisecond = millisecond;
    return fallback;
}

void SetLocalNowForTesting(std::function<LocalTime()> clock)
{
    Override() = std::move(clock);
}

}  // namespace platform
