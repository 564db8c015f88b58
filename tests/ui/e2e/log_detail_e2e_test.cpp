// The command log and the detailed view against the gateway simulator through the real
// communications library: the rows the opening of the port leaves, the log file its closing
// writes, and a shown message's decode following the traffic.
#include "link/comms/dll_load.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "protocol/n2k_decode.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/e2e/simulator_thread.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"
#include "ui/document/log_file.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/detail/detail_view.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <iterator>

namespace {

// The simulator's terminal appears to the program as COM200, and this number is also the port the
// document opens.
constexpr int kSimulatorPort = 200;

// Reads in binary so the log file's CRLF line ends survive the comparison; a file that cannot be
// opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the application, one document and the detailed and command-log views directly on it, with
// no frames, against a simulator running on its own thread.
class LogAndDetailEndToEnd : public ui_test::AppFixture {
protected:
    LogAndDetailEndToEnd()
    {
        const std::string root = folder.path().toStdString();
        // Points the program's port folder and configuration at the test's temporary folder, so
        // the simulator's terminal is the port found and no user settings are read.
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        // Fixed clocks make the log's time column and its file name predictable; local time is one
        // hour ahead of UTC, so rows show 09:30:00 while the file name carries 083000.
        platform::SetLocalNowForTesting([] { return platform::LocalTime{2026, 12, 12, 9, 30, 0, 0, 0}; });
        platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 8, 30, 0, 0}; });
        sim::RunOptions options;
        options.port = kSimulatorPort;
        options.quiet = true;
        m_simulator.Start(options);

        // The application exists only after the simulator is running, so its port list can hold
        // the simulator's port.
        MakeApp(&m_dll);
        app->m_logDirectory = root + "/logs";
        QDir().mkpath(QString::fromStdString(app->m_logDirectory));
        doc = CNMEAConnDoc::Create(*app, &m_dll);
        EXPECT_NE(doc, nullptr);
        details = new CDetailedView(*doc);
        details->OnInitialUpdate();
        log = new CLogView(*doc);
        log->OnInitialUpdate();
    }

    // Tears down in reverse of construction: the port closes while the views and document still
    // exist, the views go before the document they reference, and the simulator stops last.
    ~LogAndDetailEndToEnd() override
    {
        doc->OpenPort(0);
        delete log;
        delete details;
        doc.reset();
        app.reset();
        m_simulator.Stop();
    }

    // Moves the virtual user-interface thread on as real time passes until the condition holds,
    // returning what the pump reports.
    template <class Condition>
    bool Pump(Condition done)
    {
        return e2e::PumpInRealTime(uiThread, done);
    }

    bool Idle() const
    {
        return doc->RunningCommand() == nullptr && doc->QueuedCommands().empty();
    }

    // "Action: Result", or with " (Error)" when the row has one.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const CLogRows& all = log->List().Log().Rows();
        for (std::size_t r = 0; r < all.Count(); ++r) {
            const auto& cells = all.Row(r).cells;
            std::string row = cells[LogColumnAction] + ": " + cells[LogColumnResult];
            if (!cells[LogColumnError].empty())
                row += " (" + cells[LogColumnError] + ")";
            rows.push_back(row);
        }
        return rows;
    }

    // The fixture owns the document; the views are raw pointers freed in the destructor.
    std::unique_ptr<CNMEAConnDoc> doc;
    CDetailedView* details = nullptr;
    CLogView* log = nullptr;

private:
    testing_support::ScopedEnvironment m_environment;
    e2e::SimulatorThread m_simulator;
    CDllLoadZComms m_dll;
};

}  // namespace

TEST_F(LogAndDetailEndToEnd, TheOpeningsCommandsAreLoggedInOrderAndWrittenAtClose)
{
    // The devices' power-up claims go out before the port opens, so every device is found through
    // the gateway's address-claim request, in the order the devices answer it.
    const uint64_t quiet = uiThread.Now() + 500;
    // Real time must pass before logging starts and the port opens.
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= quiet; }));
    // Logging is on before the opening, so the close at the end writes the gathered rows to a
    // file.
    doc->OnFileLogConnectionData();
    doc->OpenPort(kSimulatorPort);
    const std::vector<std::string> expected = {
        "Update Operating Mode: Passed",
        "Change Operating Mode: Passed",
        "Update CAN Name: Passed",
        "Requesting Address Claim Info: Passed",
        "Update Product Information: Passed",
        "Update Configuration Information: Passed",
        "Update Configuration Information: Passed",
        "Update Configuration Information: Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
        "Update Product Information (remote device): Passed",
        "Update Configuration Information (remote device): Passed",
    };
    // Waits for at least the expected count and an idle queue, printing the rows seen if it times
    // out.
    ASSERT_TRUE(Pump([&] { return Rows().size() >= expected.size() && Idle(); })) << testing::PrintToString(Rows());
    // Nothing further comes once the opening has settled.
    const uint64_t settled = uiThread.Now() + 2500;
    // A further idle stretch lets any extra row appear before the exact comparison below.
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= settled && Idle(); }));
    EXPECT_EQ(Rows(), expected);

    // The bytes are taken before the close, because the close empties the rows; the written file
    // must match them exactly.
    const std::string bytes = SerializeLogRows(log->List().Log().Rows());
    // The first row: index, local time, action and result padded into columns, ended by CRLF.
    EXPECT_EQ(bytes.substr(0, 48), "0  09:30:00  Update Operating Mode  Passed    \r\n");
    doc->OpenPort(0);
    EXPECT_TRUE(Rows().empty());
    const std::string written = log->List().Log().LastFileWritten();
    // The title "COM200: " (the port list knows no description of the simulator's terminal), cleaned.
    EXPECT_EQ(written, app->m_logDirectory + "/COM200 _20261212_083000.txt");
    EXPECT_EQ(ReadBytes(written), bytes);
}

TEST_F(LogAndDetailEndToEnd, AShownMessagesDecodeFollowsTheTraffic)
{
    doc->OpenPort(kSimulatorPort);
    // Gives the index of the heading message in the document's list, or -1 while none has arrived.
    const auto headingEntry = [&]() -> int {
        const auto& entries = doc->N2KMessages().entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].message.pgn == 127250)
                return static_cast<int>(i);
        return -1;
    };
    ASSERT_TRUE(Pump([&] { return headingEntry() >= 0; }));
    const int entry = headingEntry();
    details->ShowN2KMessage(doc->N2KMessages().entries[static_cast<std::size_t>(entry)].message, entry);
    const CDetailTree& tree = details->Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), "NMEA 2000 PGN: 127250 (0x1F112)");
    // The fifth child of the root holds the SID field, which changes between successive heading
    // messages.
    const QString firstSid = root->child(4)->text(0);
    ASSERT_TRUE(firstSid.startsWith("Field 1: SID = "));

    // A changed SID shows the view redraws the shown message as newer traffic replaces it at the
    // same index.
    ASSERT_TRUE(Pump([&] { return root->child(4)->text(0) != firstSid; })) << "the shown decode refreshes";
    // The same root item remains, so the refresh rewrites the tree in place rather than rebuilding
    // it.
    EXPECT_EQ(tree.topLevelItem(0), root);
    const N2KMsg_s& latest = doc->N2KMessages().entries[static_cast<std::size_t>(entry)].message;
    // Decodes the latest message afresh; its lines, converted from Windows-1252, must equal the
    // tree's root and child texts in order.
    CDecodeTreeWriter fresh;
    DecodeN2KToTree(fresh, N2KMsgView_s{latest.timeStamp, latest.pgn, latest.priority, latest.source,
                                        latest.destination, latest.length, 224, latest.data});
    QStringList shown{root->text(0)};
    for (int c = 0; c < root->childCount(); ++c)
        shown << root->child(c)->text(0);
    QStringList expected;
    for (const std::string& line : fresh.Lines())
        expected << ui::FromCp1252(line);
    EXPECT_EQ(shown, expected);
}

TEST_F(LogAndDetailEndToEnd, ATransferModeChangeAsksForTheNAMEAndTheClaimsAndBothPassAtOnce)
{
    doc->OpenPort(kSimulatorPort);
    // Waits until the bus table holds at least seven nodes and nothing is queued or running.
    ASSERT_TRUE(Pump([&] { return Idle() && doc->Bus().nodes.size() >= 7; }));
    const uint64_t settled = uiThread.Now() + 500;
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= settled && Idle(); }));
    const std::size_t before = Rows().size();

    // Every device already holds its address: the answers change nothing in the table.
    doc->OnTransferNormal();
    const uint64_t changed = uiThread.Now();
    // The mode change adds exactly two rows, the CAN name query and the address-claim request.
    ASSERT_TRUE(Pump([&] { return Rows().size() >= before + 2 && Idle(); }));
    // Both finishing quickly shows neither waited for a time-out.
    EXPECT_LT(uiThread.Now() - changed, 1500u) << "no request waited for its time-out";
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end()),
              (std::vector<std::string>{"Update CAN Name: Passed", "Requesting Address Claim Info: Passed"}));
    EXPECT_EQ(doc->OperatingMode(), OPERATING_MODE_TRANSFER_NORMAL);
}
