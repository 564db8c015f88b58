#include "link/comms/msg_only_wnd.h"

#include "link/comms/zcomms_wrapper.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

using platform::PostedCopy;
using platform::PostedMessage;

const CallbackMessages& Ids() { return RegisteredCallbackMessages(); }

// Reads one record on the library's thread and posts its copy, or the read's error code. Nothing
// may leave a callback: it runs on the library's thread, under a C interface.
template <class Record, class Read>
void PostReply(void* context, int status, bool ownId, uint32_t message, intptr_t lParam, Read read) noexcept
{
    if (context == nullptr || status != 0 || !ownId)
        return;
    auto* owner = static_cast<CMsgOnlyWndOwner*>(context);
    try {
        Record record{};
        const int result = read(owner->CallbackWrapper(), record);
        if (result != 0) {
            PostErrorMessage(owner, result);
            return;
        }
        owner->CallbackWindow().Post(message, 0, lParam, std::make_unique<PostedCopy<Record>>(record));
    } catch (const std::bad_alloc&) {
        // The record is lost; nothing else can be done on this thread.
    }
}

// One notification drains the whole queue, one post per message; a read error ends the drain.
template <class Msg, int (CZCommsWrapper::*Read)(Msg*), int (CZCommsWrapper::*QueueSize)(int*)>
void DrainReceiveQueue(void* context, uint32_t message) noexcept
{
    if (context == nullptr)
        return;
    auto* owner = static_cast<CMsgOnlyWndOwner*>(context);
    CZCommsWrapper& wrapper = owner->CallbackWrapper();
    CMsgOnlyWnd& window = owner->CallbackWindow();
    int pending = 0;
    do {
        Msg msg;
        const int result = (wrapper.*Read)(&msg);
        if (result != 0) {
            PostErrorMessage(owner, result);
            return;
        }
        // A refused post is counted by the window; the library's queue is drained all the same.
        try {
            window.Post(message, 0, 0, std::make_unique<PostedCopy<Msg>>(msg));
        } catch (const std::bad_alloc&) {
            window.CountLostMessage();
        }
        (wrapper.*QueueSize)(&pending);
    } while (pending != 0);
}

template <class Record, TEvent1<int, Record&> DecodeEvents::*Event>
void FireRecord(DecodeEvents& events, PostedMessage& message)
{
    if (auto* copy = dynamic_cast<PostedCopy<Record>*>(message.payload.get()))
        (events.*Event).Fire(copy->value);
}

void FireCanInfo(DecodeEvents& events, PostedMessage& message)
{
    if (auto* copy = dynamic_cast<PostedCopy<sDecodeCanInfoField>*>(message.payload.get()))
        events.CanInfo.Fire(copy->value, static_cast<int>(message.lParam));
}

using RecordHandler = void (*)(DecodeEvents&, PostedMessage&);

struct Route {
    uint32_t message;
    RecordHandler fire;
};

// Every record message with the event it fires; ERROR_MESSAGE is not among them.
const std::array<Route, kPostedMessageCount - 1>& Routes()
{
    static const std::array<Route, kPostedMessageCount - 1> routes = [] {
        const CallbackMessages& m = Ids();
        using D = DecodeEvents;
        return std::array<Route, kPostedMessageCount - 1>{{
            {m.N2K_RX_MESSAGE, &FireRecord<N2KMsg_s, &D::N2KRx>},
            {m.N183_RX_MESSAGE, &FireRecord<N183Msg_s, &D::N183Rx>},
            {m.OPERATION_MODE_MESSAGE, &FireRecord<sDecodeOperatingMode, &D::OperationMode>},
            {m.STARTUP_STATUS_MESSAGE, &FireRecord<sDecodeStartupStatus, &D::StartupStatus>},
            {m.CAN_CONFIG_MESSAGE, &FireRecord<sDecodeCanConfig, &D::CanConfig>},
            {m.SYSTEM_STATUS_MESSAGE, &FireRecord<sDecodeSystemStatus, &D::SystemStatus>},
            {m.HARDWARE_BAUD_CODES_MESSAGE, &FireRecord<sDecodePortBaudCodes, &D::HardwareBaudCodes>},
            {m.PORT_BAUD_CODES_MESSAGE, &FireRecord<sDecodePortBaudCodes, &D::PortBaudCodes>},
            {m.RX_PGN_LIST_MESSAGE, &FireRecord<sDecodeRxPGNList, &D::RxPGNList>},
            {m.TX_PGN_LIST_MESSAGE, &FireRecord<sDecodeTxPGNList, &D::TxPGNList>},
            {m.RX_PGN_MESSAGE, &FireRecord<sDecodeRxPGN, &D::RxPGN>},
            {m.TX_PGN_MESSAGE, &FireRecord<sDecodeTxPGN, &D::TxPGN>},
            {m.ACTIVATE_PGN_LISTS, &FireRecord<sDecodeTag, &D::ActivatePGNLists>},
            {m.DEFAULT_PGN_LIST, &FireRecord<sDecodeTag, &D::DefaultPGNList>},
            {m.PGN_LIST_DELETED, &FireRecord<sDecodeTag, &D::PGNListDeleted>},
            {m.COMMIT_TO_EEPROM, &FireRecord<sDecodeTag, &D::CommitToEEPROM>},
            {m.PGN_LISTS_PARAMS, &FireRecord<sDecodePGNEnableListStatus, &D::PGNListsParams>},
            {m.PRODUCT_INFO_MESSAGE, &FireRecord<sDecodeProductInfoN2K, &D::ProductInfo>},
            {m.CAN_INFO_MESSAGE, &FireCanInfo},
            {m.NEGATIVE_ACKNOWLEDGE, &FireRecord<sDecodeArray_u8, &D::NegativeAcknowledge>},
            {m.PORT_P_CODES_MESSAGE, &FireRecord<sDecodeArray_u8, &D::PortPCodes>},
        }};
    }();
    return routes;
}

}  // namespace

const CallbackMessages& RegisteredCallbackMessages()
{
    static const CallbackMessages ids = [] {
        CallbackMessages m{};
        m.N183_RX_MESSAGE = platform::RegisterMessage("N183_RX_MESSAGE");
        m.N2K_RX_MESSAGE = platform::RegisterMessage("N2K_RX_MESSAGE");
        m.OPERATION_MODE_MESSAGE = platform::RegisterMessage("OPERATION_MODE_MESSAGE");
        m.STARTUP_STATUS_MESSAGE = platform::RegisterMessage("STARTUP_STATUS_MESSAGE");
        m.CAN_CONFIG_MESSAGE = platform::RegisterMessage("CAN_CONFIG_MESSAGE");
        m.SYSTEM_STATUS_MESSAGE = platform::RegisterMessage("SYSTEM_STATUS_MESSAGE");
        m.HARDWARE_BAUD_CODES_MESSAGE = platform::RegisterMessage("HARDWARE_BAUD_CODES_MESSAGE");
        m.PORT_BAUD_CODES_MESSAGE = platform::RegisterMessage("PORT_BAUD_CODES_MESSAGE");
        m.ERROR_MESSAGE = platform::RegisterMessage("ERROR_MESSAGE");
        m.RX_PGN_LIST_MESSAGE = platform::RegisterMessage("RX_PGN_LIST_MESSAGE");
        m.TX_PGN_LIST_MESSAGE = platform::RegisterMessage("TX_PGN_LIST_MESSAGE");
        m.RX_PGN_MESSAGE = platform::RegisterMessage("RX_PGN_MESSAGE");
        m.TX_PGN_MESSAGE = platform::RegisterMessage("TX_PGN_MESSAGE");
        m.ACTIVATE_PGN_LISTS = platform::RegisterMessage("ACTIVATE_PGN_LISTS");
        m.DEFAULT_PGN_LIST = platform::RegisterMessage("DEFAULT_PGN_LIST");
        m.PGN_LIST_DELETED = platform::RegisterMessage("PGN_LIST_DELETED");
        m.COMMIT_TO_EEPROM = platform::RegisterMessage("COMMIT_TO_EEPROM");
        m.PGN_LISTS_PARAMS = platform::RegisterMessage("PGN_LISTS_PARAMS");
        m.PRODUCT_INFO_MESSAGE = platform::RegisterMessage("PRODUCT_INFO_MESSAGE");
        m.CAN_INFO_MESSAGE = platform::RegisterMessage("CAN_INFO_MESSAGE");
        m.NEGATIVE_ACKNOWLEDGE = platform::RegisterMessage("NEGATIVE_ACKNOWLEDGE");
        m.PORT_P_CODES_MESSAGE = platform::RegisterMessage("PORT_P_CODES_MESSAGE");
        return m;
    }();
    return ids;
}

const std::array<uint32_t, kPostedMessageCount>& PostedMessageTable()
{
    static const std::array<uint32_t, kPostedMessageCount> table = [] {
        const CallbackMessages& m = Ids();
        return std::array<uint32_t, kPostedMessageCount>{
            m.N183_RX_MESSAGE,      m.N2K_RX_MESSAGE,      m.OPERATION_MODE_MESSAGE,
            m.STARTUP_STATUS_MESSAGE, m.CAN_CONFIG_MESSAGE, m.SYSTEM_STATUS_MESSAGE,
            m.HARDWARE_BAUD_CODES_MESSAGE, m.PORT_BAUD_CODES_MESSAGE, m.RX_PGN_LIST_MESSAGE,
            m.TX_PGN_LIST_MESSAGE,  m.ERROR_MESSAGE,       m.RX_PGN_MESSAGE,
            m.TX_PGN_MESSAGE,       m.ACTIVATE_PGN_LISTS,  m.DEFAULT_PGN_LIST,
            m.PGN_LIST_DELETED,     m.COMMIT_TO_EEPROM,    m.PGN_LISTS_PARAMS,
            m.PRODUCT_INFO_MESSAGE, m.CAN_INFO_MESSAGE,    m.NEGATIVE_ACKNOWLEDGE,
            m.PORT_P_CODES_MESSAGE,
        };
    }();
    return table;
}

CMsgOnlyWnd::CMsgOnlyWnd(CMsgOnlyWndOwner* owner, platform::UiThread& thread)
    : m_owner(owner), m_thread(thread), m_receiver(thread.AddReceiver(*this))
{
}

CMsgOnlyWnd::~CMsgOnlyWnd() { m_thread.RemoveReceiver(m_receiver); }

bool CMsgOnlyWnd::Post(uint32_t message, intptr_t wParam, intptr_t lParam,
                       std::unique_ptr<platform::PostedPayload> copy)
{
    using Admission = platform::UiThread::Admission;
    const bool received = message == Ids().N2K_RX_MESSAGE || message == Ids().N183_RX_MESSAGE;
    const bool posted = m_thread.Post(m_receiver, PostedMessage{message, wParam, lParam, std::move(copy)},
                                      received ? Admission::WithinLimit : Admission::BeyondLimit);
    if (!posted && received)
        CountLostMessage();
    return posted;
}

std::size_t CMsgOnlyWnd::PurgeRecords()
{
    const uint32_t error = Ids().ERROR_MESSAGE;
    const auto& table = PostedMessageTable();
    return m_thread.Purge(m_receiver, [&](const PostedMessage& m) {
        return m.id != error && std::find(table.begin(), table.end(), m.id) != table.end();
    });
}

void CMsgOnlyWnd::OnPostedMessage(PostedMessage& message)
{
    if (message.id == Ids().ERROR_MESSAGE) {
        m_owner->OnError(CError{static_cast<int32_t>(message.wParam), 0, {}});
        return;
    }
    for (const Route& route : Routes()) {
        if (route.message == message.id) {
            route.fire(m_owner->DecodeTargets(), message);
            return;
        }
    }
}

void PostErrorMessage(CMsgOnlyWndOwner* owner, int code)
{
    try {
        owner->CallbackWindow().Post(Ids().ERROR_MESSAGE, code, 0, nullptr);
    } catch (const std::bad_alloc&) {
        // Lost with the memory; the callbacks that post it run on the library's thread.
    }
}

std::size_t PurgePostedRecords(CMsgOnlyWndOwner* owner) { return owner->CallbackWindow().PurgeRecords(); }

void N2KRxCallback(void* context)
{
    DrainReceiveQueue<N2KMsg_s, &CZCommsWrapper::N2K_Read, &CZCommsWrapper::N2K_GetRxQSize>(
        context, Ids().N2K_RX_MESSAGE);
}

void N183RxCallback(void* context)
{
    DrainReceiveQueue<N183Msg_s, &CZCommsWrapper::N183_Read, &CZCommsWrapper::N183_GetRxQSize>(
        context, Ids().N183_RX_MESSAGE);
}

void DecodeOperatingModeCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeOperatingMode>(context, status, id == ZCOMMS_ID_OPERATING_MODE, Ids().OPERATION_MODE_MESSAGE, 0,
                                    [](CZCommsWrapper& w, auto& r) { return w.Decode_GetOperatingMode(&r); });
}

void DecodeStartupStatusCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeStartupStatus>(context, status, id == ZCOMMS_ID_STARTUP_STATUS, Ids().STARTUP_STATUS_MESSAGE, 0,
                                    [](CZCommsWrapper& w, auto& r) { return w.Decode_GetStartupStatus(&r); });
}

void DecodeCanConfigCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeCanConfig>(context, status, id == ZCOMMS_ID_CAN_CONFIG, Ids().CAN_CONFIG_MESSAGE, 0,
                                [](CZCommsWrapper& w, auto& r) { return w.Decode_GetCanConfig(&r); });
}

void DecodeSystemStatusCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeSystemStatus>(context, status, id == ZCOMMS_ID_SYSTEM_STATUS, Ids().SYSTEM_STATUS_MESSAGE, 0,
                                   [](CZCommsWrapper& w, auto& r) { return w.Decode_GetSystemStatus(&r); });
}

void DecodeBaudCodesCallback(void* context, unsigned id, int status)
{
    if (id == ZCOMMS_ID_HARDWARE_BAUD_CODES)
        PostReply<sDecodePortBaudCodes>(context, status, true, Ids().HARDWARE_BAUD_CODES_MESSAGE, 0,
                                        [](CZCommsWrapper& w, auto& r) { return w.Decode_GetHardwareBaudCodes(&r); });
    else if (id == ZCOMMS_ID_PORT_BAUD_CODES)
        PostReply<sDecodePortBaudCodes>(context, status, true, Ids().PORT_BAUD_CODES_MESSAGE, 0,
                                        [](CZCommsWrapper& w, auto& r) { return w.Decode_GetPortBaudCodes(&r); });
}

void DecodeRxPGNListCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeRxPGNList>(context, status, id == ZCOMMS_ID_RX_PGN_LIST, Ids().RX_PGN_LIST_MESSAGE, 0,
                                [](CZCommsWrapper& w, auto& r) { return w.Decode_GetRxPGNList(&r); });
}

void DecodeTxPGNListCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeTxPGNList>(context, status, id == ZCOMMS_ID_TX_PGN_LIST, Ids().TX_PGN_LIST_MESSAGE, 0,
                                [](CZCommsWrapper& w, auto& r) { return w.Decode_GetTxPGNList(&r); });
}

void DecodeRxPGNCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeRxPGN>(context, status, id == ZCOMMS_ID_RX_PGN, Ids().RX_PGN_MESSAGE, 0,
                            [](CZCommsWrapper& w, auto& r) { return w.Decode_GetRxPGN(&r); });
}

void DecodeTxPGNCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeTxPGN>(context, status, id == ZCOMMS_ID_TX_PGN, Ids().TX_PGN_MESSAGE, 0,
                            [](CZCommsWrapper& w, auto& r) { return w.Decode_GetTxPGN(&r); });
}

namespace {

void PostTag(void* context, unsigned id, int status, unsigned ownId, uint32_t message)
{
    PostReply<sDecodeTag>(context, status, id == ownId, message, 0,
                          [id](CZCommsWrapper& w, auto& r) { return w.Decode_GetTag(&r, id); });
}

void PostTagAndData(void* context, unsigned id, int status, unsigned ownId, uint32_t message)
{
    PostReply<sDecodeArray_u8>(context, status, id == ownId, message, 0, [id](CZCommsWrapper& w, auto& r) {
        return w.Decode_GetTagAndData(&r, id, kTagAndDataBytes);
    });
}

}  // namespace

void DecodeActivatePGNListsCallback(void* context, unsigned id, int status)
{
    PostTag(context, id, status, ZCOMMS_ID_ACTIVATE_PGN_LISTS, Ids().ACTIVATE_PGN_LISTS);
}

void DecodeDefaultPGNListCallback(void* context, unsigned id, int status)
{
    PostTag(context, id, status, ZCOMMS_ID_DEFAULT_PGN_LIST, Ids().DEFAULT_PGN_LIST);
}

void DecodePGNListDeletedCallback(void* context, unsigned id, int status)
{
    PostTag(context, id, status, ZCOMMS_ID_PGN_LIST_DELETED, Ids().PGN_LIST_DELETED);
}

void DecodeCommitToEEPROMCallback(void* context, unsigned id, int status)
{
    PostTag(context, id, status, ZCOMMS_ID_COMMIT_TO_EEPROM, Ids().COMMIT_TO_EEPROM);
}

void DecodePGNListsParamsCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodePGNEnableListStatus>(context, status, id == ZCOMMS_ID_PGN_LIST_PARAMS, Ids().PGN_LISTS_PARAMS, 0,
                                          [](CZCommsWrapper& w, auto& r) { return w.Decode_GetParamsPGNEnableLists(&r); });
}

void DecodeProductInfoCallback(void* context, unsigned id, int status)
{
    PostReply<sDecodeProductInfoN2K>(context, status, id == ZCOMMS_ID_PRODUCT_INFO, Ids().PRODUCT_INFO_MESSAGE, 0,
                                     [](CZCommsWrapper& w, auto& r) { return w.Decode_GetProductInfoN2K(&r); });
}

void DecodeNegativeAcknowledgeCallback(void* context, unsigned id, int status)
{
    PostTagAndData(context, id, status, ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, Ids().NEGATIVE_ACKNOWLEDGE);
}

void DecodeCanInfoFieldCallback(void* context, unsigned id, int status)
{
    const uint32_t message = Ids().CAN_INFO_MESSAGE;
    switch (id) {
    case ZCOMMS_ID_CAN_INFO_FIELD1:
        PostReply<sDecodeCanInfoField>(context, status, true, message, 1,
                                       [](CZCommsWrapper& w, auto& r) { return w.Decode_GetCanInfoField1(&r); });
        break;
    case ZCOMMS_ID_CAN_INFO_FIELD2:
        PostReply<sDecodeCanInfoField>(context, status, true, message, 2,
                                       [](CZCommsWrapper& w, auto& r) { return w.Decode_GetCanInfoField2(&r); });
        break;
    case ZCOMMS_ID_CAN_INFO_FIELD3:
        PostReply<sDecodeCanInfoField>(context, status, true, message, 3,
                                       [](CZCommsWrapper& w, auto& r) { return w.Decode_GetCanInfoField3(&r); });
        break;
    default:
        break;
    }
}

void DecodePortPCodesCallback(void* context, unsigned id, int status)
{
    PostTagAndData(context, id, status, ZCOMMS_ID_PORT_P_CODES, Ids().PORT_P_CODES_MESSAGE);
}

int RegisterConnectionCallbacks(CZCommsWrapper& wrapper, CMsgOnlyWndOwner* owner)
{
    struct Registration {
        unsigned id;
        ZCommsDecodeCallback callback;
    };
    static constexpr Registration kReplies[] = {
        {ZCOMMS_ID_OPERATING_MODE, &DecodeOperatingModeCallback},
        {ZCOMMS_ID_STARTUP_STATUS, &DecodeStartupStatusCallback},
        {ZCOMMS_ID_CAN_CONFIG, &DecodeCanConfigCallback},
        {ZCOMMS_ID_SYSTEM_STATUS, &DecodeSystemStatusCallback},
        {ZCOMMS_ID_HARDWARE_BAUD_CODES, &DecodeBaudCodesCallback},
        {ZCOMMS_ID_PORT_BAUD_CODES, &DecodeBaudCodesCallback},
        {ZCOMMS_ID_RX_PGN_LIST, &DecodeRxPGNListCallback},
        {ZCOMMS_ID_TX_PGN_LIST, &DecodeTxPGNListCallback},
        {ZCOMMS_ID_RX_PGN, &DecodeRxPGNCallback},
        {ZCOMMS_ID_TX_PGN, &DecodeTxPGNCallback},
        {ZCOMMS_ID_ACTIVATE_PGN_LISTS, &DecodeActivatePGNListsCallback},
        {ZCOMMS_ID_DEFAULT_PGN_LIST, &DecodeDefaultPGNListCallback},
        {ZCOMMS_ID_PGN_LIST_DELETED, &DecodePGNListDeletedCallback},
        {ZCOMMS_ID_COMMIT_TO_EEPROM, &DecodeCommitToEEPROMCallback},
        {ZCOMMS_ID_PGN_LIST_PARAMS, &DecodePGNListsParamsCallback},
        {ZCOMMS_ID_PRODUCT_INFO, &DecodeProductInfoCallback},
        {ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, &DecodeNegativeAcknowledgeCallback},
        {ZCOMMS_ID_CAN_INFO_FIELD1, &DecodeCanInfoFieldCallback},
        {ZCOMMS_ID_CAN_INFO_FIELD2, &DecodeCanInfoFieldCallback},
        {ZCOMMS_ID_CAN_INFO_FIELD3, &DecodeCanInfoFieldCallback},
        {ZCOMMS_ID_PORT_P_CODES, &DecodePortPCodesCallback},
    };
    void* context = owner;
    int combined = wrapper.N2K_SetRxCallback(&N2KRxCallback, context);
    combined |= wrapper.N183_SetRxCallback(&N183RxCallback, context);
    for (const Registration& r : kReplies)
        combined |= wrapper.Decode_SetCallback(r.id, r.callback, context);
    return combined;
}
