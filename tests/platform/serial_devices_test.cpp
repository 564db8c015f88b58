/*
 * Tests how serial devices are found in a fake device tree, how they are described, and how each
 * is given a lasting COM number through the port number map file. DiscoverSerialDevices lists the
 * devices in a fixed order of kinds. ScanSerialPorts turns them into PresentPort entries whose
 * number and portName come from the map, and stores numbers it assigns. PortNumberMap loads,
 * assigns and saves the map on its own. Many tests write the map by hand first, sometimes damaged,
 * and the locked-map tests hold its lock with a foreign lock while a pause hook counts waits
 * instead of sleeping.
 */
#include "platform/port_map.h"
#include "platform/serial_devices.h"
#include "tests/platform/fake_serial_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::FakeSerialTree;
using testing_support::FakeTty;
using testing_support::ReadFile;

// Gives the port names in the order the scan returned them, so a single comparison checks both
// numbers and order.
std::vector<std::string> Names(const std::vector<platform::PresentPort>& ports)
{
    std::vector<std::string> names;
    for (const auto& port : ports)
        names.push_back(port.portName);
    return names;
}

class SerialPorts : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT because the helper returns a value; on failure it gives an empty
    // list, so the caller's checks fail instead of reading an empty optional.
    std::vector<platform::PresentPort> Scan()
    {
        auto ports = platform::ScanSerialPorts(tree.roots);
        EXPECT_TRUE(ports.has_value());
        return ports.value_or(std::vector<platform::PresentPort>{});
    }

    FakeSerialTree tree;
};

// The expected order is by-id identities first, then ttyS, then ttyUSB, then ttyACM nodes; ttyUSB1
// is listed once, under its by-id path and not under its node.
TEST_F(SerialPorts, ByIdIdentitiesComeFirstThenUartsUsbAndAcm)
{
    tree.AddTty({.name = "ttyACM0"});
    tree.AddTty({.name = "ttyUSB1"});
    tree.AddTty({.name = "ttyS1", .type = "4"});
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-FTDI_FT232R_A10K1-if00-port0", "ttyUSB1");

    const auto devices = platform::DiscoverSerialDevices(tree.roots);
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 4u);
    EXPECT_EQ((*devices)[0].identity, tree.roots.dev + "/serial/by-id/usb-FTDI_FT232R_A10K1-if00-port0");
    EXPECT_EQ((*devices)[0].kernelName, "ttyUSB1");
    EXPECT_EQ((*devices)[1].identity, tree.roots.dev + "/ttyS1");
    EXPECT_EQ((*devices)[2].identity, tree.roots.dev + "/ttyUSB0");
    EXPECT_EQ((*devices)[3].identity, tree.roots.dev + "/ttyACM0");
}

// Of these five, only ttyS0 has hardware behind it and type 4 and matches the name pattern, so it
// alone is kept.
TEST_F(SerialPorts, UartNodesWithoutHardwareAreLeftOut)
{
    tree.AddTty({.name = "ttyS0", .type = "4"});
    tree.AddTty({.name = "ttyS1", .type = "0"});
    tree.AddTty({.name = "ttyS2", .hardware = false, .type = "4"});
    tree.AddTty({.name = "tty5", .type = "4"});
    tree.AddTty({.name = "ttySAC0"});

    const auto devices = platform::DiscoverSerialDevices(tree.roots);
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].kernelName, "ttyS0");
}

// Without the kernel's tty folder, both calls give an empty optional and not an empty list.
TEST_F(SerialPorts, DevicesCannotBeListedWithoutTheKernelsTtyFolder)
{
    fs::remove_all(tree.roots.sysClassTty);
    EXPECT_FALSE(platform::DiscoverSerialDevices(tree.roots));
    EXPECT_FALSE(platform::ScanSerialPorts(tree.roots));
}

// name becomes the suffix of the generated test name.
struct DescriptionCase {
    const char* name;
    FakeTty tty;
    const char* expected;
};

class Description : public ::testing::TestWithParam<DescriptionCase> {};

// A fresh tree per case, so no device from another case can supply the description.
TEST_P(Description, ComesFromTheBestSourceThereIs)
{
    FakeSerialTree tree;
    tree.AddTty(GetParam().tty);
    EXPECT_EQ(platform::SerialDeviceDescription(tree.roots, GetParam().tty.name), GetParam().expected);
}

// The cases rank the sources: the udev database model, then the udev model with underscores turned
// to blanks, then the USB product string, then the driver name, and otherwise an empty
// description. The last three cases check how the text is re-encoded and which characters are
// dropped or replaced.
INSTANTIATE_TEST_SUITE_P(
    Sources, Description,
    ::testing::Values(
        DescriptionCase{"UdevDatabaseModelFirst",
                        {.name = "ttyUSB0", .driver = "ftdi_sio", .product = "FT232R USB UART",
                         .udev = {{"ID_MODEL", "FT232R_USB_UART"}, {"ID_MODEL_FROM_DATABASE", "FT232 Serial (UART) IC"}}},
                        "FT232 Serial (UART) IC"},
        DescriptionCase{"UdevModelWithBlanksForUnderscores",
                        {.name = "ttyUSB0", .driver = "ftdi_sio", .udev = {{"ID_MODEL", "NMEA_2000_Gateway"}}},
                        "NMEA 2000 Gateway"},
        DescriptionCase{"UsbProductWithoutUdev", {.name = "ttyACM0", .driver = "cdc_acm", .product = "Gateway USB"},
                        "Gateway USB"},
        DescriptionCase{"DriverNameLast", {.name = "ttyS0", .type = "4", .driver = "serial8250"}, "serial8250"},
        DescriptionCase{"NothingToRead", {.name = "ttyS0", .type = "4"}, ""},
        DescriptionCase{"Utf8BecomesWindows1252",
                        {.name = "ttyUSB0", .udev = {{"ID_MODEL_FROM_DATABASE", "Ger\xC3\xA4t \xE2\x82\xAC 5\xC2\xB0"}}},
                        "Ger\xE4t \x80 5\xB0"},
        DescriptionCase{"CharactersWithoutAWindows1252ByteBecomeQuestionMarks",
                        {.name = "ttyUSB0", .udev = {{"ID_MODEL_FROM_DATABASE", "A\xE4\xB8\xADZ\xFF"}}},
                        "A?Z?"},
        DescriptionCase{"ControlCharactersGoAndC1ControlsBecomeQuestionMarks",
                        {.name = "ttyUSB0", .udev = {{"ID_MODEL_FROM_DATABASE", "A\tB\xC2\x81" "C\xC2\x9D" "D\x7F"}}},
                        "AB?C?D"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no source of description the port is still listed, with an empty description.
TEST_F(SerialPorts, DeviceWithoutDescriptionStillAppears)
{
    tree.AddTty({.name = "ttyS0", .type = "4"});
    const auto ports = Scan();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].portName, "COM1");
    EXPECT_EQ(ports[0].description, "");
}

// By-id identities come first, so the adapter gets COM1 and ttyS0 gets COM2.
TEST_F(SerialPorts, NumbersStayTheSameAcrossRuns)
{
    tree.AddTty({.name = "ttyS0", .type = "4"});
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB0");
    EXPECT_EQ(Names(Scan()), (std::vector<std::string>{"COM1", "COM2"}));
    const std::string stored = ReadFile(tree.MapFile());

    // Next run: the adapter now sits in another USB socket and is ttyUSB3.
    tree.Unplug("ttyUSB0");
    tree.AddTty({.name = "ttyUSB3"});
    tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB3");
    // The adapter keeps COM1 on ttyUSB3 because its number is tied to its by-id identity and not
    // to the kernel node.
    EXPECT_EQ(Names(Scan()), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(platform::PortDevicePath(1), tree.roots.dev + "/serial/by-id/usb-Zelvane_Gateway_42-if00");
    // A byte-for-byte identical map shows that the second scan stored nothing new.
    EXPECT_EQ(ReadFile(tree.MapFile()), stored);
}

TEST_F(SerialPorts, NewDeviceTakesTheLowestFreeNumber)
{
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    // Numbers 1 and 3 are taken by absent devices, so the new device gets 2, the lowest free
    // number.
    std::ofstream(tree.MapFile()) << "1\t/dev/serial/by-id/one\n3\t/dev/serial/by-id/three\n";
    tree.AddTty({.name = "ttyUSB0"});
    const auto ports = Scan();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].portName, "COM2");
}

// A number stays reserved for its identity while that device is unplugged, and the device gets it
// back when it returns, even on another node.
TEST_F(SerialPorts, NumberOfAnUnpluggedDeviceIsNotGivenToAnother)
{
    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-first", "ttyUSB0");
    EXPECT_EQ(Names(Scan()), std::vector<std::string>{"COM1"});
    tree.Unplug("ttyUSB0");
    // Once the device is unplugged, port 1 counts as absent even though its map entry stays.
    EXPECT_FALSE(platform::PortDeviceExists(1));

    tree.AddTty({.name = "ttyUSB0"});
    tree.AddById("usb-second", "ttyUSB0");
    EXPECT_EQ(Names(Scan()), std::vector<std::string>{"COM2"});

    tree.AddTty({.name = "ttyUSB1"});
    tree.AddById("usb-first", "ttyUSB1");
    EXPECT_EQ(Names(Scan()), (std::vector<std::string>{"COM1", "COM2"}));
}

// Link 1 points at a real file and link 2 at a missing one. The dangling link is not listed but
// still holds 2, so the new device gets 3.
TEST_F(SerialPorts, PortsFolderLinkIsPresentAndKeepsItsNumberFromNewDevices)
{
    const std::string pty = tree.root + "/pts-7";
    std::ofstream(pty) << "";
    tree.LinkPort(1, pty);
    tree.LinkPort(2, tree.root + "/gone");
    tree.AddTty({.name = "ttyUSB0", .udev = {{"ID_MODEL", "Adapter"}}});

    const auto ports = Scan();
    EXPECT_EQ(Names(ports), (std::vector<std::string>{"COM1", "COM3"}));
    EXPECT_EQ(ports[1].description, "Adapter");
    EXPECT_EQ(platform::PortDevicePath(1), pty);
}

// Once a link takes number 1, the device that had it in the map is listed by its kernel name
// instead.
TEST_F(SerialPorts, DeviceWhoseNumberALinkTookShowsItsKernelName)
{
    tree.AddTty({.name = "ttyUSB0"});
    EXPECT_EQ(Names(Scan()), std::vector<std::string>{"COM1"});
    const std::string pty = tree.root + "/pts-3";
    std::ofstream(pty) << "";
    tree.LinkPort(1, pty);
    EXPECT_EQ(Names(Scan()), (std::vector<std::string>{"COM1", "ttyUSB0"}));
}

// The linked port is the second entry and carries the description read from the device its link
// points at.
TEST_F(SerialPorts, LinkedDeviceTakesTheDescriptionOfItsTarget)
{
    const std::string node = tree.AddTty({.name = "ttyUSB0", .udev = {{"ID_MODEL", "Gateway"}}});
    tree.LinkPort(9, node);
    const auto ports = Scan();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[1].portName, "COM9");
    EXPECT_EQ(ports[1].description, "Gateway");
}

// The map holds every number from 1 to 255, so the new device gets number 0 and is listed under
// its kernel name.
TEST_F(SerialPorts, DeviceBeyondThe255thHasNoNumber)
{
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    std::ofstream map(tree.MapFile());
    for (int n = 1; n <= 255; ++n)
        map << n << "\t/dev/serial/by-id/dev" << n << "\n";
    map.close();
    tree.AddTty({.name = "ttyACM4"});
    const auto ports = Scan();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].number, 0);
    EXPECT_EQ(ports[0].portName, "ttyACM4");
}

class DamagedMapFile : public ::testing::TestWithParam<const char*> {};

// Each parameter is a map whose only line is refused, so Load gives an empty map. The scan then
// numbers the new device 1 and saves a map holding that entry alone.
TEST_P(DamagedMapFile, WhoseOnlyLineCannotBeReadGivesAFreshMap)
{
    FakeSerialTree tree;
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    std::ofstream(tree.MapFile(), std::ios::binary) << GetParam();
    EXPECT_TRUE(platform::PortNumberMap::Load(tree.MapFile()).Entries().empty());

    tree.AddTty({.name = "ttyUSB0"});
    const auto ports = platform::ScanSerialPorts(tree.roots);
    ASSERT_TRUE(ports);
    EXPECT_EQ(Names(*ports), std::vector<std::string>{"COM1"});
    const auto reread = platform::PortNumberMap::Load(tree.MapFile());
    ASSERT_EQ(reread.Entries().size(), 1u);
    // Without a by-id link, the identity stored is the node path under the tree's dev root.
    EXPECT_EQ(reread.IdentityOf(1), tree.roots.dev + "/ttyUSB0");
}

// Faults are a blank in place of the tab, a non-number, numbers outside 1 to 255, an empty
// identity, digits followed by letters, and bytes that are not text.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedMapFile,
                         ::testing::Values("5 /dev/ttyS0\n", "x\t/dev/ttyS0\n", "0\t/dev/ttyS0\n", "256\t/dev/ttyS0\n",
                                           "2\t\n", "7abc\t/dev/ttyS0\n", "\x01\x02\xFF\xFE garbage"));

// A map a person has edited, or another program has written: every line that can be read holds.
struct DamageCase {
    const char* name;
    const char* lineEnd;
    const char* badLine;
};

// gtest uses this overload to print a parameter, so failure messages show only the case name.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class MapWithDamage : public ::testing::TestWithParam<DamageCase> {};

// The adapter keeps 3, and 1 stays with the absent identity, so ttyACM0 takes 2. The map must then
// hold all four numbers, the absent device's and 7 included.
TEST_P(MapWithDamage, KeepsEveryStoredNumberThroughAScan)
{
    FakeSerialTree tree;
    tree.AddTty({.name = "ttyUSB0"});
    const std::string adapter = tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB0");
    tree.AddTty({.name = "ttyACM0"});
    const std::string end = GetParam().lineEnd;
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    // With an empty badLine this writes a blank line, which must not produce a note.
    std::ofstream(tree.MapFile(), std::ios::binary)
        << "# numbers" << end << "1\t/dev/serial/by-id/usb-absent-one" << end << GetParam().badLine << end << "3\t"
        << adapter << end << "7\t/dev/ttyS9" << end;

    std::vector<std::string> notes;
    const auto ports = platform::ScanSerialPorts(tree.roots, &notes);
    ASSERT_TRUE(ports);
    EXPECT_EQ(Names(*ports), (std::vector<std::string>{"COM2", "COM3"}));
    EXPECT_EQ((*ports)[1].number, 3);
    const auto reread = platform::PortNumberMap::Load(tree.MapFile()).Entries();
    EXPECT_EQ(reread, (std::map<int, std::string>{{1, "/dev/serial/by-id/usb-absent-one"},
                                                  {2, tree.roots.dev + "/ttyACM0"},
                                                  {3, adapter},
                                                  {7, "/dev/ttyS9"}}));
    // A nonempty bad line must give exactly one note, and the other lines none.
    if (*GetParam().badLine != '\0')
        EXPECT_EQ(notes.size(), 1u);
    else
        EXPECT_TRUE(notes.empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, MapWithDamage,
                         ::testing::Values(DamageCase{"CrlfLineEnds", "\r\n", ""},
                                           DamageCase{"NumberZero", "\n", "0\t/dev/ttyUSB4"},
                                           DamageCase{"BlankBeforeTheTab", "\n", "4 \t/dev/ttyUSB4"},
                                           DamageCase{"BadLineAndCrlf", "\r\n", "x\t/dev/ttyUSB4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// tree belongs to the base class and exists before foreign, which takes the map's lock in member
// initialisation, before the body writes the map.
class LockedMap : public SerialPorts {
protected:
    LockedMap()
    {
        // Each would-be pause is added to waited, and once the total reaches releaseAfter the
        // foreign lock is let go, as if the other program finished during the wait.
        platform::SetPortMapLockPauseForTesting([this](std::chrono::milliseconds pause) {
            waited += pause;
            if (releaseAfter && waited >= *releaseAfter)
                foreign.Release();
        });
        tree.AddTty({.name = "ttyUSB0"});
        adapter = tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB0");
        tree.AddTty({.name = "ttyUSB1"});
        // Only the adapter is numbered, at 3, so ttyUSB1 needs a new number and the scan must take
        // the lock to store one.
        std::ofstream(tree.MapFile()) << "3\t" << adapter << "\n";
        stored = ReadFile(tree.MapFile());
    }
    // Removes the hook so that scans in other tests pause for real.
    ~LockedMap() override { platform::SetPortMapLockPauseForTesting(nullptr); }

    testing_support::ForeignMapLock foreign{tree.MapFile()};
    std::chrono::milliseconds waited{0};
    std::optional<std::chrono::milliseconds> releaseAfter;
    std::string adapter;
    std::string stored;
};

// The scan waits exactly kPortMapLockWait, then gives up: ttyUSB1 is listed by kernel name with
// number 0, the map is unchanged, and one note mentions the lock.
TEST_F(LockedMap, HeldByAnotherProgramTheScanWaitsItsBoundThenStoresNothing)
{
    std::vector<std::string> notes;
    const auto ports = platform::ScanSerialPorts(tree.roots, &notes);
    ASSERT_TRUE(ports);
    EXPECT_EQ(waited, platform::kPortMapLockWait);
    EXPECT_EQ(Names(*ports), (std::vector<std::string>{"COM3", "ttyUSB1"}));
    EXPECT_EQ((*ports)[1].number, 0);
    EXPECT_EQ(ReadFile(tree.MapFile()), stored);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("locked"), std::string::npos);
}

// The lock is freed after 150 ms, so the scan stops waiting there and gives ttyUSB1 number 1, the
// lowest free, while the adapter keeps 3.
TEST_F(LockedMap, LetGoDuringTheWaitTheScanTakesItAndStoresTheNewNumber)
{
    releaseAfter = std::chrono::milliseconds(150);
    std::vector<std::string> notes;
    const auto ports = platform::ScanSerialPorts(tree.roots, &notes);
    ASSERT_TRUE(ports);
    EXPECT_EQ(waited, std::chrono::milliseconds(150));
    EXPECT_EQ(Names(*ports), (std::vector<std::string>{"COM1", "COM3"}));
    EXPECT_EQ(platform::PortDevicePath(1), tree.roots.dev + "/ttyUSB1");
    EXPECT_TRUE(notes.empty());
}

TEST_F(SerialPorts, MapFileThatCannotBeReadIsNeitherReplacedNorGivesNewNumbers)
{
    // A directory at the map's path cannot be read as a file; the scan must leave it in place and
    // assign no number.
    fs::create_directories(tree.MapFile());
    tree.AddTty({.name = "ttyUSB0"});
    std::vector<std::string> notes;
    const auto ports = platform::ScanSerialPorts(tree.roots, &notes);
    ASSERT_TRUE(ports);
    EXPECT_EQ(Names(*ports), std::vector<std::string>{"ttyUSB0"});
    EXPECT_TRUE(fs::is_directory(tree.MapFile()));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("cannot be read"), std::string::npos);
}

// All 13 lines are refused because of the COM prefix. Ten notes name a line each and an eleventh
// counts the remaining 3.
TEST_F(SerialPorts, ManyUnreadLinesAreListedTenThenCounted)
{
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    std::ofstream map(tree.MapFile());
    for (int n = 1; n <= 13; ++n)
        map << "COM" << n << "\t/dev/x" << n << "\n";
    map.close();
    std::vector<std::string> notes;
    ASSERT_TRUE(platform::ScanSerialPorts(tree.roots, &notes));
    ASSERT_EQ(notes.size(), 11u);
    EXPECT_EQ(notes[0], "serial-ports.map line 1 skipped: the number is not written in digits alone");
    EXPECT_EQ(notes[10], "serial-ports.map: 3 more lines skipped");
}

// A scan that stores a new number keeps the lines it could not read as they stood, whether or not
// anyone asked for its notes (the background watch does not).
TEST_F(SerialPorts, AScanThatStoresANewNumberKeepsTheLinesItCouldNotRead)
{
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    {
        std::ofstream map(tree.MapFile(), std::ios::binary);
        // The map holds one readable entry and two refused lines, one with a CRLF end and one with
        // a leading blank.
        map << "3\t/dev/serial/by-id/usb-kept\r\nCOM4\t/dev/ttyUSB9\r\n 5\t/dev/ttyUSB8\n";
    }
    tree.AddTty({.name = "ttyUSB0"});
    std::vector<std::string> scanNotes;
    // The first pass passes no notes and the second reads the file the first rewrote, so refused
    // lines must be kept either way.
    for (std::vector<std::string>* notes : {static_cast<std::vector<std::string>*>(nullptr), &scanNotes}) {
        ASSERT_TRUE(platform::ScanSerialPorts(tree.roots, notes));
        std::ifstream in(tree.MapFile(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The entry that was read is written back with a plain line end, while the refused lines
        // keep their bytes, CRLF included.
        EXPECT_NE(text.find("3\t/dev/serial/by-id/usb-kept\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nCOM4\t/dev/ttyUSB9\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\n 5\t/dev/ttyUSB8\n"), std::string::npos) << text;
        EXPECT_EQ(platform::PortNumberMap::Load(tree.MapFile()).Entries().size(), 2u) << "3 and the new device's";
    }
    // Only the second pass collects notes, one for each refused line still in the file.
    EXPECT_EQ(scanNotes.size(), 2u) << "the kept lines are still told as skipped";
}

// A person's notes in the map outlive every scan that stores a number, and a line that was refused
// is never taken as an entry after a scan has written it back.
TEST_F(SerialPorts, ScansThatStoreNewNumbersKeepCommentsAndRefusedLinesByteForByte)
{
    tree.AddTty({.name = "ttyUSB0"});
    const std::string adapter = tree.AddById("usb-Zelvane_Gateway_42-if00", "ttyUSB0");
    fs::create_directories(fs::path(tree.MapFile()).parent_path());
    // The comment ends in CRLF and the refused line in CR CR LF; both must survive each save
    // unchanged.
    const std::string comment = "# the gateway at the chart table\r\n";
    const std::string refused = "5\t/dev/ttyUSB9\r\r\n";
    std::ofstream(tree.MapFile(), std::ios::binary) << comment << "3\t" << adapter << "\r\n" << refused;
    // Each pass adds a device, so each scan stores a new number and rewrites the file.
    for (const char* device : {"ttyACM0", "ttyACM1"}) {
        SCOPED_TRACE(device);
        tree.AddTty({.name = device});
        ASSERT_TRUE(platform::ScanSerialPorts(tree.roots));
        const std::string text = ReadFile(tree.MapFile());
        // find and rfind agree only when the comment appears exactly once, so it is not duplicated
        // by rewriting.
        EXPECT_EQ(text.find(comment), text.rfind(comment)) << text;
        EXPECT_NE(text.find(comment), std::string::npos) << text;
        EXPECT_NE(text.find("\n" + refused), std::string::npos) << text;
        const auto entries = platform::PortNumberMap::Load(tree.MapFile()).Entries();
        EXPECT_FALSE(entries.contains(5)) << "the refused line became an entry";
        EXPECT_EQ(entries.at(3), adapter);
    }
    // The adapter's 3 plus the two new devices, which take 1 and 2.
    EXPECT_EQ(platform::PortNumberMap::Load(tree.MapFile()).Entries().size(), 3u);
}

TEST(PortNumberMapFile, SaveReplacesTheFileWholeAndLeavesNothingElse)
{
    FakeSerialTree tree;
    platform::PortNumberMap map;
    // Assign gives the lowest free number; in the second call 2 is in the numbers passed in, so
    // the result is 3. Reassigning a known identity gives back its number.
    EXPECT_EQ(map.Assign("/dev/ttyS0", {}), 1);
    EXPECT_EQ(map.Assign("/dev/ttyUSB0", {{2, "/dev/pts/1"}}), 3);
    EXPECT_EQ(map.Assign("/dev/ttyS0", {}), 1);
    // An identity containing a tab cannot be stored in a tab-separated line, so it gets 0.
    EXPECT_EQ(map.Assign("bad\tname", {}), 0);
    ASSERT_TRUE(map.Save(tree.MapFile()));
    EXPECT_EQ(platform::PortNumberMap::Load(tree.MapFile()), map);

    size_t files = 0;
    // Only the map file may be left in its folder after Save, with nothing else written beside it.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(tree.MapFile()).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
    EXPECT_NE(ReadFile(tree.MapFile()).find("1\t/dev/ttyS0\n3\t/dev/ttyUSB0\n"), std::string::npos);
}

}  // namespace
