// Where a connection's command-log rows go when their file cannot be written: while the
// connection lives they stay in the list until a port close can write them; when the connection
// closes they go to the documents folder, or to a folder the user chooses, and the message says
// where, or that they are lost.
#include "link/commands/controller.h"
#include "platform/documents_folder.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/fake_library.h"
#include "ui/document/conn_doc.h"
#include "zcomms_errors.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kName[] = "/COM7 Simulated gate_20261212_130509.txt";
constexpr char kRows[] = "0  14:05:09  Free line      \r\n"
                         "1  14:05:09  Update Operating Mode  Cancelled    \r\n";

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder gone with a file in its place: not even the superuser can write into it.
void Break(const std::string& folder)
{
    QDir(QString::fromStdString(folder)).removeRecursively();
    std::ofstream(folder) << "";
}

class CommandLogSave : public ui_test::DocFixture {
protected:
    CommandLogSave()
    {
        platform::SetLocalNowForTesting([] { return platform::LocalTime{2026, 12, 12, 14, 5, 9, 0, 0}; });
        platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 13, 5, 9, 0}; });
        MakeServices();
        services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        logs = root + "/logs";
        documents = root + "/Documents";
        services->m_logDirectory = logs;
        QDir().mkpath(QString::fromStdString(logs));
    }
    ~CommandLogSave() override { doc.reset(); }

    // A connection shown with its log, logging, one free row in the log and its mode query queued.
    void Open()
    {
        doc = CNMEAConnDoc::Create(*services, library.get());
        doc->CommandLog().SetShown(true);
        doc->OpenPort(7);
        doc->OnFileLogConnectionData();
        ASSERT_TRUE(doc->IsLogging());
        doc->CommandLog().AddLine("Free line", "", "");
    }

    std::size_t Rows() const { return doc->CommandLog().Rows().Count(); }

    // The library tells, on its own thread, that the connection-data log's file could not be
    // written for want of room, and the document hears of it.
    void FailLogFromTheLibrary()
    {
        ui_test::FakeLibraryState& fake = ui_test::FakeLibrary();
        fake.logState = {};
        fake.logState.failure = ERR_COMMS_LOG_FILE_ERROR;
        fake.logState.osError = ENOSPC;
        std::snprintf(fake.logState.path, sizeof fake.logState.path, "%s", Log().c_str());
        std::snprintf(fake.logState.reason, sizeof fake.logState.reason, "%s", std::strerror(ENOSPC));
        std::thread([&] { fake.logFailureCallback(fake.logFailureContext, ERR_COMMS_LOG_FILE_ERROR); }).join();
        uiThread.RunPending();
    }
    std::string Log() const { return logs + "/COM7 Simulated gate_20261212_130509.log"; }
    // What the document says when the library tells of that failure.
    std::string SaidAtOnce() const
    {
        return "The connection-data log " + Log() + " cannot be written: " + std::strerror(ENOSPC) +
               ". Connection-data logging is now off.";
    }

    const std::string root = folder.path().toStdString();
    std::string logs;
    std::string documents;
    std::unique_ptr<CNMEAConnDoc> doc;
};

TEST_F(CommandLogSave, AtTheConnectionsCloseRowsTheLogFolderRefusesGoToTheDocumentsFolderAndTheMessageSaysWhere)
{
    Open();
    Break(logs);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OnCloseDocument();
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + logs + kName + " cannot be written: Not a directory. Its rows are in " + documents +
                  kName + " instead.");
    EXPECT_EQ(ReadBytes(documents + kName), kRows);
    EXPECT_EQ(Rows(), 0u);
}

TEST_F(CommandLogSave, WhenTheDocumentsFolderRefusesThemTooTheUserChoosesAFolderOrIsToldTheyAreLost)
{
    const std::string refusing = root + "/a file/Documents";
    std::ofstream(root + "/a file") << "";
    platform::SetDocumentsFolderForTesting(refusing);
    const std::string chosen = root + "/chosen";
    QDir().mkpath(QString::fromStdString(chosen));
    const std::string question = "The command log " + logs + kName + " cannot be written: Not a directory, nor can " +
                                 refusing + kName +
                                 ": Not a directory. Choose another folder for its rows? Without one they are lost "
                                 "when the connection closes.";
    const std::string again = "The command log " + root + "/a file" + kName +
                              " cannot be written: Not a directory. Choose another folder for its rows? Without one "
                              "they are lost when the connection closes.";
    const std::string written = "The command log's rows are in " + chosen + kName + ".";
    const struct {
        const char* name;
        std::vector<std::optional<std::string>> folders;  // the folders chosen, one for each Yes
        std::vector<std::string> messages;
        bool kept;
    } cases[] = {
        {"a folder that takes them", {chosen}, {question, written}, true},
        {"a folder that refuses them, then one that takes them", {root + "/a file", chosen},
         {question, again, written}, true},
        {"no other folder", {}, {question}, false},
        {"the chooser cancelled", {std::nullopt}, {question}, false},
    };
    for (const auto& c : cases) {
        QDir(QString::fromStdString(chosen)).removeRecursively();
        QDir().mkpath(QString::fromStdString(chosen));
        QDir().mkpath(QString::fromStdString(logs));
        Open();
        Break(logs);
        const qsizetype before = prompts.MessageTexts().size();
        for (const std::optional<std::string>& folder : c.folders) {
            prompts.AnswerMessage(ui::PromptAnswer::Yes);
            prompts.AnswerFolder(folder ? std::optional<QString>(QString::fromStdString(*folder)) : std::nullopt);
        }
        if (c.kept)
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
        else if (c.folders.empty())
            prompts.AnswerMessage(ui::PromptAnswer::No);
        doc->OnCloseDocument();
        std::vector<std::string> shown;
        for (qsizetype i = before; i < prompts.MessageTexts().size(); ++i)
            shown.push_back(prompts.MessageTexts()[i].toStdString());
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_EQ(ReadBytes(chosen + kName), c.kept ? kRows : "") << c.name;
        doc.reset();
        std::remove(logs.c_str());
    }
}

TEST_F(CommandLogSave, RowsAFailedWriteLeftInTheListAreWrittenAtTheNextCloseThoughLoggingIsOff)
{
    Open();
    Break(logs);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OpenPort(0);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + logs + kName +
                  " cannot be written: Not a directory. Its rows stay in the list, and connection-data logging is "
                  "now off.");
    ASSERT_FALSE(doc->IsLogging());
    ASSERT_EQ(Rows(), 2u);

    // The folder can take files again: the next port close writes the rows there.
    std::remove(logs.c_str());
    QDir().mkpath(QString::fromStdString(logs));
    doc->OpenPort(7);
    doc->OpenPort(0);
    EXPECT_EQ(ReadBytes(logs + kName), std::string(kRows) + "2  14:05:09  Update Operating Mode  Cancelled    \r\n");
    EXPECT_EQ(Rows(), 0u);
    EXPECT_EQ(prompts.MessageTexts().size(), 1);
}

TEST_F(CommandLogSave, RowsAFailedWriteLeftGoToTheDocumentsFolderWhenTheConnectionClosesWithItsPortClosed)
{
    Open();
    Break(logs);
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OpenPort(0);
    ASSERT_EQ(Rows(), 2u);
    // The port close titled the connection "NOT SELECTED".
    const std::string name = "/NOT SELECTED_20261212_130509.txt";
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    doc->OnCloseDocument();
    ASSERT_EQ(prompts.MessageTexts().size(), 2);
    EXPECT_EQ(prompts.MessageTexts().back().toStdString(),
              "The command log " + logs + name + " cannot be written: Not a directory. Its rows are in " + documents +
                  name + " instead.");
    EXPECT_EQ(ReadBytes(documents + name), kRows);
}

TEST_F(CommandLogSave, RowsGatheredWhileALogRanThatAFullDiskEndedAreKeptAtThePortsCloseAndTheMessageSaysWhere)
{
    ui_test::FakeLibraryState& fake = ui_test::FakeLibrary();
    const std::string stopped = "Connection-data logging stopped when " + Log() + " could not be written: " +
                                std::strerror(ENOSPC) + ".";
    const std::string refusing = root + "/a file/Documents";
    const std::string chosen = root + "/chosen";
    const std::string question = " The command log " + refusing + kName +
                                 " cannot be written: Not a directory. Choose another folder for its rows? Without "
                                 "one they stay in the list until the port closes again.";
    const std::string inChosen = "The command log's rows are in " + chosen + kName + ".";
    const struct {
        const char* name;
        bool failsAtClose;  // else the library told of it on its own thread before
        bool documentsRefuse;
        bool closing;  // the window closed, else the port box emptied
        // After the failure's own, when the library told of it before the close; a failure met at
        // the close is said by the first of them.
        std::vector<std::string> messages;
        std::string file;
    } cases[] = {
        {"the port closed after the log failed", false, false, false,
         {stopped + " The command log's rows are in " + documents + kName + "."}, documents + kName},
        {"the window closed after the log failed", false, false, true,
         {stopped + " The command log's rows are in " + documents + kName + "."}, documents + kName},
        {"the log failed at the port's close", true, false, false,
         {SaidAtOnce() + " The command log's rows are in " + documents + kName + "."}, documents + kName},
        {"the log failed at the window's close", true, false, true,
         {SaidAtOnce() + " The command log's rows are in " + documents + kName + "."}, documents + kName},
        {"the documents folder refuses them too", false, true, false,
         {stopped + question, inChosen}, chosen + kName},
        {"the log failed at the port's close, the documents folder refusing them too", true, true, false,
         {SaidAtOnce() + question, inChosen}, chosen + kName},
    };
    std::ofstream(root + "/a file") << "";
    QDir().mkpath(QString::fromStdString(chosen));
    QDir().mkpath(QString::fromStdString(documents));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(documents + kName));
        QFile::remove(QString::fromStdString(chosen + kName));
        platform::SetDocumentsFolderForTesting(c.documentsRefuse ? refusing : documents);
        doc.reset();  // the fake library holds one failure callback
        Open();
        const qsizetype before = prompts.MessageTexts().size();
        if (c.failsAtClose) {
            fake.logFailsAtClose = true;
        } else {
            prompts.AnswerMessage(ui::PromptAnswer::Ok);
            FailLogFromTheLibrary();
            ASSERT_FALSE(doc->IsLogging());
        }
        // Room is made on the disk; then the close.
        if (c.documentsRefuse) {
            prompts.AnswerMessage(ui::PromptAnswer::Yes);
            prompts.AnswerFolder(QString::fromStdString(chosen));
        }
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        if (c.closing)
            doc->OnCloseDocument();
        else
            doc->OpenPort(0);
        std::vector<std::string> shown;
        for (qsizetype i = before; i < prompts.MessageTexts().size(); ++i)
            shown.push_back(prompts.MessageTexts()[i].toStdString());
        // A failure met at the close itself is said once, with what the close did with the rows.
        std::vector<std::string> expected = c.messages;
        if (!c.failsAtClose)
            expected.insert(expected.begin(), SaidAtOnce());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(ReadBytes(c.file), kRows);
        EXPECT_EQ(Rows(), 0u);
    }
}

// A log that a full disk ended is over once a new log starts: a normal stop of the new one drops
// the rows at the close, as any normal stop does, and nothing tells of the old failure again.
TEST_F(CommandLogSave, ANewLogStartedAfterAFailedOneIsStoppedAsAnyLogAndTheOldFailureIsNotSaidAgain)
{
    const struct {
        const char* name;
        bool newLogRuns;  // at the close, else stopped by the user before it
        bool closing;     // the window closed, else the port box emptied
        bool written;     // the rows go to the log folder, else nowhere
    } cases[] = {
        {"the new log stopped, then the port closed", false, false, false},
        {"the new log stopped, then the window closed", false, true, false},
        {"the new log running at the port's close", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QString::fromStdString(documents)).removeRecursively();
        QDir().mkpath(QString::fromStdString(documents));
        QDir(QString::fromStdString(logs)).removeRecursively();
        QDir().mkpath(QString::fromStdString(logs));
        doc.reset();  // the fake library holds one failure callback
        Open();
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        FailLogFromTheLibrary();
        ASSERT_EQ(prompts.MessageTexts().back().toStdString(), SaidAtOnce());
        const qsizetype said = prompts.MessageTexts().size();

        doc->OnFileLogConnectionData();
        ASSERT_TRUE(doc->IsLogging());
        if (!c.newLogRuns)
            doc->OnFileLogConnectionData();
        if (c.closing)
            doc->OnCloseDocument();
        else
            doc->OpenPort(0);
        EXPECT_EQ(prompts.MessageTexts().size(), said) << prompts.MessageTexts().back().toStdString();
        EXPECT_EQ(QDir(QString::fromStdString(documents)).entryList(QDir::Files).join(", ").toStdString(), "");
        EXPECT_EQ(QDir(QString::fromStdString(logs)).entryList({"*.txt"}, QDir::Files).size(), c.written ? 1 : 0);
        EXPECT_EQ(ReadBytes(logs + kName), c.written ? kRows : "");
        EXPECT_EQ(Rows(), 0u);
    }
}

// A message box runs the event loop, and with it the command queue's tick. A log failure met at a
// close is said once that close is done (Closed fired, the closed port's commands cancelled, and a
// reopen that follows it done too), so none of those commands starts against the closed port while
// the message shows: the one waiting its turn is "Cancelled" in the rows' file.
TEST_F(CommandLogSave, ALogFailureMetAtACloseIsSaidOnceTheCloseIsDoneAndThePortsCommandsAreCancelled)
{
    services->m_portList.ports[8] = PortInfo{"COM8", "Another gateway"};
    const struct {
        const char* name;
        std::function<void(CNMEAConnDoc&)> close;
        bool reopens;
    } cases[] = {
        {"the empty entry of the port box", [](CNMEAConnDoc& d) { d.OpenPort(0); }, false},
        {"another port in the port box", [](CNMEAConnDoc& d) { d.OpenPort(8); }, true},
        {"a rate change", [](CNMEAConnDoc& d) { d.SetBaudRate(9600); }, true},
        {"a rate the gateway moved to", [](CNMEAConnDoc& d) { d.FollowBaudRate(9600); }, true},
        {"the window closed", [](CNMEAConnDoc& d) { d.OnCloseDocument(); }, false},
    };
    const QString failure = QString::fromStdString(SaidAtOnce());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(documents + kName));
        doc.reset();  // the fake library holds one failure callback
        Open();
        ScopedConnections follow;
        bool closed = false;
        follow.Connect(doc->Events().PortClosed, [&] {
            closed = true;
            return 0;
        });
        struct {
            bool shown = false;
            bool closed = false;
            bool portOpen = false;
        } seen;
        prompts.WhileMessagesShow([&](const QString& text) {
            if (!text.startsWith(failure))
                return;
            seen = {true, closed, doc->IsPortOpen()};
            uiThread.Advance(5 * kTaskTimeoutMs);
        });
        ui_test::FakeLibrary().logFailsAtClose = true;
        const qsizetype before = prompts.MessageTexts().size();
        prompts.AnswerMessage(ui::PromptAnswer::Ok);  // with where the close kept the command log's rows
        c.close(*doc);
        prompts.WhileMessagesShow(nullptr);

        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.closed) << "said before the close was told";
        EXPECT_EQ(seen.portOpen, c.reopens) << "said inside the move to another port or rate";
        EXPECT_EQ(ReadBytes(documents + kName), kRows);
        // Whatever names the log that failed.
        const QString log = QString::fromStdString(Log());
        const QStringList said = prompts.MessageTexts().mid(before);
        EXPECT_EQ(std::ranges::count_if(said, [&](const QString& text) { return text.contains(log); }), 1)
            << said.join("\n").toStdString();
        uiThread.RunPending();
        EXPECT_EQ(prompts.MessageTexts().size(), before + 1);
    }
}

}  // namespace
