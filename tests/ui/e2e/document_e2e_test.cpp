// The program's start, document and frames over the real communications library and the gateway
// simulator on a pseudo-terminal, linked as COM200 in a ports folder of the test's own. The
// user-interface thread is the virtual one, moved on as real time passes, so the simulator's
// answers arrive as they would in the program.
#include "tests/support/full_disk.h"
#include "tests/ui/support/simulator_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/status_panes.h"
#include "ui/frame/tabbed_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

using testing::ElementsAre;

namespace {

using DocumentEndToEnd = ui_test::SimulatorFixture;
constexpr int kPort = 200;

// The message begins with the start given, then says that the command log's rows went to a file,
// which holds them.
void ExpectRowsKept(const QString& message, const QString& start)
{
    const QString head = start + " The command log's rows are in ";
    ASSERT_TRUE(message.startsWith(head) && message.endsWith(".txt.")) << message.toStdString();
    QFile rows(message.mid(head.size()).chopped(1));
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly)) << rows.fileName().toStdString();
    EXPECT_TRUE(rows.readAll().contains("  Update Operating Mode  ")) << rows.fileName().toStdString();
}

TEST_F(DocumentEndToEnd, OpeningTheSimulatorsPortSwitchesItsModeThenAsksForTheBusAndTheSamePortIsBusyForASecondConnection)
{
    ASSERT_EQ(dll.State(), 0);
    ASSERT_TRUE(app->m_portList.HasPort(kPort));
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnDoc& doc = *main.ActiveDocument();

    std::vector<std::string> started;
    boost::function<int()> onStarted = [&] {
        started.push_back(doc.RunningTaskName());
        return 0;
    };
    ui_test::Link(doc).m_controller.m_task.m_events.Started.Connect(&onStarted);
    std::vector<int> reported;
    boost::function<int(OperatingMode_e)> onMode = [&](OperatingMode_e mode) {
        reported.push_back(mode);
        return 0;
    };
    doc.Events().OperatingModeReceived.Connect(&onMode);

    doc.OpenPort(kPort);
    ASSERT_TRUE(doc.IsPortOpen());
    const std::string description = app->m_portList.ports.at(kPort).description;
    EXPECT_EQ(doc.GetTitle(), QString::fromStdString("COM200: " + description));
    EXPECT_EQ(app->m_connFrames[0]->windowTitle(), doc.GetTitle());
    ASSERT_EQ(doc.QueuedCommands().size(), 2u);  // the pause, then the mode query

    // The devices' own claims may queue their requests before the gateway's report arrives, so
    // the policy's tasks are picked out of all that ran.
    const std::vector<std::string> policy = {"Update Operating Mode", "Change Operating Mode", "Update CAN Name",
                                             "Requesting Address Claim Info"};
    const auto policyTasks = [&] {
        std::vector<std::string> seen;
        for (const std::string& name : started)
            if (std::find(policy.begin(), policy.end(), name) != policy.end())
                seen.push_back(name);
        return seen;
    };
    ASSERT_TRUE(Pump([&] { return policyTasks().size() >= policy.size() && doc.Bus().nodes.size() >= 3; }));
    EXPECT_EQ(policyTasks(), policy);
    EXPECT_THAT(reported, ElementsAre(OPERATING_MODE_TRANSFER_NORMAL, OPERATING_MODE_TRANSFER_RECEIVE_ALL));
    EXPECT_EQ(doc.OperatingMode(), OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    EXPECT_THAT(app->m_connFrames[0]->Pane(ui::Column::Left).TabLabels(),
                ElementsAre("Data View", "Network View", "Hardware Config"));
    EXPECT_TRUE(Pump([&] { return !doc.N2KMessages().entries.empty(); }));
    main.UpdateCommandUI();
    EXPECT_TRUE(main.Action(ui::ID_TRANSFER_RECEIVE_ALL)->isChecked());

    CNMEAConnFrame* second = app->OnFileNewConnection();
    ASSERT_NE(second, nullptr);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    second->GetDocument().OpenPort(kPort);
    EXPECT_THAT(prompts.MessageTexts(), ElementsAre("COM port 200 already open. Please select a different port."));
    EXPECT_EQ(second->GetDocument().GetTitle(), "NMEA Connection");
    EXPECT_FALSE(second->GetDocument().IsPortOpen());
    EXPECT_TRUE(doc.IsPortOpen());

    ui_test::Link(doc).m_controller.m_task.m_events.Started.Disconnect(&onStarted);
    doc.Events().OperatingModeReceived.Disconnect(&onMode);
}

TEST_F(DocumentEndToEnd, AConnectionDataLogOnAFullDiskIsSaidOnceAndLoggingGoesOffEverywhere)
{
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    CNMEAConnDoc& doc = *main.ActiveDocument();
    doc.OpenPort(kPort);
    ASSERT_TRUE(doc.IsPortOpen());
    doc.OnFileLogConnectionData();
    ASSERT_TRUE(doc.IsLogging());
    ASSERT_TRUE(Pump([&] { return main.m_statusPanes->Text(ui::ID_PANE_LOGGING) == "Logging"; }));
    const QDir logs(QString::fromStdString(app->LogDirectory()));
    const QStringList files = logs.entryList({"*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << logs.path().toStdString();
    const QString file = logs.filePath(files.front());
    ASSERT_EQ(testing_support::FillTheDiskUnder(file.toStdString()), 1);

    // The simulator's traffic goes on filling the log.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ASSERT_TRUE(Pump([&] { return !prompts.MessageTexts().empty(); }));
    EXPECT_THAT(prompts.MessageTexts(),
                ElementsAre("The connection-data log " + file +
                            " cannot be written: No space left on device. Connection-data logging is now off."));
    EXPECT_FALSE(doc.IsLogging());
    ASSERT_TRUE(Pump([&] { return main.m_statusPanes->Text(ui::ID_PANE_LOGGING).isEmpty(); }));
    EXPECT_FALSE(main.Action(ui::ID_FILE_LOG_CONNECTION_DATA)->isChecked());

    // The port's close keeps the command log's rows gathered while the log ran, and says where.
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc.OpenPort(0);
    uiThread.RunPending();
    ASSERT_EQ(prompts.MessageTexts().size(), 2u);
    ExpectRowsKept(prompts.MessageTexts().back(),
                   "Connection-data logging stopped when " + file + " could not be written: No space left on device.");
}

// The log's file that appeared in the folder since `before` was listed.
QString NewLog(const QDir& folder, const QStringList& before)
{
    for (const QString& name : folder.entryList({"*.log"}, QDir::Files))
        if (!before.contains(name))
            return folder.filePath(name);
    return {};
}

TEST_F(DocumentEndToEnd, ALogThatAFullDiskRefusesAtACloseIsSaidWhereTheCloseIsAsked)
{
    const struct {
        const char* name;
        std::function<void(CNMEAConnFrame&)> close;
    } cases[] = {
        {"the port box emptied", [](CNMEAConnFrame& frame) { frame.GetDocument().OpenPort(0); }},
        {"the window closed", [](CNMEAConnFrame& frame) { frame.close(); }},
        {"the program's exit",
         [&](CNMEAConnFrame&) {
             prompts.AnswerLastWish(ui::LastWishAnswer{});
             app->MainFrame()->close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        MakeApp(&dll);
        ASSERT_TRUE(app->InitInstance());
        CNMEAConnFrame& frame = *app->m_connFrames.front();
        CNMEAConnDoc& doc = frame.GetDocument();
        doc.OpenPort(kPort);
        ASSERT_TRUE(doc.IsPortOpen());
        const QDir logs(QString::fromStdString(app->LogDirectory()));
        const QStringList before = logs.entryList({"*.log"}, QDir::Files);
        doc.OnFileLogConnectionData();
        ASSERT_TRUE(doc.IsLogging());
        const QString file = NewLog(logs, before);
        ASSERT_FALSE(file.isEmpty());
        // The log's rows hold the mode query's.
        ASSERT_TRUE(Pump([&] { return doc.CommandLog().Rows().Count() > 0; }));
        ASSERT_EQ(testing_support::FillTheDiskUnder(file.toStdString()), 1);

        // At once, before the port's line of the log could reach the disk at any other time.
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        const qsizetype said = prompts.MessageTexts().size();
        c.close(frame);
        // The close keeps the rows; one message says the failure and where they are, once the close
        // is done.
        ASSERT_EQ(prompts.MessageTexts().size(), said + 1);
        ExpectRowsKept(prompts.MessageTexts()[said],
                       "The connection-data log " + file +
                           " cannot be written: No space left on device. Connection-data logging is now off.");
        uiThread.RunPending();
        EXPECT_EQ(prompts.MessageTexts().size(), said + 1) << "said twice";
    }
}

}  // namespace
