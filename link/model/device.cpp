/*
 * Turns decoded gateway replies into CDevice state and events, and sends commands to the gateway
 * through bound command functions. The constructor subscribes a handler to each DecodeEvents
 * entry. Each handler passes its header through AcceptReply, which updates stream, model and
 * device id, filters by stream and turns a nonzero error into ErrorReceived. Only then is the
 * reply's data converted and fired. ResetState runs on both port open and port close. Outgoing
 * methods select the stream first and stop at the first nonzero result, and BindDeviceCommands
 * wires the command members to a CZCommsWrapper.
 */
#include "link/model/device.h"

#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"

#include <boost/bind/bind.hpp>

#include <array>
#include <cstring>

using namespace boost::placeholders;

namespace {

constexpr int32_t kDataNotValid = -496;
constexpr int32_t kBaudCodeInvalid = -82;

// Bit/s of each gateway baud code; the invalid codes hold kBaudCodeInvalid.
constexpr std::array<int32_t, 21> kBaudCodeRates = {
    1200,   2400,   4800,   9600,   19200,  38400,  57600,   115200,           230400,           460800, 921600,
    kBaudCodeInvalid, kBaudCodeInvalid, 31250, 62500, 125000, 250000, 500000, 1000000, kBaudCodeInvalid,
    kBaudCodeInvalid,
};

// The code the gateway takes for a rate; 12, one of the invalid codes, for a rate it lacks.
unsigned char BaudCodeOf(int rate)
{
    // Only 4800 to 230400 are covered. 9600 gives 3, which kBaudCodeRates maps back to 9600, while
    // 1200 or 250000 fall to 12.
    switch (rate) {
    case 4800: return 2;
    case 9600: return 3;
    case 19200: return 4;
    case 38400: return 5;
    case 57600: return 6;
    case 115200: return 7;
    case 230400: return 8;
    default: return 12;
    }
}

template <class Record>
void FireList(const Record& record, int32_t kind, TEvent1<int, sPGNList&>& event,
              const uint32_t* word1, const uint32_t* word2)
{
    // Each PGN of the record becomes one entry. word2 is 0 when no second word array is passed, as
    // for receive lists, which pass their mask as word1.
    sPGNList list;
    list.kind = kind;
    const uint32_t count = ListEntryCount(record);
    for (uint32_t i = 0; i < count; ++i)
        list.pgns.emplace(record.pgn[i], sPGNListEntry{1, 1, 0, word1[i], word2 ? word2[i] : 0});
    event.Fire(list);
}

}  // namespace

int32_t GetGatewayFamily(int32_t modelId)
{
    // Models outside both lists are family 0, including the 0xFFFF set by ResetState. OnBaudCodes
    // ignores family 0, and SetPortPCode sends it the 16-byte form.
    switch (modelId) {
    case 7:
    case 28:
    case 30:
    case 31:
        return 1;
    case 14:
    case 16:
    case 27:
    case 29:
    case 32:
    case 34:
    case 35:
    case 36:
        return 2;
    default:
        return 0;
    }
}

CDevice::CDevice()
{
    DecodeEvents& e = m_decodeEvents;
    m_connections.Connect(e.N2KRx, boost::bind(&CDevice::OnN2KMessage, this, _1));
    m_connections.Connect(e.N183Rx, boost::bind(&CDevice::OnN183Message, this, _1));
    m_connections.Connect(e.OperationMode, boost::bind(&CDevice::OnDecodeOperatingMode, this, _1));
    m_connections.Connect(e.StartupStatus, boost::bind(&CDevice::OnDecodeStartupStatus, this, _1));
    m_connections.Connect(e.SystemStatus, boost::bind(&CDevice::OnDecodeSystemStatus, this, _1));
    m_connections.Connect(e.HardwareBaudCodes, boost::bind(&CDevice::OnDecodeHardwareBaudCodes, this, _1));
    m_connections.Connect(e.PortBaudCodes, boost::bind(&CDevice::OnDecodePortBaudCodes, this, _1));
    m_connections.Connect(e.RxPGNList, boost::bind(&CDevice::OnDecodeRxPGNList, this, _1));
    m_connections.Connect(e.TxPGNList, boost::bind(&CDevice::OnDecodeTxPGNList, this, _1));
    m_connections.Connect(e.RxPGN, boost::bind(&CDevice::OnDecodeRxPGN, this, _1));
    m_connections.Connect(e.TxPGN, boost::bind(&CDevice::OnDecodeTxPGN, this, _1));
    m_connections.Connect(e.ActivatePGNLists, boost::bind(&CDevice::OnDecodeActivatePGNLists, this, _1));
    m_connections.Connect(e.DefaultPGNList, boost::bind(&CDevice::OnDecodeDefaultPGNList, this, _1));
    m_connections.Connect(e.PGNListDeleted, boost::bind(&CDevice::OnDecodePGNListDeleted, this, _1));
    m_connections.Connect(e.CommitToEEPROM, boost::bind(&CDevice::OnDecodeCommitToEEPROM, this, _1));
    m_connections.Connect(e.PGNListsParams, boost::bind(&CDevice::OnDecodePGNEnableListStatus, this, _1));
    m_connections.Connect(e.CanConfig, boost::bind(&CDevice::OnDecodeCanConfig, this, _1));
    m_connections.Connect(e.ProductInfo, boost::bind(&CDevice::OnDecodeProductInfoN2K, this, _1));
    m_connections.Connect(e.CanInfo, boost::bind(&CDevice::OnDecodeCanInfoField, this, _1, _2));
    m_connections.Connect(e.NegativeAcknowledge, boost::bind(&CDevice::OnDecodeNegativeAcknowledge, this, _1));
    m_connections.Connect(e.PortPCodes, boost::bind(&CDevice::OnDecodePortPCodes, this, _1));
    // Both opening and closing the port reset the state, so nothing learned in one session is read
    // during the next.
    m_connections.Connect(m_portEvents.Closed, boost::bind(&CDevice::ResetState, this));
    m_connections.Connect(m_portEvents.Opened, boost::bind(&CDevice::ResetState, this));
}

CDevice::~CDevice() = default;

void CDevice::ApplyDecodeHeader(const sDecodeHeader& header)
{
    // Every accepted header sets the stream, but ModelIdChanged fires only when the model actually
    // changes.
    m_stream = static_cast<stream_t>(header.stream);
    const auto modelId = static_cast<int32_t>(header.modelId);
    if (modelId != m_modelId) {
        m_modelId = modelId;
        ModelIdChanged.Fire(modelId);
    }
    m_deviceId = static_cast<int32_t>(header.deviceId);
}

bool CDevice::AcceptReply(const sDecodeHeader& header, Gate gate)
{
    const int32_t stream = header.stream;
    // Streams 0 and 1 update the state. Strict rejects every other stream; Lenient rejects only 2
    // and accepts the rest without touching the state.
    if (stream == 0 || stream == 1)
        ApplyDecodeHeader(header);
    else if (gate == Gate::Strict || stream == 2)
        return false;
    // The error check comes after the header is applied, so a reply carrying an error still
    // updates stream and model.
    if (header.error != 0) {
        FireReplyError(header.replyId, header.error);
        return false;
    }
    return true;
}

void CDevice::FireReplyError(uint32_t replyId, int32_t code)
{
    // m_errorReplyId holds this reply's id only while ErrorReceived runs. Saving and restoring it
    // means an error fired from inside a subscriber does not change the id the outer subscriber
    // sees.
    const uint32_t outer = m_errorReplyId;
    m_errorReplyId = replyId;
    ErrorReceived.Fire(CError{code, 0, {}});
    m_errorReplyId = outer;
}

int CDevice::OnN2KMessage(N2KMsg_s& message)
{
    // The first message fixes an unknown stream; a stream already known is kept.
    if (m_stream == STREAM_UNKNOWN)
        m_stream = STREAM_N2K;
    N2KMessageReceived.Fire(message);
    return 0;
}

int CDevice::OnN183Message(N183Msg_s& message)
{
    if (m_stream == STREAM_UNKNOWN)
        m_stream = STREAM_N183;
    N183MessageReceived.Fire(message);
    return 0;
}

int CDevice::OnDecodeOperatingMode(sDecodeOperatingMode& record)
{
    if (!AcceptReply(record.header, Gate::Strict))
        return 0;
    // 255 is stored as 254, the value ResetState uses for no address, so the bus files the
    // gateway's own entry at 254.
    m_address = record.address == 255 ? 254 : static_cast<uint8_t>(record.address);
    // Modes above OPERATING_MODE_TRANSLATE_NORMAL are reported as kDataNotValid under this reply's
    // id, and m_operatingMode is left unchanged.
    if (record.mode <= OPERATING_MODE_TRANSLATE_NORMAL) {
        m_operatingMode = static_cast<OperatingMode_e>(record.mode);
        OperatingModeReceived.Fire(m_operatingMode);
    } else {
        FireReplyError(record.header.replyId, kDataNotValid);
    }
    return 0;
}

int CDevice::OnDecodeStartupStatus(sDecodeStartupStatus& record)
{
    // Only the header matters here: it updates the state and reports any error.
    AcceptReply(record.header, Gate::Strict);
    return 0;
}

int CDevice::OnDecodeSystemStatus(sDecodeSystemStatus& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    BusLoadReceived.Fire(record.busLoad);
    SystemStatusReceived.Fire();
    return 0;
}

int CDevice::OnBaudCodes(const sDecodePortBaudCodes& record, TEvent1<int, int>& reported, bool port)
{
    const int32_t family = GetGatewayFamily(m_modelId);
    // Only families 1 and 2 are handled, and only replies with exactly two codes; the second code
    // gives the rate. A second code of 16 gives 250000, while 11, 12, 19, 20 or anything from 21
    // up is dropped.
    if ((family != 1 && family != 2) || record.count != 2)
        return 0;
    const uint8_t code = record.codes[1];
    if (code >= kBaudCodeRates.size() || kBaudCodeRates[code] == kBaudCodeInvalid)
        return 0;
    const int rate = kBaudCodeRates[code];
    // Only the port rate is stored; the hardware rate is only reported.
    if (port)
        m_portBaud = rate;
    reported.Fire(rate);
    return 0;
}

int CDevice::OnDecodeHardwareBaudCodes(sDecodePortBaudCodes& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    return OnBaudCodes(record, HardwareBaudReceived, false);
}

int CDevice::OnDecodePortBaudCodes(sDecodePortBaudCodes& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    return OnBaudCodes(record, PortBaudReceived, true);
}

int CDevice::OnDecodeRxPGNList(sDecodeRxPGNList& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        FireList(record, PGN_LIST_RX, RxPGNListReceived, record.mask, nullptr);
    return 0;
}

int CDevice::OnDecodeTxPGNList(sDecodeTxPGNList& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        FireList(record, PGN_LIST_TX, TxPGNListReceived, record.word1, record.word2);
    return 0;
}

int CDevice::OnDecodeRxPGN(sDecodeRxPGN& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        RxPGNReceived.Fire(record.pgn, static_cast<PGNEnable_e>(record.enable), record.mask);
    return 0;
}

int CDevice::OnDecodeTxPGN(sDecodeTxPGN& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        TxPGNReceived.Fire(record.pgn, static_cast<PGNEnable_e>(record.enable), record.word1, record.word2);
    return 0;
}

int CDevice::OnDecodeActivatePGNLists(sDecodeTag& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        PGNListsActivatedAcknowledged.Fire();
    return 0;
}

int CDevice::OnDecodeDefaultPGNList(sDecodeTag& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        DefaultPGNListAcknowledged.Fire();
    return 0;
}

int CDevice::OnDecodePGNListDeleted(sDecodeTag& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        PGNListDeletedAcknowledged.Fire();
    return 0;
}

int CDevice::OnDecodeCommitToEEPROM(sDecodeTag& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        CommitToEEPROMAcknowledged.Fire();
    return 0;
}

int CDevice::OnDecodePGNEnableListStatus(sDecodePGNEnableListStatus& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    // The transmit side carries two parameters, so its last two slots are 0.
    const sPGNListParams rx{record.rx[0], record.rx[1], record.rx[2], record.rx[3]};
    const sPGNListParams tx{record.tx[0], record.tx[1], 0, 0};
    PGNListsParamsReceived.Fire(rx, tx);
    return 0;
}

int CDevice::OnDecodeNegativeAcknowledge(sDecodeArray_u8& record)
{
    if (AcceptReply(record.header, Gate::Lenient))
        NegativeAcknowledgeReceived.Fire(record.word, record.data, ArrayByteCount(record));
    return 0;
}

int CDevice::OnDecodePortPCodes(sDecodeArray_u8& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    // The third code is the P-code in force. The temporary 2 is reported as itself, since the
    // gateway never stores it and only this report can confirm that it holds.
    const uint8_t code = record.data[2];
    // Zero is reported as 0 and any other code except the temporary one as 1, so a code of 5 gives
    // 1.
    PortPCodeReceived.Fire(code == kTemporaryPCode ? kTemporaryPCode : code != 0 ? 1 : 0);
    return 0;
}

int CDevice::OnDecodeCanConfig(sDecodeCanConfig& record)
{
    if (!AcceptReply(record.header, Gate::Strict))
        return 0;
    // The address is set before CANNameReceived fires, so the bus files the NAME under the new
    // address.
    if (record.addressValid != 0)
        m_address = record.address;
    sCANName name;
    if (DecodeCANName(record.name, sizeof record.name, name))
        CANNameReceived.Fire(name);
    return 0;
}

int CDevice::OnDecodeProductInfoN2K(sDecodeProductInfoN2K& record)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    sProductInformation info;
    info.nmea2000DatabaseVersion = record.databaseVersion;
    info.productCode = record.productCode;
    info.certificationLevel = record.certificationLevel;
    info.loadEquivalency = record.loadEquivalency;
    info.modelId = FieldText(record.modelId);
    info.softwareVersionCode = FieldText(record.softwareVersion);
    info.modelVersion = FieldText(record.modelVersion);
    info.modelSerialCode = FieldText(record.serialCode);
    ProductInformationReceived.Fire(info);
    return 0;
}

int CDevice::OnDecodeCanInfoField(sDecodeCanInfoField& record, int field)
{
    if (!AcceptReply(record.header, Gate::Lenient))
        return 0;
    sConfigurationInformation info;
    // Fields 1 to 3 fill slots 0 to 2. Any other field fires an info with no present flag, which
    // the bus merges as nothing.
    if (field >= 1 && field <= 3) {
        info.present[field - 1] = 1;
        SetConfigurationText(info, field - 1, FieldText(record.text));
    }
    ConfigurationInformationReceived.Fire(info);
    return 0;
}

int CDevice::ResetState()
{
    // 254 means no address. 0xFFFF matches no model, so GetGatewayFamily gives 0 until a header
    // sets a real one.
    m_address = 254;
    m_modelId = 0xFFFF;
    m_deviceId = 0;
    m_stream = STREAM_UNKNOWN;
    m_operatingMode = OPERATING_MODE_NONE;
    m_portBaud = 0;
    return 0;
}

int CDevice::RequestOperatingMode()
{
    stream_t stream = m_stream;
    // With no stream known, the N2K stream is set and asked for its operating mode, and then the
    // N183 stream is asked as well. Only the N183 results are returned; the replies set m_stream
    // through AcceptReply.
    if (stream == STREAM_UNKNOWN) {
        if (m_cmdSetStream(STREAM_N2K) == 0)
            m_cmdGetOperatingMode();
        stream = STREAM_N183;
    }
    if (const int result = m_cmdSetStream(stream); result != 0)
        return result;
    return m_cmdGetOperatingMode();
}

int CDevice::SetCanInfoField(const char* text, int field)
{
    // A nonzero result from SelectStream stops the command. Fields outside 1 to 3 send nothing and
    // return 0.
    if (const int result = SelectStream(); result != 0)
        return result;
    switch (field) {
    case 1: return m_cmdSetCanInfoField1(text);
    case 2: return m_cmdSetCanInfoField2(text);
    case 3: return m_cmdSetCanInfoField3(text);
    default: return 0;
    }
}

int CDevice::SetBaudRate(int rate, bool port, bool hardware)
{
    // The second byte carries the rate's code. A rate BaudCodeOf does not cover is sent as 12, one
    // of the codes kBaudCodeRates marks invalid.
    unsigned char codes[2] = {5, BaudCodeOf(rate)};
    int result = SelectStream();
    if (result != 0)
        return result;
    // The port is set first, and a failure there skips the hardware setting. With neither flag
    // set, the result is the 0 from SelectStream.
    if (port) {
        result = m_cmdSetPortBaudCodes(2, codes);
        if (result != 0)
            return result;
    }
    if (hardware)
        result = m_cmdSetHardwareBaudCodes(2, codes);
    return result;
}

int CDevice::SetTxPGN(uint32_t pgn, PGNEnable_e enable, uint32_t word1, uint32_t word2)
{
    if (const int result = SelectStream(); result != 0)
        return result;
    return m_cmdSetTxPGNEx(pgn, enable, word1, word2);
}

int CDevice::SendN2KMessage(N2KMsg_s* message)
{
    if (const int result = SelectStream(); result != 0)
        return result;
    return m_cmdN2KWrite(message);
}

int CDevice::SetPortPCode(uint8_t value)
{
    // Every byte starts as 0xFF and only the second carries the value. Families 1 and 2 are sent
    // the first two bytes; all others get all 16.
    unsigned char codes[16];
    std::memset(codes, 0xFF, sizeof codes);
    codes[1] = value;
    const int32_t family = GetGatewayFamily(m_modelId);
    const int length = family == 1 || family == 2 ? 2 : 16;
    if (const int result = SelectStream(); result != 0)
        return result;
    return m_cmdSetPortPCodes(length, codes);
}

void BindDeviceCommands(CDevice& d, CZCommsWrapper& w)
{
    using W = CZCommsWrapper;
    // Each command is bound to the wrapper by its address, so w must outlive every call made
    // through these members.
    d.m_cmdSetStream = boost::bind(&W::Command_SetStream, &w, _1);
    d.m_cmdGetOperatingMode = boost::bind(&W::Command_GetOperatingMode, &w);
    d.m_cmdSetOperatingMode = boost::bind(&W::Command_SetOperatingMode, &w, _1);
    d.m_cmdGetRxPGNList = boost::bind(&W::Command_GetRxPGNList, &w);
    d.m_cmdGetTxPGNList = boost::bind(&W::Command_GetTxPGNList, &w);
    d.m_cmdClearRxPGNList = boost::bind(&W::Command_ClearRxPGNList, &w);
    d.m_cmdClearTxPGNList = boost::bind(&W::Command_ClearTxPGNList, &w);
    d.m_cmdSetRxPGNEx = boost::bind(&W::Command_SetRxPGNEx, &w, _1, _2, _3);
    d.m_cmdSetTxPGNEx = boost::bind(&W::Command_SetTxPGNEx, &w, _1, _2, _3, _4);
    d.m_cmdActivatePGNEnableLists = boost::bind(&W::Command_ActivatePGNEnableLists, &w);
    d.m_cmdCommitToEEPROM = boost::bind(&W::Command_CommitToEEPROM, &w);
    d.m_cmdGetRxPGN = boost::bind(&W::Command_GetRxPGN, &w, _1);
    d.m_cmdGetTxPGN = boost::bind(&W::Command_GetTxPGN, &w, _1);
    d.m_cmdSetPortBaudCodes = boost::bind(&W::Command_SetPortBaudCodes, &w, _1, _2);
    d.m_cmdSetHardwareBaudCodes = boost::bind(&W::Command_SetHardwareBaudCodes, &w, _1, _2);
    d.m_cmdSetDefaultPGNEnableList = boost::bind(&W::Command_SetDefaultPGNEnableList, &w, _1);
    d.m_cmdGetParamsPGNEnableLists = boost::bind(&W::Command_GetParamsPGNEnableLists, &w);
    d.m_cmdGetPortBaudCodes = boost::bind(&W::Command_GetPortBaudCodes, &w);
    d.m_cmdGetHardwareBaudCodes = boost::bind(&W::Command_GetHardwareBaudCodes, &w);
    d.m_cmdGetPortPCodes = boost::bind(&W::Command_GetPortPCodes, &w);
    d.m_cmdSetPortPCodes = boost::bind(&W::Command_SetPortPCodes, &w, _1, _2);
    d.m_cmdGetProductInfoN2K = boost::bind(&W::Command_GetProductInfoN2K, &w);
    d.m_cmdGetCanInfoField1 = boost::bind(&W::Command_GetCanInfoField1, &w);
    d.m_cmdGetCanInfoField2 = boost::bind(&W::Command_GetCanInfoField2, &w);
    d.m_cmdGetCanInfoField3 = boost::bind(&W::Command_GetCanInfoField3, &w);
    d.m_cmdSetCanInfoField1 = boost::bind(&W::Command_SetCanInfoField1, &w, _1);
    d.m_cmdSetCanInfoField2 = boost::bind(&W::Command_SetCanInfoField2, &w, _1);
    d.m_cmdSetCanInfoField3 = boost::bind(&W::Command_SetCanInfoField3, &w, _1);
    d.m_cmdGetCanConfig = boost::bind(&W::Command_GetCanConfig, &w);
    d.m_cmdSetCanConfig = boost::bind(&W::Command_SetCanConfig, &w, _1, _2, _3);
    d.m_cmdN2KWrite = boost::bind(&W::N2K_Write, &w, _1);
}
