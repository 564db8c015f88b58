/*
 * Checks how a port number from 1 to 255 becomes a device path: a COMn entry in the ports folder
 * is looked at first, then the stored map file under XDG_CONFIG_HOME/Zelvane. The file also checks
 * how the map text is parsed, read from disk and saved back. The fixture keeps the COMn entries
 * and the map in one temporary folder. Two parameterized suites cover parsing, where each
 * unreadable line is reported and skipped, and saving, where every line that is not an entry must
 * come back byte for byte after two read and save rounds.
 */
#include "platform/port_map.h"

#include "tests/support/port_map_exercise.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PortMap : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME points into the temporary folder, so StoreMap writes the map where the code
    // under test looks for it.
    PortMap() { m_environment.Set("XDG_CONFIG_HOME", m_folder + "/config"); }

    void StoreMap(const std::string& text)
    {
        fs::create_directories(m_folder + "/config/Zelvane");
        std::ofstream(m_folder + "/config/Zelvane/serial-ports.map") << text;
    }

    // m_ports must come before m_folder, which reads its path during initialization.
    testing_support::TemporaryPortsFolder m_ports;
    const std::string m_folder = m_ports.Path();
    testing_support::ScopedEnvironment m_environment;
};

TEST_F(PortMap, LinkNamedComNGivesNumberNToItsTarget)
{
    fs::create_symlink("/dev/pts/7", m_folder + "/COM12");
    EXPECT_EQ(platform::PortDevicePath(12), "/dev/pts/7");
    // A number with neither an entry nor a map line gives an empty path.
    EXPECT_EQ(platform::PortDevicePath(1), "");
}

TEST_F(PortMap, RelativeTargetIsTakenFromThePortsFolder)
{
    // A relative target is resolved against the ports folder, not the working folder.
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
    // PortDevicePath does not require the target to exist; PortDeviceExists is the check for that.
    fs::create_symlink("/dev/keelsight-gone", m_folder + "/COM4");
    EXPECT_EQ(platform::PortDevicePath(4), "/dev/keelsight-gone");
}

TEST_F(PortMap, NumbersOutsideOneTo255HaveNoDevice)
{
    // Entries outside the range are ignored even when their links are there.
    fs::create_symlink("/dev/null", m_folder + "/COM0");
    fs::create_symlink("/dev/null", m_folder + "/COM256");
    EXPECT_EQ(platform::PortDevicePath(0), "");
    EXPECT_EQ(platform::PortDevicePath(256), "");
    EXPECT_EQ(platform::PortDevicePath(-1), "");
}

TEST_F(PortMap, StoredNumberGivesItsDevice)
{
    // Each map line is a number, a tab and a path; a line starting with '#' is a comment.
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
    // A target that is a folder does not count as an existing device, and number 4 has no entry at
    // all.
    fs::create_symlink(m_folder + "/folder", m_folder + "/COM3");
    EXPECT_TRUE(platform::PortDeviceExists(1));
    EXPECT_FALSE(platform::PortDeviceExists(2));
    EXPECT_FALSE(platform::PortDeviceExists(3));
    EXPECT_FALSE(platform::PortDeviceExists(4));
}

TEST_F(PortMap, ExistingPortsAreTheNumbersWhoseDeviceExists)
{
    for (const char* device : {"/device", "/nine", "/last"})
        std::ofstream(m_folder + device) << "";
    fs::create_directory(m_folder + "/folder");
    fs::create_symlink(m_folder + "/device", m_folder + "/COM1");
    fs::create_symlink(m_folder + "/gone", m_folder + "/COM2");
    fs::create_symlink(m_folder + "/folder", m_folder + "/COM3");
    // The map's devices for 9 and 255; the link for 1 wins over the map's missing device.
    StoreMap("1\t/dev/keelsight-gone\n9\t" + m_folder + "/nine\n10\t/dev/keelsight-gone\n255\t" + m_folder +
             "/last\n");
    // 1 comes from its link to an existing file; 2 is dangling; 3 is a folder; 9 and 255 come from
    // the map; 10 names a missing device.
    const std::set<int> existing = platform::ExistingPorts();
    EXPECT_EQ(existing, (std::set<int>{1, 9, 255}));
    // Cross-checks the whole range, so ExistingPorts and PortDeviceExists cannot disagree on any
    // number.
    for (int n = platform::kFirstPortNumber; n <= platform::kLastPortNumber; ++n)
        EXPECT_EQ(existing.contains(n), platform::PortDeviceExists(n)) << n;
}

TEST_F(PortMap, PortsFolderListsOnlyProperComNames)
{
    // Only COM1 and COM255 are listed: COM07 has a leading zero, COM256 is out of range, COMx has
    // no number and com2 is lower case.
    for (const char* name : {"COM1", "COM07", "COM256", "COMx", "com2", "COM255"})
        fs::create_symlink("/dev/null", m_folder + "/" + name);
    const auto links = platform::PortsFolderLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links.at(1), "/dev/null");
    EXPECT_EQ(links.at(255), "/dev/null");
}

TEST_F(PortMap, WithoutTheVariableThePortsFolderIsInTheUsersConfigFolder)
{
    // A second environment inside the test, so the fixture's variables come back when it ends.
    testing_support::ScopedEnvironment environment;
    environment.Unset("KEELSIGHT_PORTS_DIR");
    // With the ports variable unset, the folder is XDG_CONFIG_HOME/Zelvane/ports, and without that
    // it is HOME/.config/Zelvane/ports.
    environment.Set("XDG_CONFIG_HOME", "/home/u/.cfg");
    EXPECT_EQ(platform::PortsFolder(), "/home/u/.cfg/Zelvane/ports");
    environment.Unset("XDG_CONFIG_HOME");
    environment.Set("HOME", "/home/u");
    EXPECT_EQ(platform::PortsFolder(), "/home/u/.config/Zelvane/ports");
}

struct ParseCase {
    const char* name;
    std::string text;
    std::map<int, std::string> entries;
    std::vector<int> unreadLines;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortMapText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PortMapText, KeepsEveryReadableEntryAndSkipsOnlyTheLinesThatCannotBeRead)
{
    std::vector<platform::UnreadMapLine> unread;
    const auto map = platform::PortNumberMap::Parse(GetParam().text, &unread);
    EXPECT_EQ(map.Entries(), GetParam().entries);
    std::vector<int> lines;
    for (const auto& line : unread) {
        lines.push_back(line.line);
        EXPECT_FALSE(line.why.empty());
    }
    EXPECT_EQ(lines, GetParam().unreadLines);
    // The helper from port_map_exercise.h is run on the same bytes and must return an empty string
    // for each case.
    EXPECT_EQ(ExercisePortMap(reinterpret_cast<const uint8_t*>(GetParam().text.data()), GetParam().text.size()), "");
}

// A carriage return before the line feed is part of the line end, but a second one makes the line
// unreadable. A repeated number or device keeps its first line and reports the later one. A byte
// order mark is skipped only at the very start. The Garbage text is built with an explicit length
// of 23 so its NUL byte is kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortMapText,
    ::testing::Values(
        ParseCase{"CrlfLineEnds", "# numbers\r\n2\t/dev/a\r\n5\t/dev/b\r\n", {{2, "/dev/a"}, {5, "/dev/b"}}, {}},
        ParseCase{"MixedLineEndsBlankLinesAndNoFinalLineEnd", "2\t/dev/a\r\n\r\n\n5\t/dev/b",
                  {{2, "/dev/a"}, {5, "/dev/b"}}, {}},
        ParseCase{"NumberZero", "2\t/dev/a\n0\t/dev/z\n5\t/dev/b\n", {{2, "/dev/a"}, {5, "/dev/b"}}, {2}},
        ParseCase{"BlankBeforeTheTab", "2 \t/dev/a\r\n5\t/dev/b\r\n", {{5, "/dev/b"}}, {1}},
        ParseCase{"NoTab", "2 /dev/a\n5\t/dev/b\n", {{5, "/dev/b"}}, {1}},
        ParseCase{"NumbersOutsideOneTo255", "256\t/dev/a\n-3\t/dev/c\n99999999999\t/dev/d\n5\t/dev/b\n",
                  {{5, "/dev/b"}}, {1, 2, 3}},
        ParseCase{"LettersInTheNumber", "7abc\t/dev/x\nx\t/dev/y\n\t/dev/z\n8\t/dev/w\n", {{8, "/dev/w"}}, {1, 2, 3}},
        ParseCase{"NumberGivenTwiceKeepsTheFirst", "2\t/dev/a\n2\t/dev/b\n", {{2, "/dev/a"}}, {2}},
        ParseCase{"DeviceGivenTwiceKeepsItsFirstNumber", "2\t/dev/a\n3\t/dev/a\n4\t/dev/b\n",
                  {{2, "/dev/a"}, {4, "/dev/b"}}, {2}},
        ParseCase{"EmptyPathSecondTabOrStrayCarriageReturn", "2\t\n3\t/dev/c\r\r\n4\t/dev/a\tb\n6\t/dev/d\n",
                  {{6, "/dev/d"}}, {1, 2, 3}},
        ParseCase{"Garbage", std::string("\x01\x02\xFF\xFE garbage\0\n1\t/dev/a\n", 23), {{1, "/dev/a"}}, {1}},
        ParseCase{"ByteOrderMarkBeforeTheFirstEntry", "\xEF\xBB\xBF" "2\t/dev/a\r\n5\t/dev/b\r\n",
                  {{2, "/dev/a"}, {5, "/dev/b"}}, {}},
        ParseCase{"ByteOrderMarkOnlyBeforeTheFirstLine", "\xEF\xBB\xBF# numbers\n\xEF\xBB\xBF" "5\t/dev/b\n", {}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// What someone wrote into the map is theirs: a save writes every line that is not an entry back byte
// for byte, line end included, so a comment stays and a line that cannot be read stays one.
struct KeptCase {
    const char* name;
    std::string text;
    std::vector<std::string> keptAsItStood;
    std::map<int, std::string> entries;
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortMapSave : public ::testing::TestWithParam<KeptCase> {};

TEST_P(PortMapSave, WritesEveryLineThatIsNotAnEntryBackAsItStood)
{
    testing_support::TemporaryFolder folder{"keelsight-map"};
    const std::string file = folder.Path() + "/serial-ports.map";
    std::ofstream(file, std::ios::binary) << GetParam().text;
    // Two rounds check that a file written by Save reads back to the same entries and kept lines.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        platform::PortMapReading reading = platform::PortNumberMap::Read(file);
        ASSERT_EQ(reading.map.Entries(), GetParam().entries);
        EXPECT_EQ(reading.keptLines, GetParam().keptAsItStood);
        ASSERT_TRUE(reading.map.Save(file, reading.keptLines));
    }
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A save writes the entries as Text gives them, followed by the kept lines in their order,
    // wherever those stood in the file.
    std::string expected = platform::PortNumberMap::Load(file).Text();
    for (const std::string& line : GetParam().keptAsItStood)
        expected += line;
    EXPECT_EQ(saved, expected);
}

// In TwoCarriageReturnsStayRefused, the last refused line has no line end and is kept without one.
// TheHeaderIsWrittenOnce expects only "# mine" to be kept, so the header Text writes is not kept
// as a user line again on each save.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortMapSave,
    ::testing::Values(
        KeptCase{"CommentsAndBlankLines",
                 "# the chart table's adapter\r\n2\t/dev/a\r\n\n# spare, unplugged\n5\t/dev/b\n#last",
                 {"# the chart table's adapter\r\n", "\n", "# spare, unplugged\n", "#last"},
                 {{2, "/dev/a"}, {5, "/dev/b"}}},
        KeptCase{"TwoCarriageReturnsStayRefused", "3\t/dev/c\r\r\n5\t/dev/b\n4\t/dev/d\r\r",
                 {"3\t/dev/c\r\r\n", "4\t/dev/d\r\r"}, {{5, "/dev/b"}}},
        KeptCase{"SkippedLinesWithTheirOwnLineEnds", "x\t/dev/a\r\n5\t/dev/b\n0\t/dev/z\n",
                 {"x\t/dev/a\r\n", "0\t/dev/z\n"}, {{5, "/dev/b"}}},
        KeptCase{"TheHeaderIsWrittenOnce",
                 platform::PortNumberMap::Parse("5\t/dev/b\n").Text() + "# mine\n",
                 {"# mine\n"}, {{5, "/dev/b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortMapFileReading, FileThatIsThereButCannotBeReadIsToldApartFromAMissingOne)
{
    testing_support::TemporaryFolder folder{"keelsight-map"};
    const auto missing = platform::PortNumberMap::Read(folder.Path() + "/serial-ports.map");
    // A missing file is not an error: the error is 0 and the map is empty.
    EXPECT_EQ(missing.error, 0);
    EXPECT_TRUE(missing.map.Entries().empty());

    // A folder at the map's path exists but cannot be read as a file, so Read reports a nonzero
    // error and still gives an empty map.
    fs::create_directory(folder.Path() + "/serial-ports.map");
    const auto unreadable = platform::PortNumberMap::Read(folder.Path() + "/serial-ports.map");
    EXPECT_NE(unreadable.error, 0);
    EXPECT_TRUE(unreadable.map.Entries().empty());
}

}  // namespace
