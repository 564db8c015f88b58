// How long a test waits for another thread (the communications library's, the simulator's) before
// it fails. Generous: a slow machine or a sanitizer build must never fail on time alone.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kDeadline = 30s;

// Polls the condition until it holds; false at the deadline.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::steady_clock::duration limit = kDeadline)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace testing_support
