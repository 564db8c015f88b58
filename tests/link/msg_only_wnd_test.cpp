/*
 * Tests how callbacks that the comms library makes on its own thread become posts to the UI
 * thread, and how CConnection's message-only window handles those posts there. QueueWrapper stands
 * in for the library, with queues and reply records the test fills. VirtualUiThread holds each
 * post until RunPending, so a test can check what was queued before anything runs. DeviceJournal
 * then records the device and bus events that the posts fire. The tests cover batching and order,
 * read errors, purging, the posted-message limit, log failures, routing replies to readers and
 * events, and registering and clearing callbacks.
 */
#include "link/comms/msg_only_wnd.h"

#include "link/comms/dll_load.h"
#include "link/comms/reply_kinds.h"
#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"
#include "link/connection/connection.h"
#include "platform/virtual_ui_thread.h"
#include "tests/link/device_journal.h"
#include "tests/support/posted_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using testing_link::DeviceJournal;
using testing_link::Journal;

// A wrapper whose library is a few queues filled by the test: the receive queues, and one stored
// record (or a read error) per reply id. It notes which reader each read went through.
class QueueWrapper final : public CZCommsWrapper {
public:
    // No library handle is given; every call a test needs is overridden below.
    QueueWrapper() : CZCommsWrapper(nullptr) {}

    std::deque<N2KMsg_s> n2k;
    std::deque<N183Msg_s> n183;
    int readError = 0;  // returned by the receive reads when set, instead of a message
    int phantomPending = 0;  // pending messages reported beyond those queued
    // Bytes copied over the zeroed record for a reply id; a missing id reads as an all-zero
    // record.
    std::map<unsigned, std::vector<uint8_t>> replies;
    // Checked before replies, so an id listed here fails its read with this code.
    std::map<unsigned, int> replyErrors;
    // One entry per decode read, in call order, naming the reader used.
    std::vector<std::string> reads;
    // Every registration in call order, with the receive callbacks stored as ids 0 and 1.
    std::vector<std::pair<unsigned, ZCommsDecodeCallback>> registered;
    std::vector<int> registrationResults;  // consumed in order; 0 once empty

    // Receive reads take messages from the front, so they come out in the order the test queued
    // them.
    int N2K_Read(N2KMsg_s* m) override { return Pop(n2k, m); }
    int N2K_GetRxQSize(int* pending) override { return Size(n2k, pending); }
    int N183_Read(N183Msg_s* m) override { return Pop(n183, m); }
    int N183_GetRxQSize(int* pending) override { return Size(n183, pending); }

    // Each decode reader logs its name and reads the record stored under its fixed reply id.
    int Decode_GetOperatingMode(sDecodeOperatingMode* r) override { return Read("OperatingMode", ZCOMMS_ID_OPERATING_MODE, r); }
    int Decode_GetStartupStatus(sDecodeStartupStatus* r) override { return Read("StartupStatus", ZCOMMS_ID_STARTUP_STATUS, r); }
    int Decode_GetCanConfig(sDecodeCanConfig* r) override { return Read("CanConfig", ZCOMMS_ID_CAN_CONFIG, r); }
    int Decode_GetSystemStatus(sDecodeSystemStatus* r) override { return Read("SystemStatus", ZCOMMS_ID_SYSTEM_STATUS, r); }
    int Decode_GetHardwareBaudCodes(sDecodePortBaudCodes* r) override
    {
        return Read("HardwareBaudCodes", ZCOMMS_ID_HARDWARE_BAUD_CODES, r);
    }
    int Decode_GetPortBaudCodes(sDecodePortBaudCodes* r) override { return Read("PortBaudCodes", ZCOMMS_ID_PORT_BAUD_CODES, r); }
    int Decode_GetRxPGNList(sDecodeRxPGNList* r) override { return Read("RxPGNList", ZCOMMS_ID_RX_PGN_LIST, r); }
    int Decode_GetTxPGNList(sDecodeTxPGNList* r) override { return Read("TxPGNList", ZCOMMS_ID_TX_PGN_LIST, r); }
    int Decode_GetRxPGN(sDecodeRxPGN* r) override { return Read("RxPGN", ZCOMMS_ID_RX_PGN, r); }
    int Decode_GetTxPGN(sDecodeTxPGN* r) override { return Read("TxPGN", ZCOMMS_ID_TX_PGN, r); }
    // Tag takes the id from its caller, so several reply kinds share the reader name "Tag".
    int Decode_GetTag(sDecodeTag* r, unsigned id) override { return Read("Tag", id, r); }
    int Decode_GetTagAndData(sDecodeArray_u8* r, unsigned id, int maxBytes) override
    {
        // The limit is put in the name, so a test can see the size the caller asked for (223).
        return Read("TagAndData/" + std::to_string(maxBytes), id, r);
    }
    int Decode_GetParamsPGNEnableLists(sDecodePGNEnableListStatus* r) override
    {
        return Read("ParamsPGNEnableLists", ZCOMMS_ID_PGN_LIST_PARAMS, r);
    }
    int Decode_GetProductInfoN2K(sDecodeProductInfoN2K* r) override { return Read("ProductInfoN2K", ZCOMMS_ID_PRODUCT_INFO, r); }
    int Decode_GetCanInfoField1(sDecodeCanInfoField* r) override { return Read("CanInfoField1", ZCOMMS_ID_CAN_INFO_FIELD1, r); }
    int Decode_GetCanInfoField2(sDecodeCanInfoField* r) override { return Read("CanInfoField2", ZCOMMS_ID_CAN_INFO_FIELD2, r); }
    int Decode_GetCanInfoField3(sDecodeCanInfoField* r) override { return Read("CanInfoField3", ZCOMMS_ID_CAN_INFO_FIELD3, r); }

    // Receive registrations store ids 0 and 1 with no decode callback; they are what start the
    // registration list.
    int N2K_SetRxCallback(ZCommsRxCallback, void*) override { return Register(0, nullptr); }
    int N183_SetRxCallback(ZCommsRxCallback, void*) override { return Register(1, nullptr); }
    int Decode_SetCallback(unsigned id, ZCommsDecodeCallback callback, void*) override { return Register(id, callback); }

private:
    template <class Msg>
    int Pop(std::deque<Msg>& q, Msg* m)
    {
        // readError comes before the queue is looked at, so a set error leaves queued messages
        // unread. An empty queue gives ERR_COMMS_BUFFER_UNDERFLOW.
        if (readError != 0)
            return readError;
        if (q.empty())
            return ERR_COMMS_BUFFER_UNDERFLOW;
        *m = q.front();
        q.pop_front();
        return 0;
    }
    template <class Msg>
    int Size(const std::deque<Msg>& q, int* pending)
    {
        *pending = static_cast<int>(q.size()) + (q.empty() ? std::exchange(phantomPending, 0) : 0);
        return 0;
    }
    template <class Record>
    int Read(const std::string& reader, unsigned id, Record* r)
    {
        reads.push_back(reader);
        if (const auto e = replyErrors.find(id); e != replyErrors.end())
            return e->second;
        // Zeroing first means a short byte vector leaves the rest of the record zero; the copy is
        // clipped to the record's size. operator[] inserts an empty entry for an unknown id, which
        // reads as zero.
        std::memset(r, 0, sizeof *r);
        const auto& bytes = replies[id];
        if (!bytes.empty())
            std::memcpy(r, bytes.data(), std::min(bytes.size(), sizeof *r));
        return 0;
    }
    // Returns the next queued result, or 0 once the list is used up, so a test can fail one
    // registration by its position.
    int Register(unsigned id, ZCommsDecodeCallback callback)
    {
        registered.emplace_back(id, callback);
        if (registrationResults.empty())
            return 0;
        const int result = registrationResults.front();
        registrationResults.erase(registrationResults.begin());
        return result;
    }
};

// A connection over a QueueWrapper, with the errors its window reports.
struct QueueConnection {
    // Members are initialised in declaration order, so wrapper binds to the new object before made
    // is moved into the connection. The test keeps a reference to the fake after the connection
    // takes the pointer.
    explicit QueueConnection(platform::UiThread& thread)
        : made(std::make_unique<QueueWrapper>()), wrapper(*made), connection(thread, std::move(made))
    {
    }

    std::unique_ptr<QueueWrapper> made;  // handed to the connection
    QueueWrapper& wrapper;
    CConnection connection;
    // Declared after connection, so it is built once the connection exists.
    testing_support::PostedErrors errors{connection};
};

// Takes the raw bytes of a whole record, padding included, in the form replies stores.
template <class Record>
std::vector<uint8_t> BytesOf(const Record& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
}

// A minimal message: its PGN and source are what the journal and the tests tell apart.
N2KMsg_s N2K(uint32_t pgn, uint8_t source)
{
    N2KMsg_s m{};
    m.pgn = pgn;
    m.source = source;
    m.destination = 255;
    m.length = 8;
    return m;
}

// Declared ahead because the fixture's tests use it before the reply records are defined below.
std::vector<uint8_t> ModeRecord();

class MarshallingTest : public ::testing::Test {
protected:
    // Runs a callback as the library does: on a thread of its own.
    template <class Fn>
    void OnLibraryThread(Fn fn)
    {
        std::thread library(fn);
        library.join();
    }

    // thread and installed come before link, so the connection is built with the UI thread already
    // installed.
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    QueueConnection link{thread};
    DeviceJournal journal{link.connection.m_device, &link.connection.m_bus};
    // The message identifiers registered for the posts, used to build posts by hand and to check
    // the table.
    const CallbackMessages& ids = RegisteredCallbackMessages();
};

TEST_F(MarshallingTest, OneNotificationDrainsTheQueueInOrder)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2), N2K(129025, 3)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    // The callback only reads and posts; handlers run when the UI thread runs its posts.
    EXPECT_TRUE(journal.lines.empty()) << "nothing is handled on the library's thread";
    EXPECT_EQ(thread.QueuedMessageCount(), 3u);
    thread.RunPending();
    EXPECT_EQ(journal.lines, (Journal{"N2KMessage(127250)", "N2KMessage(128259)", "N2KMessage(129025)"}));
    EXPECT_EQ(link.connection.m_n2kStock.entries.size(), 3u);
    // Each message was handled and stored once, and no post is left queued.
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

TEST_F(MarshallingTest, ANotificationsMessagesCrossInBatchesOfAtMostTheBatchSize)
{
    constexpr std::size_t kBatch = CMsgOnlyWnd::kReceiveBatch;
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2), N2K(129025, 3)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    // QueuedPostCount counts posts and QueuedMessageCount counts the messages they carry.
    EXPECT_EQ(thread.QueuedPostCount(), 1u) << "one post carries the three";
    EXPECT_EQ(thread.QueuedMessageCount(), 3u);
    thread.RunPending();

    journal.lines.clear();
    for (std::size_t i = 0; i < 2 * kBatch + 1; ++i)
        link.wrapper.n2k.push_back(N2K(static_cast<uint32_t>(60000 + i), 1));
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    // 2 x kBatch + 1 messages split into two full batches and one batch of a single message.
    EXPECT_EQ(thread.QueuedPostCount(), 3u);
    EXPECT_EQ(thread.QueuedMessageCount(), 2 * kBatch + 1);
    thread.RunPending();
    ASSERT_EQ(journal.lines.size(), 2 * kBatch + 1);
    for (std::size_t i = 0; i < journal.lines.size(); ++i)
        ASSERT_EQ(journal.lines[i], "N2KMessage(" + std::to_string(60000 + i) + ")") << "in queue order";
}

TEST_F(MarshallingTest, AReadErrorAfterSomeMessagesPostsThemThenItsCode)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2)};
    link.wrapper.phantomPending = 1;  // the third read finds the queue empty
    std::size_t errorsBefore = 99;
    // The handler records how many errors were posted at the time each message fired, showing
    // whether the error post runs after the batch.
    ScopedConnections watch;
    watch.Connect(link.connection.m_device.m_decodeEvents.N2KRx, [&](N2KMsg_s&) {
        errorsBefore = link.errors.list.size();
        return 0;
    });
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    // One post for the two messages read, then one for the underflow code.
    EXPECT_EQ(thread.QueuedPostCount(), 2u);
    thread.RunPending();
    EXPECT_EQ(journal.lines, (Journal{"N2KMessage(127250)", "N2KMessage(128259)"}));
    EXPECT_EQ(errorsBefore, 0u) << "the messages read before the error come first";
    ASSERT_EQ(link.errors.list.size(), 1u);
    EXPECT_EQ(link.errors.list[0].code, ERR_COMMS_BUFFER_UNDERFLOW);
}

TEST_F(MarshallingTest, BatchHandledFollowsTheLastMessageOfEachBatchAndOnlyThen)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    link.wrapper.replies[ZCOMMS_ID_OPERATING_MODE] = ModeRecord();
    // The reply is queued behind the batch, so the test can check that BatchHandled does not fire
    // for it.
    OnLibraryThread([&] { DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_OPERATING_MODE, 0); });
    std::vector<std::string> order;
    ScopedConnections watch;
    watch.Connect(link.connection.m_device.m_decodeEvents.N2KRx, [&](N2KMsg_s& m) {
        order.push_back(std::to_string(m.pgn) + (link.connection.m_msgWnd.HandlingBatch() ? " in a batch" : ""));
        return 0;
    });
    // BatchHandled fires once, after the last message of the batch, while HandlingBatch is still
    // true for each message.
    watch.Connect(link.connection.m_msgWnd.BatchHandled, [&] {
        order.push_back("handled");
        return 0;
    });
    thread.RunPending();
    EXPECT_EQ(order, (std::vector<std::string>{"127250 in a batch", "128259 in a batch", "handled"}))
        << "a reply is no batch";
    EXPECT_FALSE(link.connection.m_msgWnd.HandlingBatch());
}

// A handler may run a nested event loop (a modal box), which delivers the posts queued behind the
// batch being handled: the batch's other messages still come first.
TEST_F(MarshallingTest, ANestedDeliveryInsideABatchComesAfterTheRestOfTheBatch)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2), N2K(129025, 3)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    bool nested = false;
    ScopedConnections watch;
    watch.Connect(link.connection.m_device.m_decodeEvents.N2KRx, [&](N2KMsg_s& m) {
        if (m.pgn == 127250 && !nested) {
            nested = true;
            // A post built as the receive path would build it, carrying one message, and delivered
            // straight into the window as a nested loop would deliver it.
            platform::PostedMessage later{ids.N2K_RX_MESSAGE, 0, 0,
                                          std::make_unique<platform::PostedBatch<N2KMsg_s>>(
                                              std::vector<N2KMsg_s>{N2K(130306, 4)})};
            link.connection.m_msgWnd.OnPostedMessage(later);
        }
        return 0;
    });
    thread.RunPending();
    EXPECT_EQ(journal.lines, (Journal{"N2KMessage(127250)", "N2KMessage(128259)", "N2KMessage(129025)",
                                      "N2KMessage(130306)"}));
}

// A purge while a batch is handled (its port closed by a handler, say) takes the batch's messages
// that have not fired, as it takes posts still queued.
TEST_F(MarshallingTest, APurgeInsideABatchTakesItsMessagesNotYetFired)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2), N2K(129025, 3)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    // A second notification makes a second post, of one message, queued behind the batch of three.
    link.wrapper.n2k = {N2K(130306, 4)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    std::size_t purged = 0;
    ScopedConnections watch;
    watch.Connect(link.connection.m_device.m_decodeEvents.N2KRx, [&](N2KMsg_s& m) {
        if (m.pgn == 127250)
            purged = PurgePostedRecords(&link.connection);
        return 0;
    });
    thread.RunPending();
    EXPECT_EQ(journal.lines, (Journal{"N2KMessage(127250)"}));
    EXPECT_EQ(purged, 3u) << "two of the batch and the one queued behind it";
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

TEST_F(MarshallingTest, ThreadThatFellBehindLosesReceivedMessagesCountedButNoReplyOrError)
{
    constexpr std::size_t kLimit = platform::UiThread::kPostedMessageLimit;
    // Fills the posted-message queue exactly to its limit; nothing is lost yet.
    link.wrapper.n2k.assign(kLimit, N2K(127250, 1));
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    ASSERT_EQ(thread.QueuedMessageCount(), kLimit);
    EXPECT_EQ(link.connection.LostMessages(), 0u);

    N183Msg_s s{};
    std::strcpy(s.text, "$GPGLL,1");
    link.wrapper.n2k = {N2K(128259, 2), N2K(129025, 3)};
    link.wrapper.n183 = {s};
    link.wrapper.replies[ZCOMMS_ID_OPERATING_MODE] = ModeRecord();
    // This reply's read fails, so an error post is made instead of a reply.
    link.wrapper.replyErrors[ZCOMMS_ID_SYSTEM_STATUS] = -1140;
    OnLibraryThread([&] {
        N2KRxCallback(&link.connection);
        N183RxCallback(&link.connection);
        DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_OPERATING_MODE, 0);
        DecodeSystemStatusCallback(&link.connection, ZCOMMS_ID_SYSTEM_STATUS, 0);
    });
    EXPECT_TRUE(link.wrapper.n2k.empty() && link.wrapper.n183.empty()) << "the library's queues are still emptied";
    // Two N2K messages and one sentence were read and dropped at the limit, so 3 are counted lost.
    EXPECT_EQ(link.connection.LostMessages(), 3u);
    // Only the reply and the error go beyond the limit; received messages do not.
    EXPECT_EQ(thread.QueuedMessageCount(), kLimit + 2) << "the reply and the error pass the limit";

    thread.RunPending();
    ASSERT_EQ(journal.lines.size(), kLimit + 2);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "N2KMessage(127250)"), kLimit);
    // The mode reply's header carries model 14, so its events are the model change, then the mode.
    EXPECT_EQ(Journal(journal.lines.end() - 2, journal.lines.end()), (Journal{"ModelIdChanged(14)", "OperatingMode(2)"}));
    ASSERT_EQ(link.errors.list.size(), 1u);
    EXPECT_EQ(link.errors.list[0].code, -1140);

    // Caught up: nothing more is lost.
    link.wrapper.n2k = {N2K(129025, 3)};
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    thread.RunPending();
    EXPECT_EQ(journal.lines.back(), "N2KMessage(129025)");
    EXPECT_EQ(link.connection.LostMessages(), 3u);
}

TEST_F(MarshallingTest, SentencesTakeTheSameRoad)
{
    N183Msg_s s{};
    std::strcpy(s.text, "$GPGLL,1");
    // Two identical sentences fire two events but leave one stock entry, and the device switches
    // to the N183 stream.
    link.wrapper.n183 = {s, s};
    OnLibraryThread([&] { N183RxCallback(&link.connection); });
    thread.RunPending();
    EXPECT_EQ(journal.lines, (Journal{"N183Message($GPGLL,1)", "N183Message($GPGLL,1)"}));
    EXPECT_EQ(link.connection.m_n183Stock.entries.size(), 1u);
    EXPECT_EQ(link.connection.m_device.m_stream, STREAM_N183);
}

TEST_F(MarshallingTest, ReadErrorPostsItsCodeAndNoRecord)
{
    link.wrapper.n2k = {N2K(127250, 1)};
    // The read error hides the queued message, so only its code is posted.
    link.wrapper.readError = ERR_COMMS_PORT_CLOSED;
    OnLibraryThread([&] { N2KRxCallback(&link.connection); });
    EXPECT_EQ(thread.QueuedMessageCount(), 1u);
    thread.RunPending();
    EXPECT_TRUE(journal.lines.empty());
    ASSERT_EQ(link.errors.list.size(), 1u);
    EXPECT_EQ(link.errors.list[0].code, ERR_COMMS_PORT_CLOSED);
    // The posted error carries just its code: number 0 and empty text.
    EXPECT_EQ(link.errors.list[0].number, 0);
    EXPECT_EQ(link.errors.list[0].text, "");
}

TEST_F(MarshallingTest, ALogFailureIsToldOnceWhetherTakenWhereItsCallReturnedOrByItsPost)
{
    // Lists only the codes of the errors told so far, in order.
    const auto codes = [&] {
        std::vector<int> list;
        for (const CError& error : link.errors.list)
            list.push_back(error.code);
        return list;
    };
    // Told on the library's thread: its post tells it.
    OnLibraryThread([&] { LogFailureCallback(&link.connection, ERR_COMMS_LOG_FILE_ERROR); });
    thread.RunPending();
    EXPECT_EQ(codes(), std::vector<int>{ERR_COMMS_LOG_FILE_ERROR});
    // The post already told this failure, so nothing is left to take.
    EXPECT_FALSE(link.connection.TakeLogFailure());

    // Told inside a call of this thread (a close), and taken once the call has returned: its post,
    // still queued, tells nothing more.
    LogFailureCallback(&link.connection, ERR_COMMS_LOG_FILE_ERROR);
    EXPECT_TRUE(link.connection.TakeLogFailure());
    EXPECT_FALSE(link.connection.TakeLogFailure());
    thread.RunPending();
    EXPECT_EQ(codes(), std::vector<int>{ERR_COMMS_LOG_FILE_ERROR});

    // Told twice before this thread gets to the first: one word for both, the library's state
    // holding the last.
    OnLibraryThread([&] {
        LogFailureCallback(&link.connection, ERR_COMMS_LOG_FILE_ERROR);
        LogFailureCallback(&link.connection, ERR_COMMS_LOG_FILE_ERROR);
    });
    thread.RunPending();
    EXPECT_EQ(codes(), (std::vector<int>{ERR_COMMS_LOG_FILE_ERROR, ERR_COMMS_LOG_FILE_ERROR}));
    EXPECT_FALSE(link.connection.TakeLogFailure());
}

TEST_F(MarshallingTest, NullContextDoesNothing)
{
    link.wrapper.n2k = {N2K(127250, 1)};
    // With no context, neither callback reads or posts, and the queued message stays in the fake.
    N2KRxCallback(nullptr);
    DecodeOperatingModeCallback(nullptr, ZCOMMS_ID_OPERATING_MODE, 0);
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
    EXPECT_EQ(link.wrapper.n2k.size(), 1u);
}

// One reply case: the name gives the test its name; reader is the one read expected; events are
// the journal lines the post should produce.
struct ReplyRoute {
    const char* name;
    ZCommsDecodeCallback callback;
    unsigned id;
    std::vector<uint8_t> record;
    std::string reader;
    Journal events;
};

// Prints only the name when gtest shows a parameter.
void PrintTo(const ReplyRoute& r, std::ostream* os) { *os << r.name; }

class ReplyRouteTest : public MarshallingTest, public ::testing::WithParamInterface<ReplyRoute> {};

TEST_P(ReplyRouteTest, ReplyIsReadByItsReaderAndFiresItsEvent)
{
    const ReplyRoute& r = GetParam();
    link.wrapper.replies[r.id] = r.record;
    // Called with status 0 from the library's thread; the read happens there, before any event
    // fires.
    OnLibraryThread([&] { r.callback(&link.connection, r.id, 0); });
    EXPECT_EQ(link.wrapper.reads, (std::vector<std::string>{r.reader}));
    thread.RunPending();
    EXPECT_EQ(journal.lines, r.events);
}

// A zeroed record with only the header's model set; 14 is why every route expects kModel first.
template <class Record>
Record Header(uint32_t model = 14)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    r.header.modelId = model;
    return r;
}

// Only codes[1] is set, with the count at 2; the routes expect the event to report the baud for
// that code.
std::vector<uint8_t> BaudRecord(uint8_t code)
{
    auto r = Header<sDecodePortBaudCodes>();
    r.count = 2;
    r.codes[1] = code;
    return BytesOf(r);
}

std::vector<uint8_t> ModeRecord()
{
    auto r = Header<sDecodeOperatingMode>();
    r.address = 35;
    r.mode = 2;
    return BytesOf(r);
}

std::vector<uint8_t> TextRecord(const char* text)
{
    auto r = Header<sDecodeCanInfoField>();
    std::strcpy(r.text, text);
    return BytesOf(r);
}

// Only data[2] is set, with the count at 3; the route expects PortPCode(1).
std::vector<uint8_t> PCodeRecord()
{
    auto r = Header<sDecodeArray_u8>();
    r.count = 3;
    r.data[2] = 1;
    return BytesOf(r);
}

std::vector<uint8_t> LoadRecord()
{
    auto r = Header<sDecodeSystemStatus>();
    r.busLoad = 12;
    return BytesOf(r);
}

const std::string kModel = "ModelIdChanged(14)";

// The two baud routes share one callback and differ only by id and reader. The three info-field
// routes share one callback and differ by field number. The name generator turns each route's name
// into its test name.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyRouteTest,
    ::testing::Values(
        ReplyRoute{"OperatingMode", &DecodeOperatingModeCallback, ZCOMMS_ID_OPERATING_MODE, ModeRecord(), "OperatingMode",
                   {kModel, "OperatingMode(2)"}},
        ReplyRoute{"StartupStatus", &DecodeStartupStatusCallback, ZCOMMS_ID_STARTUP_STATUS,
                   BytesOf(Header<sDecodeStartupStatus>()), "StartupStatus", {kModel}},
        ReplyRoute{"SystemStatus", &DecodeSystemStatusCallback, ZCOMMS_ID_SYSTEM_STATUS, LoadRecord(), "SystemStatus",
                   {kModel, "BusLoad(12)", "SystemStatus"}},
        ReplyRoute{"HardwareBaudGoesToTheHardwareReader", &DecodeBaudCodesCallback, ZCOMMS_ID_HARDWARE_BAUD_CODES,
                   BaudRecord(8), "HardwareBaudCodes", {kModel, "HardwareBaud(230400)"}},
        ReplyRoute{"PortBaudGoesToThePortReader", &DecodeBaudCodesCallback, ZCOMMS_ID_PORT_BAUD_CODES, BaudRecord(7),
                   "PortBaudCodes", {kModel, "PortBaud(115200)"}},
        ReplyRoute{"RxPGNList", &DecodeRxPGNListCallback, ZCOMMS_ID_RX_PGN_LIST, BytesOf(Header<sDecodeRxPGNList>()),
                   "RxPGNList", {kModel, "RxPGNList(kind 0:)"}},
        ReplyRoute{"TxPGNList", &DecodeTxPGNListCallback, ZCOMMS_ID_TX_PGN_LIST, BytesOf(Header<sDecodeTxPGNList>()),
                   "TxPGNList", {kModel, "TxPGNList(kind 1:)"}},
        ReplyRoute{"RxPGN", &DecodeRxPGNCallback, ZCOMMS_ID_RX_PGN, BytesOf(Header<sDecodeRxPGN>()), "RxPGN",
                   {kModel, "RxPGN(0,0,0)"}},
        ReplyRoute{"TxPGN", &DecodeTxPGNCallback, ZCOMMS_ID_TX_PGN, BytesOf(Header<sDecodeTxPGN>()), "TxPGN",
                   {kModel, "TxPGN(0,0,0,0)"}},
        ReplyRoute{"ActivatePGNLists", &DecodeActivatePGNListsCallback, ZCOMMS_ID_ACTIVATE_PGN_LISTS,
                   BytesOf(Header<sDecodeTag>()), "Tag", {kModel, "PGNListsActivated"}},
        ReplyRoute{"DefaultPGNList", &DecodeDefaultPGNListCallback, ZCOMMS_ID_DEFAULT_PGN_LIST,
                   BytesOf(Header<sDecodeTag>()), "Tag", {kModel, "DefaultPGNList"}},
        ReplyRoute{"PGNListDeleted", &DecodePGNListDeletedCallback, ZCOMMS_ID_PGN_LIST_DELETED,
                   BytesOf(Header<sDecodeTag>()), "Tag", {kModel, "PGNListDeleted"}},
        ReplyRoute{"CommitToEEPROM", &DecodeCommitToEEPROMCallback, ZCOMMS_ID_COMMIT_TO_EEPROM,
                   BytesOf(Header<sDecodeTag>()), "Tag", {kModel, "CommitToEEPROM"}},
        ReplyRoute{"PGNListsParams", &DecodePGNListsParamsCallback, ZCOMMS_ID_PGN_LIST_PARAMS,
                   BytesOf(Header<sDecodePGNEnableListStatus>()), "ParamsPGNEnableLists",
                   {kModel, "PGNListsParams(0,0,0,0/0,0,0,0)"}},
        ReplyRoute{"ProductInfo", &DecodeProductInfoCallback, ZCOMMS_ID_PRODUCT_INFO,
                   BytesOf(Header<sDecodeProductInfoN2K>()), "ProductInfoN2K",
                   {kModel, "BusProduct(254, db0 pc0 cl0 le0 '' '' '' '')", "Product(db0 pc0 cl0 le0 '' '' '' '')"}},
        ReplyRoute{"NegativeAcknowledgeReadsUpTo223Bytes", &DecodeNegativeAcknowledgeCallback,
                   ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, BytesOf(Header<sDecodeArray_u8>()), "TagAndData/223",
                   {kModel, "NegativeAcknowledge(0, #0)"}},
        ReplyRoute{"ConfigurationField1", &DecodeCanInfoFieldCallback, ZCOMMS_ID_CAN_INFO_FIELD1, TextRecord("Helm"),
                   "CanInfoField1", {kModel, "BusConfiguration(254, 1,0,0 'Helm' '' '')", "Configuration(1,0,0 'Helm' '' '')"}},
        ReplyRoute{"ConfigurationField2CarriesItsFieldNumber", &DecodeCanInfoFieldCallback, ZCOMMS_ID_CAN_INFO_FIELD2,
                   TextRecord("Mast"), "CanInfoField2",
                   {kModel, "BusConfiguration(254, 0,1,0 '' 'Mast' '')", "Configuration(0,1,0 '' 'Mast' '')"}},
        ReplyRoute{"ConfigurationField3", &DecodeCanInfoFieldCallback, ZCOMMS_ID_CAN_INFO_FIELD3, TextRecord("Maker"),
                   "CanInfoField3",
                   {kModel, "BusConfiguration(254, 0,0,1 '' '' 'Maker')", "Configuration(0,0,1 '' '' 'Maker')"}},
        ReplyRoute{"PortPCodesReadsUpTo223Bytes", &DecodePortPCodesCallback, ZCOMMS_ID_PORT_P_CODES, PCodeRecord(),
                   "TagAndData/223", {kModel, "PortPCode(1)"}}),
    [](const ::testing::TestParamInfo<ReplyRoute>& info) { return std::string(info.param.name); });

TEST_F(MarshallingTest, CanConfigurationReplyReachesTheDevice)
{
    auto r = Header<sDecodeCanConfig>();
    // An arbitrary 8-byte name; the test checks only the address and the bus node it creates.
    const uint8_t name[8] = {0x39, 0x30, 0x60, 0x24, 0x2B, 0x82, 0x32, 0xC9};
    std::memcpy(r.name, name, 8);
    r.address = 35;
    r.addressValid = 1;
    link.wrapper.replies[ZCOMMS_ID_CAN_CONFIG] = BytesOf(r);
    OnLibraryThread([&] { DecodeCanConfigCallback(&link.connection, ZCOMMS_ID_CAN_CONFIG, 0); });
    thread.RunPending();
    EXPECT_EQ(link.connection.m_device.m_address, 35);
    // The reply puts the device at address 35 and adds a node for it on the bus.
    ASSERT_NE(link.connection.m_bus.FindNode(35), nullptr);
}

TEST_F(MarshallingTest, ReplyWithAStatusOrAnotherIdIsIgnored)
{
    link.wrapper.replies[ZCOMMS_ID_OPERATING_MODE] = ModeRecord();
    // A nonzero status, or an id the callback does not serve, makes the callback return without
    // reading or posting.
    DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_OPERATING_MODE, -1);
    DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_STARTUP_STATUS, 0);
    DecodeBaudCodesCallback(&link.connection, ZCOMMS_ID_PORT_P_CODES, 0);
    DecodeCanInfoFieldCallback(&link.connection, ZCOMMS_ID_PRODUCT_INFO, 0);
    EXPECT_TRUE(link.wrapper.reads.empty());
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

TEST_F(MarshallingTest, FailedReplyReadPostsItsCode)
{
    link.wrapper.replyErrors[ZCOMMS_ID_PRODUCT_INFO] = ERR_COMMS_DECODE_BAD_DATA;
    OnLibraryThread([&] { DecodeProductInfoCallback(&link.connection, ZCOMMS_ID_PRODUCT_INFO, 0); });
    thread.RunPending();
    EXPECT_TRUE(journal.lines.empty());
    ASSERT_EQ(link.errors.list.size(), 1u);
    EXPECT_EQ(link.errors.list[0].code, ERR_COMMS_DECODE_BAD_DATA);
}

TEST_F(MarshallingTest, PurgeFreesQueuedRecordsAndLeavesErrorMessages)
{
    link.wrapper.n2k = {N2K(127250, 1), N2K(128259, 2)};
    link.wrapper.replies[ZCOMMS_ID_OPERATING_MODE] = ModeRecord();
    link.wrapper.replyErrors[ZCOMMS_ID_PRODUCT_INFO] = -1175;
    OnLibraryThread([&] {
        N2KRxCallback(&link.connection);
        DecodeProductInfoCallback(&link.connection, ZCOMMS_ID_PRODUCT_INFO, 0);
        DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_OPERATING_MODE, 0);
        PostErrorMessage(&link.connection, -1176);
    });
    // Counts messages: two N2K, the product-info error, the mode reply and the direct error, 5 in
    // all.
    EXPECT_EQ(thread.QueuedMessageCount(), 5u);
    // Removes the two N2K messages and the mode reply, 3 records, and leaves both error posts in
    // their order.
    EXPECT_EQ(PurgePostedRecords(&link.connection), 3u);
    EXPECT_EQ(thread.QueuedMessageCount(), 2u);
    thread.RunPending();
    EXPECT_TRUE(journal.lines.empty());
    ASSERT_EQ(link.errors.list.size(), 2u);
    EXPECT_EQ(link.errors.list[0].code, -1175);
    EXPECT_EQ(link.errors.list[1].code, -1176);
}

TEST_F(MarshallingTest, PostedMessageTableHoldsTheTwentyTwoMessagesInItsOrder)
{
    const auto& table = PostedMessageTable();
    EXPECT_EQ(table[0], ids.N183_RX_MESSAGE);
    EXPECT_EQ(table[1], ids.N2K_RX_MESSAGE);
    EXPECT_EQ(table[8], ids.RX_PGN_LIST_MESSAGE);
    EXPECT_EQ(table[10], ids.ERROR_MESSAGE);
    EXPECT_EQ(table[21], ids.PORT_P_CODES_MESSAGE);
    // Sorting lets adjacent_find catch any identifier that appears twice.
    std::vector<uint32_t> sorted(table.begin(), table.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "22 different identifiers";
    EXPECT_EQ(ids.N2K_RX_MESSAGE, platform::RegisterMessage("N2K_RX_MESSAGE"));
}

TEST(MarshallingLifetimeTest, DestroyedConnectionLeavesNoCopyQueuedAndRefusesLaterPosts)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed(thread);
    std::vector<uint8_t> stale;
    {
        QueueConnection link(thread);
        link.wrapper.n2k = {N2K(127250, 1)};
        link.wrapper.replyErrors[ZCOMMS_ID_OPERATING_MODE] = -1175;
        N2KRxCallback(&link.connection);
        DecodeOperatingModeCallback(&link.connection, ZCOMMS_ID_OPERATING_MODE, 0);
        EXPECT_EQ(thread.QueuedMessageCount(), 2u);
    }
    // Destroying the connection empties the queue of all its posts, records and errors alike.
    EXPECT_EQ(thread.QueuedMessageCount(), 0u) << "the window takes even its queued error messages with it";
    // A receiver that is gone takes nothing more, whoever still holds its identifier.
    QueueConnection other(thread);
    // Post reports false and nothing is queued, even with another connection alive.
    EXPECT_FALSE(thread.Post(1, platform::PostedMessage{RegisteredCallbackMessages().N2K_RX_MESSAGE, 0, 0,
                                                        std::make_unique<platform::PostedCopy<N2KMsg_s>>(N2KMsg_s{})}));
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

TEST_F(MarshallingTest, RegistrationTriesAllTwentyThreeAndCombinesTheResults)
{
    // The fifth registration fails and the rest succeed; the six results are used up by the first
    // pass of 23 calls.
    link.wrapper.registrationResults = {0, 0, 0, 0, -1, 0};
    // A failure does not stop the loop: all 23 are still tried, and the combined result is
    // nonzero.
    EXPECT_NE(link.connection.RegisterCallbacks(), 0);
    // 0 and 1 are the two receive callbacks, then the reply ids in registration order.
    const std::vector<unsigned> expected = {0, 1, 0xA011, 0xA0F0, 0xA042, 0xA0F2, 0xA016, 0xA012, 0xA048, 0xA049, 0xA046, 0xA047,
                                            0xA04B, 0xA04C, 0xA04A, 0xA001, 0xA04D, 0xA041, 0xA0F4, 0xA043, 0xA044, 0xA045, 0xA013};
    std::vector<unsigned> got;
    for (const auto& [id, callback] : link.wrapper.registered)
        got.push_back(id);
    EXPECT_EQ(got, expected);
    // Entries 6 and 7 share the baud-codes callback, and entry 20 is handled by the info-field
    // callback.
    EXPECT_EQ(link.wrapper.registered[6].second, &DecodeBaudCodesCallback);
    EXPECT_EQ(link.wrapper.registered[7].second, &DecodeBaudCodesCallback);
    EXPECT_EQ(link.wrapper.registered[20].second, &DecodeCanInfoFieldCallback);
    link.wrapper.registered.clear();
    // With the results list used up, every call returns 0, so a second pass succeeds.
    EXPECT_EQ(link.connection.RegisterCallbacks(), 0);
}

// Each reply identifier as the list of reply kinds gives it, with a watch on its kind's event that
// notes the kind and the place each fire carries.
struct ListedReply {
    std::string kind;
    unsigned id;
    ZCommsDecodeCallback callback;
    int place;  // among its kind's identifiers, from 1; 0 when the kind has only one
};

using Fire = std::pair<std::string, int>;

// An event that carries only a record gives place 0, and one that also carries a place gives that
// place. The generic lambda below picks between these two overloads by the number of its
// arguments.
int PlaceOf(const auto&) { return 0; }
int PlaceOf(const auto&, int place) { return place; }

std::vector<ListedReply> ListedReplies()
{
    std::vector<ListedReply> rows;
// For each kind, its ids come from the variadic tail. place stays 0 for a kind with one id and
// otherwise counts from 1 in list order.
#define LISTED_REPLY(message, event, Record, callback, mark, read, ...)                                    \
    {                                                                                                     \
        const std::initializer_list<unsigned> ids = {__VA_ARGS__};                                        \
        int place = 0;                                                                                    \
        for (unsigned id : ids)                                                                           \
            rows.push_back({#event, id, &callback, ids.size() == 1 ? 0 : ++place});                       \
    }
    // Expands the row builder once per reply kind, so rows follow the list's order.
    KEELSIGHT_REPLY_KINDS(LISTED_REPLY)
#undef LISTED_REPLY
    return rows;
}

void WatchEveryReplyEvent(DecodeEvents& events, ScopedConnections& connections, std::vector<Fire>& fires)
{
// Connects one watcher per kind's event, recording the kind's name and the place of each fire.
#define WATCH_REPLY_EVENT(message, event, ...)                  \
    connections.Connect(events.event, [&fires](const auto&... args) { \
        fires.emplace_back(#event, PlaceOf(args...));           \
        return 0;                                               \
    });
    KEELSIGHT_REPLY_KINDS(WATCH_REPLY_EVENT)
#undef WATCH_REPLY_EVENT
}

TEST_F(MarshallingTest, EveryListedReplyIsRegisteredWithItsKindsCallbackInListOrder)
{
    ASSERT_EQ(link.connection.RegisterCallbacks(), 0);
    std::vector<std::pair<unsigned, ZCommsDecodeCallback>> listed;
    for (const ListedReply& r : ListedReplies())
        listed.emplace_back(r.id, r.callback);
    ASSERT_GE(link.wrapper.registered.size(), 2u);
    // Skips the two receive registrations and compares the rest with the list, pairing id with
    // callback.
    EXPECT_EQ(std::vector(link.wrapper.registered.begin() + 2, link.wrapper.registered.end()), listed)
        << "the two receive callbacks, then one registration per listed identifier";
    EXPECT_EQ(listed.size(), kReplyRecordCount);
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(kReplyRecords[i].id, listed[i].first) << "the record table follows the list, row " << i;
}

TEST_F(MarshallingTest, EveryListedReplyFiresOnlyItsOwnEventAndIsPurgedWhenQueued)
{
    std::vector<Fire> fires;
    ScopedConnections watch;
    WatchEveryReplyEvent(link.connection.m_device.m_decodeEvents, watch, fires);
    for (const ListedReply& r : ListedReplies()) {
        SCOPED_TRACE(r.kind + " " + std::to_string(r.id));
        fires.clear();
        // One post per reply; running it must fire only this kind's event, with this id's place,
        // and tell no error.
        OnLibraryThread([&] { r.callback(&link.connection, r.id, 0); });
        ASSERT_EQ(thread.QueuedMessageCount(), 1u);
        thread.RunPending();
        EXPECT_EQ(fires, (std::vector<Fire>{{r.kind, r.place}}));
        EXPECT_TRUE(link.errors.list.empty());

        fires.clear();
        OnLibraryThread([&] { r.callback(&link.connection, r.id, 0); });
        // A second post of the same reply is found as one record by the purge, and then fires
        // nothing.
        EXPECT_EQ(PurgePostedRecords(&link.connection), 1u);
        thread.RunPending();
        EXPECT_TRUE(fires.empty());
    }
}

TEST_F(MarshallingTest, ReplyCallbackIgnoresEveryIdentifierItDoesNotServe)
{
    const std::vector<ListedReply> rows = ListedReplies();
    for (const ListedReply& served : rows) {
        for (const ListedReply& other : rows) {
            // Ids served by the same callback are skipped, because that callback would read them.
            if (other.callback == served.callback)
                continue;
            served.callback(&link.connection, other.id, 0);
        }
    }
    // No callback reads or posts for an id it does not serve.
    EXPECT_TRUE(link.wrapper.reads.empty());
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
}

// The library's callback entry points, noting what each registration sets and clears.
std::vector<std::string> g_callbackCalls;

// Always gives handle 1 and succeeds, so the wrapper has a handle to register with.
int CreateHandle(int* handle)
{
    *handle = 1;
    return 0;
}
int CloseHandle(int) { return 0; }
int SetRx(int, ZCommsRxCallback callback, void*)
{
    g_callbackCalls.push_back(callback ? "rx set" : "rx clear");
    return 0;
}
int SetDecode(int, unsigned id, ZCommsDecodeCallback callback, void*)
{
    g_callbackCalls.push_back((callback ? "set " : "clear ") + std::to_string(id));
    return 0;
}

TEST(MarshallingClearingTest, LibraryWithoutDestroyHasEveryListedReplyCallbackClearedWithTheWrapper)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed(thread);
    CDllLoadZComms dll("libKeelsightNoSuchLibrary.so");
    // Puts a fake function into the export table slot for the given index.
    auto fill = [&](ZCommsExportIndex index, auto fn) { dll.ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(fn); };
    fill(ZCOMMS_INDEX_ZCommsCreate, CreateHandle);
    fill(ZCOMMS_INDEX_ZCommsClose, CloseHandle);
    fill(ZCOMMS_INDEX_ZCommsN2K_SetRxCallback, SetRx);
    fill(ZCOMMS_INDEX_ZCommsN183_SetRxCallback, SetRx);
    fill(ZCOMMS_INDEX_ZCommsDecode_SetCallback, SetDecode);
    // Cleared before the connection is built, so only its registrations and clearings are
    // recorded.
    g_callbackCalls.clear();
    {
        // The connection registers every callback, and destroying it at the end of this scope
        // clears them.
        CConnection connection(thread, &dll);
        ASSERT_EQ(connection.RegisterCallbacks(), 0);
    }
    // Sets come first, receive then each listed id, and the clearings follow in the same order.
    std::vector<std::string> expected = {"rx set", "rx set"};
    for (const ListedReply& r : ListedReplies())
        expected.push_back("set " + std::to_string(r.id));
    expected.insert(expected.end(), {"rx clear", "rx clear"});
    for (const ListedReply& r : ListedReplies())
        expected.push_back("clear " + std::to_string(r.id));
    EXPECT_EQ(g_callbackCalls, expected);
}

}  // namespace
