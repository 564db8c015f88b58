// The link objects of one connection as the connection document holds them, in its order: the
// message-only window first, then the device, the bus model, the wrapper and the two message
// stores, wired as the document wires them. Destroyed in reverse, so the wrapper ends the
// library's handle before the window goes.
#pragma once

#include "link/model/bus.h"
#include "link/model/device.h"
#include "link/comms/msg_only_wnd.h"
#include "link/model/stock.h"
#include "link/comms/zcomms_wrapper.h"

#include <utility>
#include <vector>

namespace testing_link {

template <class Wrapper>
class TestConnection final : public CMsgOnlyWndOwner {
public:
    template <class... Args>
    explicit TestConnection(platform::UiThread& thread, Args&&... wrapperArgs)
        : window(this, thread), bus(&device), wrapper(std::forward<Args>(wrapperArgs)...)
    {
        BindDeviceCommands(device, wrapper);
        device.m_decodeEvents.N2KRx.Connect(&n2kStock.m_onMessage);
        device.m_decodeEvents.N183Rx.Connect(&n183Stock.m_onMessage);
    }
    ~TestConnection()
    {
        n2kStock.Clear();
        n183Stock.Clear();
        PurgePostedRecords(this);
        device.m_decodeEvents.N2KRx.Disconnect(&n2kStock.m_onMessage);
        device.m_decodeEvents.N183Rx.Disconnect(&n183Stock.m_onMessage);
    }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    CZCommsWrapper& CallbackWrapper() override { return wrapper; }
    CMsgOnlyWnd& CallbackWindow() override { return window; }
    DecodeEvents& DecodeTargets() override { return device.m_decodeEvents; }
    void OnError(CError error) override { errors.push_back(std::move(error)); }

    CMsgOnlyWnd window;
    CDevice device;
    CBus bus;
    Wrapper wrapper;
    N2KStock n2kStock;
    N183Stock n183Stock;
    std::vector<CError> errors;
};

}  // namespace testing_link
