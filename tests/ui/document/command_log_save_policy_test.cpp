// The command-log save policy alone: what each port close does with the rows after what came
// before it (logging, a failed write, a log that ended, a new log, the connection's close), the
// state it leaves, and the words of rows kept elsewhere for each reason.
#include "ui/document/command_log_save_policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// States in failures as their fields.
void PrintTo(const CCommandLogSavePolicy::State& state, std::ostream* os)
{
    *os << "{closing " << state.closing << ", unwritten " << state.unwritten << ", logEnded "
        << (state.logEnded ? "\"" + state.logEnded->toStdString() + "\"" : std::string("none")) << ", errand "
        << static_cast<int>(state.errand) << ", why \"" << state.why.toStdString() << "\"}";
}

namespace {

using Policy = CCommandLogSavePolicy;
using Step = Policy::Step;
using Errand = Policy::Errand;

// The words handed to LogEnded; the expected states keep them as the ended log's reason, and every
// text about an ended log in the later tests begins with them.
const QString kEnded = "Connection-data logging stopped when /logs/x.log could not be written: No space left on device";
// Never passed to the policy: it is the sentence the policy is expected to build from Refused()'s
// path "/logs/x.txt" and reason "Not a directory", so states and texts after a refused write
// compare against it.
const QString kRefused = "The command log /logs/x.txt cannot be written: Not a directory";

// Turns a step into the short words the cases list, so a failing case prints readable steps
// instead of numbers.
std::string Name(Step step)
{
    switch (step) {
    case Step::Drop: return "drop";
    case Step::WriteToLogFolder: return "write";
    case Step::KeepInList: return "keep in list";
    case Step::KeepElsewhere: return "keep elsewhere";
    }
    // Reached only by a value outside the four enumerators shown, which then prints as "?" rather
    // than matching any expected step.
    return "?";
}

// One thing that happens to the policy; a port close and a refused write answer with their step.
using Event = std::function<std::optional<std::string>(Policy&)>;

// Each factory wraps one policy call in an Event; calls with nothing to answer return nullopt, so
// the cases' step lists hold only what port closes and refused writes answered.
Event Started()
{
    return [](Policy& policy) {
        policy.LogStarted();
        return std::nullopt;
    };
}
// With newerLogRuns left false the ended log is owed a file until the port closes; true stands for
// news of a failure arriving while a newer log already runs, which the cases expect to owe
// nothing.
Event Ended(bool newerLogRuns = false)
{
    return [newerLogRuns](Policy& policy) {
        policy.LogEnded(kEnded, newerLogRuns);
        return std::nullopt;
    };
}
// In the cases, closing turns a refused write's answer from keeping the rows in the list to
// keeping them elsewhere, and ends the later question with "lost when the connection closes".
Event Closing()
{
    return [](Policy& policy) {
        policy.ConnectionClosing();
        return std::nullopt;
    };
}
// Captures by value because the returned lambda is called after this function returns; hasRows
// false is a close with no rows gathered, which after an ended log answers drop.
Event PortClosed(bool logging, bool hasRows = true)
{
    return [=](Policy& policy) { return Name(policy.PortClosed(logging, hasRows)); };
}
// Tells the policy a write succeeded; after a write step the expected state has unwritten cleared.
Event Written()
{
    return [](Policy& policy) {
        policy.Written();
        return std::nullopt;
    };
}
// The fixed path and reason make the state's why equal kRefused in every case that uses it.
Event Refused()
{
    return [](Policy& policy) { return Name(policy.LogFolderRefused("/logs/x.txt", "Not a directory")); };
}
// With written false no folder took the rows: without the connection closing they stay owed for
// the next close, with it they are lost and nothing is owed.
Event Kept(bool written)
{
    return [written](Policy& policy) {
        policy.KeptElsewhere(written);
        return std::nullopt;
    };
}

// Builds the expected state with defaults for the trailing fields, so most cases name only closing
// and unwritten; the argument order must match State's field order in the braced return.
Policy::State StateOf(bool closing, bool unwritten, std::optional<QString> logEnded = std::nullopt,
                      Errand errand = Errand::None, QString why = {})
{
    return {closing, unwritten, std::move(logEnded), errand, std::move(why)};
}

TEST(CommandLogSavePolicy, EachPortCloseDoesWithTheRowsWhatCameBeforeItAsks)
{
    // For each case: the events in order, the steps only the answering events give, and the state
    // and owed flag the policy must report after the last event.
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> steps;
        Policy::State state;
        bool owed;
    } cases[] = {
        {"logging on: written in the log folder", {PortClosed(true), Written()}, {"write"}, StateOf(false, false),
         false},
        {"logging off: dropped", {PortClosed(false), Written()}, {"drop"}, StateOf(false, false), false},
        {"the log folder refuses them: they stay in the list", {PortClosed(true), Refused()},
         {"write", "keep in list"}, StateOf(false, true, std::nullopt, Errand::None, kRefused), true},
        {"rows a failed write left are written at the next close, logging off",
         {PortClosed(true), Refused(), PortClosed(false), Written()}, {"write", "keep in list", "write"},
         StateOf(false, false), false},
        {"the connection closing: rows the log folder refuses go elsewhere",
         {Closing(), PortClosed(true), Refused()}, {"write", "keep elsewhere"},
         StateOf(true, false, std::nullopt, Errand::LogFolderRefused, kRefused), false},
        {"the connection closing: without a folder they are lost",
         {Closing(), PortClosed(true), Refused(), Kept(false)}, {"write", "keep elsewhere"}, StateOf(true, false),
         false},
        {"a log that ended: owed a file until the port closes", {Ended()}, {},
         StateOf(false, false, kEnded), true},
        {"a log that ended: its rows go elsewhere at the close", {Ended(), PortClosed(false)}, {"keep elsewhere"},
         StateOf(false, false, std::nullopt, Errand::LogEnded, kEnded), false},
        {"a log that ended: without a folder they wait for the next close",
         {Ended(), PortClosed(false), Kept(false)}, {"keep elsewhere"}, StateOf(false, true), true},
        {"a log that ended: a folder found for them", {Ended(), PortClosed(false), Kept(true)},
         {"keep elsewhere"}, StateOf(false, false), false},
        {"a log that ended, the connection closing: without a folder they are lost",
         {Ended(), Closing(), PortClosed(false), Kept(false)}, {"keep elsewhere"}, StateOf(true, false), false},
        {"a log that ended with no rows gathered: nothing to keep", {Ended(), PortClosed(false, false)}, {"drop"},
         StateOf(false, false), false},
        {"a log that ended, rows a failed write left: they go elsewhere",
         {PortClosed(true), Refused(), Ended(), PortClosed(false), Kept(true)},
         {"write", "keep in list", "keep elsewhere"}, StateOf(false, false), false},
        {"a new log after one that ended: the end is over", {Ended(), Started()}, {}, StateOf(false, false),
         false},
        {"a new log after one that ended, stopped by the user: dropped", {Ended(), Started(), PortClosed(false)},
         {"drop"}, StateOf(false, false), false},
        {"a new log after one that ended, running at the close: written in the log folder",
         {Ended(), Started(), PortClosed(true)}, {"write"}, StateOf(false, false), false},
        {"news of an ended log while a newer one runs: nothing owed", {Ended(true)}, {}, StateOf(false, false),
         false},
        {"a new log keeps rows a failed write left owed", {PortClosed(true), Refused(), Started()},
         {"write", "keep in list"}, StateOf(false, true, std::nullopt, Errand::None, kRefused), true},
    };
    // A fresh Policy per case, so no state carries from one case into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Policy policy;
        std::vector<std::string> steps;
        for (const Event& event : c.events)
            if (const std::optional<std::string> step = event(policy))
                steps.push_back(*step);
        EXPECT_EQ(steps, c.steps);
        // Compared with State's equality; on a mismatch gtest prints both sides through the
        // PrintTo above.
        EXPECT_EQ(policy.Now(), c.state);
        EXPECT_EQ(policy.RowsOwed(), c.owed);
    }
}

// The question asked when no folder takes the rows ends by what happens without one: waiting in
// the list until the next port close, or lost when the connection closes.
TEST(CommandLogSavePolicy, RowsKeptElsewhereAreToldOfByTheirReasonAndByWhetherTheyCanWaitInTheList)
{
    const std::string documents = "/home/u/Documents";
    const QString refusedLine = "The command log /home/u/Documents/x.txt cannot be written: Permission denied";
    const struct {
        const char* name;
        std::vector<Event> events;  // up to the errand
        // An empty string stands for having no documents folder, which the fourth case expects to
        // skip that folder and say so in the question.
        std::string documents;      // the documents folder, empty for none
        // In the second case the documents folder given is "/logs", the log folder itself, so the
        // policy does not try it again and the question has no "nor can" clause.
        bool triesDocuments;
        QString kept;      // the rows written to the documents folder
        QString question;  // the documents folder refused them too, when tried
    } cases[] = {
        {"the log folder refused them at the connection's close", {Closing(), PortClosed(true), Refused()},
         documents, true, kRefused + ". Its rows are in /home/u/Documents/x.txt instead.",
         kRefused + ", nor can /home/u/Documents/x.txt: Permission denied. Choose another folder for its rows? "
                    "Without one they are lost when the connection closes."},
        {"the log folder, being the documents folder, refused them", {Closing(), PortClosed(true), Refused()},
         "/logs", false, {},
         kRefused + ". Choose another folder for its rows? Without one they are lost when the connection closes."},
        {"a log that ended", {Ended(), PortClosed(false)}, documents, true,
         kEnded + ". The command log's rows are in /home/u/Documents/x.txt.",
         kEnded + ". " + refusedLine +
             ". Choose another folder for its rows? Without one they stay in the list until the port closes again."},
        {"a log that ended, no documents folder", {Ended(), PortClosed(false)}, "", false, {},
         kEnded + ". The command log has no documents folder to go to. Choose another folder for its rows? Without "
                  "one they stay in the list until the port closes again."},
        {"a log that ended, the connection closing", {Ended(), Closing(), PortClosed(false)}, documents, true,
         kEnded + ". The command log's rows are in /home/u/Documents/x.txt.",
         kEnded + ". " + refusedLine +
             ". Choose another folder for its rows? Without one they are lost when the connection closes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Policy policy;
        for (const Event& event : c.events)
            event(policy);
        // An ASSERT here ends the whole test at the first case whose answer differs, since the
        // texts that follow depend on whether the folder was tried.
        ASSERT_EQ(policy.TriesDocumentsFolder(c.documents, "/logs"), c.triesDocuments);
        // Only a tried folder has a kept text and a refusal to report; the refusal is recorded
        // before the question so the question can name both files.
        if (c.triesDocuments) {
            EXPECT_EQ(policy.KeptText("/home/u/Documents/x.txt"), c.kept);
            policy.DocumentsFolderRefused("/home/u/Documents/x.txt", "Permission denied");
        }
        EXPECT_EQ(policy.ChooseFolderText(), c.question);
        // A chosen folder that refuses them too is named in the next question.
        policy.ChosenFolderRefused("/chosen/x.txt", "Not a directory");
        EXPECT_TRUE(policy.ChooseFolderText().startsWith(
            "The command log /chosen/x.txt cannot be written: Not a directory. Choose another folder for its rows? "));
    }
}

// A log failure met at the very close that keeps the rows elsewhere is said by the errand's message
// alone, in the failure's own words; the failure of another file leaves the errand's words as they are.
TEST(CommandLogSavePolicy, ALogFailureNotYetSaidBeginsTheWordsOfTheRowsOfTheLogThatEnded)
{
    // The failure as the document says it, ending in a period; told is the same words without that
    // final period, since the policy joins its sentences with ". " itself.
    const QString failure = "The connection-data log /logs/x.log cannot be written: No space left on device. "
                            "Connection-data logging is now off.";
    const QString told = "The connection-data log /logs/x.log cannot be written: No space left on device. "
                         "Connection-data logging is now off";
    // tells says whether the policy takes the failure's words as its own opening: expected only
    // where the errand is a log that ended.
    const struct {
        const char* name;
        std::vector<Event> events;  // up to the errand
        bool tells;
        QString kept;
        QString question;
    } cases[] = {
        {"a log that ended", {Ended(), PortClosed(false)}, true,
         told + ". The command log's rows are in /home/u/Documents/x.txt.",
         told + ". The command log /home/u/Documents/x.txt cannot be written: Permission denied. Choose another "
                "folder for its rows? Without one they stay in the list until the port closes again."},
        {"a log that ended, the connection closing", {Ended(), Closing(), PortClosed(false)}, true,
         told + ". The command log's rows are in /home/u/Documents/x.txt.",
         told + ". The command log /home/u/Documents/x.txt cannot be written: Permission denied. Choose another "
                "folder for its rows? Without one they are lost when the connection closes."},
        {"the log folder refused them at the connection's close", {Closing(), PortClosed(true), Refused()}, false,
         kRefused + ". Its rows are in /home/u/Documents/x.txt instead.",
         kRefused + ", nor can /home/u/Documents/x.txt: Permission denied. Choose another folder for its rows? "
                    "Without one they are lost when the connection closes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Policy policy;
        for (const Event& event : c.events)
            event(policy);
        // For the refused log folder the failure is not taken, so that case's texts still begin
        // with kRefused rather than the failure's words.
        EXPECT_EQ(policy.TellsLogFailure(failure), c.tells);
        // Every case here ends with rows kept elsewhere and a documents folder distinct from
        // "/logs", so the folder must be tried before the texts can be checked.
        ASSERT_TRUE(policy.TriesDocumentsFolder("/home/u/Documents", "/logs"));
        EXPECT_EQ(policy.KeptText("/home/u/Documents/x.txt"), c.kept);
        policy.DocumentsFolderRefused("/home/u/Documents/x.txt", "Permission denied");
        EXPECT_EQ(policy.ChooseFolderText(), c.question);
    }
}

TEST(CommandLogSavePolicy, RowsThatStayInTheListAreToldSoAndThatLoggingIsOff)
{
    Policy policy;
    // With logging on the close answers a write; the refusal that follows, without the connection
    // closing, leaves the rows in the list.
    policy.PortClosed(true, true);
    ASSERT_EQ(policy.LogFolderRefused("/logs/x.txt", "Not a directory"), Step::KeepInList);
    // The list text joins the refusal's sentence to the news that the rows stay and that
    // connection-data logging is off.
    EXPECT_EQ(policy.KeptInListText(),
              kRefused + ". Its rows stay in the list, and connection-data logging is now off.");
}

}  // namespace
