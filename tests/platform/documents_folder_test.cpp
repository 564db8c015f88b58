/*
 * Checks how DocumentsFolder picks and makes the user's documents folder from the user-dirs file,
 * the HOME variable and a test override, and how DefaultToDocumentsFolder fills only an empty path
 * from it. Each fixture test runs inside a FakeSerialTree, which points XDG_CONFIG_HOME and HOME
 * into a temporary folder, so WriteUserDirs writes where the code under test reads. The last test
 * checks that UtcNow can be fixed by a test function and then given back to the real clock.
 */
#include "platform/documents_folder.h"
#include "platform/utc_clock.h"
#include "tests/platform/fake_serial_tree.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class Documents : public ::testing::Test {
protected:
    // The given line follows a comment and a desktop entry, so the documents entry has to be
    // picked out by its key among other lines.
    void WriteUserDirs(const std::string& line)
    {
        fs::create_directories(tree.root + "/config");
        std::ofstream(tree.root + "/config/user-dirs.dirs") << "# user dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                           << line << "\n";
    }

    // tree must be declared before home, because members are initialized in declaration order and
    // home reads tree.root.
    testing_support::FakeSerialTree tree;
    std::string home = tree.root + "/home";
};

TEST_F(Documents, XdgDocumentsFolderIsCreatedWhenMissing)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    // $HOME in the file is replaced by the HOME the tree set, and the folder that did not exist
    // yet is made.
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Dokumente");
    EXPECT_TRUE(fs::is_directory(home + "/Dokumente"));
}

TEST_F(Documents, AbsoluteXdgFolderIsTaken)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"" + tree.root + "/papers\"");
    EXPECT_EQ(platform::DocumentsFolder(), tree.root + "/papers");
}

TEST_F(Documents, WithoutXdgEntryItIsDocumentsInTheHomeFolder)
{
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
    EXPECT_TRUE(fs::is_directory(home + "/Documents"));
}

TEST_F(Documents, UserDirsAreReadFromTheConfigurationHomeARelativeXdgConfigHomeDoesNotName)
{
    testing_support::ScopedEnvironment environment;
    // A relative XDG_CONFIG_HOME is passed over, so the file under HOME/.config is read. The
    // working folder is set to tree.root, where "config" would resolve to the file holding the
    // wrong entry.
    environment.Set("XDG_CONFIG_HOME", "config");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"");
    const testing_support::ScopedWorkingFolder startedIn(tree.root);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Papiere");
}

TEST_F(Documents, XdgFolderSetToHomeMeansTheDefault)
{
    // A value that leaves nothing after the home folder counts as no entry, so the default
    // Documents is used.
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/\"");
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
}

TEST_F(Documents, FolderThatCannotBeMadeGivesNoneAndSaysWhy)
{
    // A regular file at the default path makes creating the folder fail; the reason given starts
    // with the path and " cannot be made: ".
    std::ofstream(home + "/Documents") << "a file in the way";
    EXPECT_EQ(platform::DocumentsFolder(), "");
    std::string whyNone;
    EXPECT_EQ(platform::DocumentsFolder(&whyNone), "");
    EXPECT_TRUE(whyNone.starts_with(home + "/Documents cannot be made: ")) << whyNone;
}

// The documents folder follows the rule of the configuration home: with no absolute HOME there is
// none, and nothing is derived from a home that is not absolute, so nothing lands under the folder
// the program was started in.
TEST_F(Documents, IsNoneWithoutAnAbsoluteHomeAndNothingIsMadeWhereTheProgramStarted)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"");
    const fs::path startedIn = tree.root + "/started-in";
    fs::create_directory(startedIn);
    const testing_support::ScopedWorkingFolder working(startedIn);
    testing_support::ScopedEnvironment environment;
    const std::optional<std::string> notSet;
    const struct {
        const char* name;
        std::optional<std::string> home;
        std::string expected;  // empty: none
    } cases[] = {
        {"absolute", home, home + "/Papers"},
        {"not set", notSet, ""},
        {"empty", "", ""},
        {"relative", "rel/home", ""},
        {"the working folder", ".", ""},
        {"a tilde", "~", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.home)
            environment.Set("HOME", *c.home);
        else
            environment.Unset("HOME");
        // Starts non-empty so the test sees it cleared on success and set to kNoHomeFolder when
        // there is no answer.
        std::string whyNone = "not yet said";
        EXPECT_EQ(platform::DocumentsFolder(&whyNone), c.expected);
        EXPECT_EQ(whyNone, c.expected.empty() ? platform::kNoHomeFolder : "");
        std::string logDirectory;
        // Returns true only when it could fill the empty string, and then fills it with the same
        // folder DocumentsFolder gave.
        EXPECT_EQ(platform::DefaultToDocumentsFolder(logDirectory), !c.expected.empty());
        EXPECT_EQ(logDirectory, c.expected);
        // Checked after every case, so a HOME of ".", "rel/home" or "~" must not have made Papers
        // below the working folder.
        EXPECT_TRUE(fs::is_empty(startedIn)) << "something was made in the folder the program was started in";
    }
}

TEST_F(Documents, TestsCanFixTheAnswer)
{
    // The override is returned as it stands; passing std::nullopt gives back the folder worked out
    // from the environment.
    platform::SetDocumentsFolderForTesting("/fixed");
    EXPECT_EQ(platform::DocumentsFolder(), "/fixed");
    platform::SetDocumentsFolderForTesting(std::nullopt);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
}

TEST_F(Documents, OnlyAnEmptyFolderDefaultsToTheDocumentsFolder)
{
    std::string chosen = "/chosen";
    // A path that is already set is kept and counts as success.
    EXPECT_TRUE(platform::DefaultToDocumentsFolder(chosen));
    EXPECT_EQ(chosen, "/chosen");

    std::string empty;
    EXPECT_TRUE(platform::DefaultToDocumentsFolder(empty));
    EXPECT_EQ(empty, home + "/Documents");

    // An empty override stands for no documents folder, so the empty string stays empty and false
    // is returned. The override is cleared at the end so later tests see the real answer.
    platform::SetDocumentsFolderForTesting("");
    std::string none;
    EXPECT_FALSE(platform::DefaultToDocumentsFolder(none));
    EXPECT_EQ(none, "");
    platform::SetDocumentsFolderForTesting(std::nullopt);
}

TEST(UtcClock, TestsCanFixTheTimeAndGiveTheRealOneBack)
{
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2024, 3, 7, 9, 15, 2, 500}; });
    EXPECT_EQ(platform::UtcNow().year, 2024);
    EXPECT_EQ(platform::UtcNow().second, 2);
    // Passing nullptr gives back the real clock, whose fields are then checked only for plausible
    // ranges.
    platform::SetUtcNowForTesting(nullptr);
    const platform::UtcTime now = platform::UtcNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
