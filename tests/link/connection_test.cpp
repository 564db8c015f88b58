#include "link/connection/connection.h"

#include "platform/virtual_ui_thread.h"
#include "tests/support/posted_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// With no library, every call through the wrapper returns ERR_DLL_NOT_LOADED, as the first test
// shows.
constexpr const CDllLoadZComms* kNoLibrary = nullptr;

// Only the source varies between these messages, so the stores' contents can be told apart by
// sender.
N2KMsg_s Heading(uint8_t source)
{
    N2KMsg_s m{};
    m.pgn = 127250;
    m.source = source;
    m.destination = 255;
    m.length = 8;
    return m;
}

// The text must fit m.text; the length leaves out the terminator.
N183Msg_s Sentence(const char* text)
{
    N183Msg_s m{};
    m.length = static_cast<uint32_t>(std::strlen(text));
    std::memcpy(m.text, text, m.length);
    return m;
}

// Posts a record the way the library's receive callback would, as a copy the window owns. It is
// handled only at RunPending.
void PostRecord(CConnection& c, const N2KMsg_s& m)
{
    c.m_msgWnd.Post(RegisteredCallbackMessages().N2K_RX_MESSAGE, 0, 0, std::make_unique<platform::PostedCopy<N2KMsg_s>>(m));
}

// The thread is installed before the connection is built and outlives it, since members are
// destroyed in reverse order.
class ConnectionTest : public ::testing::Test {
protected:
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed{thread};
    CConnection connection{thread, kNoLibrary};
};

TEST_F(ConnectionTest, WiresTheControllerAndTheDeviceCommandsToItsOwnMembers)
{
    EXPECT_EQ(connection.CreateResult(), ERR_DLL_NOT_LOADED);
    EXPECT_EQ(connection.m_controller.m_device, &connection.m_device);
    EXPECT_EQ(connection.m_controller.m_bus, &connection.m_bus);
    EXPECT_EQ(connection.m_controller.m_wrapper, &connection.m_wrapper);
    EXPECT_EQ(connection.m_wrapper.GetPort(), 0);
    // The device's commands reach this connection's wrapper, which has no library behind it.
    ASSERT_FALSE(connection.m_device.m_cmdGetOperatingMode.empty());
    // The device's command delegate was bound to this connection's wrapper, so it returns the
    // wrapper's result.
    EXPECT_EQ(connection.m_device.m_cmdGetOperatingMode(), ERR_DLL_NOT_LOADED);
    EXPECT_EQ(connection.RegisterCallbacks(), ERR_DLL_NOT_LOADED) << "no registration can succeed";
}

// The device's handler sees store sizes 0 then 1, so each record reaches the store only after the
// device's handlers have run.
TEST_F(ConnectionTest, StoresHearEachRawMessageAfterTheDevice)
{
    std::vector<std::size_t> storeSizeSeenByDevice;
    boost::function<int(N2KMsg_s&)> onDeviceMessage = [&](N2KMsg_s&) {
        storeSizeSeenByDevice.push_back(connection.m_n2kStock.entries.size());
        return 0;
    };
    // The delegate is connected by address and must be disconnected before it goes out of scope at
    // the end of the test.
    connection.m_device.N2KMessageReceived.Connect(&onDeviceMessage);
    PostRecord(connection, Heading(1));
    PostRecord(connection, Heading(2));
    thread.RunPending();
    EXPECT_EQ(storeSizeSeenByDevice, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(connection.m_n2kStock.entries.size(), 2u);

    N183Msg_s rmc = Sentence("$GPRMC,,V,,,,,,,,,,N*53");
    connection.m_device.m_decodeEvents.N183Rx.Fire(rmc);
    EXPECT_EQ(connection.m_n183Stock.entries.size(), 1u);
    connection.m_device.N2KMessageReceived.Disconnect(&onDeviceMessage);
}

TEST_F(ConnectionTest, ADeviceThatLeavesTakesItsStoredMessagesWithIt)
{
    // Sources 1, 2, 1 fill three entries. Removing node 1 must leave only the source-2 entry held.
    for (uint8_t source : {uint8_t{1}, uint8_t{2}, uint8_t{1}}) {
        N2KMsg_s m = Heading(source);
        connection.m_device.m_decodeEvents.N2KRx.Fire(m);
    }
    connection.m_bus.NodeRemoved.Fire(1);
    std::vector<int> held;
    // Entries can stay in the vector without being held, so the loop asks Holds for each index.
    for (int entry = 0; entry < static_cast<int>(connection.m_n2kStock.entries.size()); ++entry)
        if (connection.m_n2kStock.Holds(entry))
            held.push_back(connection.m_n2kStock.entries[static_cast<std::size_t>(entry)].message.source);
    EXPECT_EQ(held, std::vector<int>{2});
}

TEST_F(ConnectionTest, ClearContentsEmptiesBothStoresAndDropsQueuedRecordsButNotErrors)
{
    // Collects the errors the connection posts, to show they survive the clear.
    testing_support::PostedErrors errors(connection);
    PostRecord(connection, Heading(1));
    thread.RunPending();
    N183Msg_s rmc = Sentence("$GPRMC,,V,,,,,,,,,,N*53");
    connection.m_device.m_decodeEvents.N183Rx.Fire(rmc);
    PostRecord(connection, Heading(2));
    PostErrorMessage(&connection, -1176);

    connection.ClearContents();
    EXPECT_TRUE(connection.m_n2kStock.entries.empty());
    EXPECT_TRUE(connection.m_n183Stock.entries.empty());
    // One message is left queued, and it is the error: the queued record for source 2 was dropped.
    EXPECT_EQ(thread.QueuedMessageCount(), 1u);
    thread.RunPending();
    EXPECT_TRUE(connection.m_n2kStock.entries.empty()) << "the queued record was dropped";
    ASSERT_EQ(errors.list.size(), 1u);
    EXPECT_EQ(errors.list[0].code, -1176);
}

// The library's close waits for a callback still running on its thread: what that callback posts
// before the close returns is the closed port's too.
class CloseAwaitingACallback final : public CZCommsWrapper {
public:
    // Stands in for a library whose close waits on a running callback: that callback's batch is
    // posted before the base close runs.
    CloseAwaitingACallback() : CZCommsWrapper(kNoLibrary) {}
    int Close() override
    {
        if (posting != nullptr)
            posting->m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE, std::vector<N2KMsg_s>{Heading(3)});
        return CZCommsWrapper::Close();
    }
    CConnection* posting = nullptr;
};

// Both records and the batch posted inside Close are dropped, while the error posted earlier is
// still delivered.
TEST(ConnectionPortTest, ClosingThePortDropsTheRecordsPostedUntilTheCloseReturnedButNotTheErrors)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed(thread);
    auto wrapper = std::make_unique<CloseAwaitingACallback>();
    CloseAwaitingACallback& closing = *wrapper;
    CConnection connection(thread, std::move(wrapper));
    closing.posting = &connection;
    testing_support::PostedErrors errors(connection);
    PostRecord(connection, Heading(1));
    connection.m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE, std::vector<N2KMsg_s>{Heading(2)});
    PostErrorMessage(&connection, -1188);

    EXPECT_EQ(connection.ClosePort(), ERR_DLL_NOT_LOADED) << "the close's own result";
    // Cleared so that any later Close posts nothing more.
    closing.posting = nullptr;
    thread.RunPending();
    EXPECT_TRUE(connection.m_n2kStock.entries.empty());
    ASSERT_EQ(errors.list.size(), 1u);
    EXPECT_EQ(errors.list[0].code, -1188);
}

// A stand-in library that only keeps what is registered with it, as the library's thread would
// find it when the next message arrives.
struct HeldCallbacks {
    // Each field holds whatever the wrapper last registered; nullptr means nothing is held.
    ZCommsRxCallback n2k = nullptr;
    ZCommsRxCallback n183 = nullptr;
    ZCommsRxCallback sxp = nullptr;
    std::map<unsigned, ZCommsDecodeCallback> replies;

    int Count() const
    {
        // The bools add as 0 or 1, counting the receive callbacks still held.
        int count = (n2k != nullptr) + (n183 != nullptr) + (sxp != nullptr);
        for (const auto& [id, callback] : replies)
            count += callback != nullptr;
        return count;
    }
};
// A global, because the capture-less lambdas in the export table cannot reach a local.
HeldCallbacks g_held;

// Stores fn cast to the table's generic pointer type. fn must have the signature the wrapper calls
// that slot with.
template <class Fn>
void Fill(CDllLoadZComms& dll, ZCommsExportIndex index, Fn fn)
{
    dll.ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(fn);
}

void FillCallbackLibrary(CDllLoadZComms& dll)
{
    // Unary + turns each capture-less lambda into a plain function pointer. Create hands back
    // handle 1.
    Fill(dll, ZCOMMS_INDEX_ZCommsCreate, +[](int* handle) { *handle = 1; return 0; });
    Fill(dll, ZCOMMS_INDEX_ZCommsClose, +[](int) { return 0; });
    // Destroy forgets everything, as the library would after its handle is gone.
    Fill(dll, ZCOMMS_INDEX_ZCommsDestroy, +[](int) { g_held = {}; return 0; });
    Fill(dll, ZCOMMS_INDEX_ZCommsN2K_SetRxCallback, +[](int, ZCommsRxCallback cb, void*) { g_held.n2k = cb; return 0; });
    Fill(dll, ZCOMMS_INDEX_ZCommsN183_SetRxCallback, +[](int, ZCommsRxCallback cb, void*) { g_held.n183 = cb; return 0; });
    Fill(dll, ZCOMMS_INDEX_ZCommsSXP_SetRxCallback, +[](int, ZCommsRxCallback cb, void*) { g_held.sxp = cb; return 0; });
    // Reply callbacks are kept per id. Registering nullptr for an id clears it from the count
    // without erasing the key.
    Fill(dll, ZCOMMS_INDEX_ZCommsDecode_SetCallback, +[](int, unsigned id, ZCommsDecodeCallback cb, void*) {
        g_held.replies[id] = cb;
        return 0;
    });
}

// A wrapper of the tests' kind (derived, as the stand-ins are), which notes how many callbacks the
// library still holds when its own part begins to go: any one of them could arrive then, on the
// library's thread, and reach an object that is half gone.
class TeardownWatch final : public CZCommsWrapper {
public:
    // heldAtTeardown belongs to the test and must outlive this wrapper.
    TeardownWatch(const CDllLoadZComms* dll, int& heldAtTeardown) : CZCommsWrapper(dll), m_held(heldAtTeardown) {}
    // A derived destructor runs before the base's, so this is the first moment the wrapper starts
    // to go.
    ~TeardownWatch() override { m_held = g_held.Count(); }

private:
    int& m_held;
};

TEST(ConnectionLifetimeTest, TheLibraryHoldsNoCallbackOnceAnyPartOfTheWrapperGoes)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed(thread);
    CZCommsWrapper::s_serialPortsEnumerated = true;
    // The library file is not loaded; the export table filled below takes its place.
    CDllLoadZComms dll("libKeelsightNoSuchLibrary.so");
    FillCallbackLibrary(dll);
    g_held = {};
    // -1 shows that the destructor never ran.
    int heldAtTeardown = -1;
    auto connection = std::make_unique<CConnection>(thread, std::make_unique<TeardownWatch>(&dll, heldAtTeardown));
    ASSERT_EQ(connection->RegisterCallbacks(), 0);
    ASSERT_EQ(g_held.Count(), 23) << "two receive callbacks and 21 reply callbacks";
    connection.reset();
    // 0 means the connection cleared all 23 callbacks before any part of the wrapper went.
    EXPECT_EQ(heldAtTeardown, 0);
}

TEST(ConnectionLifetimeTest, DestroyedConnectionLeavesNothingConnectedOrQueued)
{
    platform::VirtualUiThread thread;
    platform::ScopedUiThread installed(thread);
    auto connection = std::make_unique<CConnection>(thread, kNoLibrary);
    PostRecord(*connection, Heading(1));
    PostErrorMessage(connection.get(), -1175);
    connection.reset();
    // Destroying the connection removes its queued record and error. Running the thread afterwards
    // must then deliver nothing to the freed object.
    EXPECT_EQ(thread.QueuedMessageCount(), 0u);
    thread.RunPending();
}

}  // namespace
