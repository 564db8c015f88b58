// A home of the test program's own, for its whole run: HOME names a fresh temporary folder and
// XDG_CONFIG_HOME its .config from before the first test until the program ends, when the folder
// goes with whatever the tests left in it. So no test reads or writes the user's home: a port scan's
// port map and its lock, a settings file, Qt's file-dialog state all land here. The other XDG homes
// and the ports folder's variable are unset, so that they too follow this home; a test that wants
// other homes sets them with ScopedEnvironment, which gives these back after it.
#pragma once

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace testing_support {

class PrivateHome {
public:
    // The start of the home folder's name, before mkdtemp's letters.
    static constexpr const char* kPrefix = "keelsight-home";

    // Throws when the folder cannot be made.
    PrivateHome() : m_folder(kPrefix)
    {
        std::filesystem::create_directories(m_folder.Path() + "/.config");
        m_environment.Set("HOME", m_folder.Path());
        m_environment.Set("XDG_CONFIG_HOME", m_folder.Path() + "/.config");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "KEELSIGHT_PORTS_DIR"})
            m_environment.Unset(name);
    }

    const std::string& Path() const { return m_folder.Path(); }

private:
    // Declared first, so the environment is given back before the folder goes.
    TemporaryFolder m_folder;
    ScopedEnvironment m_environment;
};

// Makes the home a test program's main keeps for its run, before anything reads HOME; false, said
// on the standard error, when it cannot be made, and the program then runs no test.
inline bool MakePrivateHome(std::optional<PrivateHome>& home)
{
    try {
        home.emplace();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The tests need a home of their own and none could be made: %s\n", e.what());
        return false;
    }
}

// What a test program's main holds: HOME names a folder made for this run, not the user's home the
// password database names, and the configuration home is inside it.
inline void ExpectAHomeOfItsOwn()
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        EXPECT_STRNE(home, user->pw_dir);
    }
    EXPECT_TRUE(std::filesystem::path(home).filename().string().starts_with(std::string(PrivateHome::kPrefix) + "-"))
        << home;
    EXPECT_TRUE(std::filesystem::is_directory(home)) << home;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(configHome, nullptr);
    EXPECT_EQ(std::string(configHome), std::string(home) + "/.config");
    EXPECT_EQ(std::getenv("KEELSIGHT_PORTS_DIR"), nullptr);
}

}  // namespace testing_support
