// The real communications library, loaded by the program's loader and driven through the wrapper,
// against a scripted gateway on a pseudo-terminal. Callbacks behave as the program's do: they run
// on the library's thread and read through the wrapper there.
#include "link/comms/dll_load.h"
#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"
#include "tests/link/pty_gateway.h"
#include "tests/support/full_disk.h"
#include "tests/support/threads.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace testing_gateway;
using Bytes = std::vector<uint8_t>;

// The port number the fixture's pseudo-terminal gateway serves and that OpenWrapper opens.
constexpr int kPort = 3;
// Device and model values the scripted replies carry in their headers; a decoded record gives them
// back at offsets 12 and 16.
constexpr uint32_t kDevice = 0x00C0FFEE;
constexpr uint32_t kModel = 36;

// Builds a zeroed NMEA 2000 message with priority 2, the priority the log lines expect; data must
// fit in m.data, since all of it is copied.
N2KMsg_s Message(uint32_t pgn, uint8_t source, uint8_t destination, const Bytes& data, uint32_t time = 0)
{
    N2KMsg_s m;
    // memset rather than value-initialisation, so every byte, padding and the unused tail of data
    // included, is zero.
    std::memset(&m, 0, sizeof m);
    m.priority = 2;
    m.pgn = pgn;
    m.source = source;
    m.destination = destination;
    m.timeStamp = time;
    m.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), m.data);
    return m;
}

// What the program's callbacks do: read everything pending through the wrapper, on the library's
// thread, and keep a copy.
struct Receiver {
    // Set by Register before any callback is registered, since every callback reads through it.
    CZCommsWrapper* wrapper = nullptr;
    // Guards the three vectors, which the callbacks fill on the library's thread while the test
    // thread reads them; the counters are atomic instead.
    std::mutex mutex;
    std::vector<N2KMsg_s> n2k;
    std::vector<N183Msg_s> n183;
    std::vector<std::pair<unsigned, Bytes>> replies;
    // Counts reads that failed inside a callback, such as a receive callback arriving with an
    // empty queue; tests expect it to stay 0.
    std::atomic<int> readErrors{0};
    std::atomic<int> callbacks{0};

    size_t N2KCount()
    {
        std::lock_guard lock(mutex);
        return n2k.size();
    }
    size_t ReplyCount()
    {
        std::lock_guard lock(mutex);
        return replies.size();
    }

    // Reads at least once, then again for as long as the queue size after the read is nonzero, so
    // one callback may take several messages; a failed read counts an error and ends the callback.
    static void OnN2K(void* context)
    {
        auto& r = *static_cast<Receiver*>(context);
        ++r.callbacks;
        int pending = 0;
        do {
            N2KMsg_s m;
            if (r.wrapper->N2K_Read(&m) != 0) {
                ++r.readErrors;
                return;
            }
            {
                std::lock_guard lock(r.mutex);
                r.n2k.push_back(m);
            }
            r.wrapper->N2K_GetRxQSize(&pending);
        } while (pending != 0);
    }

    // The same drain loop as OnN2K for NMEA 0183 sentences, without a callback count.
    static void OnN183(void* context)
    {
        auto& r = *static_cast<Receiver*>(context);
        int pending = 0;
        do {
            N183Msg_s m;
            if (r.wrapper->N183_Read(&m) != 0) {
                ++r.readErrors;
                return;
            }
            {
                std::lock_guard lock(r.mutex);
                r.n183.push_back(m);
            }
            r.wrapper->N183_GetRxQSize(&pending);
        } while (pending != 0);
    }

    // Only status 0 deliveries are recorded. The record buffer takes its size from the reply
    // record table, and the decoder matching the id fills it; an id without a case leaves result
    // at -1 and is counted as a read error.
    static void OnReply(void* context, unsigned id, int status)
    {
        auto& r = *static_cast<Receiver*>(context);
        if (status != 0)
            return;
        const ReplyRecordInfo* info = FindReplyRecord(id);
        // An id absent from the table gets an empty buffer.
        Bytes record(info ? info->size : 0);
        int result = -1;
        CZCommsWrapper& w = *r.wrapper;
        switch (id) {
        case ZCOMMS_ID_OPERATING_MODE: result = w.Decode_GetOperatingMode(reinterpret_cast<sDecodeOperatingMode*>(record.data())); break;
        case ZCOMMS_ID_SYSTEM_STATUS: result = w.Decode_GetSystemStatus(reinterpret_cast<sDecodeSystemStatus*>(record.data())); break;
        case ZCOMMS_ID_RX_PGN_LIST: result = w.Decode_GetRxPGNList(reinterpret_cast<sDecodeRxPGNList*>(record.data())); break;
        case ZCOMMS_ID_CAN_INFO_FIELD2: result = w.Decode_GetCanInfoField2(reinterpret_cast<sDecodeCanInfoField*>(record.data())); break;
        case ZCOMMS_ID_ACTIVATE_PGN_LISTS: result = w.Decode_GetTag(reinterpret_cast<sDecodeTag*>(record.data()), id); break;
        case ZCOMMS_ID_PORT_P_CODES:
        case ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE:
            result = w.Decode_GetTagAndData(reinterpret_cast<sDecodeArray_u8*>(record.data()), id, 223);
            break;
        }
        if (result != 0) {
            ++r.readErrors;
            return;
        }
        std::lock_guard lock(r.mutex);
        // The record is moved into the list, so each entry owns its bytes.
        r.replies.emplace_back(id, std::move(record));
    }

    // ASSERT in this void helper returns from Register only, not from the calling test, which goes
    // on with the failure reported. One reply callback is set for each row of the reply record
    // table, all with this Receiver as context.
    void Register(CZCommsWrapper& w)
    {
        wrapper = &w;
        ASSERT_EQ(w.N2K_SetRxCallback(OnN2K, this), 0);
        ASSERT_EQ(w.N183_SetRxCallback(OnN183, this), 0);
        for (const auto& row : kReplyRecords)
            ASSERT_EQ(w.Decode_SetCallback(row.id, OnReply, this), 0);
    }
};

// memcpy reads a 32-bit value at any offset without alignment, in the host's byte order.
uint32_t U32(const Bytes& b, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// How many times `what` is in the text; none in no text.
std::size_t Occurrences(const std::optional<std::string>& text, std::string_view what)
{
    // With no text the search starts at npos and counts 0. It resumes one past each match, so
    // overlapping matches count: "aa" occurs twice in "aaa".
    std::size_t count = 0;
    for (std::size_t at = text ? text->find(what) : std::string::npos; at != std::string::npos;
         at = text->find(what, at + 1))
        ++count;
    return count;
}

// The whole of the library's log file named by `base`, or nothing when there is none.
std::optional<std::string> ReadLog(const std::string& base)
{
    // The library appends ".log" to the base; a missing file gives nullopt rather than an empty
    // string.
    std::ifstream in(base + ".log", std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Library : public ::testing::Test {
protected:
    // The gateway is built on the folder, which the member order creates first.
    // s_serialPortsEnumerated is a static of the wrapper, set for the whole process and never
    // reset here.
    Library() : gateway(folder, kPort) { CZCommsWrapper::s_serialPortsEnumerated = true; }

    std::unique_ptr<CZCommsWrapper> OpenWrapper(int baud = 115200)
    {
        // Each wrapper is bound to the fixture's loader.
        auto w = std::make_unique<CZCommsWrapper>(&dll);
        w->SetPort(kPort);
        w->SetBaud(baud);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the wrapper is returned even when the open failed.
        EXPECT_EQ(w->Open(), 0);
        return w;
    }

    // Where the tests' connection logs go: the library adds ".log".
    std::string LogBase() const { return folder.Path() + "/COM3 gateway"; }

    // A wrapper with its port open, the receiver's callbacks registered and its log started at
    // LogBase().
    std::unique_ptr<CZCommsWrapper> OpenLogging(Receiver& r)
    {
        auto w = OpenWrapper();
        r.Register(*w);
        // The name is set before logging starts; ToggleLogging here turns the log on.
        w->SetLogFileName(LogBase().c_str(), false);
        EXPECT_EQ(w->ToggleLogging(), 0);
        return w;
    }

    ZCommsStatistics_s Statistics(const CZCommsWrapper& w)
    {
        // The statistics entry point is not in the export table, so it is looked up by name in the
        // loaded module. Without it, or when the call fails, a zeroed record comes back with a
        // failed expectation.
        const auto get = reinterpret_cast<ZCommsGetStatistics_fn>(dlsym(dll.Module(), "ZCommsGetStatistics"));
        ZCommsStatistics_s s{};
        EXPECT_NE(get, nullptr);
        if (get) {
            EXPECT_EQ(get(w.Handle(), &s), 0);
        }
        return s;
    }

    // Sends a marker command and expects it to be the next frame the gateway sees: whatever was
    // refused before it never went out.
    void ExpectNothingSentBefore(CZCommsWrapper& w)
    {
        // This command's frame, payload {0, 0x41}, is written after anything still queued, so
        // finding it as the next frame shows no refused call sent anything.
        ASSERT_EQ(w.Command_GetCanConfig(), 0);
        const auto f = gateway.NextFrame();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, (Bytes{0, 0x41}));
    }

    // Constructed in this order, dll first and gateway last, and destroyed in reverse, after every
    // wrapper a test made.
    CDllLoadZComms dll;
    PortsFolder folder;
    PtyGateway gateway;
};

TEST_F(Library, LoaderFindsTheLibraryAndLeavesTheEntryPointsItLacksEmpty)
{
    ASSERT_EQ(dll.State(), 0);
    // Present entry points are filled in; the reboot entry is absent from this library and its
    // slot stays null.
    EXPECT_NE(dll.ZCommsExportTable[ZCOMMS_INDEX_ZCommsOpen], nullptr);
    EXPECT_NE(dll.ZCommsExportTable[ZCOMMS_INDEX_ZCommsN2K_SetRxCallback], nullptr);
    EXPECT_EQ(dll.ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_Reboot], nullptr);
    CZCommsWrapper w(&dll);
    EXPECT_EQ(w.LastResult(), 0);
    EXPECT_GT(w.Handle(), 0);
    // A call whose entry is null is refused with ERR_DLL_NOT_LOADED, while the wrapper's other
    // calls go on working.
    EXPECT_EQ(w.Command_Reboot(), ERR_DLL_NOT_LOADED);
    // The model name lookup gives an empty string here, not a null pointer.
    EXPECT_STREQ(w.Decode_GetModelIDName(36, 0), "");
    // Selecting the stream needs no open port.
    EXPECT_EQ(w.Command_SetStream(STREAM_N2K), 0);
}

TEST_F(Library, OpensThePortAndClosesIt)
{
    auto w = OpenWrapper();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->Close(), 0);
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(Library, CloseOfAPortThatIsNotOpenReturnsZero)
{
    CZCommsWrapper w(&dll);
    // Closing a port that was never opened is not an error.
    EXPECT_EQ(w.Close(), 0);
    w.SetPort(0);
    EXPECT_EQ(w.Open(), 0);
}

TEST_F(Library, SecondOpenerInThisProcessGetsBusyUntilTheFirstCloses)
{
    auto first = OpenWrapper();
    CZCommsWrapper second(&dll);
    second.SetPort(kPort);
    // Refused while the first wrapper holds the port, and accepted once it closes.
    EXPECT_EQ(second.Open(), ERR_COMMS_PORT_CANNOT_OPEN);
    EXPECT_FALSE(second.IsOpen());
    first->Close();
    EXPECT_EQ(second.Open(), 0);
}

TEST_F(Library, SecondOpenerInAnotherProcessGetsBusy)
{
    auto first = OpenWrapper();
    // Raw entry points are taken before the fork, so the child calls the library directly with a
    // handle of its own.
    const auto create = dll.Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    const auto open = dll.Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int handle = 0;
        create(&handle);
        // _exit leaves the child without running the parent's exit handlers or the test
        // framework's teardown; the exit code carries the result.
        _exit(open(handle, kPort, 115200) == ERR_COMMS_PORT_CANNOT_OPEN ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process could open the port";
}

// The usual reason a serial adapter cannot be opened is that the user may not open it; the library
// tells that apart from a port another opener holds. The opener runs in a process of its own,
// which gives up the superuser's rights first, as a user's program runs without them.
TEST_F(Library, PortTheUserMayNotOpenIsToldApartFromABusyOne)
{
    constexpr int kForbiddenPort = 5;
    PtyGateway forbidden(folder, kForbiddenPort);
    // Mode 0 lets only the superuser open the forbidden device; the gateway's device is opened to
    // all and the folder made traversable, so the child, once it runs as nobody, reaches both and
    // is refused only for the reason under test.
    ASSERT_EQ(chmod(forbidden.DevicePath().c_str(), 0), 0);
    ASSERT_EQ(chmod(gateway.DevicePath().c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    auto first = OpenWrapper();
    const auto create = dll.Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    const auto open = dll.Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen);
    int results[2] = {1, 1};
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group is dropped before the user, since after setuid a process without privileges
        // may no longer change its group. A failed drop exits 2.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        int handle = 0;
        create(&handle);
        // The held port is tried first and the forbidden one second, matching the order of the
        // expectations below.
        const int got[2] = {open(handle, kPort, 115200), open(handle, kForbiddenPort, 115200)};
        // The results go back through the pipe; a short write exits 3.
        _exit(write(channel[1], got, sizeof got) == static_cast<ssize_t>(sizeof got) ? 0 : 3);
    }
    // The parent closes its write end so the read sees end of file if the child dies without
    // writing.
    close(channel[1]);
    const ssize_t n = read(channel[0], results, sizeof results);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Both ints must have arrived before they are compared.
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof results));
    EXPECT_EQ(results[0], ERR_COMMS_PORT_CANNOT_OPEN) << "a port another opener holds is busy";
    EXPECT_EQ(results[1], ERR_COMMS_PORT_ACCESS_DENIED) << "a port the user may not open";
}

TEST_F(Library, OpenRacingTheDestroyOfItsHandleNeverLeavesThePortHeld)
{
    const auto create = dll.Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    const auto open = dll.Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen);
    const auto destroy = dll.Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy);
    // The destroy lands at a different point of the open each round: before it, during it, after.
    for (int round = 0; round < 500; ++round) {
        int handle = 0;
        ASSERT_EQ(create(&handle), 0);
        std::atomic<bool> go{false};
        std::atomic<int> opened{1};
        // Each opener spins until go, so the open starts as close as possible to the moment the
        // destroy's delay begins.
        std::thread opener([&] {
            while (!go) {
            }
            opened = open(handle, kPort, 115200);
        });
        go = true;
        // A delay of (round % 30) × 10 microseconds, from 0 to 290: round 47 waits 17 × 10 = 170
        // µs.
        const auto destroyAt = std::chrono::steady_clock::now() + std::chrono::microseconds(round % 30 * 10);
        // Busy waiting keeps the delay at microsecond scale.
        while (std::chrono::steady_clock::now() < destroyAt) {
        }
        ASSERT_EQ(destroy(handle), 0);
        opener.join();
        // The open either finished before the destroy or found the handle already gone.
        EXPECT_TRUE(opened == 0 || opened == ERR_COMMS_INVALID_HANDLE) << opened;
        int probe = 0;
        // A fresh handle must open the port every round, whichever of the two calls won.
        ASSERT_EQ(create(&probe), 0);
        ASSERT_EQ(open(probe, kPort, 115200), 0) << "round " << round << ": a destroyed handle still holds the port";
        ASSERT_EQ(destroy(probe), 0);
    }
}

TEST_F(Library, OpensAndClosesOfOneHandleFromTwoThreadsNeverHangOrLeaveAPortHeld)
{
    constexpr int kOtherPort = 4;
    PtyGateway other(folder, kOtherPort);
    const auto create = dll.Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    const auto open = dll.Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen);
    const auto close = dll.Entry<ZCommsClose_fn>(ZCOMMS_INDEX_ZCommsClose);
    const auto destroy = dll.Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy);
    int handle = 0;
    ASSERT_EQ(create(&handle), 0);
    int probe = 0;
    ASSERT_EQ(create(&probe), 0);
    // How many of the two ports the handle holds: a port it holds cannot be opened by the probe.
    auto held = [&] {
        int count = 0;
        for (int port : {kPort, kOtherPort}) {
            // A port the probe opens is closed again at once, so the probe never keeps one.
            if (open(probe, port, 115200) == 0)
                close(probe);
            else
                ++count;
        }
        return count;
    };
    auto openOne = [&] { return open(handle, kPort, 115200); };
    auto openOther = [&] { return open(handle, kOtherPort, 115200); };
    auto closeIt = [&] { return close(handle); };
    struct Race {
        const char* name;
        std::function<int()> first;
        std::function<int()> second;
        int mostHeld;  // ports the handle may hold once both calls have returned
    };
    // Each race runs both calls together on one handle; afterwards the handle may hold at most one
    // port.
    const Race races[] = {
        {"two opens of different ports", openOne, openOther, 1},
        {"two opens of one port", openOne, openOne, 1},
        {"an open and a close", openOne, closeIt, 1},
        {"a close and an open", closeIt, openOther, 1},
    };
    for (const Race& race : races) {
        for (int round = 0; round < 50; ++round) {
            std::atomic<bool> go{false};
            std::atomic<int> finished{0};
            int results[2] = {1, 1};
            // The thread captures results, go and finished by reference and its slot i by value.
            auto run = [&](int i, const std::function<int()>& call) {
                return std::thread([&, i] {
                    while (!go) {
                    }
                    results[i] = call();
                    ++finished;
                });
            };
            std::thread a = run(0, race.first);
            std::thread b = run(1, race.second);
            go = true;
            if (!WaitFor([&] { return finished == 2; })) {
                // The calls hang: nothing can be joined or ended any more.
                ADD_FAILURE() << race.name << ", round " << round << ": the calls did not return";
                // A joinable std::thread that is destroyed calls std::terminate, so after the
                // failure is recorded the process ends through _Exit, which runs no destructors.
                std::_Exit(1);
            }
            a.join();
            b.join();
            // Opens give 0 or busy; closes give 0.
            for (int r : results)
                EXPECT_TRUE(r == 0 || r == ERR_COMMS_PORT_CANNOT_OPEN) << race.name << ": " << r;
            EXPECT_LE(held(), race.mostHeld) << race.name << ", round " << round;
            // Closing the handle must free whatever the race left it holding.
            ASSERT_EQ(close(handle), 0);
            ASSERT_EQ(held(), 0) << race.name << ", round " << round << ": a port stays held after the close";
        }
    }
    ASSERT_EQ(destroy(probe), 0);
    ASSERT_EQ(destroy(handle), 0);
}

TEST_F(Library, PortWithoutADeviceDoesNotExist)
{
    CZCommsWrapper w(&dll);
    // Port 9 has no entry in the folder at all.
    w.SetPort(9);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_NOT_EXIST);
    // Ports 10 to 12 link to a missing path, a plain file and a folder; none is a line, and each
    // is reported as not existing.
    folder.Link(10, "/dev/keelsight-no-such-device");
    w.SetPort(10);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_NOT_EXIST);
    std::ofstream(folder.Path() + "/plain-file") << "not a line";
    folder.Link(11, folder.Path() + "/plain-file");
    w.SetPort(11);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_NOT_EXIST);
    folder.Link(12, folder.Path());
    w.SetPort(12);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_NOT_EXIST) << "a link to a folder";
    EXPECT_FALSE(w.IsOpen());
    // Opening the multiplexer makes a new pseudo-terminal with nothing at its far end: no line.
    folder.Link(13, "/dev/ptmx");
    w.SetPort(13);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_NOT_EXIST) << "a link to the pseudo-terminal multiplexer";
    EXPECT_FALSE(w.IsOpen());
}

TEST_F(Library, EntryPointsWithNothingToDoHereSayTheyAreNotSupported)
{
    CZCommsWrapper w(&dll);
    int called = 0;
    // The callback would count into called; setting it is refused.
    EXPECT_EQ(w.SXP_SetRxCallback([](void* context) { ++*static_cast<int*>(context); }, &called),
              ERR_COMMS_NOT_SUPPORTED);
    EXPECT_EQ(w.SXP_ClearRxCallback(), 0) << "clearing is always done";
    const auto enumerate = dll.Entry<ZCommsEnumerateSerialPorts_fn>(ZCOMMS_INDEX_ZCommsEnumerateSerialPorts);
    char buffer[16];
    // The buffer is filled with 'x', so a NUL at its start shows the library wrote it while
    // refusing.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(enumerate(buffer), ERR_COMMS_NOT_SUPPORTED);
    EXPECT_EQ(buffer[0], '\0') << "a caller that reads the buffer anyway finds no names";
    EXPECT_EQ(enumerate(nullptr), ERR_COMMS_NOT_SUPPORTED);
}

TEST_F(Library, PortNumberOrBaudRateOutOfRangeIsRefused)
{
    CZCommsWrapper w(&dll);
    // The port number is reported by Open; 256 is out of range.
    w.SetPort(256);
    EXPECT_EQ(w.Open(), ERR_COMMS_PORT_OUT_OF_RANGE);
    w.SetPort(kPort);
    // With the port back in range, the baud rate is checked; 12345 is not a rate the library
    // accepts.
    w.SetBaud(12345);
    EXPECT_EQ(w.Open(), ERR_COMMS_BAUD_INVALID);
}

TEST_F(Library, CommandGoesOutOnTheSelectedStreamAndItsReplyIsReadInTheCallback)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    // The stream chosen here applies to the command sent next.
    ASSERT_EQ(w->Command_SetStream(STREAM_N183), 0);
    ASSERT_EQ(w->Command_SetOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL), 0);
    const auto command = gateway.NextFrame();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, 0x10);
    EXPECT_EQ(command->payload, (Bytes{1, 0x02, 2, 0}));

    // SendReply takes the header first and the body second; the header's third, fourth and fifth
    // values come back at offsets 8, 12 and 16 of the decoded record.
    gateway.SendReply({0xA011, 1, 0, kDevice, kModel}, gateway::reply::OperatingMode(35, 2));
    ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 1; }));
    // The lock is held to the end of the test while the record is read.
    std::lock_guard lock(r.mutex);
    const auto& [id, record] = r.replies[0];
    EXPECT_EQ(id, 0xA011u);
    // The record's size, 36 bytes, comes from the reply record table; the two values given to
    // OperatingMode come back at offsets 28 and 32.
    ASSERT_EQ(record.size(), 36u);
    EXPECT_EQ(U32(record, 8), 0u);
    EXPECT_EQ(U32(record, 12), kDevice);
    EXPECT_EQ(U32(record, 16), kModel);
    EXPECT_EQ(U32(record, 24), 1u);
    EXPECT_EQ(U32(record, 28), 35u);
    EXPECT_EQ(U32(record, 32), 2u);
    EXPECT_EQ(r.readErrors, 0);
}

TEST_F(Library, RefusedCommandArrivesAsStatusZeroWithTheErrorInTheHeader)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    unsigned char pcode[16];
    // All codes are 0xFF except the second, which is 2; with a count of 2 the payload carries the
    // count and then the first two codes: 2, 0xFF, 2.
    std::memset(pcode, 0xFF, sizeof pcode);
    pcode[1] = 2;
    ASSERT_EQ(w->Command_SetPortPCodes(2, pcode), 0);
    const auto command = gateway.NextFrame();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->payload, (Bytes{0, 0x35, 2, 0xFF, 2}));

    // The header carries error -1159 while the delivery's status stays 0, so OnReply records it;
    // with no body the value at 32 is 0.
    gateway.SendReply({0xA013, 0, -1159, kDevice, kModel});
    ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 1; }));
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.replies[0].first, 0xA013u);
    EXPECT_EQ(static_cast<int32_t>(U32(r.replies[0].second, 8)), -1159);
    EXPECT_EQ(U32(r.replies[0].second, 32), 0u);
}

TEST_F(Library, ReplyRecordsOfEveryShapeReachTheCallback)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    // Four shapes in one burst: a list, a text, a tag alone and a status record; they must arrive
    // in the order sent.
    const gateway::reply::RxEntry list[] = {{127250, 1}, {129025, 3}};
    gateway.SendReply({0xA048, 0, 0, kDevice, kModel}, gateway::reply::RxPGNList(list));
    gateway.SendReply({0xA044, 0, 0, kDevice, kModel}, gateway::reply::CanInfoText("Engine room"));
    gateway.SendReply({0xA04B, 0, 0, kDevice, kModel});
    gateway.SendReply({0xA0F2, 0, 0, kDevice, kModel}, gateway::reply::SystemStatus(37));
    ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 4; }));
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.replies[0].first, 0xA048u);
    EXPECT_EQ(U32(r.replies[0].second, 32), 2u);
    EXPECT_EQ(U32(r.replies[0].second, 40), 129025u);
    EXPECT_EQ(U32(r.replies[0].second, 260), 3u);
    EXPECT_EQ(r.replies[1].first, 0xA044u);
    // The text is NUL-terminated at offset 34 of its record.
    EXPECT_STREQ(reinterpret_cast<const char*>(r.replies[1].second.data() + 34), "Engine room");
    EXPECT_EQ(r.replies[2].first, 0xA04Bu);
    EXPECT_EQ(r.replies[3].first, 0xA0F2u);
    EXPECT_EQ(r.replies[3].second[36], 37);
}

TEST_F(Library, ReplyReadersRefuseWhatTheyHaveNotGot)
{
    auto w = OpenWrapper();
    sDecodeOperatingMode mode;
    // Before any reply has come, the record has never been filled.
    EXPECT_EQ(w->Decode_GetOperatingMode(&mode), ERR_COMMS_MESSAGE_UNINITIALISED);
    sDecodeTag tag;
    // A tag read of an id whose record is not a tag is refused as the wrong type, and an id with
    // no definition is refused both for reading and for a callback.
    EXPECT_EQ(w->Decode_GetTag(&tag, 0xA011), ERR_COMMS_UNEXPECTED_DATA_TYPE);
    EXPECT_EQ(w->Decode_GetTag(&tag, 0xA0F1), ERR_COMMS_DECODE_NO_DEFINITION);
    EXPECT_EQ(w->Decode_SetCallback(0xA0F1, Receiver::OnReply, nullptr), ERR_COMMS_DECODE_NO_DEFINITION);
    N2KMsg_s msg;
    // Reading an empty queue is an underflow, the result OnN2K counts as a read error.
    EXPECT_EQ(w->N2K_Read(&msg), ERR_COMMS_BUFFER_UNDERFLOW);
}

TEST_F(Library, CommandsWithBadArgumentsAreRefusedAndNothingIsSent)
{
    auto w = OpenWrapper();
    // Each of these is refused by its own range check; ExpectNothingSentBefore then shows none of
    // them wrote a frame.
    EXPECT_EQ(w->Command_SetStream(static_cast<stream_t>(2)), ERR_COMMS_STREAM_INVALID);
    EXPECT_EQ(w->Command_SetDefaultPGNEnableList(static_cast<PGNEnableList_e>(2)), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(w->Command_SetCanInfoField1(std::string(72, 'x').c_str()), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(w->Command_SetCanInfoField2(nullptr), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(w->Command_SetPortBaudCodes(0, nullptr), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(w->Command_SetCanConfig(35, 16, 0), ERR_COMMS_DATA_OUT_OF_RANGE);
    EXPECT_EQ(w->Command_SetRxPGNEx(0x40000, PGN_ENABLE, 1), ERR_COMMS_DATA_OUT_OF_RANGE);
    N2KMsg_s tooLong = Message(126996, 255, 255, {});
    // The length is set after the build, so only the length is out of range; 224 is refused.
    tooLong.length = 224;
    EXPECT_EQ(w->N2K_Write(&tooLong), ERR_COMMS_DATA_OUT_OF_RANGE);
    ExpectNothingSentBefore(*w);
}

// A caller in C passes any integer where the interface names an enumeration: the library checks
// the integer, refuses what is outside the enumeration and sends nothing.
TEST_F(Library, EnumerationArgumentsOutsideTheirValuesAreRefused)
{
    auto w = OpenWrapper();
    // The entry points are called raw, past the wrapper's typed interface, on the open wrapper's
    // handle.
    const int h = w->Handle();
    const auto setRx = dll.Entry<ZCommsCommand_SetRxPGNEx_fn>(ZCOMMS_INDEX_ZCommsCommand_SetRxPGNEx);
    const auto setTx = dll.Entry<ZCommsCommand_SetTxPGNEx_fn>(ZCOMMS_INDEX_ZCommsCommand_SetTxPGNEx);
    const auto setList = dll.Entry<ZCommsCommand_SetDefaultPGNEnableList_fn>(ZCOMMS_INDEX_ZCommsCommand_SetDefaultPGNEnableList);
    const auto setStream = dll.Entry<ZCommsCommand_SetStream_fn>(ZCOMMS_INDEX_ZCommsCommand_SetStream);
    struct Case {
        const char* call;
        int32_t value;
        std::function<int(int32_t)> run;
        int expected;
    };
    // Values just outside each enumeration, and extremes such as INT32_MIN and 256, each with the
    // error its call is expected to give.
    const Case cases[] = {
        {"SetRxPGNEx enable", 5, [&](int32_t v) { return setRx(h, 127250, static_cast<PGNEnable_e>(v), 0); }, ERR_COMMS_DATA_OUT_OF_RANGE},
        {"SetRxPGNEx enable", -1, [&](int32_t v) { return setRx(h, 127250, static_cast<PGNEnable_e>(v), 0); }, ERR_COMMS_DATA_OUT_OF_RANGE},
        {"SetTxPGNEx enable", 2, [&](int32_t v) { return setTx(h, 127250, static_cast<PGNEnable_e>(v), 0, 0); }, ERR_COMMS_DATA_OUT_OF_RANGE},
        {"SetDefaultPGNEnableList list", 2, [&](int32_t v) { return setList(h, static_cast<PGNEnableList_e>(v)); }, ERR_COMMS_DATA_OUT_OF_RANGE},
        {"SetDefaultPGNEnableList list", INT32_MIN, [&](int32_t v) { return setList(h, static_cast<PGNEnableList_e>(v)); }, ERR_COMMS_DATA_OUT_OF_RANGE},
        {"SetStream stream", 256, [&](int32_t v) { return setStream(h, static_cast<stream_t>(v)); }, ERR_COMMS_STREAM_INVALID},
        {"SetStream stream", -1, [&](int32_t v) { return setStream(h, static_cast<stream_t>(v)); }, ERR_COMMS_STREAM_INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(c.value), c.expected) << c.call << " " << c.value;
    // No refused call may have left a frame ahead of the marker.
    ExpectNothingSentBefore(*w);
}

TEST_F(Library, CommandsAndWritesWhileThePortIsClosedAreRefused)
{
    CZCommsWrapper w(&dll);
    // Selecting the stream is accepted without a port; commands and writes are refused as port
    // closed.
    EXPECT_EQ(w.Command_SetStream(STREAM_N2K), 0);
    EXPECT_EQ(w.Command_GetOperatingMode(), ERR_COMMS_PORT_CLOSED);
    const N2KMsg_s m = Message(59904, 255, 35, {0x00, 0xEE, 0x00});
    EXPECT_EQ(w.N2K_Write(&m), ERR_COMMS_PORT_CLOSED);
    int load = -1;
    // With no port the receive load reads 0.
    EXPECT_EQ(w.GetRxLoading(&load), 0);
    EXPECT_EQ(load, 0);
}

TEST_F(Library, NmeaTwoThousandArrivesInOrderNormalisedAndWhole)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    Bytes product(134);
    for (size_t i = 0; i < product.size(); ++i)
        product[i] = static_cast<uint8_t>(i);
    gateway.SendN2K(Message(127250, 35, 255, {0xFF, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFD}, 1000));
    // A PGN sent with the destination in its low byte, 59904 + 12 with destination 255, arrives as
    // 59904 with destination 12.
    gateway.SendN2K(Message(59904 + 12, 35, 255, {0x00, 0xEE, 0x00}, 1010));
    // A 134-byte body, bytes 0 to 133, that must arrive whole.
    gateway.SendN2K(Message(126996, 12, 255, product, 1020));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 3; }));
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.n2k[0].pgn, 127250u);
    EXPECT_EQ(r.n2k[0].timeStamp, 1000u);
    EXPECT_EQ(r.n2k[0].destination, 255);
    EXPECT_EQ(r.n2k[1].pgn, 59904u);
    EXPECT_EQ(r.n2k[1].destination, 12);
    EXPECT_EQ(r.n2k[2].length, 134u);
    EXPECT_EQ(0, std::memcmp(r.n2k[2].data, product.data(), product.size()));
    // The byte after the 134 received must be 0.
    EXPECT_EQ(r.n2k[2].data[134], 0);
    EXPECT_EQ(r.readErrors, 0) << "a receive callback came with an empty queue";
}

TEST_F(Library, NmeaTwoThousandSentGoesOutAsTheDocumentedPayload)
{
    auto w = OpenWrapper();
    N2KMsg_s request = Message(59904, 255, 35, {0x00, 0xEE, 0x00});
    request.priority = 7;
    ASSERT_EQ(w->N2K_Write(&request), 0);
    const auto f = gateway.NextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, 0x02);
    // docs/gateway-protocol.md, section 8: the ISO request to address 35 from source 255.
    EXPECT_EQ(f->payload, (Bytes{0x07, 0x00, 0xEA, 0x00, 0x00, 0xFF, 0x23, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
                                 0xEE, 0x00}));
}

TEST_F(Library, NmeaZeroOneEightThreeBothWays)
{
    // The NMEA 0183 exchange runs at 4800 baud.
    auto w = OpenWrapper(4800);
    Receiver r;
    r.Register(*w);
    // The sentence is sent with CRLF at time 250; it arrives without the line end, 30 characters
    // long, keeping its time.
    gateway.SendN183(250, "$SDDBT,12.3,f,3.75,M,2.05,F*30\r\n");
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(r.mutex);
        return r.n183.size() == 1;
    }));
    {
        std::lock_guard lock(r.mutex);
        EXPECT_STREQ(r.n183[0].text, "$SDDBT,12.3,f,3.75,M,2.05,F*30");
        EXPECT_EQ(r.n183[0].length, 30u);
        EXPECT_EQ(r.n183[0].timeStamp, 250u);
    }
    N183Msg_s out{};
    const std::string text = "$IIHDG,238.5,,,,*56";
    std::memcpy(out.text, text.data(), text.size());
    out.length = static_cast<uint32_t>(text.size());
    ASSERT_EQ(w->N183_Write(&out), 0);
    const auto f = gateway.NextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, 0x04);
    // The text follows the first four bytes of the frame's payload.
    EXPECT_EQ(std::string(f->payload.begin() + 4, f->payload.end()), text);
}

TEST_F(Library, GarbageAndBadFramesAreDroppedCountedAndTheNextFrameArrives)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    const N2KMsg_s good = Message(127250, 35, 255, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> payload;
    gateway::EncodeN2K(good, payload);
    // The bad checksum comes from flipping one bit of the second-to-last byte.
    Bytes badChecksum = gateway::EncodeFrame(0x01, payload);
    badChecksum[badChecksum.size() - 2] ^= 0x01;
    Bytes truncated = gateway::EncodeFrame(0x01, payload);
    // Four bytes cut from the middle leave a frame shorter than its content says.
    truncated.erase(truncated.begin() + 10, truncated.begin() + 14);
    // Built by hand between 0x7E bytes, with 3000 bytes of body.
    Bytes oversized = {0x7E, 0x01, 0x00, 0x08};
    oversized.insert(oversized.end(), 3000, 0x55);
    oversized.push_back(0x7E);
    const Bytes unknownKind = gateway::EncodeFrame(0x55, payload);
    // Kind 0x10 is what the library sends as a command, as the operating mode exchange shows;
    // arriving from the gateway it is malformed.
    const Bytes wrongDirection = gateway::EncodeFrame(0x10, Bytes{0, 1});

    // Sent in this order, then the good message, whose arrival shows the parser recovered from all
    // of them.
    gateway.SendBytes(Bytes{0x01, 0x02, 0x03});
    gateway.SendBytes(badChecksum);
    gateway.SendBytes(truncated);
    gateway.SendBytes(oversized);
    gateway.SendBytes(unknownKind);
    gateway.SendBytes(wrongDirection);
    gateway.SendN2K(good);
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    const ZCommsStatistics_s s = Statistics(*w);
    // The three loose bytes, and the 3000 skipped once the oversized frame's length field was read.
    EXPECT_EQ(s.garbageBytes, 3u + 3000u);
    EXPECT_EQ(s.badChecksum, 1u);
    EXPECT_EQ(s.truncated, 1u);
    EXPECT_EQ(s.oversized, 1u);
    // The unknown kind and the wrong direction.
    EXPECT_EQ(s.malformed, 2u);
    EXPECT_EQ(s.framesReceived, 3u);  // the two malformed ones passed the frame checks
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.n2k[0].pgn, 127250u);
}

TEST_F(Library, FullQueueDropsTheOldestAndCountsIt)
{
    // The highest rate, so the burst arrives quickly; nothing reads the queue during it.
    auto w = OpenWrapper(921600);
    constexpr uint32_t kSent = ZCOMMS_N2K_QUEUE_CAPACITY + 100;
    Bytes stream;
    // Each message's time stamp is its index, so the survivors show which were dropped.
    for (uint32_t i = 0; i < kSent; ++i) {
        std::vector<uint8_t> payload;
        gateway::EncodeN2K(Message(127250, 35, 255, {1, 2, 3, 4, 5, 6, 7, 8}, i), payload);
        gateway::AppendFrame(stream, 0x01, payload);
    }
    gateway.SendBytes(stream);
    ASSERT_TRUE(WaitFor([&] { return Statistics(*w).framesReceived == kSent; }));
    int pending = 0;
    ASSERT_EQ(w->N2K_GetRxQSize(&pending), 0);
    EXPECT_EQ(pending, ZCOMMS_N2K_QUEUE_CAPACITY);
    EXPECT_EQ(Statistics(*w).n2kOverflow, 100u);
    N2KMsg_s first;
    ASSERT_EQ(w->N2K_Read(&first), 0);
    // 100 more than the capacity arrived; the oldest 100, stamps 0 to 99, were dropped, so the
    // first left has stamp 100.
    EXPECT_EQ(first.timeStamp, 100u);
}

// A gateway that sends without pause until told to stop, every message from the one source.
class Flood {
public:
    explicit Flood(PtyGateway& gateway, uint8_t source = 35)
        : m_thread([this, &gateway, source] {
              std::vector<uint8_t> payload;
              gateway::EncodeN2K(Message(127250, source, 255, {1, 2, 3, 4, 5, 6, 7, 8}), payload);
              Bytes burst;
              // One burst of 50 copies of the same frame, sent again and again; the stop flag is
              // passed to SendBytes as well.
              for (int i = 0; i < 50; ++i)
                  gateway::AppendFrame(burst, 0x01, payload);
              while (!m_stop)
                  gateway.SendBytes(burst, m_stop);
          })
    {
    }
    ~Flood()
    {
        // The flag is set before the join so the loop ends.
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Counts callbacks and any that start after the barrier was passed.
struct BarrierWatch {
    CZCommsWrapper* wrapper = nullptr;
    std::atomic<int> calls{0};
    // Callbacks currently running: raised on entry, lowered on exit.
    std::atomic<int> running{0};
    std::atomic<bool> passed{false};
    // Callbacks that started after passed was set.
    std::atomic<int> lateCalls{0};

    static void OnN2K(void* context)
    {
        auto& b = *static_cast<BarrierWatch*>(context);
        // Raised before anything else, so a callback in progress is visible to the check after the
        // barrier.
        ++b.running;
        if (b.passed)
            ++b.lateCalls;
        ++b.calls;
        N2KMsg_s m;
        int pending = 0;
        do {
            // Drains until the queue is empty or a read fails; failures are not counted here.
            if (b.wrapper->N2K_Read(&m) != 0)
                break;
            b.wrapper->N2K_GetRxQSize(&pending);
        } while (pending);
        --b.running;
    }
};

TEST_F(Library, NoCallbackRunsAfterClearingCloseOrDestroyReturnUnderLoad)
{
    // The flood runs through every round and barrier, so each barrier is passed while callbacks
    // keep arriving.
    Flood flood(gateway);
    for (int round = 0; round < 3; ++round) {
        for (int barrier = 0; barrier < 3; ++barrier) {
            auto w = OpenWrapper(921600);
            BarrierWatch b;
            b.wrapper = w.get();
            ASSERT_EQ(w->N2K_SetRxCallback(BarrierWatch::OnN2K, &b), 0);
            // More than two calls shows delivery is under way before the barrier.
            ASSERT_TRUE(WaitFor([&] { return b.calls > 2; }));
            // Barrier 0 clears the callback, 1 closes the port, 2 destroys the wrapper.
            switch (barrier) {
            case 0: w->N2K_ClearRxCallback(); break;
            case 1: w->Close(); break;
            case 2: w.reset(); break;
            }
            b.passed = true;
            // Each barrier must return only after any running callback has finished.
            EXPECT_EQ(b.running, 0) << "barrier " << barrier << " returned while a callback ran";
            const int callsAtBarrier = b.calls;
            // With the port still open, let a few hundred more frames through before looking again.
            if (barrier == 0) {
                // Counted from the barrier, so the wait covers only fresh frames.
                const uint64_t framesAtBarrier = Statistics(*w).framesReceived;
                ASSERT_TRUE(WaitFor([&] { return Statistics(*w).framesReceived > framesAtBarrier + 300; }));
            }
            // No callback may start after the barrier, and the call count must not move.
            EXPECT_EQ(b.lateCalls, 0) << "barrier " << barrier;
            EXPECT_EQ(b.calls, callsAtBarrier);
        }
    }
}

TEST_F(Library, AfterTwoOpensOfOneHandleRaceNoMessageOfThePortItDoesNotHoldIsRead)
{
    // Both gateways send without pause, each from a source of its own, and nothing reads the
    // handle's queue but the test, once both opens have returned.
    constexpr int kOtherPort = 4;
    constexpr uint8_t kSource = 35;
    constexpr uint8_t kOtherSource = 36;
    PtyGateway other(folder, kOtherPort);
    Flood flood(gateway, kSource);
    Flood otherFlood(other, kOtherSource);
    const auto create = dll.Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate);
    const auto open = dll.Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen);
    const auto close = dll.Entry<ZCommsClose_fn>(ZCOMMS_INDEX_ZCommsClose);
    const auto destroy = dll.Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy);
    const auto read = dll.Entry<ZCommsN2K_Read_fn>(ZCOMMS_INDEX_ZCommsN2K_Read);
    const auto pending = dll.Entry<ZCommsN2K_GetRxQSize_fn>(ZCOMMS_INDEX_ZCommsN2K_GetRxQSize);
    int handle = 0;
    ASSERT_EQ(create(&handle), 0);
    int probe = 0;
    ASSERT_EQ(create(&probe), 0);
    // The probe cannot open a port the handle holds; when it can, it closes again.
    auto holds = [&](int port) {
        if (open(probe, port, 921600) != 0)
            return true;
        close(probe);
        return false;
    };
    // Each of 100 rounds races two opens of different ports on the one handle.
    for (int round = 0; round < 100; ++round) {
        std::atomic<bool> go{false};
        int results[2] = {1, 1};
        auto opener = [&](int i, int port) {
            return std::thread([&, i, port] {
                while (!go) {
                }
                results[i] = open(handle, port, 921600);
            });
        };
        std::thread a = opener(0, kPort);
        std::thread b = opener(1, kOtherPort);
        go = true;
        a.join();
        b.join();
        // Both opens report success, yet only one port may end up held.
        ASSERT_EQ(results[0], 0) << "round " << round;
        ASSERT_EQ(results[1], 0) << "round " << round;
        const bool holdsOne = holds(kPort);
        ASSERT_NE(holdsOne, holds(kOtherPort)) << "round " << round << ": the handle holds one port of the two";
        // Every message read must carry the source of the held port's gateway.
        const uint8_t own = holdsOne ? kSource : kOtherSource;
        int queued = 0;
        // Only what was queued at this moment is read.
        ASSERT_EQ(pending(handle, &queued), 0);
        for (int i = 0; i < queued; ++i) {
            N2KMsg_s m;
            ASSERT_EQ(read(handle, &m), 0);
            ASSERT_EQ(m.source, own) << "round " << round << ": message " << i << " of " << queued
                                     << " came from the port the handle no longer holds";
        }
        // Closing each round frees the held port for the next.
        ASSERT_EQ(close(handle), 0);
    }
    ASSERT_EQ(destroy(probe), 0);
    ASSERT_EQ(destroy(handle), 0);
}

TEST_F(Library, ClearingFromAnotherThreadWaitsForTheRunningCallback)
{
    auto w = OpenWrapper();
    struct Blocker {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool release = false;
        std::atomic<bool> clearReturned{false};
        // Starts true, so the callback must overwrite it for the last expectation to pass.
        bool clearReturnedInside = true;
    } blocker;
    ASSERT_EQ(w->N2K_SetRxCallback(
                  [](void* context) {
                      auto& b = *static_cast<Blocker*>(context);
                      std::unique_lock lock(b.m);
                      b.entered = true;
                      b.cv.notify_all();
                      // Holds the callback inside until the test releases it.
                      b.cv.wait(lock, [&] { return b.release; });
                      // Records whether the clear had returned while this callback was still
                      // running; it must not have.
                      b.clearReturnedInside = b.clearReturned;
                  },
                  &blocker),
              0);
    gateway.SendN2K(Message(127250, 35, 255, {1}));
    {
        std::unique_lock lock(blocker.m);
        // The clear starts only once the callback is known to be running.
        ASSERT_TRUE(blocker.cv.wait_for(lock, kDeadline, [&] { return blocker.entered; }));
    }
    std::thread clearer([&] {
        w->N2K_ClearRxCallback();
        blocker.clearReturned = true;
    });
    // The clear must still be waiting a while later; then the callback is let go.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(blocker.clearReturned);
    {
        std::lock_guard lock(blocker.m);
        blocker.release = true;
        blocker.cv.notify_all();
    }
    clearer.join();
    // Once the callback ended, the clear returned.
    EXPECT_TRUE(blocker.clearReturned);
    EXPECT_FALSE(blocker.clearReturnedInside);
}

TEST_F(Library, CallbackMayClearCloseOrDestroyItsOwnHandleWithoutDeadlock)
{
    // Case 0 clears the callback, 1 closes the port and 2 destroys the handle through the raw
    // entry point, each from inside the callback on the library's thread.
    for (int what = 0; what < 3; ++what) {
        auto w = OpenWrapper();
        struct Inside {
            CZCommsWrapper* wrapper;
            const CDllLoadZComms* dll;
            int what;
            std::atomic<int> calls{0};
            std::atomic<bool> done{false};
        } inside{w.get(), &dll, what};
        ASSERT_EQ(w->N2K_SetRxCallback(
                      [](void* context) {
                          auto& in = *static_cast<Inside*>(context);
                          // Only the first call acts; any later one is counted, and the
                          // expectation below wants none.
                          if (++in.calls > 1)
                              return;
                          if (in.what == 0)
                              in.wrapper->N2K_ClearRxCallback();
                          else if (in.what == 1)
                              in.wrapper->Close();
                          else
                              in.dll->Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy)(in.wrapper->Handle());
                          in.done = true;
                      },
                      &inside),
                  0);
        gateway.SendN2K(Message(127250, 35, 255, {1}));
        ASSERT_TRUE(WaitFor([&] { return inside.done.load(); })) << "case " << what;
        // Twenty more messages that must not reach the cleared, closed or destroyed callback.
        for (int i = 0; i < 20; ++i)
            gateway.SendN2K(Message(127250, 35, 255, {2}));
        // A marker reply proves the line is still read (or closed) after the frames above.
        if (what == 0) {
            // Only the clear leaves the port open, so only then can a marker reply show the twenty
            // were read.
            Receiver r;
            r.wrapper = w.get();
            ASSERT_EQ(w->Decode_SetCallback(0xA0F2, Receiver::OnReply, &r), 0);
            gateway.SendReply({0xA0F2, 0, 0, kDevice, kModel}, gateway::reply::SystemStatus(1));
            ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 1; }));
            // The reply callback is removed before the Receiver on the stack goes.
            w->Decode_SetCallback(0xA0F2, nullptr, nullptr);
        }
        EXPECT_EQ(inside.calls, 1) << "case " << what;
        // In the destroy case the wrapper's handle has already ended.
        w.reset();
    }
}

TEST_F(Library, CallbackMayReopenItsOwnPort)
{
    auto w = OpenWrapper();
    struct Reopen {
        CZCommsWrapper* wrapper;
        std::atomic<int> calls{0};
        std::atomic<int> reopened{1};
    } reopen{w.get()};
    ASSERT_EQ(w->N2K_SetRxCallback(
                  [](void* context) {
                      auto& r = *static_cast<Reopen*>(context);
                      N2KMsg_s m;
                      // The queue is drained first, so the next message brings a fresh callback.
                      while (r.wrapper->N2K_Read(&m) == 0) {
                      }
                      // Only the first call reopens; calls is raised afterwards, so the reopen
                      // happens once.
                      if (r.calls == 0)
                          r.reopened = r.wrapper->Open();
                      ++r.calls;
                  },
                  &reopen),
              0);
    gateway.SendN2K(Message(127250, 35, 255, {1}));
    ASSERT_TRUE(WaitFor([&] { return reopen.calls == 1; }));
    // Reopening the port from inside its own callback must succeed.
    EXPECT_EQ(reopen.reopened, 0) << "the port was still held by the session being closed";
    gateway.SendN2K(Message(127250, 35, 255, {2}));
    // The second message arrives through the reopened session's callback.
    EXPECT_TRUE(WaitFor([&] { return reopen.calls == 2; }));
    EXPECT_TRUE(w->IsOpen());
}

TEST_F(Library, ClearingWhileACallbackThatReopenedThePortRunsEndsTheNewSessionsCallbacksToo)
{
    // The first callback reopens the port and holds on; a message for the new session waits for it.
    // A clear from another thread meanwhile must end that waiting delivery as well.
    auto w = OpenWrapper();
    struct Holder {
        CZCommsWrapper* wrapper = nullptr;
        std::mutex m;
        std::condition_variable cv;
        bool reopened = false;
        bool release = false;
        std::atomic<int> calls{0};
    } holder;
    holder.wrapper = w.get();
    ASSERT_EQ(w->N2K_SetRxCallback(
                  [](void* context) {
                      auto& h = *static_cast<Holder*>(context);
                      // Only the first call drains, reopens and holds on; later calls return at
                      // once.
                      if (++h.calls > 1)
                          return;
                      N2KMsg_s m;
                      while (h.wrapper->N2K_Read(&m) == 0) {
                      }
                      h.wrapper->Open();
                      std::unique_lock lock(h.m);
                      h.reopened = true;
                      h.cv.notify_all();
                      h.cv.wait(lock, [&] { return h.release; });
                  },
                  &holder),
              0);
    gateway.SendN2K(Message(127250, 35, 255, {1}));
    {
        std::unique_lock lock(holder.m);
        ASSERT_TRUE(holder.cv.wait_for(lock, kDeadline, [&] { return holder.reopened; }));
    }
    gateway.SendN2K(Message(127250, 35, 255, {2}));
    // The count reaching two shows the second message is in, waiting on the held callback.
    ASSERT_TRUE(WaitFor([&] { return Statistics(*w).framesReceived == 2; }));
    // Let the new session's thread reach its wait for the running callback.
    std::this_thread::sleep_for(100ms);
    std::thread clearer([&] { w->N2K_ClearRxCallback(); });
    std::this_thread::sleep_for(100ms);
    {
        // The release comes after the clear has started and is waiting.
        std::lock_guard lock(holder.m);
        holder.release = true;
        holder.cv.notify_all();
    }
    // The clear returns only after the released callback ended.
    clearer.join();
    // A marker reply after the message proves its delivery has been settled.
    Receiver r;
    r.wrapper = w.get();
    ASSERT_EQ(w->Decode_SetCallback(0xA0F2, Receiver::OnReply, &r), 0);
    gateway.SendReply({0xA0F2, 0, 0, kDevice, kModel}, gateway::reply::SystemStatus(1));
    ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 1; }));
    // The marker callback is removed before the Receiver is destroyed.
    w->Decode_SetCallback(0xA0F2, nullptr, nullptr);
    // The message that waited behind the held callback must not have been delivered.
    EXPECT_EQ(holder.calls, 1) << "a callback ran after its clear had returned";
    EXPECT_TRUE(w->IsOpen());
}

TEST_F(Library, PortThatVanishesMidStreamEndsReadingWithoutCrashOrHang)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    // A frame of 20 body bytes, of which only the first half is sent.
    const Bytes half = gateway::EncodeFrame(0x01, Bytes(20, 0x11));
    const uint64_t before = Statistics(*w).bytesReceived;
    gateway.SendBytes({half.data(), half.size() / 2});
    // Waiting for the half frame's bytes to be counted puts them inside the parser before the line
    // vanishes.
    ASSERT_TRUE(WaitFor([&] { return Statistics(*w).bytesReceived == before + half.size() / 2; }));
    gateway.Vanish();
    // The half frame left in the parser is counted as truncated when the line goes.
    ASSERT_TRUE(WaitFor([&] { return Statistics(*w).truncated == 1; })) << "the half frame was not dropped";
    // A command after the loss fails to write; Close still succeeds, and a new Open gives a
    // negative error.
    EXPECT_EQ(w->Command_GetOperatingMode(), ERR_COMMS_WRITE_FAILED);
    EXPECT_EQ(w->Close(), 0);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_LT(w->Open(), 0);
    EXPECT_EQ(r.N2KCount(), 1u);
    EXPECT_EQ(r.readErrors, 0);
}

TEST_F(Library, ReceiveLoadIsTheShareOfTheLinesCapacityInThousandthsOfAPercent)
{
    auto w = OpenWrapper(115200);
    const auto start = std::chrono::steady_clock::now();
    // At 10 bits a byte, 115200 baud carries 11520 bytes a second; 1152 bytes are a tenth of that,
    // 10 percent, or 10000 thousandths of a percent.
    gateway.SendBytes(Bytes(1152, 0x00));  // a tenth of what 115200 baud carries in a second
    ASSERT_TRUE(WaitFor([&] { return Statistics(*w).bytesReceived == 1152; }));
    int load = -1;
    ASSERT_EQ(w->GetRxLoading(&load), 0);
    // The load covers a window of one second, so a slow run could see part of the bytes fall out
    // of it.
    if (std::chrono::steady_clock::now() - start > 900ms)
        GTEST_SKIP() << "too slow to measure within the load's one-second window";
    EXPECT_EQ(load, 10'000);
}

TEST_F(Library, ConnectionLogRecordsTrafficBothWaysInReadableLines)
{
    Receiver r;
    // Logging starts before any traffic, so every line below goes to the file.
    auto w = OpenLogging(r);
    const std::string base = LogBase();
    gateway.SendN2K(Message(127250, 35, 255, {0xFF, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFD}, 1000));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    // The command goes out on stream 0 and is logged as sent.
    w->Command_SetStream(STREAM_N2K);
    w->Command_GetOperatingMode();
    // The command's frame is taken from the gateway so it does not stay queued.
    ASSERT_TRUE(gateway.NextFrame());
    // A hand-built frame the log reports as dropped for a bad checksum.
    gateway.SendBytes(Bytes{0x7E, 0x10, 0x02, 0x00, 0x00, 0x03, 0x1F, 0xE8, 0x7E});
    // An unknown kind 0x55, logged with its two bytes as a malformed drop.
    gateway.SendBytes(gateway::EncodeFrame(0x55, Bytes{0x01, 0x02}));
    gateway.SendReply({0xA0F2, 0, 0, kDevice, kModel}, gateway::reply::SystemStatus(5));
    ASSERT_TRUE(WaitFor([&] { return r.ReplyCount() == 1; }));
    // Toggling again stops the log, which writes its "stopped: " line.
    ASSERT_EQ(w->ToggleLogging(), 0);
    EXPECT_FALSE(w->IsLogging());

    const std::optional<std::string> read = ReadLog(base);
    ASSERT_TRUE(read) << "no log at " << base << ".log";
    const std::string& log = *read;
    EXPECT_NE(log.find("RX N2K pri 2 pgn 127250 src 35 dst 255 time 1000 len 8: FF 00 00 FF 7F FF 7F FD\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("TX CMD stream 0 GetOperatingMode\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DROP frame with a bad checksum\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("-- DROP kind 0x55 (malformed), 2 bytes: 01 02\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RX REPLY 0xA0F2 stream 0 error 0 device 0x00C0FFEE model 36: 05\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped: "), std::string::npos) << log;
    // The first line feed comes right after a carriage return.
    EXPECT_EQ(log.find("\n"), log.find("\r\n") + 1) << "lines end in CRLF";
}

TEST_F(Library, WhatAClosedPortLoggedIsOnDiskWhileTheLogRunsOn)
{
    Receiver r;
    auto w = OpenLogging(r);
    const std::string base = LogBase();
    gateway.SendN2K(Message(127250, 35, 255, {0xFF, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFD}, 1000));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    // Closing the port leaves the log running and writes the port's counters into it.
    ASSERT_EQ(w->Close(), 0);
    EXPECT_TRUE(w->IsLogging());

    const std::optional<std::string> read = ReadLog(base);
    ASSERT_TRUE(read) << "no log at " << base << ".log";
    const std::string& log = *read;
    EXPECT_NE(log.find("RX N2K pri 2 pgn 127250 src 35 dst 255 time 1000 len 8: FF 00 00 FF 7F FF 7F FD\r\n"),
              std::string::npos)
        << log;
    const std::size_t closed = log.find("port closed: ");
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(log.find("frames received", closed), std::string::npos) << log;
    // Everything written so far, the closing lines included, is on disk while the log still runs.
    EXPECT_TRUE(log.ends_with("\r\n")) << "cut mid-line: " << log;
    ASSERT_EQ(w->ToggleLogging(), 0);
}

TEST_F(Library, HandleEndedWithItsPortOpenGivesItsCountersOnceWhenTheLogStops)
{
    Receiver r;
    auto w = OpenLogging(r);
    const std::string base = LogBase();
    gateway.SendN2K(Message(127250, 35, 255, {0xFF, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0xFD}, 1000));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    { CDllLoadZComms another; }  // its exit routine ends every handle, this one with its port open

    const std::optional<std::string> read = ReadLog(base);
    ASSERT_TRUE(read) << "no log at " << base << ".log";
    const std::string& log = *read;
    // The port's own close is logged, and its counters appear once, in the stopped line; no "port
    // closed: " line is written.
    EXPECT_NE(log.find(") at 115200 baud closed\r\n"), std::string::npos) << log;
    const std::size_t stopped = log.find("stopped: ");
    ASSERT_NE(stopped, std::string::npos) << log;
    EXPECT_NE(log.find("frames received", stopped), std::string::npos) << log;
    EXPECT_EQ(log.find("port closed: "), std::string::npos) << log;
}

// The lines of the log that begin with the prefix, without their line ends.
std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix)
{
    std::vector<std::string> lines;
    // Splits on CRLF; the last line, with or without its CRLF, ends at the end of the text.
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = std::min(log.find("\r\n", at), log.size());
        // compare clamps the length at the end of the text, so a short last line simply does not
        // match.
        if (log.compare(at, prefix.size(), prefix) == 0)
            lines.push_back(log.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The exact counter line the log writes after a head, with every drop, overflow and error counter
// at 0.
std::string CounterLine(const std::string& head, uint64_t bytes, uint64_t frames)
{
    return head + ", " + std::to_string(bytes) + " bytes and " + std::to_string(frames) +
           " frames received, 0 frames sent; dropped: 0 garbage bytes, 0 bad checksum, 0 truncated, 0 oversized, "
           "0 bad escape, 0 malformed; queue overflow: 0 NMEA 2000, 0 NMEA 0183; 0 write errors";
}

TEST_F(Library, TheLogsCountersAreThoseOfThePortSinceItOpened)
{
    Receiver r;
    auto w = OpenLogging(r);
    const std::string base = LogBase();
    const N2KMsg_s heading = Message(127250, 35, 255, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01}, 1000);
    std::vector<uint8_t> payload;
    ASSERT_TRUE(gateway::EncodeN2K(heading, payload));
    // Every received frame has this size, so n frames count n × frameBytes bytes.
    const uint64_t frameBytes = gateway::EncodeFrame(0x01, payload).size();
    for (int i = 0; i < 3; ++i)
        gateway.SendN2K(heading);
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 3; }));
    // Closed after three frames: 3 × frameBytes bytes and 3 frames counted since it opened.
    ASSERT_EQ(w->Close(), 0);
    ASSERT_EQ(w->Open(), 0);  // receives nothing
    ASSERT_EQ(w->Close(), 0);
    // Opened again; one frame arrives, and logging stops with the port open, counting that one
    // frame.
    ASSERT_EQ(w->Open(), 0);
    gateway.SendN2K(heading);
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 4; }));
    ASSERT_EQ(w->ToggleLogging(), 0);  // stopped with the port open
    // Logging starts again; the first file exists, so this log takes the _2 name.
    ASSERT_EQ(w->ToggleLogging(), 0);
    ASSERT_EQ(w->Close(), 0);
    // The port's close went into the second file with the one frame counted since it opened; now
    // the log stops with no port open.
    ASSERT_EQ(w->ToggleLogging(), 0);  // stopped with no port open

    const std::optional<std::string> first = ReadLog(base);
    ASSERT_TRUE(first);
    EXPECT_EQ(LinesStartingWith(*first, "port closed: "),
              (std::vector<std::string>{CounterLine("port closed: since it opened", 3 * frameBytes, 3),
                                        CounterLine("port closed: since it opened", 0, 0)}))
        << *first;
    EXPECT_EQ(LinesStartingWith(*first, "stopped: "),
              (std::vector<std::string>{CounterLine("stopped: since the port opened", frameBytes, 1)}))
        << *first;
    const std::optional<std::string> second = ReadLog(base + "_2");
    ASSERT_TRUE(second);
    // The port opened before this log started: its counters still run from its opening.
    EXPECT_EQ(LinesStartingWith(*second, "port closed: "),
              (std::vector<std::string>{CounterLine("port closed: since it opened", frameBytes, 1)}))
        << *second;
    EXPECT_EQ(LinesStartingWith(*second, "stopped: "), (std::vector<std::string>{"stopped: no port open"})) << *second;
}

TEST_F(Library, ALogNeverReplacesAFileButTakesTheNextFreeName)
{
    auto w = OpenWrapper();
    Receiver r;
    r.Register(*w);
    const std::string base = folder.Path() + "/COM3 gateway";
    {
        // A file under the second name exists before any log starts.
        std::ofstream earlier(base + "_2.log", std::ios::binary);
        earlier << "kept\r\n";
    }
    w->SetLogFileName(base.c_str(), false);
    // The first log takes the base name.
    ASSERT_EQ(w->ToggleLogging(), 0);
    gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, 1000));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 1; }));
    ASSERT_EQ(w->ToggleLogging(), 0);
    // Started again under the same name, as two starts within one second are.
    ASSERT_EQ(w->ToggleLogging(), 0);
    gateway.SendN2K(Message(127250, 35, 255, {4, 5, 6}, 2000));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 2; }));
    ASSERT_EQ(w->ToggleLogging(), 0);

    // The base file holds only the first log's message, the _2 file is untouched and the second
    // log went to _3, the next free name.
    const std::optional<std::string> first = ReadLog(base);
    ASSERT_TRUE(first);
    EXPECT_NE(first->find(" time 1000 len 3: 01 02 03\r\n"), std::string::npos) << *first;
    EXPECT_EQ(ReadLog(base + "_2"), "kept\r\n");
    const std::optional<std::string> third = ReadLog(base + "_3");
    ASSERT_TRUE(third) << "the second log has no file of its own";
    EXPECT_NE(third->find(" time 2000 len 3: 04 05 06\r\n"), std::string::npos) << *third;
    EXPECT_EQ(third->find(" time 1000 "), std::string::npos) << *third;
}

// Records the connection log's failure callbacks.
struct LogFailures {
    std::atomic<int> calls{0};
    std::atomic<int> code{0};

    static void On(void* context, int code)
    {
        auto& f = *static_cast<LogFailures*>(context);
        // The code is stored before the count rises, so a thread that sees the count also sees the
        // code.
        f.code = code;
        ++f.calls;
    }
};

TEST_F(Library, AFailedWriteEndsTheLogAndIsToldOnceWithTheFileAndTheReason)
{
    const std::string base = folder.Path() + "/COM3 gateway";
    const std::string file = base + ".log";
    // ASSERT inside a lambda returns from the lambda only.
    const auto fillTheDisk = [&] { ASSERT_EQ(testing_support::FillTheDiskUnder(file), 1); };
    const auto removeTheFile = [&] { ASSERT_EQ(std::remove(file.c_str()), 0); };
    struct Case {
        const char* name;
        std::function<void()> fail;
        // What writes to the log after the failure; the failure is told by its end.
        std::function<void(CZCommsWrapper&, Receiver&)> write;
        // The errno each case should report in the log state.
        int osError;
    };
    const auto traffic = [&](CZCommsWrapper&, Receiver& r) {
        // More lines than the file's buffer holds.
        const size_t before = r.N2KCount();
        for (int i = 0; i < 200; ++i)
            gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3, 4, 5, 6, 7, 8}, static_cast<uint32_t>(i)));
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == before + 200; }));
    };
    const auto commands = [&](CZCommsWrapper& w, Receiver&) {
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(w.Command_GetOperatingMode(), 0);
    };
    const auto closePort = [&](CZCommsWrapper& w, Receiver& r) {
        const size_t before = r.N2KCount();
        gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}));
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == before + 1; }));
        ASSERT_EQ(w.Close(), 0);
    };
    const auto stop = [&](CZCommsWrapper& w, Receiver&) {
        ASSERT_EQ(w.StopLogging(), 0);
        EXPECT_FALSE(w.IsLogging());
    };
    // A few lines, fewer than the file's buffer holds, and then nothing more.
    const auto fewLinesThenQuiet = [&](CZCommsWrapper&, Receiver& r) {
        const size_t before = r.N2KCount();
        for (int i = 0; i < 3; ++i)
            gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, static_cast<uint32_t>(i)));
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == before + 3; }));
    };
    // Each case pairs a way to break the file with a way of writing into it.
    const Case cases[] = {
        {"a full disk under received traffic", fillTheDisk, traffic, ENOSPC},
        {"a full disk under commands sent", fillTheDisk, commands, ENOSPC},
        {"a full disk at the port's close", fillTheDisk, closePort, ENOSPC},
        {"a full disk at the log's stop", fillTheDisk, stop, ENOSPC},
        {"the file removed, found at the port's close", removeTheFile, closePort, ENOENT},
        {"a full disk under a few lines, then a quiet line", fillTheDisk, fewLinesThenQuiet, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log file, so the log takes the base name again.
        std::remove(file.c_str());
        auto w = OpenWrapper(921600);
        Receiver r;
        r.Register(*w);
        LogFailures failures;
        ASSERT_EQ(w->Log_SetFailureCallback(LogFailures::On, &failures), 0);
        w->SetLogFileName(base.c_str(), false);
        ASSERT_EQ(w->ToggleLogging(), 0);
        // The file is broken only after logging started.
        c.fail();
        c.write(*w, r);
        // The failure is told on whichever thread wrote, so the test waits for it.
        ASSERT_TRUE(WaitFor([&] { return failures.calls > 0; }));
        EXPECT_EQ(failures.code, ERR_COMMS_LOG_FILE_ERROR);

        ZCommsLogState_s state{};
        ASSERT_EQ(w->Log_GetState(&state), 0);
        EXPECT_EQ(state.running, 0);
        // The wrapper's logging flag must follow the library's state.
        EXPECT_FALSE(w->IsLogging()) << "the logging flag follows the library's log";
        EXPECT_EQ(state.failure, ERR_COMMS_LOG_FILE_ERROR);
        EXPECT_EQ(state.osError, c.osError);
        EXPECT_STREQ(state.path, file.c_str());
        // The reason is the system's text for the case's errno.
        EXPECT_STREQ(state.reason, std::strerror(c.osError));

        // Nothing more is written, so nothing more fails.
        if (w->IsOpen()) {
            traffic(*w, r);
            ASSERT_EQ(w->Close(), 0);
        }
        ASSERT_EQ(w->Open(), 0);
        ASSERT_EQ(w->Close(), 0);
        // No write after the failure may have told it again.
        EXPECT_EQ(failures.calls, 1);
        ASSERT_EQ(w->Log_ClearFailureCallback(), 0);
    }
}

TEST_F(Library, ALogCutByAFullDiskEndsWithTheLastWholeLineTheDiskTook)
{
    const std::string base = LogBase();
    // Lines of one length: the same message at the same time.
    const N2KMsg_s heading = Message(127250, 35, 255, {1, 2, 3, 4, 5, 6, 7, 8}, 1000);
    const auto traffic = [&](CZCommsWrapper&, Receiver& r) {
        // More than the log gathers before it writes.
        const size_t before = r.N2KCount();
        for (int i = 0; i < 60; ++i)
            gateway.SendN2K(heading);
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == before + 60; }));
    };
    const auto closePort = [](CZCommsWrapper& w, Receiver&) { ASSERT_EQ(w.Close(), 0); };
    const auto stop = [](CZCommsWrapper& w, Receiver&) { ASSERT_EQ(w.StopLogging(), 0); };
    const struct {
        const char* name;
        std::function<void(CZCommsWrapper&, Receiver&)> write;
        // Where the disk fills, past what the file held, given the length of a line of traffic.
        std::function<std::size_t(std::size_t)> fullAt;
        std::size_t keptLines;  // of those the write brought
        const char* keptLine;   // what each of them holds
    } cases[] = {
        {"traffic cut in a line's time stamp", traffic, [](std::size_t) { return 1; }, 0, " RX N2K "},
        {"traffic cut in the middle of a line", traffic, [](std::size_t line) { return line + line / 2; }, 1,
         " RX N2K "},
        {"traffic cut between a line's CR and LF", traffic, [](std::size_t line) { return 3 * line - 1; }, 2,
         " RX N2K "},
        {"traffic cut at a line's end", traffic, [](std::size_t line) { return 2 * line; }, 2, " RX N2K "},
        // The port's closed line is some 60 bytes, its counters line some 250.
        {"the port's counters cut at its close", closePort, [](std::size_t) { return 100; }, 1, " baud closed"},
        {"the log's last line cut at its stop", stop, [](std::size_t) { return 40; }, 0, "stopped: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((base + ".log").c_str());
        auto w = OpenWrapper(921600);
        Receiver r;
        r.Register(*w);
        LogFailures failures;
        ASSERT_EQ(w->Log_SetFailureCallback(LogFailures::On, &failures), 0);
        w->SetLogFileName(base.c_str(), false);
        ASSERT_EQ(w->ToggleLogging(), 0);
        for (int i = 0; i < 3; ++i)
            gateway.SendN2K(heading);
        // The first three lines reach the file before the limit is set.
        ASSERT_TRUE(WaitFor([&] { return Occurrences(ReadLog(base), " RX N2K ") == 3; }));
        const std::string held = ReadLog(base).value_or("");
        ASSERT_TRUE(held.ends_with("\r\n"));
        // The last line's length with its CRLF: rfind from three before the end skips the final
        // CRLF and finds the one before. For a held text ending "...\r\nXY\r\n" the line is 4.
        const std::size_t line = held.size() - (held.rfind("\r\n", held.size() - 3) + 2);

        {
            // The file may grow only to held.size() + fullAt(line) bytes while the write runs; the
            // limit ends with the block. With 100-byte lines, a cut in the middle allows 150 more:
            // one whole line fits, the second is cut, and only the first is kept.
            const testing_support::FileSizeLimit disk(held.size() + c.fullAt(line));
            ASSERT_TRUE(disk.Holds());
            c.write(*w, r);
            ASSERT_TRUE(WaitFor([&] { return failures.calls > 0; }));
        }
        ZCommsLogState_s state{};
        ASSERT_EQ(w->Log_GetState(&state), 0);
        // Going past the file size limit gives EFBIG.
        EXPECT_EQ(state.osError, EFBIG);

        const std::string log = ReadLog(base).value_or("no log");
        // What the file held before is kept as it was.
        ASSERT_TRUE(log.starts_with(held)) << log;
        EXPECT_TRUE(log.ends_with("\r\n")) << "cut mid-line: " << log;
        const std::string kept = log.substr(held.size());
        EXPECT_EQ(Occurrences(kept, "\r\n"), c.keptLines) << log;
        EXPECT_EQ(Occurrences(kept, c.keptLine), c.keptLines) << log;
        // Lines of traffic are kept whole: so many lines of one length.
        if (Occurrences(kept, " RX N2K ") == c.keptLines) {
            // Only when the kept lines are all traffic lines can their total length be checked.
            EXPECT_EQ(kept.size(), c.keptLines * line) << "a line of traffic was not kept whole: " << log;
        }
        EXPECT_EQ(w->Close(), 0);
        ASSERT_EQ(w->Log_ClearFailureCallback(), 0);
    }
}

TEST_F(Library, WhatTheLogHoldsReachesItsFileWhileTheLineIsQuiet)
{
    // Each writes lines and then nothing more, from the port's thread or from the caller's.
    const struct {
        const char* name;
        std::function<void(CZCommsWrapper&, Receiver&)> write;
        const char* line;
        std::size_t count;
    } cases[] = {
        {"received traffic",
         [&](CZCommsWrapper&, Receiver& r) {
             for (int i = 0; i < 10; ++i)
                 gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, static_cast<uint32_t>(i)));
             ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 10; }));
         },
         " RX N2K ", 10},
        {"a command sent",
         [&](CZCommsWrapper& w, Receiver&) {
             ASSERT_EQ(w.Command_GetOperatingMode(), 0);
             ASSERT_TRUE(gateway.NextFrame());
         },
         " TX CMD stream 0 GetOperatingMode\r\n", 1},
        {"the port reopened",
         [](CZCommsWrapper& w, Receiver&) {
             ASSERT_EQ(w.Close(), 0);
             ASSERT_EQ(w.Open(), 0);
         },
         " baud opened\r\n", 1},
        // Last: the gateway is gone after it.
        {"the line lost", [&](CZCommsWrapper&, Receiver&) { gateway.Vanish(); }, " the line is lost: ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh log under the base name.
        std::remove((LogBase() + ".log").c_str());
        Receiver r;
        auto w = OpenLogging(r);
        c.write(*w, r);
        // Nothing writes after the case's write, so the lines must reach the file on their own.
        EXPECT_TRUE(WaitFor([&] { return Occurrences(ReadLog(LogBase()), c.line) == c.count; }))
            << ReadLog(LogBase()).value_or("no log");
        // Stopped before the next case opens another wrapper.
        ASSERT_EQ(w->ToggleLogging(), 0);
    }
}

TEST_F(Library, AQuietPortsThreadSleepsWithNoLogOrALogThatHasWrittenEverything)
{
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging ? "a log whose lines are all in its file" : "no log");
        std::remove((LogBase() + ".log").c_str());
        Receiver r;
        std::unique_ptr<CZCommsWrapper> w;
        // ThreadsStartedBy gives the threads that appeared while the open ran; exactly one is
        // expected, the port's.
        const std::set<pid_t> started = testing_support::ThreadsStartedBy([&] {
            if (logging) {
                w = OpenLogging(r);
            } else {
                w = OpenWrapper();
                r.Register(*w);
            }
        });
        ASSERT_EQ(started.size(), 1u) << "the open started no thread of its own, or more than one";
        for (int i = 0; i < 3; ++i)
            gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, static_cast<uint32_t>(i)));
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 3; }));
        if (logging) {
            // With logging, the wait also covers the lines reaching the file, so nothing is left
            // to write.
            ASSERT_TRUE(WaitFor([&] { return Occurrences(ReadLog(LogBase()), " RX N2K ") == 3; }));
        }
        // Over one second the quiet port's thread must not wake once.
        EXPECT_EQ(testing_support::WakeUpsIn(*started.begin(), 1s), std::optional<uint64_t>(0))
            << "the port's thread wakes with nothing to do";
        if (logging) {
            ASSERT_EQ(w->ToggleLogging(), 0);
        }
    }
}

TEST_F(Library, APortsThreadEndsWhenTheLineIsLostWhileItsLogHasLinesToWriteOut)
{
    Receiver r;
    std::unique_ptr<CZCommsWrapper> w;
    const std::set<pid_t> started = testing_support::ThreadsStartedBy([&] { w = OpenLogging(r); });
    ASSERT_EQ(started.size(), 1u);
    for (int i = 0; i < 3; ++i)
        gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, static_cast<uint32_t>(i)));
    ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 3; }));
    // The line goes while the log may still hold lines not yet written.
    gateway.Vanish();
    // The thread must end by itself once the line is lost.
    EXPECT_TRUE(WaitFor([&] { return !testing_support::ThreadRuns(*started.begin()); }))
        << "the port's thread lives on after the line is lost";
    const std::optional<std::string> log = ReadLog(LogBase());
    EXPECT_EQ(Occurrences(log, " RX N2K "), 3u) << log.value_or("no log");
    EXPECT_EQ(Occurrences(log, " the line is lost: "), 1u) << log.value_or("no log");
    // Losing the line does not stop the log.
    EXPECT_TRUE(w->IsLogging());
    ASSERT_EQ(w->ToggleLogging(), 0);
}

TEST_F(Library, LinesReceivedAfterAFailedWriteReachTheFileWhileTheLineIsQuiet)
{
    Receiver r;
    std::unique_ptr<CZCommsWrapper> w;
    const std::set<pid_t> started = testing_support::ThreadsStartedBy([&] { w = OpenLogging(r); });
    ASSERT_EQ(started.size(), 1u);
    {
        // While this lives, the gateway refuses what the library writes.
        const PtyGateway::WritesRefused refused(gateway);
        // The command is accepted; its write fails later, counted as one write error.
        ASSERT_EQ(w->Command_GetOperatingMode(), 0);
        ASSERT_TRUE(WaitFor([&] { return Statistics(*w).writeErrors == 1; }));
        // After a failed write, the next command is refused at once.
        EXPECT_EQ(w->Command_GetOperatingMode(), ERR_COMMS_WRITE_FAILED);
        for (int i = 0; i < 5; ++i)
            gateway.SendN2K(Message(127250, 35, 255, {1, 2, 3}, static_cast<uint32_t>(i)));
        // Reading goes on after the write failed.
        ASSERT_TRUE(WaitFor([&] { return r.N2KCount() == 5; })) << "the read ended with the write";
        EXPECT_TRUE(WaitFor([&] { return Occurrences(ReadLog(LogBase()), " RX N2K ") == 5; }))
            << ReadLog(LogBase()).value_or("no log");
        // The loss is logged once.
        EXPECT_EQ(Occurrences(ReadLog(LogBase()), " a write failed, the line is lost: "), 1u);
        EXPECT_EQ(testing_support::WakeUpsIn(*started.begin(), 1s), std::optional<uint64_t>(0))
            << "the port's thread wakes with nothing to do";
    }
    EXPECT_TRUE(w->IsLogging());
    ASSERT_EQ(w->ToggleLogging(), 0);
}

TEST_F(Library, AFailedLastLineAtTheHandlesEndIsToldBeforeTheEndReturns)
{
    const std::string base = folder.Path() + "/COM3 gateway";
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<CZCommsWrapper>&)> end;
    } cases[] = {
        {"the handle destroyed", [](std::unique_ptr<CZCommsWrapper>& w) { w.reset(); }},
        {"every handle ended at exit", [](std::unique_ptr<CZCommsWrapper>&) { CDllLoadZComms another; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((base + ".log").c_str());
        auto w = OpenWrapper();
        LogFailures failures;
        ASSERT_EQ(w->Log_SetFailureCallback(LogFailures::On, &failures), 0);
        w->SetLogFileName(base.c_str(), false);
        ASSERT_EQ(w->ToggleLogging(), 0);
        // The log runs on without a port; the disk is then filled under its file.
        ASSERT_EQ(w->Close(), 0);  // the log runs on without a port
        ASSERT_EQ(testing_support::FillTheDiskUnder(base + ".log"), 1);
        // Each way of ending must tell the last line's failure before it returns.
        c.end(w);
        EXPECT_EQ(failures.calls, 1) << "the log's last line was lost unsaid";
        EXPECT_EQ(failures.code, ERR_COMMS_LOG_FILE_ERROR);
    }
}

TEST_F(Library, ALogWhoseFirstLinesCannotBeWrittenIsRefusedWithTheReasonAndLeavesNoFile)
{
    auto w = OpenWrapper();
    const std::string base = folder.Path() + "/COM3 gateway";
    // No file of this process may grow past a byte for a while: the file is made, its first
    // line is not taken.
    rlimit was{};
    // The old limit is kept and restored right after the start, whatever its result.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = was;
    tiny.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    w->SetLogFileName(base.c_str(), false);
    const int started = w->ToggleLogging();
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(started, ERR_COMMS_LOG_FILE_ERROR);
    EXPECT_FALSE(w->IsLogging());
    ZCommsLogState_s state{};
    ASSERT_EQ(w->Log_GetState(&state), 0);
    EXPECT_EQ(state.running, 0);
    EXPECT_EQ(state.failure, ERR_COMMS_LOG_FILE_ERROR);
    EXPECT_EQ(state.osError, EFBIG);
    EXPECT_STREQ(state.path, (base + ".log").c_str());
    EXPECT_STREQ(state.reason, std::strerror(EFBIG));
    // The file made for the refused log must not remain.
    EXPECT_FALSE(ReadLog(base)) << "the refused log's file stays";
}

TEST_F(Library, LogThatCannotBeCreatedIsRefusedAndLoggingStaysOff)
{
    auto w = OpenWrapper();
    w->SetLogFileName((folder.Path() + "/no-such-folder/log").c_str(), false);
    // A log whose folder does not exist cannot be opened, and logging stays off.
    EXPECT_EQ(w->ToggleLogging(), ERR_COMMS_LOG_CANNOT_OPEN);
    EXPECT_FALSE(w->IsLogging());
}

TEST_F(Library, LoaderAtExitEndsEveryHandleOfTheLibrary)
{
    auto w = OpenWrapper();
    { CDllLoadZComms another; }  // the same library; its exit routine calls ZCommsDestroyAll
    // Once every handle was ended, the wrapper's calls find an invalid handle.
    EXPECT_EQ(w->Command_GetOperatingMode(), ERR_COMMS_INVALID_HANDLE);
    EXPECT_EQ(w->Close(), ERR_COMMS_INVALID_HANDLE);
}

}  // namespace

namespace {

TEST(ProcessLoader, IsLoadedOnceAndServesEveryWrapperByDefault)
{
    // The loader is made once for the process; later calls give the same object, published as
    // g_ZCommsDll.
    CDllLoadZComms& first = LoadZCommsLibrary();
    EXPECT_EQ(&LoadZCommsLibrary(), &first);
    EXPECT_EQ(g_ZCommsDll, &first);
    EXPECT_EQ(first.State(), 0);
    // A wrapper built without a loader uses the process loader.
    CZCommsWrapper w;
    EXPECT_EQ(w.LastResult(), 0);
    EXPECT_EQ(w.Close(), 0);
}

TEST(ProcessLoader, LibraryIsLookedForNextToTheExecutableFirst)
{
    const std::vector<std::string> folders = LibraryFolders();
    ASSERT_FALSE(folders.empty());
    // The folder of the executable comes first in the search list.
    EXPECT_EQ(folders.front(), ExecutableFolder());
}

}  // namespace
