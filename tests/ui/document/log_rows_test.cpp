/*
 * Tests the command log: the row list, the time format, the text each row serializes to, and the
 * file the rows are written to. Rows carry ids that stay valid until Clear and are never reused
 * afterwards. SetCell reports the row it wrote, or -1 when the id no longer names one. Writing
 * never replaces an existing file: a name already taken within the same second gets a counting
 * suffix.
 */
#include "ui/document/log_file.h"
#include "ui/document/log_rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string ReadBytes(const std::string& path)
{
    // Reads in binary mode so the CR LF line ends are compared exactly as written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CLogRows, RowsAreNumberedFromZeroAndKeepTheirIdsUntilEmptied)
{
    CLogRows rows;
    // The two-argument Add leaves the result cell empty, as row 0 shows after Clear.
    const LogRowId first = rows.Add("14:05:07", "Update Operating Mode");
    const LogRowId second = rows.Add("14:05:08", "Enable Rx PGN (127250)", "List Full", "");
    EXPECT_EQ(rows.Row(0).cells[LogColumnLine], "0");
    EXPECT_EQ(rows.Row(1).cells[LogColumnLine], "1");

    // A later row never takes an earlier row's result.
    EXPECT_EQ(rows.SetCell(first, LogColumnResult, kLogResultPassed), 0);
    EXPECT_EQ(rows.Row(0).cells[LogColumnResult], "Passed");
    EXPECT_EQ(rows.Row(1).cells[LogColumnResult], "List Full");

    rows.Clear();
    const LogRowId third = rows.Add("14:06:00", "Update CAN Name");
    EXPECT_EQ(rows.Row(0).cells[LogColumnLine], "0");
    // Ids from before Clear are not handed out again, so stale ids cannot reach the new rows.
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // The rows of an emptied list are gone for good: nothing lands on the new row 0.
    EXPECT_EQ(rows.SetCell(first, LogColumnResult, kLogResultTimeout), -1);
    EXPECT_EQ(rows.SetCell(kNoLogRow, LogColumnResult, kLogResultFailed), -1);
    EXPECT_EQ(rows.Row(0).cells[LogColumnResult], "");
    EXPECT_EQ(rows.RowOf(third), 0);
}

TEST(LogTime, TwoDigitsEach)
{
    EXPECT_EQ(FormatLogTime(14, 5, 9), "14:05:09");
    EXPECT_EQ(FormatLogTime(0, 0, 0), "00:00:00");
    EXPECT_EQ(FormatLogTime(23, 59, 59), "23:59:59");
}

TEST(LogFile, EveryCellIsFollowedByTwoBlanksAndEveryLineByCrLf)
{
    CLogRows rows;
    rows.Add("14:05:06", "Update Operating Mode", kLogResultFailed, "DLL not loaded yet! [-1896]");
    rows.Add("14:05:07", "Water 20\xB0", "", "");
    rows.Add("14:05:08", "Update CAN Name", kLogResultTimeout, "");
    rows.Add("14:05:09", "Get Port Baudrate", kLogResultPassed, "");
    // Each empty cell still gets its two blanks: "Water 20\xB0" followed by an empty result and an
    // empty detail ends in six spaces before CR LF. That single high byte passes through
    // unchanged.
    EXPECT_EQ(SerializeLogRows(rows),
              "0  14:05:06  Update Operating Mode  Failed  DLL not loaded yet! [-1896]  \r\n"
              "1  14:05:07  Water 20\xB0      \r\n"
              "2  14:05:08  Update CAN Name  Timeout    \r\n"
              "3  14:05:09  Get Port Baudrate  Passed    \r\n");
    EXPECT_EQ(SerializeLogRows(CLogRows()), "");
}

TEST(LogFile, LongCellsAreCutTo259Characters)
{
    CLogRows rows;
    rows.Add("10:00:00", std::string(258, 'a'), std::string(259, 'b'), std::string(400, 'c'));
    // Cells of 258 and 259 characters are kept whole, while the 400-character cell is cut to 259.
    EXPECT_EQ(SerializeLogRows(rows), "0  10:00:00  " + std::string(258, 'a') + "  " + std::string(259, 'b') + "  " +
                                          std::string(259, 'c') + "  \r\n");
}

TEST(LogFile, WrittenUnderTheTitleAndUtcStampAndNeverReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const platform::UtcTime time{2024, 5, 1, 12, 0, 0, 0};
    CLogRows rows;
    rows.Add("14:05:09", "Get Port Baudrate", kLogResultPassed, "");

    const std::string first = WriteCommandLogFile(folder, "COM3 USB Serial Por", time, rows);
    // The name is the title, an underscore, then the date and the time as two runs of digits
    // joined by an underscore, ending in .txt.
    EXPECT_EQ(first, folder + "/COM3 USB Serial Por_20240501_120000.txt");
    EXPECT_EQ(ReadBytes(first), "0  14:05:09  Get Port Baudrate  Passed    \r\n");

    // Closed again within the same second: both logs stay.
    rows.Clear();
    rows.Add("14:05:10", "Update CAN Name", kLogResultTimeout, "");
    // A trailing slash on the folder is not doubled, and the name already taken gets the _2
    // suffix.
    const std::string second = WriteCommandLogFile(folder + "/", "COM3 USB Serial Por", time, rows);
    EXPECT_EQ(second, folder + "/COM3 USB Serial Por_20240501_120000_2.txt");
    EXPECT_EQ(ReadBytes(second), "0  14:05:10  Update CAN Name  Timeout    \r\n");
    EXPECT_EQ(ReadBytes(first), "0  14:05:09  Get Port Baudrate  Passed    \r\n");

    rows.Clear();
    // An empty list still writes a file, empty, as the third of that second.
    const std::string third = WriteCommandLogFile(folder, "COM3 USB Serial Por", time, rows);
    EXPECT_EQ(third, folder + "/COM3 USB Serial Por_20240501_120000_3.txt");
    EXPECT_TRUE(std::filesystem::exists(third));
    EXPECT_EQ(std::filesystem::file_size(third), 0u);

    // A folder that does not exist yields an empty path instead of a file.
    EXPECT_EQ(WriteCommandLogFile(folder + "/missing", "x", time, rows), "");
    // An empty title leaves the name starting with the underscore.
    EXPECT_EQ(WriteCommandLogFile(folder, "", time, rows), folder + "/_20240501_120000.txt");
}

}  // namespace
