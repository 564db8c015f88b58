#include "link/comms/msg_only_wnd.h"

#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace {

using platform::PostedCopy;
using platform::PostedMessage;

const CallbackMessages& Ids() { return RegisteredCallbackMessages(); }

// Reads one record on the library's thread and posts its copy, or the read's error code. Nothing
// may leave a callback: it runs on the library's thread, under a C interface.
template <class Record, class Read>
void PostReply(void* context, int status, uint32_t message, intptr_t lParam, Read read) noexcept
{
    if (context == nullptr || status != 0)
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

int ReadCanInfoField(CZCommsWrapper& w, sDecodeCanInfoField& r, int field)
{
    switch (field) {
    case 1:
        return w.Decode_GetCanInfoField1(&r);
    case 2:
        return w.Decode_GetCanInfoField2(&r);
    default:
        return w.Decode_GetCanInfoField3(&r);
    }
}

// One reply identifier: the callback the library calls with it, and what that callback does with
// it on the library's thread.
struct ReplyIdentifier {
    unsigned id;
    ZCommsDecodeCallback callback;
    void (*post)(void* context, int status, unsigned id, int field);
    int field;  // the identifier's place among its kind's, from 1; 0 when it is the only one
};

// Every reply identifier in the order of the reply kinds, with its callback and its post.
constexpr std::array<ReplyIdentifier, kReplyRecordCount> kReplyIdentifiers = [] {
    std::array<ReplyIdentifier, kReplyRecordCount> rows{};
    std::size_t row = 0;
#define KEELSIGHT_REPLY_IDENTIFIERS(message, event, Record, callback, mark, read, ...)                \
    {                                                                                                 \
        const std::initializer_list<unsigned> ids = {__VA_ARGS__};                                    \
        int place = 0;                                                                                \
        for (unsigned own : ids)                                                                      \
            rows[row++] = {own, &callback,                                                            \
                           [](void* context, int status, [[maybe_unused]] unsigned id, int field) {   \
                               PostReply<Record>(context, status, Ids().message, field,               \
                                                 [&](CZCommsWrapper& w, Record& r) { return read; }); \
                           },                                                                         \
                           ids.size() == 1 ? 0 : ++place};                                            \
    }
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_IDENTIFIERS)
#undef KEELSIGHT_REPLY_IDENTIFIERS
    return rows;
}();

// What every reply callback does: posts the reply of each identifier it serves, ignores others.
void PostOwnReply(ZCommsDecodeCallback self, void* context, unsigned id, int status) noexcept
{
    for (const ReplyIdentifier& row : kReplyIdentifiers)
        if (row.callback == self && row.id == id) {
            row.post(context, status, id, row.field);
            return;
        }
}

template <class Record, auto Event>
void FireRecord(DecodeEvents& events, PostedMessage& message)
{
    auto* copy = dynamic_cast<PostedCopy<Record>*>(message.payload.get());
    if (copy == nullptr)
        return;
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(events.*Event)>, TEvent1<int, Record&>>)
        (events.*Event).Fire(copy->value);
    else
        (events.*Event).Fire(copy->value, static_cast<int>(message.lParam));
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
        return std::array<Route, kPostedMessageCount - 1>{{
            {m.N2K_RX_MESSAGE, &FireRecord<N2KMsg_s, &DecodeEvents::N2KRx>},
            {m.N183_RX_MESSAGE, &FireRecord<N183Msg_s, &DecodeEvents::N183Rx>},
#define KEELSIGHT_REPLY_ROUTE(message, event, Record, ...) {m.message, &FireRecord<Record, &DecodeEvents::event>},
            KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_ROUTE)
#undef KEELSIGHT_REPLY_ROUTE
        }};
    }();
    return routes;
}

using MessageName = std::pair<const char*, uint32_t CallbackMessages::*>;

// The callback messages in their table's order, each with where its identifier is kept, and how
// many slots were filled. The error message keeps its place after the transmit list, where the
// purge has always walked it.
struct MessageNameList {
    std::array<MessageName, kPostedMessageCount> names{};
    std::size_t filled = 0;
};

constexpr MessageNameList ListMessageNames()
{
    MessageNameList list;
    auto& names = list.names;
    std::size_t& n = list.filled;
    names[n++] = {"N183_RX_MESSAGE", &CallbackMessages::N183_RX_MESSAGE};
    names[n++] = {"N2K_RX_MESSAGE", &CallbackMessages::N2K_RX_MESSAGE};
#define KEELSIGHT_REPLY_MESSAGE_NAME(message, ...)                            \
    names[n++] = {#message, &CallbackMessages::message};                      \
    if (&CallbackMessages::message == &CallbackMessages::TX_PGN_LIST_MESSAGE) \
        names[n++] = {"ERROR_MESSAGE", &CallbackMessages::ERROR_MESSAGE};
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_MESSAGE_NAME)
#undef KEELSIGHT_REPLY_MESSAGE_NAME
    return list;
}

constexpr MessageNameList kMessageNames = ListMessageNames();
// Every identifier kept in CallbackMessages is registered and has its place in the table: an empty
// slot would register a nameless message.
static_assert(kMessageNames.filled == kPostedMessageCount, "a callback message has no name in the table");

const std::array<MessageName, kPostedMessageCount>& MessageNames() { return kMessageNames.names; }

}  // namespace

const CallbackMessages& RegisteredCallbackMessages()
{
    static const CallbackMessages ids = [] {
        CallbackMessages m{};
        for (const auto& [name, field] : MessageNames())
            m.*field = platform::RegisterMessage(name);
        return m;
    }();
    return ids;
}

const std::array<uint32_t, kPostedMessageCount>& PostedMessageTable()
{
    static const std::array<uint32_t, kPostedMessageCount> table = [] {
        std::array<uint32_t, kPostedMessageCount> t{};
        const auto names = MessageNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            t[i] = Ids().*names[i].second;
        return t;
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

#define KEELSIGHT_DEFINE_REPLY_CALLBACK_NEW(callback)                  \
    void callback(void* context, unsigned id, int status)              \
    {                                                                  \
        PostOwnReply(&callback, context, id, status);                  \
    }
#define KEELSIGHT_DEFINE_REPLY_CALLBACK_SAME(callback)
#define KEELSIGHT_DEFINE_REPLY_CALLBACK(message, event, Record, callback, mark, ...) \
    KEELSIGHT_DEFINE_REPLY_CALLBACK_##mark(callback)
KEELSIGHT_REPLY_KINDS(KEELSIGHT_DEFINE_REPLY_CALLBACK)
#undef KEELSIGHT_DEFINE_REPLY_CALLBACK
#undef KEELSIGHT_DEFINE_REPLY_CALLBACK_SAME
#undef KEELSIGHT_DEFINE_REPLY_CALLBACK_NEW

void LogFailureCallback(void* context, int code)
{
    if (context != nullptr)
        PostErrorMessage(static_cast<CMsgOnlyWndOwner*>(context), code);
}

int RegisterConnectionCallbacks(CZCommsWrapper& wrapper, CMsgOnlyWndOwner* owner)
{
    void* context = owner;
    int combined = wrapper.N2K_SetRxCallback(&N2KRxCallback, context);
    combined |= wrapper.N183_SetRxCallback(&N183RxCallback, context);
    for (const ReplyIdentifier& r : kReplyIdentifiers)
        combined |= wrapper.Decode_SetCallback(r.id, r.callback, context);
    return combined;
}
