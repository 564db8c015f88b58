/*
 * Builds the request descriptions the hardware configuration view submits and turns each one into
 * a concrete command. The three factories fill in only the type and code, and callers add the
 * remaining fields. The plan functions return vectors in submission order, and ApplyListRequests
 * also empties the working copy of each list that sent changes. ControlForTask maps a running
 * request's task-name id to the control it disables.
 */
#include "ui/views/hwconfig/hwconfig_requests.h"

#include "resources/strings/string_table.h"

PlannedRequest PlannedRequest::PGNData(PGNDataRequest_e code, int32_t list)
{
    PlannedRequest r;
    r.type = Type::PGNData;
    r.code = static_cast<int32_t>(code);
    r.list = list;
    return r;
}

PlannedRequest PlannedRequest::BaudRate(BaudRateRequest_e code)
{
    PlannedRequest r;
    r.type = Type::BaudRate;
    r.code = static_cast<int32_t>(code);
    return r;
}

PlannedRequest PlannedRequest::PortPCode(PortPCodeRequest_e code)
{
    PlannedRequest r;
    r.type = Type::PortPCode;
    r.code = static_cast<int32_t>(code);
    return r;
}

// Copies into the command only the fields its type reads; the other fields of the description are
// ignored.
std::unique_ptr<CCommand> MakeRequest(const PlannedRequest& planned)
{
    switch (planned.type) {
    case PlannedRequest::Type::PGNData: {
        auto request = std::make_unique<CPGNDataRequest>(static_cast<PGNDataRequest_e>(planned.code));
        request->m_list = planned.list;
        request->m_pgn = planned.pgn;
        request->m_entry = planned.entry;
        return request;
    }
    case PlannedRequest::Type::BaudRate: {
        auto request = std::make_unique<CBaudRateRequest>(static_cast<BaudRateRequest_e>(planned.code));
        request->m_baudRate = planned.value;
        return request;
    }
    case PlannedRequest::Type::PortPCode: {
        auto request = std::make_unique<CPortPCodeRequest>(static_cast<PortPCodeRequest_e>(planned.code));
        // Only the setting request carries a value, so GetPortPCode keeps whatever m_value its
        // constructor gives it.
        if (request->m_code == PortPCodeRequest_e::SetPortPCode)
            request->m_value = planned.value;
        return request;
    }
    }
    // Reached only when type holds a value outside the three enumerators; the caller then gets a
    // null pointer.
    return nullptr;
}

PlannedRequest SetPCodeRequest(int32_t pcode)
{
    PlannedRequest r = PlannedRequest::PortPCode(PortPCodeRequest_e::SetPortPCode);
    r.value = pcode;
    return r;
}

namespace {

PlannedRequest Params() { return PlannedRequest::PGNData(PGNDataRequest_e::GetListsParams); }
PlannedRequest Download(int32_t kind) { return PlannedRequest::PGNData(PGNDataRequest_e::DownloadList, kind); }

// Adds one SetPGNEnable per pending change of the list; true when it added any.
bool AddPGNChanges(const sPGNList& list, RequestPlan& plan)
{
    bool sent = false;
    for (const auto& [pgn, entry] : list.pgns) {
        // Entries whose desired state equals the reported state are skipped, so a tick that is
        // undone before Apply sends nothing.
        if (entry.desired == entry.state)
            continue;
        PlannedRequest r = PlannedRequest::PGNData(PGNDataRequest_e::SetPGNEnable, list.kind);
        r.pgn = pgn;
        r.entry = entry;
        plan.push_back(r);
        sent = true;
    }
    return sent;
}

}  // namespace

RequestPlan OperatingModeRequests()
{
    return {Params(),
            Download(kReceiveList),
            Download(kTransmitList),
            PlannedRequest::PortPCode(PortPCodeRequest_e::GetPortPCode),
            PlannedRequest::BaudRate(BaudRateRequest_e::GetPortBaud),
            PlannedRequest::BaudRate(BaudRateRequest_e::GetHardwareBaud)};
}

RequestPlan RefreshRequests()
{
    return {PlannedRequest::BaudRate(BaudRateRequest_e::GetPortBaud),
            PlannedRequest::BaudRate(BaudRateRequest_e::GetHardwareBaud),
            PlannedRequest::PortPCode(PortPCodeRequest_e::GetPortPCode),
            Params(),
            Download(kReceiveList),
            Download(kTransmitList)};
}

RequestPlan UpdateListRequests(int32_t kind) { return {Params(), Download(kind)}; }

RequestPlan DefaultListRequests(int32_t kind)
{
    return {PlannedRequest::PGNData(PGNDataRequest_e::DefaultList, kind), Params(), Download(kind)};
}

RequestPlan ApplyListRequests(PGNEnableLists& lists)
{
    RequestPlan plan;
    // Both calls run before the test: joining them with || would skip the receive list's changes
    // whenever the transmit list had any.
    const bool txSent = AddPGNChanges(lists.m_txPGNList, plan);
    const bool rxSent = AddPGNChanges(lists.m_rxPGNList, plan);
    // With nothing pending the plan stays empty, and no commit or activate goes out.
    if (!txSent && !rxSent)
        return plan;
    // Commit and activate go out once, after every SetPGNEnable, followed by the parameters so the
    // Enabled counts are fetched again. For example, two transmit changes and no receive changes
    // give six requests: two sets, commit, activate, params and the transmit download.
    plan.push_back(PlannedRequest::PGNData(PGNDataRequest_e::CommitLists));
    plan.push_back(PlannedRequest::PGNData(PGNDataRequest_e::ActivateLists));
    plan.push_back(Params());
    if (txSent) {
        // The working copy is emptied so the fresh download replaces it instead of being merged
        // with stale pending changes.
        lists.ClearList(kTransmitList);
        plan.push_back(Download(kTransmitList));
    }
    if (rxSent) {
        lists.ClearList(kReceiveList);
        plan.push_back(Download(kReceiveList));
    }
    return plan;
}

CommandControl ControlForTask(uint32_t nameId)
{
    switch (nameId) {
    case IDS_TASK_DOWNLOAD_RX_LIST:
    case IDS_TASK_DEFAULT_RX_LIST:
    case IDS_TASK_CLEAR_RX_LIST:
        return CommandControl::ReceiveList;
    case IDS_TASK_DOWNLOAD_TX_LIST:
    case IDS_TASK_DEFAULT_TX_LIST:
    case IDS_TASK_CLEAR_TX_LIST:
        return CommandControl::TransmitList;
    case IDS_TASK_GET_PORT_PCODE:
        return CommandControl::PCodeBox;
    // Every other task disables no control.
    default:
        return CommandControl::None;
    }
}
