// A connection's link objects for request tests: a device whose command delegates are recorded,
// its bus model and a controller over both, on a virtual clock. Requests submitted through the rig
// get one recording observer, "O", which also notes the task's name at every start.
#pragma once

#include "link/commands/controller.h"
#include "link/model/bus.h"
#include "link/model/device.h"
#include "platform/virtual_ui_thread.h"
#include "tests/link/fake_device_commands.h"
#include "tests/link/task_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tasktest {

struct RequestRig {
    RequestRig()
    {
        fake.Bind(device);
        device.m_stream = STREAM_N2K;
        device.m_modelId = 35;  // an NMEA 2000 gateway
        controller.m_device = &device;
        controller.m_bus = &bus;
    }

    template <class Request>
    Request* Submit(Request* request)
    {
        auto observer = std::make_unique<RecordingObserver>(journal, "O");
        observer->action = [this](const std::string& event) {
            if (event == "Started")
                names.push_back(controller.m_task.GetName());
        };
        request->m_observers.push_back(std::move(observer));
        request->Submit(controller);
        return request;
    }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    Journal journal{thread};
    FakeDeviceCommands fake;
    CDevice device;
    CBus bus{&device};
    CController controller;  // destroyed first: its requests are subscribed to the two above
    std::vector<std::string> names;
};

template <class Rig>
struct ReplyCase {
    std::string label;
    std::function<void(Rig&)> fire;
};

// Each reply, fired 10 ms into the first run of a fresh request, completes that run.
template <class Rig>
void ExpectEachReplyCompletes(const std::function<Command*()>& make, const std::vector<ReplyCase<Rig>>& replies)
{
    for (const ReplyCase<Rig>& reply : replies) {
        SCOPED_TRACE(reply.label);
        Rig rig;
        rig.Submit(make());
        rig.thread.RunUntil(60);
        reply.fire(rig);
        rig.thread.RunUntil(5000);
        EXPECT_EQ(rig.journal.Take(), (Lines{"50 O Started", "60 O Succeeded"}));
    }
}

}  // namespace tasktest
