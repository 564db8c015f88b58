// Messages and sentences as the data view's tests feed them to the stores, and local time as UTC so
// that time cells read as wall-clock times.
#pragma once

#include "ui/views/datalist/data_cells.h"
#include "zcomms_messages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace datalist_test {

inline N2KMsg_s Message(uint32_t pgn, uint8_t source, std::vector<uint8_t> data, uint32_t timeStamp = 0)
{
    N2KMsg_s m{};
    m.pgn = pgn;
    m.priority = 2;
    m.source = source;
    m.destination = 255;
    m.timeStamp = timeStamp;
    m.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), m.data);
    return m;
}

inline N183Msg_s Sentence(const char* text, uint32_t timeStamp = 0)
{
    N183Msg_s s{};
    std::strncpy(s.text, text, sizeof s.text - 1);
    s.length = static_cast<uint32_t>(std::strlen(s.text));
    s.timeStamp = timeStamp;
    return s;
}

inline std::optional<ui::datalist::LocalTimeOfDay> AsUtc(int64_t seconds)
{
    const int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
    return ui::datalist::LocalTimeOfDay{static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
                                        static_cast<int>(ofDay % 60)};
}

}  // namespace datalist_test
