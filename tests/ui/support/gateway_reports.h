// What the document's tests and its views' tests say of a connection: the gateway reporting its
// operating mode, and the commands waiting in the queue (CNMEAConnDoc::QueuedCommands).
#pragma once

#include "link/commands/controller.h"
#include "link/model/device.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ui_test {

// A gateway of the model reports its operating mode, as the device announces the gateway's answer.
inline void ReportOperatingMode(CDevice& device, int32_t modelId, OperatingMode_e mode)
{
    device.m_modelId = modelId;
    device.m_operatingMode = mode;
    device.OperatingModeReceived.Fire(mode);
}

// The queued commands that `keep` selects, oldest first, each as `describe` names it.
template <class Describe, class Keep>
std::vector<std::string> DescribeQueue(const std::deque<std::unique_ptr<Command>>& queued, Describe describe, Keep keep)
{
    std::vector<std::string> queue;
    for (const auto& command : queued)
        if (keep(*command))
            queue.push_back(describe(*command));
    return queue;
}

template <class Describe>
std::vector<std::string> DescribeQueue(const std::deque<std::unique_ptr<Command>>& queued, Describe describe)
{
    return DescribeQueue(queued, describe, [](const Command&) { return true; });
}

}  // namespace ui_test
