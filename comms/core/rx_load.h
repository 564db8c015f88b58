// Receive load of a serial line: the bytes of the last second against what the line can carry at
// its baud rate (ten bits a byte), in thousandths of a percent (0 to 100,000). Time is given by the
// caller in milliseconds of any monotonic clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gateway {

class RxLoadMeter {
public:
    static constexpr uint32_t kBucketMs = 100;
    static constexpr uint32_t kBuckets = 10;

    void Add(uint64_t nowMs, size_t bytes);
    int Load(uint64_t nowMs, int baud) const;
    void Reset();

private:
    uint64_t m_epoch[kBuckets] = {};
    uint64_t m_bytes[kBuckets] = {};
};

}  // namespace gateway
