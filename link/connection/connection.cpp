#include "link/connection/connection.h"

#include <utility>

CConnection::CConnection(platform::UiThread& thread, const CDllLoadZComms* loader)
    : CConnection(thread, loader, nullptr)
{
}

CConnection::CConnection(platform::UiThread& thread, std::unique_ptr<CZCommsWrapper> wrapper)
    : CConnection(thread, nullptr, std::move(wrapper))
{
}

CConnection::CConnection(platform::UiThread& thread, const CDllLoadZComms* loader,
                         std::unique_ptr<CZCommsWrapper> wrapper)
    : m_msgWnd(this, thread),
      m_bus(&m_device),
      m_ownedWrapper(wrapper ? std::move(wrapper) : std::make_unique<CZCommsWrapper>(loader)),
      m_wrapper(*m_ownedWrapper)
{
    m_createResult = m_wrapper.LastResult();
    m_controller.m_device = &m_device;
    m_controller.m_bus = &m_bus;
    m_controller.m_wrapper = &m_wrapper;
    ClearContents();
    BindDeviceCommands(m_device, m_wrapper);
    m_storeConnections.Connect(m_device.m_decodeEvents.N2KRx, &m_n2kStock.m_onMessage);
    m_storeConnections.Connect(m_device.m_decodeEvents.N183Rx, &m_n183Stock.m_onMessage);
    // A device that left takes its messages with it, so no list built from the store shows them.
    m_storeConnections.Connect(m_bus.NodeRemoved, [this](unsigned char address) {
        ForgetSource(m_n2kStock, address);
        return 0;
    });
    m_wrapper.SetPort(0);
}

CConnection::~CConnection()
{
    // The library's thread may be in a callback into this connection right now: once this returns,
    // none runs, before any member (a wrapper of a derived kind included) starts to go.
    m_wrapper.ClearCallbacks();
    ClearContents();
    m_storeConnections.DisconnectAll();
}

int CConnection::RegisterCallbacks()
{
    const int result = RegisterConnectionCallbacks(m_wrapper, this);
    m_wrapper.Log_SetFailureCallback(&LogFailureCallback, this);
    return result;
}

void CConnection::ClearContents()
{
    m_n2kStock.Clear();
    m_n183Stock.Clear();
    PurgePostedRecords(this);
}

int CConnection::ClosePort()
{
    const int result = m_wrapper.Close();
    PurgePostedRecords(this);
    return result;
}
