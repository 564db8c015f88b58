#include "platform/documents_folder.h"
#include "platform/utc_clock.h"
#include "tests/platform/fake_serial_tree.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class Documents : public ::testing::Test {
protected:
    void WriteUserDirs(const std::string& line)
    {
        fs::create_directories(tree.root + "/config");
        std::ofstream(tree.root + "/config/user-dirs.dirs") << "# user dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                           << line << "\n";
    }

    testing_support::FakeSerialTree tree;
    std::string home = tree.root + "/home";
};

TEST_F(Documents, XdgDocumentsFolderIsCreatedWhenMissing)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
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
    environment.Set("XDG_CONFIG_HOME", "config");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"");
    const testing_support::ScopedWorkingFolder startedIn(tree.root);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Papiere");
}

TEST_F(Documents, XdgFolderSetToHomeMeansTheDefault)
{
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/\"");
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
}

TEST_F(Documents, FolderThatCannotBeMadeGivesNone)
{
    std::ofstream(home + "/Documents") << "a file in the way";
    EXPECT_EQ(platform::DocumentsFolder(), "");
}

TEST_F(Documents, TestsCanFixTheAnswer)
{
    platform::SetDocumentsFolderForTesting("/fixed");
    EXPECT_EQ(platform::DocumentsFolder(), "/fixed");
    platform::SetDocumentsFolderForTesting(std::nullopt);
    EXPECT_EQ(platform::DocumentsFolder(), home + "/Documents");
}

TEST_F(Documents, OnlyAnEmptyFolderDefaultsToTheDocumentsFolder)
{
    std::string chosen = "/chosen";
    EXPECT_TRUE(platform::DefaultToDocumentsFolder(chosen));
    EXPECT_EQ(chosen, "/chosen");

    std::string empty;
    EXPECT_TRUE(platform::DefaultToDocumentsFolder(empty));
    EXPECT_EQ(empty, home + "/Documents");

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
    platform::SetUtcNowForTesting(nullptr);
    const platform::UtcTime now = platform::UtcNow();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

}  // namespace
