#include "port_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

class PortMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/keelsight-ports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        setenv("KEELSIGHT_PORTS_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KEELSIGHT_PORTS_DIR");
        fs::remove_all(m_folder);
    }

    std::string m_folder;
};

TEST_F(PortMap, LinkNamedComNGivesNumberNToItsTarget)
{
    fs::create_symlink("/dev/pts/7", m_folder + "/COM12");
    EXPECT_EQ(platform::PortDevicePath(12), "/dev/pts/7");
    EXPECT_EQ(platform::PortDevicePath(1), "");
}

TEST_F(PortMap, RelativeTargetIsTakenFromThePortsFolder)
{
    fs::create_symlink("devices/ttyFAKE", m_folder + "/COM3");
    EXPECT_EQ(platform::PortDevicePath(3), m_folder + "/devices/ttyFAKE");
}

TEST_F(PortMap, EntryThatIsNotALinkIsItsOwnDevice)
{
    std::ofstream(m_folder + "/COM255") << "";
    EXPECT_EQ(platform::PortDevicePath(255), m_folder + "/COM255");
}

TEST_F(PortMap, DanglingLinkStillNamesItsDevice)
{
    fs::create_symlink("/dev/keelsight-gone", m_folder + "/COM4");
    EXPECT_EQ(platform::PortDevicePath(4), "/dev/keelsight-gone");
}

TEST_F(PortMap, NumbersOutsideOneTo255HaveNoDevice)
{
    fs::create_symlink("/dev/null", m_folder + "/COM0");
    fs::create_symlink("/dev/null", m_folder + "/COM256");
    EXPECT_EQ(platform::PortDevicePath(0), "");
    EXPECT_EQ(platform::PortDevicePath(256), "");
    EXPECT_EQ(platform::PortDevicePath(-1), "");
}

TEST_F(PortMap, WithoutTheVariableThePortsFolderIsInTheUsersConfigFolder)
{
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return std::pair<bool, std::string>(v != nullptr, v ? v : "");
    };
    const auto restore = [](const char* name, const std::pair<bool, std::string>& v) {
        if (v.first)
            setenv(name, v.second.c_str(), 1);
        else
            unsetenv(name);
    };
    const auto home = saved("HOME");
    const auto xdg = saved("XDG_CONFIG_HOME");
    unsetenv("KEELSIGHT_PORTS_DIR");
    setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
    EXPECT_EQ(platform::PortsFolder(), "/home/u/.cfg/Zelvane/ports");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::PortsFolder(), "/home/u/.config/Zelvane/ports");
    restore("HOME", home);
    restore("XDG_CONFIG_HOME", xdg);
}

}  // namespace
