// The gateway as the program sees it. The connection's message-only window fires every record it
// takes off the queue on one of the raw decode events; the device, their first subscriber, keeps
// the gateway's state from them and turns each reply into a typed event. Requests reach the
// gateway only through the device's command delegates, which the connection binds to its wrapper
// (BindDeviceCommands), and through its command operations.
// User-interface thread only.
#pragma once

#include "link/comms/decode_events.h"
#include "link/events/events.h"
#include "link/model/n2k_device_records.h"
#include "zcomms_api.h"

#include <boost/function.hpp>

#include <cstdint>
#include <map>
#include <string>

class CZCommsWrapper;

// One PGN of a gateway enable list. The device fills 1, 1, 0 and the PGN's two data words; the
// hardware configuration view keeps copies and changes them.
struct sPGNListEntry {
    uint32_t desired = 0;  // 1 enabled, 0 disabled
    uint32_t state = 0;    // 1 when the gateway's list holds the PGN
    uint32_t display = 0;
    uint32_t word1 = 0;    // receive list: the receive mask; transmit list: the first transmit word
    uint32_t word2 = 0;    // receive list: 0; transmit list: the second transmit word
};

struct sPGNList {
    int32_t kind = 0;  // PGNEnableList_e: 0 the receive list, 1 the transmit list
    std::map<uint32_t, sPGNListEntry> pgns;
};

// One list's fill. Receive list: enabled and maximum counts, then a second pair the display adds
// to the first. Transmit list: enabled and maximum counts, then two words the device sets to 0.
struct sPGNListParams {
    uint32_t enabled = 0;
    uint32_t maximum = 0;
    uint32_t enabled2 = 0;
    uint32_t maximum2 = 0;
};

// 1 for the NMEA 0183 gateways (model IDs 7, 28, 30, 31), 2 for the NMEA 2000 gateways (14, 16,
// 27, 29, 32, 34, 35, 36), 0 for every other model ID.
int32_t GetGatewayFamily(int32_t modelId);

// The port P-code a gateway holds only until it restarts: temporarily active for this program.
inline constexpr int32_t kTemporaryPCode = 2;

// Fired by the connection after its port has opened, or closed (a baud-rate change does both).
struct PortEvents {
    TEvent0<int> Opened;
    TEvent0<int> Closed;
};

class CDevice {
public:
    // Connects the device's handlers first to every raw decode event, and ResetState to
    // PortEvents::Closed, then to PortEvents::Opened; build it before any other subscriber.
    CDevice();
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // The gateway's state; other components read it directly.
    uint8_t m_address = 254;  // the gateway's own NMEA 2000 address; 254: none known
    int32_t m_modelId = 0xFFFF;  // hardware model ID; 0xFFFF: none reported yet
    int32_t m_deviceId = 0;
    stream_t m_stream = STREAM_UNKNOWN;  // the stream gateway commands go to
    OperatingMode_e m_operatingMode = OPERATING_MODE_NONE;
    int32_t m_portBaud = 0;  // bit/s of the gateway's PC port; 0: none reported yet

    DecodeEvents m_decodeEvents;
    PortEvents m_portEvents;

    TEvent1<int, N2KMsg_s&> N2KMessageReceived;
    TEvent1<int, N183Msg_s&> N183MessageReceived;
    TEvent1<int, OperatingMode_e> OperatingModeReceived;
    TEvent1<int, int> HardwareBaudReceived;  // bit/s
    TEvent1<int, int> PortBaudReceived;      // bit/s
    TEvent1<int, int> ModelIdChanged;
    TEvent1<int, int> BusLoadReceived;  // the load byte
    TEvent0<int> PGNListDeletedAcknowledged;
    TEvent0<int> PGNListsActivatedAcknowledged;
    TEvent0<int> CommitToEEPROMAcknowledged;
    TEvent0<int> DefaultPGNListAcknowledged;
    TEvent3<int, unsigned long, PGNEnable_e, unsigned long> RxPGNReceived;  // PGN, enable, mask
    // PGN, enable, first and second transmit word
    TEvent4<int, unsigned long, PGNEnable_e, unsigned long, unsigned long> TxPGNReceived;
    TEvent1<int, sPGNList&> TxPGNListReceived;
    TEvent1<int, sPGNList&> RxPGNListReceived;
    TEvent2<int, sPGNListParams, sPGNListParams> PGNListsParamsReceived;  // receive, transmit
    TEvent0<int> SystemStatusReceived;
    // The refused command's reply id, the data bytes, their count (at most 224).
    TEvent3<int, unsigned long, unsigned char*, unsigned long> NegativeAcknowledgeReceived;
    TEvent1<int, int> PortPCodeReceived;  // the P-code in force: 0, 1 or 2 (temporarily active)
    TEvent1<int, CError> ErrorReceived;
    // While ErrorReceived fires for a gateway reply: the id of that reply, so that a request can
    // tell an error that answers it from one that does not; 0 at any other time.
    uint32_t ErrorReplyId() const { return m_errorReplyId; }
    TEvent1<int, sCANName&> CANNameReceived;
    TEvent1<int, sProductInformation&> ProductInformationReceived;
    // Carries only the one text that arrived, with its present flag.
    TEvent1<int, sConfigurationInformation&> ConfigurationInformationReceived;

    // Command delegates: empty until BindDeviceCommands. Each returns what the wrapper's operation
    // returns, 0 or a negative code; the gateway's answer comes later as an event.
    boost::function<int(stream_t)> m_cmdSetStream;
    boost::function<int()> m_cmdGetOperatingMode;
    boost::function<int(uint16_t)> m_cmdSetOperatingMode;
    boost::function<int()> m_cmdGetRxPGNList;
    boost::function<int()> m_cmdGetTxPGNList;
    boost::function<int()> m_cmdClearRxPGNList;
    boost::function<int()> m_cmdClearTxPGNList;
    boost::function<int(uint32_t, PGNEnable_e, uint32_t)> m_cmdSetRxPGNEx;
    boost::function<int(uint32_t, PGNEnable_e, uint32_t, uint32_t)> m_cmdSetTxPGNEx;
    boost::function<int()> m_cmdActivatePGNEnableLists;
    boost::function<int()> m_cmdCommitToEEPROM;
    boost::function<int(uint32_t)> m_cmdGetRxPGN;
    boost::function<int(uint32_t)> m_cmdGetTxPGN;
    boost::function<int(int, unsigned char*)> m_cmdSetPortBaudCodes;
    boost::function<int(int, unsigned char*)> m_cmdSetHardwareBaudCodes;
    boost::function<int(PGNEnableList_e)> m_cmdSetDefaultPGNEnableList;
    boost::function<int()> m_cmdGetParamsPGNEnableLists;
    boost::function<int()> m_cmdGetPortBaudCodes;
    boost::function<int()> m_cmdGetHardwareBaudCodes;
    boost::function<int()> m_cmdGetPortPCodes;
    boost::function<int(int, unsigned char*)> m_cmdSetPortPCodes;
    boost::function<int()> m_cmdGetProductInfoN2K;
    boost::function<int()> m_cmdGetCanInfoField1;
    boost::function<int()> m_cmdGetCanInfoField2;
    boost::function<int()> m_cmdGetCanInfoField3;
    boost::function<int(const char*)> m_cmdSetCanInfoField1;
    boost::function<int(const char*)> m_cmdSetCanInfoField2;
    boost::function<int(const char*)> m_cmdSetCanInfoField3;
    boost::function<int()> m_cmdGetCanConfig;
    boost::function<int(int, int, int)> m_cmdSetCanConfig;  // address, system instance, device instance
    boost::function<int(N2KMsg_s*)> m_cmdN2KWrite;

    // Command operations. Each first selects m_stream with m_cmdSetStream and returns a non-zero
    // result of that at once; otherwise the first non-zero result of its commands, else the last.
    // While no stream is known, asks on stream 0 (its result not looked at), then on stream 1.
    int RequestOperatingMode();
    // Field 1 or 2: an installation description of the gateway; 3: its manufacturer information.
    // Any other field sends nothing and returns 0.
    int SetCanInfoField(const char* text, int field);
    // Sends the codes {5, the rate's code} to the PC port, then to the hardware port, as flagged.
    int SetBaudRate(int rate, bool port, bool hardware);
    int SetTxPGN(uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2);
    int SendN2KMessage(N2KMsg_s* message);
    int SetPortPCode(uint8_t value);

    // Handlers of the raw decode events, and of the port events (ResetState).
    virtual int OnN2KMessage(N2KMsg_s& message);
    virtual int OnN183Message(N183Msg_s& message);
    virtual int OnDecodeOperatingMode(sDecodeOperatingMode& record);
    virtual int OnDecodeStartupStatus(sDecodeStartupStatus& record);
    virtual int OnDecodeSystemStatus(sDecodeSystemStatus& record);
    virtual int OnDecodeHardwareBaudCodes(sDecodePortBaudCodes& record);
    virtual int OnDecodePortBaudCodes(sDecodePortBaudCodes& record);
    virtual int OnDecodeRxPGNList(sDecodeRxPGNList& record);
    virtual int OnDecodeTxPGNList(sDecodeTxPGNList& record);
    virtual int OnDecodeRxPGN(sDecodeRxPGN& record);
    virtual int OnDecodeTxPGN(sDecodeTxPGN& record);
    virtual int OnDecodeActivatePGNLists(sDecodeTag& record);
    virtual int OnDecodeDefaultPGNList(sDecodeTag& record);
    virtual int OnDecodePGNListDeleted(sDecodeTag& record);
    virtual int OnDecodeCommitToEEPROM(sDecodeTag& record);
    virtual int OnDecodePGNEnableListStatus(sDecodePGNEnableListStatus& record);
    virtual int OnDecodeNegativeAcknowledge(sDecodeArray_u8& record);
    virtual int OnDecodePortPCodes(sDecodeArray_u8& record);
    virtual int OnDecodeCanConfig(sDecodeCanConfig& record);
    virtual int OnDecodeProductInfoN2K(sDecodeProductInfoN2K& record);
    virtual int OnDecodeCanInfoField(sDecodeCanInfoField& record, int field);
    virtual int ResetState();

private:
    enum class Gate { Strict, Lenient };
    // The stream gate, the header and the error test every reply goes through: true when the
    // handler goes on.
    bool AcceptReply(const sDecodeHeader& header, Gate gate);
    void ApplyDecodeHeader(const sDecodeHeader& header);
    int OnBaudCodes(const sDecodePortBaudCodes& record, TEvent1<int, int>& reported, bool port);
    int SelectStream() { return m_cmdSetStream(m_stream); }
    void FireReplyError(uint32_t replyId, int32_t code);

    uint32_t m_errorReplyId = 0;

    // The device's own handlers of its raw decode and port events.
    ScopedConnections m_connections;
};

// Binds each of the device's 31 command delegates to the wrapper operation of its name
// (m_cmdN2KWrite to N2K_Write), passing the arguments through unchanged. The wrapper must outlive
// the device's use of the delegates.
void BindDeviceCommands(CDevice& device, CZCommsWrapper& wrapper);
