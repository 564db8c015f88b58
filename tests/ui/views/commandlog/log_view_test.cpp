/*
 * Runs CLogView on a CNMEAConnDoc built from the doc fixture's services and library, with both
 * clocks fixed, port 7 listed, and a log directory inside a temporary folder. Time moves only
 * through uiThread.Advance, so commands start, time out or are cancelled at points each test
 * chooses. Opening port 0 closes the open port, which empties the list and, with logging on,
 * writes the file. Rows() flattens each row into bar-joined cells, and ReadBytes checks the file
 * byte for byte.
 */
#include "ui/views/commandlog/log_view.h"

#include "link/app/error_texts.h"
#include "link/commands/gateway_requests.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "zcomms_errors.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string ReadBytes(const std::string& path)
{
    // Raw bytes, so the CR LF endings are compared exactly as written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogViewOnADocument : public ui_test::DocFixture {
protected:
    LogViewOnADocument()
    {
        // Local 14:05:09 fills the Time cells; UTC is one hour earlier, and 13:05:09 is what names
        // the file.
        platform::SetLocalNowForTesting([] { return platform::LocalTime{2026, 12, 12, 14, 5, 9, 0, 0}; });
        platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 13, 5, 9, 0}; });
        MakeServices();
        services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        services->m_logDirectory = folder.path().toStdString() + "/logs";
        // The directory is made up front so a close can write into it; one test later replaces it
        // with a file.
        QDir().mkpath(QString::fromStdString(services->m_logDirectory));
        // The document is created only after the services it is made from are set up.
        doc = CNMEAConnDoc::Create(*services, library.get());
        view = std::make_unique<CLogView>(*doc);
        // Called before any test step; the first test expects the log to be shown after this.
        view->OnInitialUpdate();
    }
    ~LogViewOnADocument() override
    {
        // The view was built on *doc, so it is reset before the document.
        view.reset();
        doc.reset();
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const CLogRows& log = view->List().Log().Rows();
        for (std::size_t r = 0; r < log.Count(); ++r) {
            std::string row;
            // Every cell, empty or not, is followed by a bar, so a row whose last two cells are
            // empty ends in "|||".
            for (const std::string& cell : log.Row(r).cells)
                row += cell + "|";
            rows.push_back(row);
        }
        return rows;
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CLogView> view;
};

TEST_F(LogViewOnADocument, TheDocumentsLoggedCommandsFillTheLogAndThePortCloseWritesIt)
{
    ASSERT_TRUE(doc->CommandLog().IsShown());
    doc->OpenPort(7);
    doc->OnFileLogConnectionData();
    ASSERT_TRUE(doc->IsLogging());
    // The pause, then the mode query: it goes unanswered, times out and runs once more.
    uiThread.Advance(100 + 2 * 2100);
    // 100 + 2 × 2100 = 4300 ms have passed, so both timed-out runs have their rows before the free
    // line.
    view->AddLine("Free line", "", "");
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "0|14:05:09|Update Operating Mode|Timeout||",
                          "1|14:05:09|Update Operating Mode|Timeout||",
                          "2|14:05:09|Free line|||",
                      }));

    // A logged command still running when the port closes ends as "Invalid", and the file has it.
    doc->Submit(std::make_unique<COperatingMode>(), true);
    // 200 ms lets the new command start, so it is running, not queued, when the port closes.
    uiThread.Advance(200);
    // Closing the port empties the list and, since logging is on, writes the file.
    doc->OpenPort(0);
    EXPECT_TRUE(Rows().empty());
    const std::string path = services->m_logDirectory + "/COM7 Simulated gate_20261212_130509.txt";
    EXPECT_EQ(view->List().Log().LastFileWritten(), path);
    EXPECT_EQ(ReadBytes(path), "0  14:05:09  Update Operating Mode  Timeout    \r\n"
                               "1  14:05:09  Update Operating Mode  Timeout    \r\n"
                               "2  14:05:09  Free line      \r\n"
                               "3  14:05:09  Update Operating Mode  Invalid    \r\n");
}

// Returns 0 for any argument and does nothing else, so the only reply the request gets is the
// decode event fired below.
int SentToGateway(int) { return 0; }

// The gateway refuses a request with a code: the run's row says "Failed" and gives that reason.
TEST_F(LogViewOnADocument, ARequestTheGatewayRefusesFailsWithTheGatewaysReason)
{
    // Puts SentToGateway into the library's table for the port P codes command.
    library->ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_GetPortPCodes] = reinterpret_cast<ZCommsProc>(SentToGateway);
    doc->Submit(std::make_unique<CPortPCodeRequest>(PortPCodeRequest_e::GetPortPCode), true);
    uiThread.Advance(100);
    ASSERT_EQ(Rows().size(), 1u);
    sDecodeArray_u8 refusal{};
    refusal.header.replyId = ZCOMMS_ID_PORT_P_CODES;
    refusal.header.error = ERR_COMMS_DATA_OUT_OF_RANGE;
    // A reply with an error code in its header is the refusal.
    ui_test::Link(*doc).m_device.m_decodeEvents.PortPCodes.Fire(refusal);
    // The Error cell holds FormatErrorCode's text for that code.
    EXPECT_EQ(Rows().front(), "0|14:05:09|Get Port P Code|Failed|" + FormatErrorCode(ERR_COMMS_DATA_OUT_OF_RANGE) + "|");
}

TEST_F(LogViewOnADocument, ALogFolderThatNoLongerTakesFilesKeepsTheRowsSaysSoAndEndsLogging)
{
    doc->OpenPort(7);
    doc->OnFileLogConnectionData();
    ASSERT_TRUE(doc->IsLogging());
    view->AddLine("Free line", "", "");
    // The folder goes and a file takes its name: not even the superuser can write into it.
    ASSERT_TRUE(QDir(QString::fromStdString(services->m_logDirectory)).removeRecursively());
    // Creates an empty file under the directory's old name, so writing into that path fails.
    std::ofstream(services->m_logDirectory) << "";

    // The answer is set before the close, because the close raises the message.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OpenPort(0);
    // The rows stay, and the queued mode query ends as Cancelled.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "0|14:05:09|Free line|||",
                          "1|14:05:09|Update Operating Mode|Cancelled||",
                      }));
    // No file was written, so no path is recorded.
    EXPECT_EQ(view->List().Log().LastFileWritten(), "");
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + services->m_logDirectory +
                  "/COM7 Simulated gate_20261212_130509.txt cannot be written: Not a directory. Its rows stay in "
                  "the list, and connection-data logging is now off.");
    EXPECT_FALSE(doc->IsLogging());
    EXPECT_EQ(doc->PaneLoggingText(), "");
}

TEST_F(LogViewOnADocument, ALoggedCommandCancelledBeforeItRanHasARowSayingSoAndTheFileHasIt)
{
    doc->OpenPort(7);
    doc->OnFileLogConnectionData();
    doc->Submit(std::make_unique<COperatingMode>(OPERATING_MODE_TRANSFER_NORMAL), true);
    // The pause runs; the mode query and the mode change wait behind it when the port closes.
    uiThread.Advance(60);
    ASSERT_EQ(doc->QueuedCommands().size(), 2u);
    doc->OpenPort(0);
    // Commands cancelled before they ran read Cancelled, whereas a command still running at the
    // close reads Invalid.
    EXPECT_EQ(ReadBytes(view->List().Log().LastFileWritten()), "0  14:05:09  Update Operating Mode  Cancelled    \r\n"
                                                         "1  14:05:09  Change Operating Mode  Cancelled    \r\n");
}

TEST_F(LogViewOnADocument, WithoutConnectionDataLoggingNoFileIsWrittenAndTheListStillEmpties)
{
    doc->OpenPort(7);
    // 300 ms is past the 100 ms pause, so the mode query has made its row.
    uiThread.Advance(300);
    ASSERT_FALSE(Rows().empty());
    doc->OpenPort(0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(view->List().Log().LastFileWritten(), "");
    EXPECT_TRUE(QDir(QString::fromStdString(services->m_logDirectory)).isEmpty());
}

TEST_F(LogViewOnADocument, ADetachedLogIsNoLongerAskedForObserversNorHearsThePort)
{
    view->Detach();
    EXPECT_FALSE(doc->CommandLog().IsShown());
    doc->Submit(std::make_unique<COperatingMode>(), true);
    ASSERT_FALSE(doc->QueuedCommands().empty());
    // The queued command carries no observers, so nothing about it reaches the log.
    EXPECT_TRUE(doc->QueuedCommands().back()->m_observers.empty());
    doc->CancelQueue();
    view->AddLine("kept", "", "");
    doc->OpenPort(7);
    doc->OpenPort(0);
    // Only "kept" remains: the open and close of the port neither cleared the list nor added a
    // row.
    EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
