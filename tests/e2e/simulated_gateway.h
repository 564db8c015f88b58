// The end-to-end frame: the gateway simulator on a pseudo-terminal in this process, linked as COM200
// in a ports folder of the test's own, and the real communications library, loaded by the program's
// loader and driven through the program's wrapper. The callbacks do what the program's do: on the
// library's thread they read what is pending through the wrapper, and keep a copy.
#pragma once

#include "link/comms/dll_load.h"
#include "link/comms/msg_only_wnd.h"
#include "link/comms/reply_records.h"
#include "link/comms/zcomms_wrapper.h"
#include "tests/e2e/simulator_thread.h"
#include "tests/support/deadline.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/sim_test_util.h"
#include "tools/simulator/pty_gateway.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The port number opened as COM200; the simulator options and every wrapper use this same number.
inline constexpr int kPort = 200;

using testing_support::WaitFor;

// A reply record as read through the library, kept as raw bytes together with its id.
struct Reply {
    unsigned id;
    Bytes record;

    // Reads four bytes at offset in host byte order; offset plus 4 must lie within the record.
    uint32_t U32(size_t offset) const
    {
        uint32_t v = 0;
        std::memcpy(&v, record.data() + offset, 4);
        return v;
    }
    // The reply's error is the 32-bit value at byte offset 8.
    int32_t Error() const { return static_cast<int32_t>(U32(8)); }
    // The text at offset must end with a NUL inside the record.
    std::string Text(size_t offset) const { return reinterpret_cast<const char*>(record.data() + offset); }
};

// Collects what the library delivers, on the library's thread and behind one mutex; the accessors
// return copies, so tests can read without holding the lock.
class Receiver {
public:
    // Callbacks get this object as their context, so it must stay at this address while the
    // wrapper lives; every reply id in kReplyRecords is routed to OnReply.
    void Register(CZCommsWrapper& w)
    {
        m_wrapper = &w;
        ASSERT_EQ(w.N2K_SetRxCallback(OnN2K, this), 0);
        ASSERT_EQ(w.N183_SetRxCallback(OnN183, this), 0);
        for (const auto& row : kReplyRecords)
            ASSERT_EQ(w.Decode_SetCallback(row.id, OnReply, this), 0);
    }

    std::vector<N2KMsg_s> N2K()
    {
        std::lock_guard lock(m_mutex);
        return m_n2k;
    }
    std::vector<std::string> N183()
    {
        std::lock_guard lock(m_mutex);
        return m_n183;
    }
    // The replies of one id, in arrival order.
    std::vector<Reply> Replies(unsigned id)
    {
        std::lock_guard lock(m_mutex);
        std::vector<Reply> out;
        for (const Reply& r : m_replies)
            if (r.id == id)
                out.push_back(r);
        return out;
    }
    // Waits for the next reply of the id after those already seen; nothing by the deadline.
    std::optional<Reply> Await(unsigned id, size_t seen)
    {
        // seen is how many replies of this id the caller already holds; with seen 1 the second
        // reply is returned. Every poll copies all replies of the id.
        std::optional<Reply> found;
        WaitFor([&] {
            const auto replies = Replies(id);
            if (replies.size() > seen)
                found = replies[seen];
            return found.has_value();
        });
        return found;
    }
    // Filters a copy of the received messages, so concurrent callbacks do not disturb it.
    std::vector<N2KMsg_s> MessagesOf(uint32_t pgn)
    {
        std::vector<N2KMsg_s> out;
        for (const N2KMsg_s& m : N2K())
            if (m.pgn == pgn)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_n2k.clear();
        m_n183.clear();
        m_replies.clear();
    }
    // Counts failed reads from any of the three callbacks.
    int ReadErrors() const { return m_readErrors; }

private:
    // Reads until the queue size call fails or reports zero, so one callback drains every pending
    // message; a failed read is counted and ends the drain.
    static void OnN2K(void* context)
    {
        auto& r = *static_cast<Receiver*>(context);
        int pending = 0;
        do {
            N2KMsg_s m;
            if (r.m_wrapper->N2K_Read(&m) != 0) {
                ++r.m_readErrors;
                return;
            }
            // The lock covers only the push, not the read from the library.
            std::lock_guard lock(r.m_mutex);
            r.m_n2k.push_back(m);
        } while (r.m_wrapper->N2K_GetRxQSize(&pending) == 0 && pending != 0);
    }

    static void OnN183(void* context)
    {
        auto& r = *static_cast<Receiver*>(context);
        int pending = 0;
        do {
            N183Msg_s m;
            if (r.m_wrapper->N183_Read(&m) != 0) {
                ++r.m_readErrors;
                return;
            }
            std::lock_guard lock(r.m_mutex);
            // Built from text and length, so the text need not end with a NUL.
            r.m_n183.emplace_back(m.text, m.length);
        } while (r.m_wrapper->N183_GetRxQSize(&pending) == 0 && pending != 0);
    }

    // Replies with a nonzero status or an id missing from the reply table are dropped; the buffer
    // is sized from the table's entry for the id.
    static void OnReply(void* context, unsigned id, int status)
    {
        auto& r = *static_cast<Receiver*>(context);
        const ReplyRecordInfo* info = FindReplyRecord(id);
        if (status != 0 || !info)
            return;
        Bytes record(info->size);
        if (r.Read(id, record.data()) != 0) {
            ++r.m_readErrors;
            return;
        }
        std::lock_guard lock(r.m_mutex);
        r.m_replies.push_back({id, std::move(record)});
    }

    // The program's reader for each reply id.
    int Read(unsigned id, void* record)
    {
        // Each id is read by its own decode call into the record type made for it; port P codes
        // and negative acknowledges share the tag-and-data reader, and any other id is read as a
        // bare tag.
        CZCommsWrapper& w = *m_wrapper;
        switch (id) {
        case ZCOMMS_ID_OPERATING_MODE: return w.Decode_GetOperatingMode(static_cast<sDecodeOperatingMode*>(record));
        case ZCOMMS_ID_STARTUP_STATUS: return w.Decode_GetStartupStatus(static_cast<sDecodeStartupStatus*>(record));
        case ZCOMMS_ID_CAN_CONFIG: return w.Decode_GetCanConfig(static_cast<sDecodeCanConfig*>(record));
        case ZCOMMS_ID_SYSTEM_STATUS: return w.Decode_GetSystemStatus(static_cast<sDecodeSystemStatus*>(record));
        case ZCOMMS_ID_HARDWARE_BAUD_CODES:
            return w.Decode_GetHardwareBaudCodes(static_cast<sDecodePortBaudCodes*>(record));
        case ZCOMMS_ID_PORT_BAUD_CODES: return w.Decode_GetPortBaudCodes(static_cast<sDecodePortBaudCodes*>(record));
        case ZCOMMS_ID_RX_PGN_LIST: return w.Decode_GetRxPGNList(static_cast<sDecodeRxPGNList*>(record));
        case ZCOMMS_ID_TX_PGN_LIST: return w.Decode_GetTxPGNList(static_cast<sDecodeTxPGNList*>(record));
        case ZCOMMS_ID_RX_PGN: return w.Decode_GetRxPGN(static_cast<sDecodeRxPGN*>(record));
        case ZCOMMS_ID_TX_PGN: return w.Decode_GetTxPGN(static_cast<sDecodeTxPGN*>(record));
        case ZCOMMS_ID_PGN_LIST_PARAMS:
            return w.Decode_GetParamsPGNEnableLists(static_cast<sDecodePGNEnableListStatus*>(record));
        case ZCOMMS_ID_PRODUCT_INFO: return w.Decode_GetProductInfoN2K(static_cast<sDecodeProductInfoN2K*>(record));
        case ZCOMMS_ID_CAN_INFO_FIELD1: return w.Decode_GetCanInfoField1(static_cast<sDecodeCanInfoField*>(record));
        case ZCOMMS_ID_CAN_INFO_FIELD2: return w.Decode_GetCanInfoField2(static_cast<sDecodeCanInfoField*>(record));
        case ZCOMMS_ID_CAN_INFO_FIELD3: return w.Decode_GetCanInfoField3(static_cast<sDecodeCanInfoField*>(record));
        case ZCOMMS_ID_PORT_P_CODES:
        case ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE:
            return w.Decode_GetTagAndData(static_cast<sDecodeArray_u8*>(record), id, kTagAndDataBytes);
        default: return w.Decode_GetTag(static_cast<sDecodeTag*>(record), id);
        }
    }

    // Set by Register; the callbacks use it, so they must not fire before registration.
    CZCommsWrapper* m_wrapper = nullptr;
    std::mutex m_mutex;
    std::vector<N2KMsg_s> m_n2k;
    std::vector<std::string> m_n183;
    std::vector<Reply> m_replies;
    // Atomic because the callbacks increment it on the library's thread without taking the mutex.
    std::atomic<int> m_readErrors{0};
};

// The simulator's port folder and configuration folder are the test's own while it runs.
class SimulatedGateway : public ::testing::Test {
protected:
    explicit SimulatedGateway(sim::Family family = sim::Family::Nmea2000)
    {
        // Points the ports folder and the configuration folder into the test's temporary folder,
        // for the simulator and the library alike.
        m_environment.Set("KEELSIGHT_PORTS_DIR", m_folder.Path() + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", m_folder.Path() + "/config");
        options.port = kPort;
        options.simulator.gateway.family = family;
        if (family == sim::Family::Nmea0183) {
            options.simulator.gateway.modelId = 7;
            options.simulator.gateway.hardwareBaud = 4800;
        }
        // A static flag, so it stays set for every later test in the same process.
        CZCommsWrapper::s_serialPortsEnumerated = true;
    }

    ~SimulatedGateway() override
    {
        // The receiver's wrapper is released first, and the simulator is stopped after it.
        receiverWrapper.reset();
        m_simulator.Stop();
    }

    // Throws when the terminal or its link cannot be made.
    void StartSimulator() { m_simulator.Start(options); }
    // The simulator ends and its terminal closes, as when the gateway is pulled out.
    void StopSimulator() { m_simulator.Stop(); }

    // Opens COM200 through the wrapper, with the program's callbacks registered.
    CZCommsWrapper& OpenPort(int baud = 115200)
    {
        // Each call makes a new wrapper and destroys any earlier one; the receiver is registered
        // before Open, so replies to the open are caught.
        receiverWrapper = std::make_unique<CZCommsWrapper>(&dll);
        receiver.Register(*receiverWrapper);
        receiverWrapper->SetPort(kPort);
        receiverWrapper->SetBaud(baud);
        // EXPECT rather than ASSERT, so the wrapper is returned even when Open fails.
        EXPECT_EQ(receiverWrapper->Open(), 0);
        return *receiverWrapper;
    }

    // A value the running simulator holds, read on its own thread.
    template <class Fn>
    auto Simulator(Fn fn)
    {
        // The result type is whatever fn returns for a const simulator; fn runs on the simulator's
        // thread while this thread blocks on the future, so fn must not wait on this thread.
        std::promise<decltype(fn(std::declval<const sim::Simulator&>()))> result;
        m_simulator.Gateway().Inspect([&](const sim::Simulator& s) { result.set_value(fn(s)); });
        return result.get_future().get();
    }

    std::string Control(const std::string& command)
    {
        std::promise<std::string> answer;
        // Blocks until the simulator answers the command on its own thread.
        m_simulator.Gateway().Control(command, [&](const std::string& text) { answer.set_value(text); });
        return answer.get_future().get();
    }

    sim::RunOptions options;
    CDllLoadZComms dll;
    Receiver receiver;
    std::unique_ptr<CZCommsWrapper> receiverWrapper;

    // Asks for the operating mode on the NMEA 2000 stream, then on the NMEA 0183 stream, as the
    // device object does while it knows no stream yet; returns once the simulator has heard both.
    void AskOperatingModeOnBothStreams()
    {
        // The NMEA 2000 stream is asked first, then the NMEA 0183 stream.
        for (stream_t stream : {STREAM_N2K, STREAM_N183}) {
            ASSERT_EQ(receiverWrapper->Command_SetStream(stream), 0);
            ASSERT_EQ(receiverWrapper->Command_GetOperatingMode(), 0);
        }
        // Answered commands plus those heard on the other stream reach 2 once both asks arrived,
        // whichever stream the gateway serves.
        ASSERT_TRUE(WaitFor([&] {
            return Simulator([](const sim::Simulator& s) {
                       return s.Counters().commandsAnswered + s.Counters().commandsOnOtherStream;
                   }) >= 2;
        }));
    }

private:
    testing_support::TemporaryFolder m_folder{"keelsight-e2e"};
    testing_support::ScopedEnvironment m_environment;
    // Declared last, so it is destroyed first; its destructor calls Stop again, which returns at
    // once after the fixture's own Stop.
    SimulatorThread m_simulator;
};

using sim_test::ProgramMessage;

}  // namespace e2e
