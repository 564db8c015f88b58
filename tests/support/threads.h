// The threads of this process as the kernel lists them (/proc/self/task), and how often one of them
// woke: a thread that waits for work counts a voluntary context switch each time it goes back to
// sleep, so one that sleeps through a window counts none in it.
#pragma once

#include "tests/support/deadline.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace testing_support {

inline std::string TaskFolder(pid_t thread)
{
    return "/proc/self/task/" + std::to_string(thread);
}

inline std::set<pid_t> ThreadIds()
{
    std::set<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return ids;
}

// The threads that are there after `start` returns and were not before it.
template <class Start>
std::set<pid_t> ThreadsStartedBy(Start start)
{
    const std::set<pid_t> before = ThreadIds();
    start();
    std::set<pid_t> started;
    for (pid_t id : ThreadIds())
        if (!before.contains(id))
            started.insert(id);
    return started;
}

inline bool ThreadRuns(pid_t thread)
{
    std::error_code error;
    return std::filesystem::exists(TaskFolder(thread), error);
}

struct ThreadStatus {
    bool sleeping = false;  // waiting for something, off the processor
    uint64_t voluntarySwitches = 0;
};

// Nothing once the thread has ended.
inline std::optional<ThreadStatus> StatusOf(pid_t thread)
{
    std::ifstream in(TaskFolder(thread) + "/status");
    if (!in)
        return std::nullopt;
    ThreadStatus status;
    bool counted = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("State:"))
            status.sleeping = line.find("(sleeping)") != std::string::npos;
        else if (line.starts_with("voluntary_ctxt_switches:")) {
            status.voluntarySwitches = std::stoull(line.substr(line.find(':') + 1));
            counted = true;
        }
    }
    return counted ? std::optional(status) : std::nullopt;
}

// How many times the thread woke in `window`, counted from the moment it is first seen asleep, so
// that the end of the work it was doing is not counted. Nothing when it ended or never slept.
inline std::optional<uint64_t> WakeUpsIn(pid_t thread, std::chrono::milliseconds window)
{
    std::optional<ThreadStatus> start;
    if (!WaitFor([&] {
            start = StatusOf(thread);
            return !start || start->sleeping;
        }) ||
        !start)
        return std::nullopt;
    std::this_thread::sleep_for(window);
    const std::optional<ThreadStatus> end = StatusOf(thread);
    if (!end)
        return std::nullopt;
    return end->voluntarySwitches - start->voluntarySwitches;
}

}  // namespace testing_support
