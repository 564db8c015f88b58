/*
 * Runs PortList scans over a FakeSerialTree and checks which COM numbers are listed, their
 * descriptions, the scan log, and how the log directory is chosen. The fixture pins the clock so
 * that every scan writes the same log file name, which Log() reads, and its destructor clears the
 * testing hooks. Devices get numbers from by-id links, from the port-map file or from links made
 * with LinkPort. A device left without a number is logged by its tty name and not listed.
 */
#include "link/app/port_list.h"
#include "platform/documents_folder.h"
#include "platform/port_map.h"
#include "platform/utc_clock.h"
#include "tests/platform/fake_serial_tree.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::FakeSerialTree;
using testing_support::ReadFile;

class PortListScan : public ::testing::Test {
protected:
    PortListScan()
    {
        // The fixed time decides the log file name that Log() reads; the milliseconds do not
        // appear in the name.
        platform::SetUtcNowForTesting([] { return platform::UtcTime{2024, 3, 7, 9, 15, 2, 731}; });
        fs::create_directories(logDirectory);
    }
    ~PortListScan() override
    {
        // Clears both hooks so that later tests see the real clock and documents folder.
        platform::SetUtcNowForTesting(nullptr);
        platform::SetDocumentsFolderForTesting(std::nullopt);
    }

    std::string Log() const { return ReadFile(logDirectory + "/comx_20240307_091502.txt"); }

    std::string AddPty(int n)
    {
        // Creates an empty file and links port number n to it. The port is then listed as COM n
        // with an empty description.
        const std::string pty = tree.root + "/pts-" + std::to_string(n);
        std::ofstream(pty) << "";
        tree.LinkPort(n, pty);
        return pty;
    }

    FakeSerialTree tree;
    std::string logDirectory = tree.root + "/logs";
};

TEST_F(PortListScan, ListsEveryNumberedPortWithItsDescriptionAndLogsTheScan)
{
    tree.AddTty({.name = "ttyS0", .type = "4", .driver = "serial8250"});
    tree.AddTty({.name = "ttyUSB0", .udev = {{"ID_MODEL_FROM_DATABASE", "FT232 Serial (UART) IC"}}});
    tree.AddById("usb-FTDI_FT232R_A1-if00-port0", "ttyUSB0");
    AddPty(200);

    // ttyUSB0, which has a by-id link, gets 1 and ttyS0 gets 2. A description comes from the udev
    // model or else from the driver, and the linked file has neither. Every listed port is logged
    // with "(match)" and a CRLF.
    PortList list(logDirectory, tree.roots);
    ASSERT_EQ(list.ports.size(), 3u);
    EXPECT_EQ(list.ports.at(1).name, "COM1");
    EXPECT_EQ(list.ports.at(1).description, "FT232 Serial (UART) IC");
    EXPECT_EQ(list.ports.at(2).name, "COM2");
    EXPECT_EQ(list.ports.at(2).description, "serial8250");
    EXPECT_EQ(list.ports.at(200).name, "COM200");
    EXPECT_EQ(list.ports.at(200).description, "");
    EXPECT_EQ(Log(), "COM1 (match)\r\nCOM2 (match)\r\nCOM200 (match)\r\n");
}

TEST_F(PortListScan, DeviceWithoutANumberIsLoggedWithoutMatchAndDescribesNoPort)
{
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    std::ofstream map(tree.MapFile());
    // Numbers 2 to 255 are all taken by other paths, so ttyACM0 finds no free number. It is logged
    // by its tty name alone and left out of ports.
    map << "1\t" << tree.AddTty({.name = "ttyUSB0", .udev = {{"ID_MODEL", "First"}}}) << "\n";
    for (int n = 2; n <= 255; ++n)
        map << n << "\t/dev/serial/by-id/elsewhere-" << n << "\n";
    map.close();
    tree.AddTty({.name = "ttyACM0", .udev = {{"ID_MODEL", "Second"}}});

    PortList list(logDirectory, tree.roots);
    ASSERT_EQ(list.ports.size(), 1u);
    EXPECT_EQ(list.ports.at(1).description, "First");
    EXPECT_EQ(Log(), "COM1 (match)\r\nttyACM0\r\n");
}

TEST_F(PortListScan, ComputerWithoutSerialPortsGivesAnEmptyListAndAnEmptyLog)
{
    PortList list(logDirectory, tree.roots);
    EXPECT_TRUE(list.ports.empty());
    // The log file is created even when there is nothing to write in it.
    EXPECT_TRUE(fs::exists(logDirectory + "/comx_20240307_091502.txt"));
    EXPECT_EQ(Log(), "");
}

TEST_F(PortListScan, VanishedDeviceLeavesTheListAtTheNextScan)
{
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-adapter", "ttyUSB0");
    PortList list(logDirectory, tree.roots);
    ASSERT_TRUE(list.HasPort(1));

    tree.Unplug("ttyUSB0");
    // The second scan finds nothing and rewrites the same log file, since the pinned clock gives
    // the same name; Enumerate still returns true.
    EXPECT_TRUE(list.Enumerate());
    EXPECT_FALSE(list.HasPort(1));
    EXPECT_EQ(Log(), "");
}

TEST_F(PortListScan, FirstScanWithoutLogDirectoryMakesTheDocumentsFolderTheLogDirectory)
{
    std::string applicationLogDirectory;
    AddPty(3);
    // The empty string is filled in with the documents folder under the fake tree's root, and the
    // log is written there.
    PortList list(applicationLogDirectory, tree.roots);
    const std::string documents = tree.root + "/home/Documents";
    EXPECT_EQ(applicationLogDirectory, documents);
    EXPECT_EQ(ReadFile(documents + "/comx_20240307_091502.txt"), "COM3 (match)\r\n");
}

TEST_F(PortListScan, NoLogDirectoryAndNoDocumentsFolderStillScans)
{
    // An empty documents folder leaves the log directory unset, yet the port is still found.
    platform::SetDocumentsFolderForTesting(std::string());
    std::string applicationLogDirectory;
    AddPty(3);
    PortList list(applicationLogDirectory, tree.roots);
    EXPECT_EQ(applicationLogDirectory, "");
    EXPECT_TRUE(list.HasPort(3));
}

// A relative HOME names no documents folder: the scan's log is not written under the folder the
// program was started in, and the log directory stays unset.
TEST_F(PortListScan, WithARelativeHomeTheFirstScanWritesNoLogWhereTheProgramStarted)
{
    const fs::path startedIn = tree.root + "/started-in";
    fs::create_directory(startedIn);
    const testing_support::ScopedWorkingFolder working(startedIn);
    testing_support::ScopedEnvironment environment;
    environment.Unset("XDG_CONFIG_HOME");
    environment.Set("HOME", "rel/home");
    std::string applicationLogDirectory;
    AddPty(3);
    PortList list(applicationLogDirectory, tree.roots);
    EXPECT_TRUE(list.HasPort(3));
    EXPECT_EQ(applicationLogDirectory, "");
    EXPECT_TRUE(fs::is_empty(startedIn)) << "something was written in the folder the program was started in";
}

TEST_F(PortListScan, UnwritableLogDoesNotStopTheScan)
{
    AddPty(4);
    // A path that names a file cannot hold the log, but the scan lists port 4 anyway.
    std::string notAFolder = tree.root + "/file";
    std::ofstream(notAFolder) << "";
    PortList list(notAFolder, tree.roots);
    EXPECT_TRUE(list.HasPort(4));
}

TEST_F(PortListScan, DevicesThatCannotBeListedGiveFalseButKeepTheProbedPorts)
{
    AddPty(7);
    // With the tty class folder gone, Enumerate returns false. The port linked with AddPty is
    // still listed, and the log is written empty.
    fs::remove_all(tree.roots.sysClassTty);
    PortList list(logDirectory, tree.roots);
    EXPECT_FALSE(list.Enumerate());
    EXPECT_TRUE(list.HasPort(7));
    EXPECT_EQ(Log(), "");
}

TEST_F(PortListScan, HasPortFindsOnlyListedNumbersInRange)
{
    AddPty(1);
    PortList list(logDirectory, tree.roots);
    EXPECT_TRUE(list.HasPort(1));
    // 0, 256, 257 and -255 are out of range, and 2 is in range but unlisted; all of them give
    // false.
    for (int n : {0, 2, 256, 257, -255})
        EXPECT_FALSE(list.HasPort(n)) << n;
}

TEST_F(PortListScan, OffersTheSevenBaudRatesInOrder)
{
    PortList list(logDirectory, tree.roots);
    EXPECT_EQ(list.baudRates, (std::vector<int32_t>{4800, 9600, 19200, 38400, 57600, 115200, 230400}));
    EXPECT_TRUE(list.HasBaud(4800));
    EXPECT_TRUE(list.HasBaud(230400));
    EXPECT_FALSE(list.HasBaud(300));
    EXPECT_FALSE(list.HasBaud(14400));
}

TEST_F(PortListScan, LogTellsWhatWentWrongWithThePortMapAfterTheDevices)
{
    tree.AddTty({.name = "ttyUSB0", .udev = {{"ID_MODEL", "Gateway"}}});
    const std::string adapter = tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB0");
    tree.AddTty({.name = "ttyUSB1"});
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    // Another program holds the map's lock. The pause hook adds up the waits, which total 2 s
    // before the scan stops waiting.
    testing_support::ForeignMapLock foreign(tree.MapFile());
    std::ofstream(tree.MapFile()) << "3\t" << adapter << "\r\n300\t/dev/ttyS0\r\n";
    std::chrono::milliseconds waited{0};
    platform::SetPortMapLockPauseForTesting([&](std::chrono::milliseconds pause) { waited += pause; });

    PortList list(logDirectory, tree.roots);
    platform::SetPortMapLockPauseForTesting(nullptr);
    ASSERT_EQ(list.ports.size(), 1u);
    EXPECT_EQ(list.ports.at(3).description, "Gateway");
    EXPECT_EQ(waited, std::chrono::seconds(2));
    // Device lines come first, then the map problems in the order shown.
    EXPECT_EQ(Log(), "COM3 (match)\r\n"
                     "ttyUSB1\r\n"
                     "serial-ports.map line 2 skipped: the number is not 1 to 255\r\n"
                     "serial-ports.map is locked by another program: after 2 s, new devices get no number and "
                     "nothing is stored\r\n");
}

}  // namespace
