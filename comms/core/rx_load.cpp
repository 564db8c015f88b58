#include "comms/core/rx_load.h"

#include <algorithm>

namespace gateway {

void RxLoadMeter::Add(uint64_t nowMs, size_t bytes)
{
    // Epochs are counted from 1 so that an untouched bucket (epoch 0) never looks current.
    const uint64_t epoch = nowMs / kBucketMs + 1;
    const uint32_t i = epoch % kBuckets;
    if (m_epoch[i] != epoch) {
        m_epoch[i] = epoch;
        m_bytes[i] = 0;
    }
    m_bytes[i] += bytes;
}

int RxLoadMeter::Load(uint64_t nowMs, int baud) const
{
    if (baud <= 0)
        return 0;
    const uint64_t epoch = nowMs / kBucketMs + 1;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < kBuckets; ++i)
        if (m_epoch[i] <= epoch && epoch - m_epoch[i] < kBuckets)
            bytes += m_bytes[i];
    // bytes x 10 bits x 100,000 / (baud bits a second x 1 s)
    const uint64_t load = bytes * 1'000'000 / static_cast<uint64_t>(baud);
    return static_cast<int>(std::min<uint64_t>(load, 100'000));
}

void RxLoadMeter::Reset()
{
    *this = RxLoadMeter();
}

}  // namespace gateway
