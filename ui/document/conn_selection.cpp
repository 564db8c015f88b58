/*
 * Keeps a connection's highlighted message and shown device, firing MessageChanged or
 * DeviceChanged only when a value really changes. Follow subscribes to the bus model's address
 * claims and its device's port closing, so the shown device keeps its NAME across addresses and
 * clears when the port closes.
 */
#include "ui/document/conn_selection.h"

#include "link/model/bus.h"

namespace {

// Unnamed devices compare by address alone; NAMEs are compared only when both are named.
bool SameDevice(const CConnSelection::Device& a, const CConnSelection::Device& b)
{
    if (a.shown != b.shown || a.address != b.address || a.named != b.named)
        return false;
    return !a.named || IsSameDevice(a.name, b.name);
}

}  // namespace

void CConnSelection::Highlight(SelectedStore_e store, int entry)
{
    // A negative entry or the None store both give the empty Message, so either clears the
    // highlight.
    const Message message = entry < 0 || store == SelectedStore_e::None ? Message{} : Message{store, entry};
    if (message == m_message)
        return;
    m_message = message;
    MessageChanged.Fire();
}

void CConnSelection::ShowDevice(uint8_t address)
{
    if (m_deviceViews == 0)
        return;
    // Choosing a device drops any pending displaced NAME, so a later claim by it does not take the
    // selection back.
    m_displaced.reset();
    Device device;
    device.shown = true;
    device.address = address;
    if (m_bus != nullptr)
        if (const sNodeInformation* node = m_bus->FindNode(address); node != nullptr && node->nameValid != 0) {
            device.named = true;
            device.name = node->name;
        }
    SetDevice(device);
}

void CConnSelection::ClearDevice()
{
    m_displaced.reset();
    SetDevice(Device{});
}

void CConnSelection::RemoveDeviceView()
{
    if (m_deviceViews > 0 && --m_deviceViews == 0)
        ClearDevice();
}

void CConnSelection::SetDevice(const Device& device)
{
    if (SameDevice(device, m_device))
        return;
    m_device = device;
    DeviceChanged.Fire();
}

void CConnSelection::Follow(CBus& bus)
{
    StopFollowing();
    m_bus = &bus;
    m_busConnections.Connect(bus.AddressClaimed, [this](unsigned char address, sCANName& name) {
        OnAddressClaimed(address, name);
        return 0;
    });
    // The port-close subscription is made only if the bus has a device when Follow runs.
    if (bus.device != nullptr)
        m_busConnections.Connect(bus.device->m_portEvents.Closed, [this] {
            ClearDevice();
            return 0;
        });
}

void CConnSelection::StopFollowing()
{
    m_busConnections.DisconnectAll();
    m_bus = nullptr;
}

void CConnSelection::OnAddressClaimed(uint8_t address, const sCANName& name)
{
    // The pushed-out device, claiming again anywhere, becomes the shown one at its new address.
    if (m_displaced && IsSameDevice(*m_displaced, name)) {
        m_displaced.reset();
        SetDevice(Device{true, address, true, name});
        return;
    }
    if (!m_device.shown)
        return;
    Device device = m_device;
    if (m_device.named && IsSameDevice(m_device.name, name)) {
        device.address = address;
    } else if (address == m_device.address && !m_device.named) {
        device.named = true;
    } else if (address == m_device.address) {
        // Pushed out of its address: shown again where it claims next.
        const Device displaced = m_device;
        ClearDevice();
        if (displaced.named)
            m_displaced = displaced.name;
        return;
    } else {
        return;
    }
    device.name = name;
    SetDevice(device);
}
