#include "link/model/stock.h"

#include "protocol/field_value.h"
#include "protocol/n183_sentence.h"
#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cmath>

sIntervalStatistics::sIntervalStatistics(uint32_t firstTimeStamp)
    : intervals(kMinIntervalWindow), lastTime(firstTimeStamp)
{
}

void sIntervalStatistics::Update(uint32_t now)
{
    const uint32_t interval = now - lastTime;
    intervals.push_back(interval);
    lastTime = now;

    uint32_t sum = 0;
    for (uint32_t v : intervals)
        sum += v;
    const auto count = static_cast<uint32_t>(intervals.size());
    // The mean is not recomputed after the window narrows below; it holds until the next message.
    meanInterval = count < 2 ? 0.0 : static_cast<double>(sum / count);

    const double deviation = std::fabs(static_cast<double>(interval) - meanInterval);
    const std::size_t capacity = WindowCapacity();
    std::size_t next;
    if (deviation > meanInterval * 0.0625)
        next = capacity >= kMinIntervalWindow + 3 ? capacity - 3 : kMinIntervalWindow;
    else
        next = std::min(capacity + 1, kMaxIntervalWindow);
    // Narrowing keeps the oldest intervals: the newest, this one among them, are dropped.
    if (next != capacity)
        intervals.set_capacity(next);
}

int64_t MakeN2KStockKey(const N2KMsg_s& msg)
{
    uint8_t instance = 0;
    const PGNDef_s* def = FindPGNDef(msg.pgn);
    // A message too short to hold its instance byte keys as instance 0.
    if (def != nullptr && def->instanceByte != 255 && def->instanceByte < N2KReadableLength(msg.length))
        instance = msg.data[def->instanceByte];
    return (static_cast<int64_t>(msg.pgn) << 24) + (static_cast<int64_t>(instance) << 16) +
           (static_cast<int64_t>(msg.source) << 8) + static_cast<int64_t>(msg.destination);
}

std::string MakeN183StockKey(const N183Msg_s& msg)
{
    char buffer[ZCOMMS_N183_TEXT_CAPACITY] = {};
    const uint32_t length = std::min<uint32_t>(msg.length, kN183MaxSentenceLength);
    std::copy_n(msg.text, length, buffer);
    N183MsgView_s view{msg.timeStamp, length, ZCOMMS_N183_TEXT_CAPACITY, buffer};
    N183Fields_s fields;
    SplitSentence(view, fields);
    return std::string(buffer + fields.formatterOffset);
}
