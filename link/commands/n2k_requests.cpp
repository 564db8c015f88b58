/*
 * Implements three request commands for NMEA 2000 devices: data requests, changes of a device's or
 * system instance, and writes of an installation description. Subscribe attaches each command's
 * handlers to bus or device events, and each handler completes the command through OnReply.
 * Execute checks that a device and a bus are present, then Send picks the path. A request aimed at
 * the gateway's own address goes through the device's own commands via SendOnStream. Any other
 * request is composed as an ISO Request or a group-function Command and sent by SendRequest. Every
 * status ends in HandleSendResult.
 */
#include "link/commands/n2k_requests.h"

#include "protocol/n2k_group_function.h"
#include "resources/strings/string_table.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// A request leaves from no address in particular (the gateway sends it with its own) at the lowest
// priority, to one device or to all.
constexpr uint8_t kAnySource = 255;
constexpr uint8_t kRequestPriority = 7;

// A refused composer yields its refusal status and sends nothing. Otherwise the message gets
// source 255 and the given destination, its priority is overwritten with 7, and the device's
// return becomes the status.
int SendRequest(CDevice& d, const N2KComposer& message, uint8_t destination)
{
    if (!message.Ok())
        return ComposeRefusalStatus(message.Error());
    N2KMsg_s msg = message.Message(kAnySource, destination);
    msg.priority = kRequestPriority;
    return d.SendN2KMessage(&msg);
}

}  // namespace

// DoesNotFit and NoRoom blame the caller's value, so they give ERR_REQUEST_PARAMETER_INVALID.
// Every other refusal gives ERR_REQUEST_INTERNAL.
int ComposeRefusalStatus(N2KComposeError_e error)
{
    const bool valueTooLarge = error == N2KComposeError_e::DoesNotFit || error == N2KComposeError_e::NoRoom;
    return valueTooLarge ? ERR_REQUEST_PARAMETER_INVALID : ERR_REQUEST_INTERNAL;
}

// Every handler ignores its arguments and completes through OnReply, except the claim-message
// handler, which filters first.
CN2KDataRequest::CN2KDataRequest(N2KDataRequest_e code)
    : m_code(code),
      m_onAddressClaimed([this](unsigned char, sCANName&) { return OnReply(); }),
      m_onProductInformation([this](unsigned char, sProductInformation&) { return OnReply(); }),
      m_onConfigurationInformation([this](unsigned char, sConfigurationInformation&) { return OnReply(); }),
      m_onGatewayCANName([this](sCANName&) { return OnReply(); }),
      m_onClaimMessage([this](N2KMsg_s& message) { return OnClaimMessage(message); })
{
}

CN2KDataRequest::~CN2KDataRequest() = default;

// Without both a bus and a device, nothing is attached. Exactly one claim source is attached,
// chosen by code. The product and configuration events are attached for every code.
void CN2KDataRequest::Subscribe()
{
    CBus* bus = Bus();
    CDevice* device = Device();
    if (bus == nullptr || device == nullptr)
        return;
    if (m_code == N2KDataRequest_e::UpdateCANName)
        Listen(device->CANNameReceived, m_onGatewayCANName);
    else if (m_code == N2KDataRequest_e::RequestAddressClaim)
        Listen(device->N2KMessageReceived, m_onClaimMessage);
    else
        Listen(bus->AddressClaimed, m_onAddressClaimed);
    Listen(bus->ProductInformationReceived, m_onProductInformation);
    Listen(bus->ConfigurationInformationReceived, m_onConfigurationInformation);
}

// Returns 0, without completing, for any PGN other than the address claim and for any claim after
// the first in a run. With destination 12, a claim from source 30 is ignored and a claim from
// source 12 completes the request.
int CN2KDataRequest::OnClaimMessage(const N2KMsg_s& message)
{
    if (message.pgn != kPGNAddressClaim || m_claimHeard)
        return 0;
    if (m_destination != kN2KAllDevices && message.source != m_destination)
        return 0;
    m_claimHeard = true;
    return OnReply();
}

// An m_code outside the enumerators, for example 3, falls past the switch.
uint32_t CN2KDataRequest::GetNameId() const
{
    switch (m_code) {
    case N2KDataRequest_e::UpdateCANName: return IDS_TASK_UPDATE_CAN_NAME;
    case N2KDataRequest_e::UpdateProductInfo: return IDS_TASK_UPDATE_PRODUCT_INFO;
    case N2KDataRequest_e::UpdateConfigInfo1:
    case N2KDataRequest_e::UpdateConfigInfo2:
    case N2KDataRequest_e::UpdateConfigInfo3: return IDS_TASK_UPDATE_CONFIG_INFO;
    case N2KDataRequest_e::RequestAddressClaim: return IDS_TASK_REQUEST_ADDRESS_CLAIM;
    case N2KDataRequest_e::RequestProductInfo: return IDS_TASK_REQUEST_PRODUCT_INFO;
    case N2KDataRequest_e::RequestConfigInfo: return IDS_TASK_REQUEST_CONFIG_INFO;
    }
    return IDS_TASK_UNKNOWN;
}

void CN2KDataRequest::Execute()
{
    // Cleared on each run so that a new run can again complete on its own first claim.
    m_claimHeard = false;
    CDevice* device = Device();
    // A missing device or bus reports ERR_REQUEST_PARAMETER_MISSING without calling Send.
    HandleSendResult(device != nullptr && Bus() != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

int CN2KDataRequest::Send(CDevice& d)
{
    // The destination is read when the request is sent, not when the lambda is made.
    const auto request = [&](uint32_t pgn) { return SendRequest(d, ISORequest(pgn), m_destination); };
    switch (m_code) {
    // Codes 1 to 6 use the gateway's own commands and ignore m_destination.
    case N2KDataRequest_e::UpdateCANName: return SendOnStream(d, d.m_cmdGetCanConfig);
    case N2KDataRequest_e::UpdateProductInfo: return SendOnStream(d, d.m_cmdGetProductInfoN2K);
    case N2KDataRequest_e::UpdateConfigInfo1: return SendOnStream(d, d.m_cmdGetCanInfoField1);
    case N2KDataRequest_e::UpdateConfigInfo2: return SendOnStream(d, d.m_cmdGetCanInfoField2);
    case N2KDataRequest_e::UpdateConfigInfo3: return SendOnStream(d, d.m_cmdGetCanInfoField3);
    case N2KDataRequest_e::RequestAddressClaim: return request(kPGNAddressClaim);
    case N2KDataRequest_e::RequestProductInfo: return request(kPGNProductInformation);
    case N2KDataRequest_e::RequestConfigInfo: return request(kPGNConfigurationInformation);
    }
    // Reached only for a value outside the enumerators, such as 3.
    return ERR_REQUEST_PARAMETER_INVALID;
}

CChangeInstanceRequest::CChangeInstanceRequest(ChangeInstanceRequest_e kind)
    : m_kind(kind),
      m_onDeviceInstanceAcknowledged([this] { return OnReply(); }),
      m_onSystemInstanceAcknowledged([this] { return OnReply(); }),
      m_onGatewayCANName([this](sCANName&) { return OnReply(); })
{
}

CChangeInstanceRequest::~CChangeInstanceRequest() = default;

void CChangeInstanceRequest::Subscribe()
{
    CBus* bus = Bus();
    CDevice* device = Device();
    if (bus == nullptr || device == nullptr)
        return;
    Listen(bus->DeviceInstanceAcknowledged, m_onDeviceInstanceAcknowledged);
    Listen(bus->SystemInstanceAcknowledged, m_onSystemInstanceAcknowledged);
    Listen(device->CANNameReceived, m_onGatewayCANName);
}

uint32_t CChangeInstanceRequest::GetNameId() const
{
    switch (m_kind) {
    case ChangeInstanceRequest_e::DeviceInstance: return IDS_TASK_CHANGE_DEVICE_INSTANCE;
    case ChangeInstanceRequest_e::SystemInstance: return IDS_TASK_CHANGE_SYSTEM_INSTANCE;
    }
    return IDS_TASK_UNKNOWN;
}

void CChangeInstanceRequest::Execute()
{
    CDevice* device = Device();
    HandleSendResult(device != nullptr && Bus() != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

// Rejects any kind but the two enumerators. The gateway is changed through its own configuration
// command. Any other device gets a group-function Command on the address-claim PGN.
int CChangeInstanceRequest::Send(CDevice& d)
{
    const bool deviceInstance = m_kind == ChangeInstanceRequest_e::DeviceInstance;
    if (!deviceInstance && m_kind != ChangeInstanceRequest_e::SystemInstance)
        return ERR_REQUEST_PARAMETER_INVALID;

    if (m_destination == d.m_address) {
        // The command carries the address the gateway is to keep: without one it has nothing to keep.
        const sNodeInformation* gateway = Bus()->FindNode(m_destination);
        // Addresses 254 and 255 cannot be written back as the gateway's address, so they count as
        // missing, as does an unknown node or a node with no valid NAME.
        if (gateway == nullptr || gateway->nameValid == 0 || m_destination >= kN2KNoAddress)
            return ERR_REQUEST_PARAMETER_MISSING;
        const sCANName& name = gateway->name;
        // The command takes address, system instance and device instance in that order. The
        // instance not being changed is copied from the stored NAME.
        return SendOnStream(d, [&] {
            return deviceInstance ? d.m_cmdSetCanConfig(m_destination, name.systemInstance, m_value)
                                  : d.m_cmdSetCanConfig(m_destination, m_value, DeviceInstance(name));
        });
    }

    if (deviceInstance) {
        // The device instance is split into its low three bits and the rest. For example, 100
        // gives a lower field of 4 and an upper field of 12.
        const N2KParameter_s pairs[] = {{kN2KDeviceInstanceLowerField, uint64_t{m_value} & 7},
                                        {kN2KDeviceInstanceUpperField, uint64_t{m_value} >> 3}};
        return SendRequest(d, GroupFunctionCommand(kPGNAddressClaim, pairs), m_destination);
    }
    const N2KParameter_s pairs[] = {{kN2KSystemInstanceField, m_value}};
    return SendRequest(d, GroupFunctionCommand(kPGNAddressClaim, pairs), m_destination);
}

CInstallationDetailsRequest::CInstallationDetailsRequest(InstallationDetailsRequest_e field)
    : m_field(field),
      m_onAcknowledged([this] { return OnReply(); }),
      m_onGatewayConfiguration([this](sConfigurationInformation&) { return OnReply(); })
{
}

CInstallationDetailsRequest::~CInstallationDetailsRequest() = default;

void CInstallationDetailsRequest::Subscribe()
{
    CBus* bus = Bus();
    CDevice* device = Device();
    if (bus == nullptr || device == nullptr)
        return;
    Listen(bus->InstallationDescriptionAcknowledged, m_onAcknowledged);
    Listen(device->ConfigurationInformationReceived, m_onGatewayConfiguration);
}

uint32_t CInstallationDetailsRequest::GetNameId() const
{
    // The two installation descriptions have no task name of their own.
    switch (m_field) {
    case InstallationDetailsRequest_e::Details1:
    case InstallationDetailsRequest_e::Details2: return 0;
    }
    // Values outside the two enumerators give the unknown name.
    return IDS_TASK_UNKNOWN;
}

void CInstallationDetailsRequest::Execute()
{
    CDevice* device = Device();
    HandleSendResult(device != nullptr && Bus() != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

int CInstallationDetailsRequest::Send(CDevice& d)
{
    if (m_field != InstallationDetailsRequest_e::Details1 && m_field != InstallationDetailsRequest_e::Details2)
        return ERR_REQUEST_PARAMETER_INVALID;
    // The enumerator's value (1 or 2) is used as the field number on both paths.
    const auto field = static_cast<uint8_t>(m_field);
    // Clamped so that the text never reads past m_text. For example, -5 becomes 0 and 100 becomes
    // 70.
    const auto length = static_cast<std::size_t>(std::clamp<int32_t>(m_length, 0, kInstallationTextMax));

    if (m_destination == d.m_address) {
        // Copied into a string because m_text has no terminator and SetCanInfoField takes a
        // terminated text.
        const std::string text(m_text, length);
        return d.SetCanInfoField(text.c_str(), field);
    }

    // The text goes out as the value of the chosen field in a configuration-information command.
    const N2KParameter_s pairs[] = {{field, 0, std::string_view(m_text, length)}};
    return SendRequest(d, GroupFunctionCommand(kPGNConfigurationInformation, pairs), m_destination);
}
