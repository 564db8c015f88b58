// What a connection's views show in step: the highlighted message, which Details decodes, and the
// shown device, which Properties shows. The data view and the network view set it; Details,
// Properties and the lists' highlights follow its events, so no view knows another. When the user
// opens a message or a device (a double click, a click in the device list), it says so, and the
// connection frame decides which tab comes to the front.
//
// The shown device is held by address and NAME, and followed through the bus model: a device that
// claims another address stays the shown one at its new address. Another device taking its address
// leaves no device shown until the pushed-out device claims an address again, unless another device
// is chosen first; the port closing leaves no device shown. A device is shown only while a view that
// shows devices is there.
// Owned by the document. User-interface thread only.
#pragma once

#include "link/events/events.h"
#include "link/model/n2k_device_records.h"

#include <cstdint>
#include <optional>

class CBus;

enum class SelectedStore_e { None, N2K, N183 };

class CConnSelection {
public:
    // The highlighted message: an entry of one of the connection's message stores.
    struct Message {
        SelectedStore_e store = SelectedStore_e::None;
        int entry = -1;
        bool operator==(const Message&) const = default;
    };
    // The shown device: its address and, once its claim has been seen, its NAME.
    struct Device {
        bool shown = false;
        uint8_t address = 0;
        bool named = false;
        sCANName name{};
    };

    CConnSelection() = default;
    CConnSelection(const CConnSelection&) = delete;
    CConnSelection& operator=(const CConnSelection&) = delete;

    const Message& Highlighted() const { return m_message; }
    // A negative entry highlights nothing.
    void Highlight(SelectedStore_e store, int entry);
    void ClearMessage() { Highlight(SelectedStore_e::None, -1); }
    // Fired when the store or the entry changes.
    TEvent0<int> MessageChanged;
    // The user asked to look at the highlighted message.
    void OpenMessage() { MessageOpened.Fire(); }
    TEvent0<int> MessageOpened;

    const Device& Shown() const { return m_device; }
    // Nothing while no view shows devices.
    void ShowDevice(uint8_t address);
    void ClearDevice();
    // Fired when the device, its address or its NAME changes.
    TEvent0<int> DeviceChanged;
    // The user asked to look at the shown device.
    void OpenDevice() { DeviceOpened.Fire(); }
    TEvent0<int> DeviceOpened;

    // A view that shows devices comes and goes; when the last goes, no device is shown.
    void AddDeviceView() { ++m_deviceViews; }
    void RemoveDeviceView();

    // Follows the devices of the bus model (its claims and its device's port closing) until
    // StopFollowing, which must come before the bus goes.
    void Follow(CBus& bus);
    void StopFollowing();

private:
    void OnAddressClaimed(uint8_t address, const sCANName& name);
    void SetDevice(const Device& device);

    Message m_message;
    Device m_device;
    // The NAME of the shown device another device pushed out of its address.
    std::optional<sCANName> m_displaced;
    int m_deviceViews = 0;
    CBus* m_bus = nullptr;
    ScopedConnections m_busConnections;
};
