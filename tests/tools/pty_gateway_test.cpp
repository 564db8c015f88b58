/*
 * Runs the simulator behind a real pseudo-terminal and talks to it from the test as the program
 * would. The fixture starts sim::PtyGateway on an io_context driven by its own thread, opens the
 * COM200 link in the ports folder, writes encoded command frames and decodes what comes back with
 * sim_test::Received. A test calls StartGateway before OpenPort; TearDown closes the port first
 * and then stops the gateway through the io thread. The tests check the link's life cycle, when a
 * leftover link counts as stale, restarting after a killed gateway, that a port at the wrong rate
 * hears nothing, a rate change, and control commands reaching the running simulator.
 */
#include "tools/simulator/pty_gateway.h"
#include "tests/support/deadline.h"
#include "tests/support/temporary_folder.h"
#include "tests/tools/sim_test_util.h"
#include "zcomms_records.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using gateway::Command;

using testing_support::kDeadline;

// The simulator on a pseudo-terminal, run on a thread of its own, and the program's end of the line.
class PtyGatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary folder, so port 200 appears there as COM200 without
        // touching other runs.
        options.portsFolder = m_folder.Path();
        options.port = 200;
    }
    void TearDown() override
    {
        ClosePort();
        StopGateway();
    }

    void StartGateway()
    {
        // Construction makes the link and can throw, as the takeover tests show, before any thread
        // exists.
        gateway = std::make_unique<sim::PtyGateway>(io, options, nullptr);
        gateway->Start();
        // run() does not return while m_work holds the context, even with nothing queued.
        m_thread = std::thread([this] { io.run(); });
    }
    void StopGateway()
    {
        // Tests that never started a gateway still reach TearDown.
        if (!gateway)
            return;
        std::promise<void> stopped;
        // Stop is posted to the io thread where the gateway's handlers run; the promise holds the
        // test until it has run.
        boost::asio::post(io, [&] {
            gateway->Stop();
            stopped.set_value();
        });
        stopped.get_future().wait();
        // Only after Stop: dropping the guard and stopping the context lets run() return, so the
        // join ends.
        m_work.reset();
        io.stop();
        m_thread.join();
        gateway.reset();
    }

    void OpenPort(speed_t speed)
    {
        // canonical follows the link to the device; O_NONBLOCK makes reads return at once on an
        // empty line, which Drain relies on, and O_NOCTTY keeps the terminal from becoming the
        // test's controlling terminal.
        m_fd = ::open(fs::canonical(m_folder.Path() + "/COM200").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_fd, 0);
        SetSpeed(speed);
    }
    void SetSpeed(speed_t speed)
    {
        // Raw mode passes bytes unchanged, and input and output speed are set alike; the tests
        // show the simulator hears nothing when this speed differs from its own.
        termios t{};
        ASSERT_EQ(::tcgetattr(m_fd, &t), 0);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ASSERT_EQ(::tcsetattr(m_fd, TCSANOW, &t), 0);
    }
    void ClosePort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    void Send(Command code, std::vector<uint8_t> args = {})
    {
        const auto frame = gateway::EncodeFrame(0x10, gateway::EncodeCommand(0, code, args));
        // The frame must go out in one write; a short write fails the test.
        ASSERT_EQ(::write(m_fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // Reads until the condition holds or the deadline passes.
    bool ReadUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit = kDeadline)
    {
        // done is checked before every read, so an already satisfied condition returns true
        // without touching the line.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            // The poll timeout is what remains of the limit in whole milliseconds; a timeout loops
            // back to recheck the time and give up.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            uint8_t buffer[4096];
            // Zero or an error is ignored; only bytes actually read reach the decoder.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                received.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
        }
        return true;
    }
    // Waits until the running simulator's counters satisfy the condition.
    bool SimulatorReaches(const std::function<bool(const sim::SimulatorCounters&)>& condition)
    {
        // Asks repeatedly until the deadline, yielding between answers.
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            std::promise<bool> result;
            // The callback sets the promise with the condition's result, and get() waits until it
            // has run.
            gateway->Inspect([&](const sim::Simulator& s) { result.set_value(condition(s.Counters())); });
            if (result.get_future().get())
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Everything the line holds now, read without waiting.
    void Drain()
    {
        uint8_t buffer[4096];
        ssize_t n = 0;
        // Ends on 0 or on -1 once the non-blocking descriptor has nothing more.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            received.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
    }
    bool HasReply(uint16_t id) const { return !received.RepliesWithId(id).empty(); }
    const std::string& Folder() const { return m_folder.Path(); }

    sim::RunOptions options;
    boost::asio::io_context io;
    std::unique_ptr<sim::PtyGateway> gateway;
    sim_test::Received received;

private:
    testing_support::TemporaryFolder m_folder{"keelsight-pty"};
    std::thread m_thread;
    // Built from io, which is declared earlier, so the context exists first; StopGateway resets
    // it.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work{io.get_executor()};
    // -1 while no port is open; ClosePort resets it so a second close does nothing.
    int m_fd = -1;
};

TEST_F(PtyGatewayTest, PortAppearsAsComLinkAndGoesAtStop)
{
    StartGateway();
    const std::string link = gateway->LinkPath();
    // The COM link must point at the pseudo-terminal device the gateway opened.
    EXPECT_EQ(fs::read_symlink(link), gateway->DevicePath());
    StopGateway();
    // symlink_status, so even a dangling link would count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(PtyGatewayTest, LinkOfARunningGatewayIsNotTakenOver)
{
    StartGateway();
    // A second gateway on the same port and folder throws while the first holds the link.
    EXPECT_THROW(sim::PtyGateway(io, options, nullptr), std::runtime_error);
}

// A pseudo-terminal whose near end the test holds, as a running simulator holds its own.
class HeldTerminal {
public:
    // Opens a master pseudo-terminal and keeps it open; Path is the slave's name, or empty if any
    // step fails.
    HeldTerminal() : m_fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        char name[128] = {};
        if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0 && ::ptsname_r(m_fd, name, sizeof name) == 0)
            m_path = name;
    }
    ~HeldTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns the descriptor; a copy would close it twice.
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;
    const std::string& Path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};

TEST_F(PtyGatewayTest, LinkLeftBehindIsStaleOnlyWhenNothingElseHoldsItsTarget)
{
    // own stands for the terminal a new gateway just opened, other for one still held elsewhere.
    HeldTerminal own;
    HeldTerminal other;
    ASSERT_FALSE(own.Path().empty());
    ASSERT_FALSE(other.Path().empty());
    const std::string file = Folder() + "/plain-file";
    std::ofstream(file) << "not a line";
    const struct {
        const char* name;
        std::string target;  // empty: a plain file instead of a link
        bool stale;
    } cases[] = {
        {"a link pointing nowhere", Folder() + "/gone", true},
        {"a link to the new gateway's own terminal", own.Path(), true},
        {"a link to a terminal another gateway holds", other.Path(), false},
        {"a link to a plain file", file, false},
        {"a plain file", "", false},
    };
    const std::string link = Folder() + "/COM201";
    for (const auto& c : cases) {
        // Each case replaces the link, since create_symlink fails on an existing path.
        fs::remove(link);
        if (c.target.empty())
            std::ofstream(link) << "COM201";
        else
            fs::create_symlink(c.target, link);
        // Stale when the target is gone or is the caller's own terminal; a terminal held
        // elsewhere, a link to a file, or a plain file are kept.
        EXPECT_EQ(sim::IsStaleLink(link, own.Path()), c.stale) << c.name;
    }
}

TEST_F(PtyGatewayTest, GatewayStartsAgainOnThePortOfOneThatWasKilled)
{
    // The child makes its link and ends without removing it, as under kill -9; its terminal is freed
    // and usually handed to the next gateway.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child builds a gateway, which makes the link, and leaves with _exit, so no destructor
    // removes the link and no test cleanup runs in the child; status 1 reports a constructor
    // failure.
    if (child == 0) {
        try {
            sim::PtyGateway killed(io, options, nullptr);
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The leftover link must still be there for the restart to take it over.
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(Folder() + "/COM200")));
    try {
        StartGateway();
    } catch (const std::exception& e) {
        // In a parallel test run another process may be handed the freed terminal first: the link
        // then rightly points to a live device, and the restart cannot be shown on this port.
        if (!sim::IsStaleLink(Folder() + "/COM200", std::string()))
            GTEST_SKIP() << "the killed gateway's terminal went to another process";
        FAIL() << e.what();
    }
    // The restarted gateway's link points at its own device.
    EXPECT_EQ(fs::read_symlink(gateway->LinkPath()), gateway->DevicePath());
}

TEST_F(PtyGatewayTest, AnswersTheProgramAndSendsTraffic)
{
    StartGateway();
    OpenPort(B115200);
    Send(Command::GetOperatingMode);
    // Waits for both the reply and more than 20 bus messages, so answers and traffic both cross
    // the line.
    ASSERT_TRUE(ReadUntil([&] { return HasReply(ZCOMMS_ID_OPERATING_MODE) && received.n2k.size() > 20; }));
    EXPECT_EQ(received.RepliesWithId(ZCOMMS_ID_OPERATING_MODE)[0].payload, (std::vector<uint8_t>{1, 1}));
    // No frame failed its checksum or was cut short on the way through the terminal.
    EXPECT_EQ(received.Counters().badChecksum + received.Counters().truncated, 0u);
}

TEST_F(PtyGatewayTest, PortOpenedAtAnotherRateHearsNothing)
{
    StartGateway();
    // The test side runs at 9600 while the gateway keeps its own rate.
    OpenPort(B9600);
    Send(Command::GetOperatingMode);
    // Waiting on the simulator's counter shows the bytes arrived and were ignored, not merely
    // delayed.
    ASSERT_TRUE(SimulatorReaches([](const sim::SimulatorCounters& c) { return c.bytesIgnored >= 9; }));
    // Whatever came back is read once; neither a reply nor a decoded message is expected.
    Drain();
    EXPECT_TRUE(received.replies.empty());
    EXPECT_TRUE(received.n2k.empty());
}

TEST_F(PtyGatewayTest, BaudChangeIsFollowedWhenTheProgramReopensAtTheNewRate)
{
    StartGateway();
    OpenPort(B115200);
    Send(Command::SetPortBaudCodes, {2, 5, 8});
    // This reply still comes at 115200; after it the simulator listens at the new rate.
    ASSERT_TRUE(ReadUntil([&] { return HasReply(ZCOMMS_ID_PORT_BAUD_CODES); }));

    // Still at the old rate: a question goes unanswered.
    Drain();
    // Clear empties the lists but leaves the decoder's counters.
    received.Clear();
    Send(Command::GetOperatingMode);
    ASSERT_TRUE(SimulatorReaches([](const sim::SimulatorCounters& c) { return c.bytesIgnored >= 9; }));
    Drain();
    EXPECT_FALSE(HasReply(ZCOMMS_ID_OPERATING_MODE));

    // Reopening applies the new speed to a fresh descriptor.
    ClosePort();
    OpenPort(B230400);
    received.Clear();
    Send(Command::GetOperatingMode);
    // A reply and bus traffic at 230400 show the simulator followed the change.
    ASSERT_TRUE(ReadUntil([&] { return HasReply(ZCOMMS_ID_OPERATING_MODE) && !received.n2k.empty(); }));
}

TEST_F(PtyGatewayTest, ControlCommandsReachTheRunningSimulator)
{
    StartGateway();
    OpenPort(B115200);
    // Traffic first, so the bad-checksum frames fall among running messages.
    ASSERT_TRUE(ReadUntil([&] { return !received.n2k.empty(); }));
    std::promise<std::string> answer;
    // The answer comes through the callback; the future waits for it.
    gateway->Control("badcrc 3", [&](const std::string& text) { answer.set_value(text); });
    EXPECT_EQ(answer.get_future().get(), "the next 3 frames carry a wrong checksum");
    // Exactly three bad checksums, and more than 50 decoded messages show decoding carries on
    // after them.
    ASSERT_TRUE(ReadUntil([&] { return received.Counters().badChecksum == 3 && received.n2k.size() > 50; }));
}

}  // namespace
