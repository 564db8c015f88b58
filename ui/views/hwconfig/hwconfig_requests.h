// The requests the hardware configuration view submits, as plain descriptions in submission order,
// and the controls a running request disables. No widgets: the view turns each description into
// a request (MakeRequest), gives it its observers and submits it.
#pragma once

#include "link/commands/gateway_requests.h"
#include "ui/views/pgnlists/pgn_pools.h"

#include <cstdint>
#include <memory>
#include <vector>

struct PlannedRequest {
    enum class Type { PGNData, BaudRate, PortPCode };

    Type type = Type::PGNData;
    int32_t code = 0;               // PGNDataRequest_e, BaudRateRequest_e or PortPCodeRequest_e
    int32_t list = kNoPGNList;      // PGN-list requests that concern one list
    uint32_t pgn = 0;               // SetPGNEnable
    sPGNListEntry entry;            // SetPGNEnable: a copy of the working entry
    int32_t value = 0;              // a baud rate in bit/s or a P-code, for the setting requests

    static PlannedRequest PGNData(PGNDataRequest_e code, int32_t list = kNoPGNList);
    static PlannedRequest BaudRate(BaudRateRequest_e code);
    static PlannedRequest PortPCode(PortPCodeRequest_e code);
};

using RequestPlan = std::vector<PlannedRequest>;

std::unique_ptr<CCommand> MakeRequest(const PlannedRequest& planned);

// Sets the port's P-code; -1, none chosen, goes out as 0xFF.
PlannedRequest SetPCodeRequest(int32_t pcode);

// On every operating-mode report of a gateway of family 1 or 2: the lists' parameters, the receive
// list, the transmit list, the port P-code, the port baud rate and the hardware baud rate.
RequestPlan OperatingModeRequests();
// The connection frame's "Refresh": the rates and P-code first, then the lists.
RequestPlan RefreshRequests();
// "Update from hardware" of one list.
RequestPlan UpdateListRequests(int32_t kind);
// "Apply defaults to hardware" of one list.
RequestPlan DefaultListRequests(int32_t kind);

// Apply's list part: one SetPGNEnable per pending change, the transmit list's first, each list in
// ascending PGN order; then, when anything was sent, commit, activate and the parameters, and a
// fresh download of each list that sent changes, whose working copy is emptied here.
RequestPlan ApplyListRequests(PGNEnableLists& lists);

// The control a running request disables, by its task-name id.
enum class CommandControl { None, ReceiveList, TransmitList, PCodeBox };
CommandControl ControlForTask(uint32_t nameId);
