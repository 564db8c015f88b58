// The NMEA 2000 network behind the gateway: one entry per source address, holding the device's
// NAME from its address claim and, once they have arrived, its product and configuration
// information; group-function acknowledgements become events. It learns from every NMEA 2000
// message the device re-fires, from the gateway's own NAME, product and configuration replies
// (stored at the gateway's address, 254 while it has none; bus claims from 254 and 255 stay out),
// and empties itself, silently, when the port closes.
// User-interface thread only.
#pragma once

#include "link/events/events.h"
#include "link/model/device.h"
#include "link/model/n2k_device_records.h"
#include "zcomms_messages.h"

#include <boost/function.hpp>

#include <cstdint>
#include <map>
#include <vector>

// Same device: unique number, manufacturer code, device function, device class and industry group
// are equal; the instances do not count.
bool IsSameDevice(const sCANName& a, const sCANName& b);

class CBus {
public:
    // Subscribes, in this order, to the device's N2KMessageReceived, CANNameReceived,
    // ProductInformationReceived, ConfigurationInformationReceived and PortEvents::Closed.
    explicit CBus(CDevice* device);
    // Unsubscribes and fires nothing.
    ~CBus();
    CBus(const CBus&) = delete;
    CBus& operator=(const CBus&) = delete;

    // The entry at the address, or null; never adds one (unlike nodes[address]).
    const sNodeInformation* FindNode(uint8_t address) const;

    // Forgets every device at an address, as if each had left the bus: NodeRemoved fires for each,
    // in ascending address order, while its entry is still there. Devices pushed out of their
    // address stay remembered.
    void ForgetNodes();

    CDevice* device;
    // Read directly by the views; emptied through ForgetNodes.
    NodeTable nodes;
    std::map<uint32_t, boost::function<int(N2KMsg_s&)>> pgnHandlers;

    TEvent1<int, unsigned char> NodeAdded;
    TEvent1<int, unsigned char> NodeRemoved;  // replaced, or moved to another address
    TEvent2<int, unsigned char, sCANName&> AddressClaimed;  // a device newly holds the address
    // Fired whether or not an entry exists at the address.
    TEvent2<int, unsigned char, sProductInformation&> ProductInformationReceived;
    TEvent2<int, unsigned char, sConfigurationInformation&> ConfigurationInformationReceived;
    // Acknowledgements without error, from any device.
    TEvent0<int> DeviceInstanceAcknowledged;
    TEvent0<int> SystemInstanceAcknowledged;
    TEvent0<int> InstallationDescriptionAcknowledged;
    // The known device at the address claimed again with another instance.
    TEvent1<int, unsigned char> DeviceInstanceChanged;
    TEvent1<int, unsigned char> SystemInstanceChanged;

    int OnN2KMessage(N2KMsg_s& message);
    int OnPortClosed();
    int OnGatewayCANName(sCANName& name);
    int OnGatewayProductInformation(sProductInformation& info);
    int OnGatewayConfigurationInformation(sConfigurationInformation& info);

    // The global address 255 never enters the table. A claim of a device already known, at its
    // address, at another one, or after another device took its address, keeps the device's
    // product and configuration information; another device at an address starts afresh.
    void ProcessAddressClaim(uint8_t address, sCANName& name);
    void AddNode(uint8_t address, sCANName& name);
    void SetProductInformation(uint8_t address, sProductInformation& info);
    // Merges the texts whose present flag is set into the entry, keeping the others.
    void SetConfigurationInformation(uint8_t address, sConfigurationInformation& info);

private:
    int OnISOAddressClaim(N2KMsg_s& message);
    int OnProductInformation(N2KMsg_s& message);
    int OnConfigurationInformation(N2KMsg_s& message);
    int OnGroupFunction(N2KMsg_s& message);

    // The information of a device known before, wherever it is now; removed from where it was.
    // Empty (nameValid 0) for a device not seen before.
    sNodeInformation TakeKnownDevice(const sCANName& name);

    // Devices whose address another device took, until they claim again or the port closes.
    std::vector<sNodeInformation> m_pushedOut;

    // The bus model's handlers of the device's events.
    ScopedConnections m_connections;
};

// Product information from the data of PGN 126996, through its definition; false when the
// definition is missing. Texts stop before the first byte of 0x80 or above and at the first zero;
// numbers and texts beyond `length` stay empty.
bool ParseProductInformation(const uint8_t* data, std::size_t length, sProductInformation& info);
// Configuration information from the data of PGN 126998; false when the definition is missing.
// The texts follow one another, each led by its length byte (counting itself and the control byte)
// and a control byte (1 for ASCII). The parse stops at a length below 2 or at a text that would
// run past `length`; only the texts read set their present flag. A text that is not ASCII is
// empty; a longer one than a slot holds is cut to 71 characters.
bool ParseConfigurationInformation(const uint8_t* data, std::size_t length, sConfigurationInformation& info);
