/*
 * Builds the gateway requests and the queue pause. Each request binds its handlers in its
 * constructor, either to OnReply or to OnGatewayError with its awaited reply ids. Subscribe
 * connects those handlers to the device's events through Listen, but only when the controller has
 * a device. Execute takes that device and calls Send, which dispatches on the request code, and
 * passes the status to HandleSendResult; a missing device becomes ERR_REQUEST_PARAMETER_MISSING.
 * GetNameId picks the task-name string id from the same code and list fields.
 */
#include "link/commands/gateway_requests.h"

#include "resources/strings/string_table.h"

#include <array>

namespace {

// The replies a request completes on; only an error in one of them fails its run.
constexpr std::array<uint32_t, 9> kPGNListReplies = {
    ZCOMMS_ID_RX_PGN_LIST,        ZCOMMS_ID_TX_PGN_LIST,        ZCOMMS_ID_RX_PGN,
    ZCOMMS_ID_TX_PGN,             ZCOMMS_ID_DEFAULT_PGN_LIST,   ZCOMMS_ID_PGN_LIST_DELETED,
    ZCOMMS_ID_ACTIVATE_PGN_LISTS, ZCOMMS_ID_COMMIT_TO_EEPROM,   ZCOMMS_ID_PGN_LIST_PARAMS,
};
// The P-code request awaits only this one reply id, so a gateway error in any other reply leaves
// its run going.
constexpr std::array<uint32_t, 1> kPCodeReplies = {ZCOMMS_ID_PORT_P_CODES};

}  // namespace

// The pause handler stays connected for the command's lifetime and is disconnected in the
// destructor.
CCoffeeBreak::CCoffeeBreak() : m_onPause([this] { return OnTimer(); })
{
    m_pauseTimer.Elapsed.Connect(&m_onPause);
}

CCoffeeBreak::~CCoffeeBreak() { m_pauseTimer.Elapsed.Disconnect(&m_onPause); }

uint32_t CCoffeeBreak::GetNameId() const { return IDS_TASK_IDLE; }

void CCoffeeBreak::Execute()
{
    // With m_delay 0, the run completes inside Execute, and so before Task::Start returns.
    if (m_delay <= 0) {
        OnTimer();
        return;
    }
    // A new platform timer, so that a retry waits the full delay too.
    m_pauseTimer.SetPeriod(static_cast<uint32_t>(m_delay));
    // With m_delay 500, the run completes 500 ms after it starts, well inside the task's 2000 ms
    // time-out.
    m_pauseTimer.Start();
}

int CCoffeeBreak::OnTimer()
{
    // The timer is stopped so that it fires at most once per run.
    m_pauseTimer.Stop();
    CompleteRun(true);
    return 0;
}

// The default-constructed request reads the mode.
COperatingMode::COperatingMode() : COperatingMode(OPERATING_MODE_NONE) {}

COperatingMode::COperatingMode(OperatingMode_e mode)
    : m_mode(mode), m_onOperatingMode([this](OperatingMode_e) { return OnReply(); })
{
}

COperatingMode::~COperatingMode() = default;

void COperatingMode::Subscribe()
{
    // Without a device nothing is subscribed, and Execute reports ERR_REQUEST_PARAMETER_MISSING.
    if (CDevice* device = Device())
        Listen(device->OperatingModeReceived, m_onOperatingMode);
}

uint32_t COperatingMode::GetNameId() const
{
    if (m_mode == OPERATING_MODE_NONE)
        return IDS_TASK_UPDATE_OPERATING_MODE;
    // A mode outside this range is still sent as it is by Send; only its task name is unknown.
    if (m_mode >= OPERATING_MODE_TRANSFER_NORMAL && m_mode <= OPERATING_MODE_TRANSLATE_NORMAL)
        return IDS_TASK_CHANGE_OPERATING_MODE;
    return IDS_TASK_UNKNOWN;
}

void COperatingMode::Execute()
{
    CDevice* device = Device();
    // Because negativeFailsRun is false, even a missing device only reports its status, and the
    // run then waits for its time-out.
    HandleSendResult(device != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING, /*negativeFailsRun=*/false);
}

int COperatingMode::Send(CDevice& d)
{
    if (m_mode == OPERATING_MODE_NONE)
        return d.RequestOperatingMode();
    // The mode travels as a 16-bit value.
    return SendOnStream(d, [&] { return d.m_cmdSetOperatingMode(static_cast<uint16_t>(m_mode)); });
}

CPGNDataRequest::CPGNDataRequest(PGNDataRequest_e code)
    : m_code(code),
      m_onRxList([this](sPGNList&) { return OnReply(); }),
      m_onTxList([this](sPGNList&) { return OnReply(); }),
      m_onRxPGN([this](unsigned long, PGNEnable_e, unsigned long) { return OnReply(); }),
      m_onTxPGN([this](unsigned long, PGNEnable_e, unsigned long, unsigned long) { return OnReply(); }),
      m_onError([this](CError error) { return OnGatewayError(kPGNListReplies, error.code); }),
      m_onAcknowledged([this] { return OnReply(); }),
      m_onListsParams([this](sPGNListParams, sPGNListParams) { return OnReply(); })
{
    if (code == PGNDataRequest_e::DownloadList || code == PGNDataRequest_e::GetListsParams)
        m_retries = 3;
}

CPGNDataRequest::~CPGNDataRequest() = default;

void CPGNDataRequest::Subscribe()
{
    CDevice* device = Device();
    if (device == nullptr)
        return;
    // Every handler is connected whatever the code, so any event of these kinds completes the run.
    // For example, a TxPGNList reply completes an rx DownloadList.
    Listen(device->RxPGNListReceived, m_onRxList);
    Listen(device->TxPGNListReceived, m_onTxList);
    Listen(device->RxPGNReceived, m_onRxPGN);
    Listen(device->TxPGNReceived, m_onTxPGN);
    Listen(device->DefaultPGNListAcknowledged, m_onAcknowledged);
    Listen(device->PGNListDeletedAcknowledged, m_onAcknowledged);
    Listen(device->PGNListsActivatedAcknowledged, m_onAcknowledged);
    Listen(device->CommitToEEPROMAcknowledged, m_onAcknowledged);
    Listen(device->PGNListsParamsReceived, m_onListsParams);
    Listen(device->ErrorReceived, m_onError);
}

uint32_t CPGNDataRequest::GetNameId() const
{
    // If m_list is neither list, for example the default kNoPGNList, byList gives
    // IDS_TASK_UNKNOWN.
    const bool rx = m_list == PGN_LIST_RX;
    const bool tx = m_list == PGN_LIST_TX;
    const auto byList = [&](uint32_t rxName, uint32_t txName) {
        return rx ? rxName : tx ? txName : static_cast<uint32_t>(IDS_TASK_UNKNOWN);
    };
    switch (m_code) {
    case PGNDataRequest_e::DownloadList: return byList(IDS_TASK_DOWNLOAD_RX_LIST, IDS_TASK_DOWNLOAD_TX_LIST);
    case PGNDataRequest_e::SetPGNEnable:
        // Any desired value other than enable or disable names the task unknown, and Send refuses
        // it.
        if (m_entry.desired == PGN_ENABLE)
            return byList(IDS_TASK_ENABLE_RX_PGN, IDS_TASK_ENABLE_TX_PGN);
        if (m_entry.desired == PGN_DISABLE)
            return byList(IDS_TASK_DISABLE_RX_PGN, IDS_TASK_DISABLE_TX_PGN);
        return IDS_TASK_UNKNOWN;
    case PGNDataRequest_e::DefaultList: return byList(IDS_TASK_DEFAULT_RX_LIST, IDS_TASK_DEFAULT_TX_LIST);
    case PGNDataRequest_e::ClearList: return byList(IDS_TASK_CLEAR_RX_LIST, IDS_TASK_CLEAR_TX_LIST);
    case PGNDataRequest_e::ActivateLists: return IDS_TASK_ACTIVATE_LISTS;
    case PGNDataRequest_e::CommitLists: return IDS_TASK_COMMIT_LISTS;
    case PGNDataRequest_e::GetListsParams: return IDS_TASK_GET_LISTS_PARAMS;
    }
    return IDS_TASK_UNKNOWN;
}

void CPGNDataRequest::Execute()
{
    CDevice* device = Device();
    HandleSendResult(device != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

int CPGNDataRequest::Send(CDevice& d)
{
    const bool rx = m_list == PGN_LIST_RX;
    const bool tx = m_list == PGN_LIST_TX;
    // Only 0 and 1 are enable values.
    const bool enableValid = m_entry.desired == PGN_ENABLE || m_entry.desired == PGN_DISABLE;
    // This is computed even for an invalid desired value, but it is used only when enableValid
    // holds.
    const auto enable = static_cast<PGNEnable_e>(m_entry.desired == PGN_ENABLE ? PGN_ENABLE : PGN_DISABLE);
    switch (m_code) {
    case PGNDataRequest_e::DownloadList:
        if (rx)
            return SendOnStream(d, d.m_cmdGetRxPGNList);
        if (tx)
            return SendOnStream(d, d.m_cmdGetTxPGNList);
        break;
    case PGNDataRequest_e::SetPGNEnable:
        // An rx PGN sends only word1 on the stream; a tx PGN goes through SetTxPGN with both
        // words.
        if (rx && enableValid)
            return SendOnStream(d, [&] { return d.m_cmdSetRxPGNEx(m_pgn, enable, m_entry.word1); });
        if (tx && enableValid)
            return d.SetTxPGN(m_pgn, enable, m_entry.word1, m_entry.word2);
        break;
    case PGNDataRequest_e::DefaultList:
        // The list travels as a PGNEnableList_e, which holds only the two lists.
        if (rx || tx)
            return SendOnStream(d, [&] { return d.m_cmdSetDefaultPGNEnableList(rx ? PGN_LIST_RX : PGN_LIST_TX); });
        break;
    case PGNDataRequest_e::ClearList:
        if (rx)
            return SendOnStream(d, d.m_cmdClearRxPGNList);
        if (tx)
            return SendOnStream(d, d.m_cmdClearTxPGNList);
        break;
    case PGNDataRequest_e::ActivateLists: return SendOnStream(d, d.m_cmdActivatePGNEnableLists);
    case PGNDataRequest_e::CommitLists: return SendOnStream(d, d.m_cmdCommitToEEPROM);
    case PGNDataRequest_e::GetListsParams: return SendOnStream(d, d.m_cmdGetParamsPGNEnableLists);
    }
    // A break lands here, for example a DownloadList whose m_list is kNoPGNList. The negative
    // status is reported and fails the run at once, so no reply is awaited.
    return ERR_REQUEST_PARAMETER_INVALID;
}

CBaudRateRequest::CBaudRateRequest(BaudRateRequest_e code)
    : m_code(code),
      m_onPortBaud([this](int) { return OnReply(); }),
      m_onHardwareBaud([this](int) { return OnReply(); }),
      m_onError([](CError) { return 0; })
{
}

CBaudRateRequest::~CBaudRateRequest() = default;

void CBaudRateRequest::Subscribe()
{
    if (CDevice* device = Device()) {
        Listen(device->PortBaudReceived, m_onPortBaud);
        Listen(device->HardwareBaudReceived, m_onHardwareBaud);
        // The error handler returns 0 and does nothing else, so connecting it leaves the run to
        // its reply or its time-out.
        Listen(device->ErrorReceived, m_onError);
    }
}

uint32_t CBaudRateRequest::GetNameId() const
{
    switch (m_code) {
    case BaudRateRequest_e::GetPortBaud: return IDS_TASK_GET_PORT_BAUD;
    case BaudRateRequest_e::SetPortBaud: return IDS_TASK_SET_PORT_BAUD;
    case BaudRateRequest_e::GetHardwareBaud: return IDS_TASK_GET_HARDWARE_BAUD;
    case BaudRateRequest_e::SetHardwareBaud: return IDS_TASK_SET_HARDWARE_BAUD;
    }
    return IDS_TASK_UNKNOWN;
}

void CBaudRateRequest::Execute()
{
    CDevice* device = Device();
    HandleSendResult(device != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

int CBaudRateRequest::Send(CDevice& d)
{
    // SetBaudRate selects the stream once more itself.
    switch (m_code) {
    case BaudRateRequest_e::GetPortBaud: return SendOnStream(d, d.m_cmdGetPortBaudCodes);
    case BaudRateRequest_e::SetPortBaud:
        // m_baudRate is passed as it is; the two flags choose the PC port or the hardware port.
        return SendOnStream(d, [&] { return d.SetBaudRate(m_baudRate, /*port=*/true, /*hardware=*/false); });
    case BaudRateRequest_e::GetHardwareBaud: return SendOnStream(d, d.m_cmdGetHardwareBaudCodes);
    case BaudRateRequest_e::SetHardwareBaud:
        return SendOnStream(d, [&] { return d.SetBaudRate(m_baudRate, /*port=*/false, /*hardware=*/true); });
    }
    return ERR_REQUEST_PARAMETER_INVALID;
}

// A gateway error fails the run only when it comes in a P-code reply.
CPortPCodeRequest::CPortPCodeRequest(PortPCodeRequest_e code)
    : m_code(code),
      m_onPCode([this](int) { return OnReply(); }),
      m_onError([this](CError error) { return OnGatewayError(kPCodeReplies, error.code); })
{
}

CPortPCodeRequest::~CPortPCodeRequest() = default;

void CPortPCodeRequest::Subscribe()
{
    if (CDevice* device = Device()) {
        Listen(device->PortPCodeReceived, m_onPCode);
        Listen(device->ErrorReceived, m_onError);
    }
}

uint32_t CPortPCodeRequest::GetNameId() const
{
    switch (m_code) {
    case PortPCodeRequest_e::GetPortPCode: return IDS_TASK_GET_PORT_PCODE;
    case PortPCodeRequest_e::SetPortPCode: return IDS_TASK_SET_PORT_PCODE;
    }
    return IDS_TASK_UNKNOWN;
}

void CPortPCodeRequest::Execute()
{
    CDevice* device = Device();
    HandleSendResult(device != nullptr ? Send(*device) : ERR_REQUEST_PARAMETER_MISSING);
}

int CPortPCodeRequest::Send(CDevice& d)
{
    switch (m_code) {
    case PortPCodeRequest_e::GetPortPCode: return SendOnStream(d, d.m_cmdGetPortPCodes);
    // Only the low byte is sent, so an m_value of -1 (none chosen) goes out as 255. The set does
    // not pass through SendOnStream here.
    case PortPCodeRequest_e::SetPortPCode: return d.SetPortPCode(static_cast<uint8_t>(m_value & 0xFF));
    }
    // A code outside the enum is refused without a call and fails the run.
    return ERR_REQUEST_PARAMETER_INVALID;
}
