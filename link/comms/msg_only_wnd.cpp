#include "link/comms/msg_only_wnd.h"

#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"
#include "zcomms_errors.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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

// One notification drains the whole queue. The messages cross in batches, one post and one copy a
// batch; a read error ends the drain after what was read so far.
template <class Msg, int (CZCommsWrapper::*Read)(Msg*), int (CZCommsWrapper::*QueueSize)(int*)>
void DrainReceiveQueue(void* context, uint32_t message) noexcept
{
    if (context == nullptr)
        return;
    auto* owner = static_cast<CMsgOnlyWndOwner*>(context);
    CZCommsWrapper& wrapper = owner->CallbackWrapper();
    CMsgOnlyWnd& window = owner->CallbackWindow();
    std::vector<Msg> batch;
    std::size_t unbatched = 0;  // read, but without room in a batch for want of memory
    // A refused post is counted by the window; the library's queue is drained all the same.
    const auto post = [&] {
        if (!batch.empty())
            window.PostBatch(message, std::move(batch));
        batch = {};
        if (unbatched != 0)
            window.CountLostMessages(std::exchange(unbatched, 0));
    };
    // A batch is made as large as the queue holds, up to a full one: at ordinary rates a notification
    // finds one message or a few, and a full batch's room would be taken and freed for each.
    int pending = 0;
    (wrapper.*QueueSize)(&pending);
    do {
        Msg msg;
        const int result = (wrapper.*Read)(&msg);
        if (result != 0) {
            post();
            PostErrorMessage(owner, result);
            return;
        }
        try {
            if (batch.empty())
                batch.reserve(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(pending, 0)), 1,
                                                      CMsgOnlyWnd::kReceiveBatch));
            batch.push_back(msg);
        } catch (const std::bad_alloc&) {
            ++unbatched;
        }
        if (batch.size() == CMsgOnlyWnd::kReceiveBatch)
            post();
        (wrapper.*QueueSize)(&pending);
    } while (pending != 0);
    post();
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

template <class Msg, auto Event>
void FireReceived(DecodeEvents& events, PostedMessage& message)
{
    if (auto* copy = dynamic_cast<PostedCopy<Msg>*>(message.payload.get()))
        (events.*Event).Fire(copy->value);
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
            {m.N2K_RX_MESSAGE, &FireReceived<N2KMsg_s, &DecodeEvents::N2KRx>},
            {m.N183_RX_MESSAGE, &FireReceived<N183Msg_s, &DecodeEvents::N183Rx>},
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

namespace {

bool IsReceived(uint32_t message) { return message == Ids().N2K_RX_MESSAGE || message == Ids().N183_RX_MESSAGE; }

}  // namespace

bool CMsgOnlyWnd::Post(uint32_t message, intptr_t wParam, intptr_t lParam,
                       std::unique_ptr<platform::PostedPayload> copy)
{
    using Admission = platform::UiThread::Admission;
    const bool received = IsReceived(message);
    const bool posted = m_thread.Post(m_receiver, PostedMessage{message, wParam, lParam, std::move(copy)},
                                      received ? Admission::WithinLimit : Admission::BeyondLimit);
    if (!posted && received)
        CountLostMessage();
    return posted;
}

template <class Msg>
bool CMsgOnlyWnd::PostBatch(uint32_t message, std::vector<Msg> messages)
{
    const std::size_t count = messages.size();
    if (count == 0)
        return true;
    bool posted = false;
    try {
        PostedMessage post{message, 0, 0, std::make_unique<platform::PostedBatch<Msg>>(std::move(messages))};
        post.count = count;
        posted = m_thread.Post(m_receiver, std::move(post), platform::UiThread::Admission::WithinLimit);
    } catch (const std::bad_alloc&) {
    }
    if (!posted)
        CountLostMessages(count);
    return posted;
}

template bool CMsgOnlyWnd::PostBatch(uint32_t, std::vector<N2KMsg_s>);
template bool CMsgOnlyWnd::PostBatch(uint32_t, std::vector<N183Msg_s>);

std::size_t CMsgOnlyWnd::PurgeRecords()
{
    const uint32_t error = Ids().ERROR_MESSAGE;
    const auto& table = PostedMessageTable();
    const std::size_t purged = m_thread.Purge(m_receiver, [&](const PostedMessage& m) {
        return m.id != error && std::find(table.begin(), table.end(), m.id) != table.end();
    });
    // The rest of a batch being delivered would have been purged as posts of their own.
    const std::size_t unfired = m_delivering != nullptr ? std::exchange(m_delivering->remaining, 0) : 0;
    return purged + unfired;
}

template <class Msg, auto Event>
bool CMsgOnlyWnd::FireBatch(PostedMessage& message)
{
    auto* batch = dynamic_cast<platform::PostedBatch<Msg>*>(message.payload.get());
    if (batch == nullptr)
        return false;
    struct BatchDelivery final : Delivery {
        BatchDelivery(DecodeEvents& e, std::vector<Msg>& m) : events(e), messages(m) { remaining = m.size(); }
        void FireNext() override
        {
            const std::size_t next = messages.size() - remaining--;
            (events.*Event).Fire(messages[next]);
        }
        DecodeEvents& events;
        std::vector<Msg>& messages;
    } delivery(m_owner->DecodeTargets(), batch->values);
    Delivery* const outer = std::exchange(m_delivering, &delivery);
    FinishDelivering();
    m_delivering = outer;
    BatchHandled.Fire();
    return true;
}

void CMsgOnlyWnd::FinishDelivering()
{
    while (m_delivering != nullptr && m_delivering->remaining > 0)
        m_delivering->FireNext();
}

void CMsgOnlyWnd::OnPostedMessage(PostedMessage& message)
{
    FinishDelivering();
    if (message.id == Ids().ERROR_MESSAGE) {
        const auto code = static_cast<int32_t>(message.wParam);
        // Taken already where the call that met it returned.
        if (code == ERR_COMMS_LOG_FILE_ERROR && !TakeLogFailure())
            return;
        m_owner->OnError(CError{code, 0, {}});
        return;
    }
    if (message.id == Ids().N2K_RX_MESSAGE && FireBatch<N2KMsg_s, &DecodeEvents::N2KRx>(message))
        return;
    if (message.id == Ids().N183_RX_MESSAGE && FireBatch<N183Msg_s, &DecodeEvents::N183Rx>(message))
        return;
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
    if (context == nullptr)
        return;
    auto* owner = static_cast<CMsgOnlyWndOwner*>(context);
    if (owner->CallbackWindow().NoteLogFailure())
        PostErrorMessage(owner, code);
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
