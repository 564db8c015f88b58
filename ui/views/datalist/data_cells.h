// The texts of the data view's cells, made from a store entry when a row is shown. Texts are
// Windows-1252 bytes, as the protocol code gives them.
#pragma once

#include "zcomms_messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui::datalist {

// The list's clock: the first message's time stamp after the reference was cleared, and the wall
// clock (milliseconds since 1970) when that message was handled; the list's times count from there.
// Time stamps are 32-bit milliseconds that pass 2^31 after 24.9 days and wrap after 49.7; each is
// counted on from the stamp counted before it, in 64 bits, so the times stay right however long a
// connection stays open. A stamp up to 24.9 days before the last one counts as earlier.
class TimeReference {
public:
    TimeReference() = default;
    TimeReference(uint32_t firstTimeStamp, int64_t wallMilliseconds);

    // Milliseconds since 1970 of a message's time stamp; later stamps count on from this one.
    int64_t Count(uint32_t timeStamp);
    // The same, leaving the count where it is.
    int64_t At(uint32_t timeStamp) const;

private:
    uint32_t m_lastStamp = 0;
    int64_t m_lastMs = 0;
};

struct LocalTimeOfDay {
    int hours;
    int minutes;
    int seconds;
};
// Seconds since 1970 to the local time of day; nothing when the conversion fails.
using LocalTimeFn = std::function<std::optional<LocalTimeOfDay>(int64_t seconds)>;

// "%02d:%02d:%02d:%03d" of milliseconds since 1970 in local time. A failed conversion shows -1 in
// the three time fields.
std::string FormatTime(int64_t ms, const LocalTimeFn& toLocal);

// The interval column shows seconds or, under "Freq.", hertz; a mean of 0 shows nothing.
enum class IntervalForm { Seconds, Hertz };
std::string FormatInterval(double meanMs, IntervalForm form);

// "%02X " for each of the first eight bytes, then "..." when there are more.
std::string FormatData(const uint8_t* data, uint32_t length);

// The name of the PGN's definition, or "[Unknown]".
std::string N2KName(uint32_t pgn);

// What the NMEA 0183 columns show of a sentence: at most 299 characters of its text, and the
// talker, formatter and definition name of its split.
struct N183Texts {
    std::string talker;
    std::string formatter;
    std::string name;
};
N183Texts SplitForColumns(const N183Msg_s& sentence);
std::string SentenceText(const N183Msg_s& sentence);

}  // namespace ui::datalist
