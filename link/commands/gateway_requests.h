// Requests that configure the gateway itself, and the pause that paces the queue. Each send first
// selects the gateway's data stream; a request completes as succeeded on the first device event of
// a kind it waits for, whatever that event carries. A request whose code or list leaves it nothing
// defined to send calls no command and fails its run at once (ERR_REQUEST_PARAMETER_INVALID).
#pragma once

#include "link/commands/command.h"
#include "link/events/timer.h"
#include "link/model/device.h"
#include "zcomms_api.h"

#include <cstdint>

// Holds the queue for its delay: completes as succeeded that long after each run starts, and at
// once when the delay is 0 (or negative). Sends nothing.
class CCoffeeBreak : public CCommand {
public:
    CCoffeeBreak();
    ~CCoffeeBreak() override;

    uint32_t GetNameId() const override;
    void Execute() override;
    int OnTimer();

    Timer m_pauseTimer;
    int32_t m_delay = 0;  // ms
    boost::function<int()> m_onPause;
};

// Reads the gateway's operating mode (mode 0) or sets it (any other mode, sent as it is). A send
// the gateway refuses is reported on the task's Error event and the run then ends by its time-out.
class COperatingMode : public CCommand {
public:
    COperatingMode();
    explicit COperatingMode(OperatingMode_e mode);
    ~COperatingMode() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    OperatingMode_e m_mode = OPERATING_MODE_NONE;
    boost::function<int(OperatingMode_e)> m_onOperatingMode;
private:
    int Send(CDevice& device);
};

enum class PGNDataRequest_e : int32_t {
    DownloadList = 1,
    SetPGNEnable = 2,
    DefaultList = 3,
    ClearList = 4,
    ActivateLists = 5,
    CommitLists = 6,
    GetListsParams = 7,
};

// m_list before the creator chooses one.
inline constexpr int32_t kNoPGNList = 2;

// The gateway's receive and transmit PGN enable lists. Downloads and parameter reads are sent up
// to four times, the others up to twice. The gateway's refusal of the run's command (an error in a
// reply of a kind the request awaits) fails the run at once; other errors leave it running.
class CPGNDataRequest : public CCommand {
public:
    explicit CPGNDataRequest(PGNDataRequest_e code);
    ~CPGNDataRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    PGNDataRequest_e m_code;
    int32_t m_list = kNoPGNList;  // PGNEnableList_e for codes 1 to 4
    uint32_t m_pgn = 0;           // code 2
    // Code 2: the working entry of the PGN; desired holds the enable value to send.
    sPGNListEntry m_entry;

    boost::function<int(sPGNList&)> m_onRxList;
    boost::function<int(sPGNList&)> m_onTxList;
    boost::function<int(unsigned long, PGNEnable_e, unsigned long)> m_onRxPGN;
    boost::function<int(unsigned long, PGNEnable_e, unsigned long, unsigned long)> m_onTxPGN;
    boost::function<int(CError)> m_onError;
    boost::function<int()> m_onAcknowledged;  // default list, list deleted, activated, committed
    boost::function<int(sPGNListParams, sPGNListParams)> m_onListsParams;
private:
    int Send(CDevice& device);
};

enum class BaudRateRequest_e : int32_t {
    GetPortBaud = 1,
    SetPortBaud = 2,
    GetHardwareBaud = 3,
    SetHardwareBaud = 4,
};

// The baud rates of the gateway's PC port and hardware port. A gateway error does not end the
// run: it ends by its reply or its time-out.
class CBaudRateRequest : public CCommand {
public:
    explicit CBaudRateRequest(BaudRateRequest_e code);
    ~CBaudRateRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    BaudRateRequest_e m_code;
    int32_t m_baudRate = 0;  // bit/s, codes 2 and 4
    boost::function<int(int)> m_onPortBaud;
    boost::function<int(int)> m_onHardwareBaud;
    boost::function<int(CError)> m_onError;
private:
    int Send(CDevice& device);
};

enum class PortPCodeRequest_e : int32_t {
    GetPortPCode = 1,
    SetPortPCode = 2,
};

// The P-code setting of the gateway's port. An error in a P-code reply fails the run at once;
// other errors leave it running.
class CPortPCodeRequest : public CCommand {
public:
    explicit CPortPCodeRequest(PortPCodeRequest_e code);
    ~CPortPCodeRequest() override;

    void Subscribe() override;
    uint32_t GetNameId() const override;
    void Execute() override;

    PortPCodeRequest_e m_code;
    int32_t m_value = -1;  // code 2: 0, 1 or 2, or -1 for none chosen; its low byte is sent
    boost::function<int(int)> m_onPCode;
    boost::function<int(CError)> m_onError;
private:
    int Send(CDevice& device);
};
