#include "platform/port_map.h"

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
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_savedConfig = config ? config : "";
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KEELSIGHT_PORTS_DIR");
        if (m_savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
        fs::remove_all(m_folder);
    }

    void StoreMap(const std::string& text)
    {
        fs::create_directories(m_folder + "/config/Zelvane");
        std::ofstream(m_folder + "/config/Zelvane/serial-ports.map") << text;
    }

    std::string m_folder;
    std::string m_savedConfig;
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

TEST_F(PortMap, StoredNumberGivesItsDevice)
{
    StoreMap("# numbers\n2\t/dev/serial/by-id/usb-FTDI_A\n7\t/dev/ttyS0\n");
    EXPECT_EQ(platform::PortDevicePath(2), "/dev/serial/by-id/usb-FTDI_A");
    EXPECT_EQ(platform::PortDevicePath(7), "/dev/ttyS0");
    EXPECT_EQ(platform::PortDevicePath(3), "");
}

TEST_F(PortMap, LinkWinsOverTheStoredNumber)
{
    StoreMap("5\t/dev/ttyUSB0\n");
    fs::create_symlink("/dev/pts/9", m_folder + "/COM5");
    EXPECT_EQ(platform::PortDevicePath(5), "/dev/pts/9");
}

TEST_F(PortMap, DeviceExistsOnlyWhenItsPathDoes)
{
    std::ofstream(m_folder + "/device") << "";
    fs::create_directory(m_folder + "/folder");
    fs::create_symlink(m_folder + "/device", m_folder + "/COM1");
    fs::create_symlink(m_folder + "/gone", m_folder + "/COM2");
    fs::create_symlink(m_folder + "/folder", m_folder + "/COM3");
    EXPECT_TRUE(platform::PortDeviceExists(1));
    EXPECT_FALSE(platform::PortDeviceExists(2));
    EXPECT_FALSE(platform::PortDeviceExists(3));
    EXPECT_FALSE(platform::PortDeviceExists(4));
}

TEST_F(PortMap, PortsFolderListsOnlyProperComNames)
{
    for (const char* name : {"COM1", "COM07", "COM256", "COMx", "com2", "COM255"})
        fs::create_symlink("/dev/null", m_folder + "/" + name);
    const auto links = platform::PortsFolderLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links.at(1), "/dev/null");
    EXPECT_EQ(links.at(255), "/dev/null");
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
