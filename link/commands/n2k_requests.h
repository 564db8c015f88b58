// Requests to the devices of the NMEA 2000 network, the gateway's own NMEA 2000 identity included.
// A request to the gateway's own address uses the gateway's commands; one to any other device sends
// an ISO Request (PGN 59904) or a group-function Command (PGN 126208) through the gateway. Each
// completes as succeeded on the first event of a kind it waits for, from whichever device. A
// request whose code, kind or field leaves it nothing defined to send calls no command and fails
// its run at once (ERR_REQUEST_PARAMETER_INVALID); one whose message the PGN table cannot write
// fails the same way with ERR_REQUEST_INTERNAL.
#pragma once

#include "link/commands/command.h"
#include "link/model/bus.h"
#include "link/model/device.h"
#include "protocol/n2k_compose.h"
#include "zcomms_messages.h"

#include <cstddef>
#include <cstdint>

// The destination of a message to every device.
inline constexpr uint8_t kN2KAllDevices = 255;
// The gateway's address while it has none.
inline constexpr uint8_t kN2KNoAddress = 254;

// "Library Internal Error!": the PGN table cannot write the message a request sends.
inline constexpr int ERR_REQUEST_INTERNAL = -693;

// The status of a send whose message the composer refused: a value that does not fit its field or
// its message is the request's parameter; any other refusal is a fault of the program's own table.
int ComposeRefusalStatus(N2KComposeError_e error);

enum class N2KDataRequest_e : int32_t {
    UpdateCANName = 1,
    UpdateProductInfo = 2,
    UpdateConfigInfo1 = 4,
    UpdateConfigInfo2 = 5,
    UpdateConfigInfo3 = 6,
    RequestAddressClaim = 7,
    RequestProductInfo = 8,
    RequestConfigInfo = 9,
};

// Codes 1 to 6 ask the gateway for its own NAME, product information or one configuration text;
// codes 7 to 9 send an ISO Request for the address claim, the product information or the
// configuration information to m_destination. Completes on the bus model's product and
// configuration events, which the gateway's own answers fire too. A NAME request (codes 1 and 7)
// completes when the claim it asked for arrives: the gateway's NAME report for code 1, an address
// claim from m_destination (from any device when that is every device) for code 7, whether or not
// it changes the bus model's table; the other codes complete on the bus model's claim event too.
class CN2KDataRequest : public CCommand {
public:
    explicit CN2KDataRequest(N2KDataRequest_e code);
    ~CN2KDataRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    N2KDataRequest_e m_code;
    uint8_t m_destination = kN2KAllDevices;  // codes 7 to 9
    boost::function<int(unsigned char, sCANName&)> m_onAddressClaimed;
    boost::function<int(unsigned char, sProductInformation&)> m_onProductInformation;
    boost::function<int(unsigned char, sConfigurationInformation&)> m_onConfigurationInformation;
    boost::function<int(sCANName&)> m_onGatewayCANName;
    boost::function<int(N2KMsg_s&)> m_onClaimMessage;
private:
    int Send(CDevice& device);
    int OnClaimMessage(const N2KMsg_s& message);

    // Every device answers a request to all at once: the first claim of a run completes it, and
    // the others find it answered.
    bool m_claimHeard = false;
};

enum class ChangeInstanceRequest_e : int32_t {
    DeviceInstance = 1,
    SystemInstance = 2,
};

// Changes a device's device instance or system instance. The gateway's own command carries both
// instances, so the one not being changed is sent back as the bus model's entry for the gateway
// holds it; without such an entry nothing is sent and the run fails at once
// (ERR_REQUEST_PARAMETER_MISSING). Completes on the bus model's instance acknowledgements or the
// gateway's next NAME report.
class CChangeInstanceRequest : public CCommand {
public:
    explicit CChangeInstanceRequest(ChangeInstanceRequest_e kind);
    ~CChangeInstanceRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    ChangeInstanceRequest_e m_kind;
    uint8_t m_destination = 0;
    uint8_t m_value = 0;  // device instance 0 to 252, system instance 0 to 12
    boost::function<int()> m_onDeviceInstanceAcknowledged;
    boost::function<int()> m_onSystemInstanceAcknowledged;
    boost::function<int(sCANName&)> m_onGatewayCANName;
private:
    int Send(CDevice& device);
};

enum class InstallationDetailsRequest_e : int32_t {
    Details1 = 1,
    Details2 = 2,
};

inline constexpr std::size_t kInstallationTextMax = 70;

// Writes installation description 1 or 2 of a device. Completes on the bus model's installation
// acknowledgement or the gateway's next configuration report.
class CInstallationDetailsRequest : public CCommand {
public:
    explicit CInstallationDetailsRequest(InstallationDetailsRequest_e field);
    ~CInstallationDetailsRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    InstallationDetailsRequest_e m_field;
    uint8_t m_destination = 0;
    char m_text[kInstallationTextMax] = {};  // m_length characters, no terminator
    int32_t m_length = 0;                    // 0 to 70; anything outside counts as its nearest bound
    boost::function<int()> m_onAcknowledged;
    boost::function<int(sConfigurationInformation&)> m_onGatewayConfiguration;
private:
    int Send(CDevice& device);
};
