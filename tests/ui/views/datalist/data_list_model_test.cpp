/*
 * Checks DataListModel, the table model that lists the entries of an NMEA 2000 store and an NMEA
 * 0183 store under one column set at a time. The fixture gives the model both stores, a wall clock
 * read from wallMs, the test's UTC conversion and a recorder for every first row it shows. The
 * model runs on a virtual UI thread, so a publish period passes only when a test calls Advance. A
 * message goes into a store and reaches the rows either at once, when it is the first message of a
 * set, or at the next publish. QAbstractItemModelTester watches every signal and stops the test at
 * the first inconsistent one.
 */
#include "ui/views/datalist/data_list_model.h"

#include "platform/local_clock.h"
#include "platform/virtual_ui_thread.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ui::datalist;

// The starting wall clock, 14 h 5 min 9 s past midnight in milliseconds (50,709,000), which shows
// as "14:05:09:000" for the first message of a set.
constexpr int64_t k140509 = (14 * 3600 + 5 * 60 + 9) * 1000;

using datalist_test::AsUtc;

// Three data bytes, the first the instance.
N2KMsg_s Message(uint32_t pgn, uint8_t source, uint32_t timeStamp, uint8_t instance = 0)
{
    // For instance 0 the Data column shows these three bytes as "00 A0 0B ".
    return datalist_test::Message(pgn, source, {instance, 0xA0, 0x0B}, timeStamp);
}

using datalist_test::Sentence;

class DataListModelTest : public ::testing::Test {
protected:
    // scoped makes thread the UI thread for the fixture's lifetime; it is declared after thread,
    // so it is built after it and destroyed before it.
    DataListModelTest() : scoped(thread)
    {
        // The model reads the wall clock through wallMs, so a test moves the clock by changing
        // wallMs and needs no real waiting.
        model.SetClocks([this] { return wallMs; }, AsUtc);
        // Every (set, entry) pair the model reports as the first row shown is kept, so tests can
        // count the reports.
        model.firstRowShown = [this](ColumnSet set, int entry) { shown.push_back({set, entry}); };
    }

    // Only the store is fed; the tests then read the rows to see how the model followed the store.
    void Send(N2KMsg_s m) { n2k.OnMessage(m); }
    // A node leaves as the connection tells it: the store forgets its entries, the list follows.
    void RemoveNode(uint8_t address)
    {
        ForgetSource(n2k, address);
        model.OnNodeRemoved(address);
    }
    void Send(N183Msg_s s) { n183.OnMessage(s); }

    // The display text of a cell, read through the same data() call a view uses.
    std::string Text(int row, int column) const
    {
        return model.data(model.index(row, column)).toString().toStdString();
    }
    std::vector<std::string> ColumnTexts(int column) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out.push_back(Text(r, column));
        return out;
    }
    std::vector<std::string> Headers() const
    {
        std::vector<std::string> out;
        for (int c = 0; c < model.columnCount(); ++c)
            out.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    // Every row's entry is an index of the store its column set shows.
    bool RowsPointIntoTheShownStore() const
    {
        // Any set other than N2K, None included, is checked against the NMEA 0183 store; an empty
        // list passes.
        const std::size_t size = model.Columns() == ColumnSet::N2K ? n2k.entries.size() : n183.entries.size();
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.EntryAt(r) < 0 || static_cast<std::size_t>(model.EntryAt(r)) >= size)
                return false;
        return true;
    }

    platform::VirtualUiThread thread;
    platform::ScopedUiThread scoped;
    N2KStock n2k;
    N183Stock n183;
    DataListModel model{n2k, n183};
    // Fatal mode ends the test at the first inconsistency the tester finds in the model's signals
    // or indexes.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    int64_t wallMs = k140509;
    std::vector<std::pair<ColumnSet, int>> shown;
};

// No Advance here: the first message of a set shows its columns and its row without waiting for
// the publish timer.
TEST_F(DataListModelTest, TheFirstNMEA2000MessageShowsItsColumnsAndRowAtOnce)
{
    Send(Message(127250, 35, 5000));
    EXPECT_EQ(model.Columns(), ColumnSet::N2K);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"Line", "PGN", "SRC", "DST", "Name", "Time", "Interval", "Data"}));
    ASSERT_EQ(model.rowCount(), 1);
    std::vector<std::string> row;
    for (int c = 0; c < 8; ++c)
        row.push_back(Text(0, c));
    // One message has no interval yet, so that cell is empty; DST shows 255.
    EXPECT_EQ(row, (std::vector<std::string>{"1", "127250", "35", "255", "Vessel Heading", "14:05:09:000", "", "00 A0 0B "}));
    // kEntryRole gives the row's index in the store, here 0 for the only entry.
    EXPECT_EQ(model.data(model.index(0, 0), DataListModel::kEntryRole).toInt(), 0);
    EXPECT_EQ(shown, (std::vector<std::pair<ColumnSet, int>>{{ColumnSet::N2K, 0}}));
    EXPECT_EQ(model.SortHeader(), "SRC");
}

TEST(DataListModelClock, TheFirstMessageTakesTheWallClockToTheMillisecond)
{
    // The program's own clock: the first message is handled 750 ms into a second.
    const std::optional<platform::LocalTime> at = platform::LocalTimeAt(1'700'000'000, 750);
    // Not a fixture test: it uses the program's local clock, overridden at 1,700,000,000 s plus
    // 750 ms.
    ASSERT_TRUE(at.has_value());
    platform::SetLocalNowForTesting([&] { return *at; });
    platform::VirtualUiThread thread;
    platform::ScopedUiThread scoped(thread);
    N2KStock n2k;
    N183Stock n183;
    DataListModel model{n2k, n183};
    N2KMsg_s first = Message(127250, 35, 5000);
    N2KMsg_s next = Message(127251, 35, 5300);
    n2k.OnMessage(first);
    n2k.OnMessage(next);
    model.Publish();
    // The override is removed before the texts are read; the times were taken when the messages
    // were handled and published.
    platform::SetLocalNowForTesting({});
    char firstTime[16];
    // The buffer of 16 holds "HH:MM:SS:750" (12 characters) and its terminator.
    std::snprintf(firstTime, sizeof firstTime, "%02d:%02d:%02d:750", at->hour, at->minute, at->second);
    // The second stamp is 300 ms after the first: 750 ms + 300 ms = 1,050 ms, that is
    // 1,700,000,001 s plus 50 ms.
    const std::optional<platform::LocalTime> later = platform::LocalTimeAt(1'700'000'001, 50);
    char nextTime[16];
    std::snprintf(nextTime, sizeof nextTime, "%02d:%02d:%02d:050", later->hour, later->minute, later->second);
    std::vector<std::string> times;
    for (int row = 0; row < model.rowCount(); ++row)
        times.push_back(model.data(model.index(row, 5)).toString().toStdString());
    // Both rows come from source 35, so they are sorted by text to make the check independent of
    // their row order.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<std::string>{firstTime, nextTime})) << "the second message 300 ms after the first";
}

TEST_F(DataListModelTest, UpdatesAreCoalescedPerRowAndPublishedOnTheTimer)
{
    // This first message shows its row at once, and the spies start only after it.
    Send(Message(127250, 35, 0));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // 50 rounds, 100 ms apart, of three PGNs from one source: 150 messages that give two new rows
    // and 50 updates of the first row.
    for (uint32_t t = 100; t <= 5000; t += 100) {
        Send(Message(127250, 35, t));
        Send(Message(127251, 35, t));
        Send(Message(127257, 35, t));
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);
    // A single publish sends out everything gathered since the last one.
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(inserted.count(), 1) << "one insertion for all new rows";
    EXPECT_EQ(model.rowCount(), 3);
    // At most two signals: one for the changed cells and one for the Line column after
    // renumbering.
    EXPECT_LE(changed.count(), 2) << "one dataChanged for the touched row, one for the renumbered lines";
    // Looks for the signal that does not start at column 0, which is the one for the updated row
    // rather than for the renumbered lines.
    const auto touched = std::find_if(changed.begin(), changed.end(), [](const QList<QVariant>& args) {
        return args[0].toModelIndex().column() != 0;
    });
    ASSERT_NE(touched, changed.end());
    EXPECT_EQ((*touched)[0].toModelIndex().column(), 5) << "only the time, interval and data change";
    EXPECT_EQ((*touched)[1].toModelIndex().column(), 7);
    // The last stamp is 5000 ms after the stamp 0 that took the time reference: 14:05:09 + 5 s =
    // 14:05:14.
    EXPECT_EQ(Text(0, 5), "14:05:14:000");
    // Stamps 100 ms apart give a mean interval of 0.10 seconds.
    EXPECT_EQ(Text(0, 6), "0.10");
    changed.clear();
    // Ten more periods with no new message must raise no dataChanged.
    thread.Advance(10 * DataListModel::kPublishPeriodMs);
    EXPECT_EQ(changed.count(), 0) << "nothing touched, nothing published";
}

TEST_F(DataListModelTest, NewNMEA2000RowsArePlacedBySourceAndUpdatesNeverReSort)
{
    Send(Message(127250, 50, 0));
    Send(Message(127250, 12, 0));
    Send(Message(127250, 35, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // With the default sort on SRC, new rows are placed by source in ascending order whatever
    // their arrival order.
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "35", "50"}));
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "3"}));

    // The first click on a column sorts it descending; with one message per row every mean
    // interval is 0, so the order stays as it was.
    ASSERT_TRUE(model.SortByColumn(model.IntervalColumn()));  // descending: every mean is still 0
    const std::vector<std::string> before = ColumnTexts(2);
    // Ten messages 100 ms apart raise source 50's mean above every other row's.
    for (uint32_t t = 100; t <= 1000; t += 100)
        Send(Message(127250, 50, t));  // a descending re-sort would bring source 50 to the top
    thread.Advance(DataListModel::kPublishPeriodMs);
    // The rows keep their places: an update changes cells but never moves its row.
    EXPECT_EQ(ColumnTexts(2), before);
}

TEST_F(DataListModelTest, HeaderClicksSortWithPersistentDirectionsAndRenumber)
{
    for (uint8_t src : {12, 50, 35})
        Send(Message(127250, src, 0));
    // A second PGN from a fourth source gives the PGN sort below something to order.
    Send(Message(60928, 40, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    const int srcColumn = 2;
    EXPECT_EQ(ColumnTexts(srcColumn), (std::vector<std::string>{"12", "35", "40", "50"}));

    // A first click sorts descending even though SRC is already the sort column in ascending
    // order.
    ASSERT_TRUE(model.SortByColumn(srcColumn));
    EXPECT_EQ(ColumnTexts(srcColumn), (std::vector<std::string>{"50", "40", "35", "12"})) << "first click: descending";
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "3", "4"}));
    // A second click on the same column turns the direction around.
    ASSERT_TRUE(model.SortByColumn(srcColumn));
    EXPECT_EQ(ColumnTexts(srcColumn), (std::vector<std::string>{"12", "35", "40", "50"}));

    // Rows with PGN 127250 tie and keep source ascending; 60928 comes last.
    ASSERT_TRUE(model.SortByColumn(1));  // PGN descending; equal PGNs by source ascending
    EXPECT_EQ(ColumnTexts(srcColumn), (std::vector<std::string>{"12", "35", "50", "40"}));
    EXPECT_EQ(model.SortHeader(), "PGN");

    // Time and Data have no sort key: SortByColumn returns false and neither the order nor the
    // sort header changes.
    for (int column : {5, 7}) {  // Time, Data
        EXPECT_FALSE(model.SortByColumn(column));
        EXPECT_EQ(ColumnTexts(srcColumn), (std::vector<std::string>{"12", "35", "50", "40"}));
        EXPECT_EQ(model.SortHeader(), "PGN");
    }

    // A new row is placed by the sort column, PGN descending.
    Send(Message(130306, 7, 0));
    // The new row goes where the PGN descending order places it, at the top, and every line is
    // numbered again from 1.
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"130306", "127250", "127250", "127250", "60928"}));
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(DataListModelTest, NMEA0183RowsAreAppendedInArrivalOrder)
{
    // A sentence is the first message of the NMEA 0183 set, so the set switches.
    Send(Sentence("$IIMWV,1*00", 1000));
    Send(Sentence("$GPRMC,2*00", 1000));
    Send(Sentence("$GPGGA,3*00", 1000));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(model.Columns(), ColumnSet::N183);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"Line", "Talker", "Formatter", "Name", "Time", "Interval", "Data"}));
    // Rows keep their arrival order even though the sort header names Talker.
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"MWV", "RMC", "GGA"}));
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2", "3"}));
    // The Data column of the NMEA 0183 set is column 6 and shows the whole sentence.
    EXPECT_EQ(Text(1, 6), "$GPRMC,2*00");
    EXPECT_EQ(model.SortHeader(), "Talker");
    // Only the first sentence is reported as the first row shown; the two after it are not.
    EXPECT_EQ(shown, (std::vector<std::pair<ColumnSet, int>>{{ColumnSet::N183, 0}}));
}

TEST_F(DataListModelTest, AColumnSetSwitchRebuildsTheRowsFromTheStoreItShows)
{
    for (uint8_t src : {1, 2, 3, 4, 5})
        Send(Message(127250, src, 0));
    // Five NMEA 2000 rows are published first, so the switch must drop rows that index the other
    // store.
    thread.Advance(DataListModel::kPublishPeriodMs);
    // This sentence switches the set at once; its stamp 7000 takes the new time reference of
    // 14:05:09.
    Send(Sentence("$GPRMC,1*00", 7000));
    // The wall clock moves by a minute before the second sentence, with the same stamp 7000; row 0
    // must still show 14:05:09.
    wallMs += 60'000;
    Send(Sentence("$GPGGA,1*00", 7000));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(model.Columns(), ColumnSet::N183);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(RowsPointIntoTheShownStore());
    EXPECT_EQ(Text(0, 4), "14:05:09:000") << "the switching message took a new time reference";

    // Both kinds keep coming: every switch shows exactly the new set's store.
    for (int round = 0; round < 3; ++round) {
        // A new source each round, so the NMEA 2000 store grows and the rebuilt list has to match
        // its size.
        Send(Message(127251, static_cast<uint8_t>(10 + round), 9000));
        // The set switches as soon as the message arrives, before any publish.
        EXPECT_EQ(model.Columns(), ColumnSet::N2K);
        thread.Advance(DataListModel::kPublishPeriodMs);
        EXPECT_EQ(static_cast<std::size_t>(model.rowCount()), n2k.entries.size());
        EXPECT_TRUE(RowsPointIntoTheShownStore());
        Send(Sentence("$IIMWV,1*00", 9000));
        thread.Advance(DataListModel::kPublishPeriodMs);
        EXPECT_EQ(static_cast<std::size_t>(model.rowCount()), n183.entries.size());
        EXPECT_TRUE(RowsPointIntoTheShownStore());
    }
    // 8 reports: one for the first NMEA 2000 set, one for the first switch to NMEA 0183, then two
    // for each of the 3 rounds.
    EXPECT_EQ(shown.size(), 8u) << "every switch by a message shows its first row again";
}

TEST_F(DataListModelTest, AColumnSetBuiltAgainKeepsTheIntervalUnitAndItsOwnSortColumn)
{
    for (uint8_t src : {1, 2, 3})
        Send(Message(127250 + src, src, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // PGN descending is chosen for the NMEA 2000 set before the port closes.
    ASSERT_TRUE(model.SortByColumn(1));  // PGN, descending
    // Hertz is chosen for the Interval header, which must outlast the closing too.
    model.SetHeaderIntervalForm(IntervalForm::Hertz);

    // The port closes; the next opening empties the stores and a message brings the columns back.
    model.OnPortClosed();
    // The store is emptied here, as the next opening would do, so the same three messages are new
    // entries again.
    n2k.Clear();
    for (uint8_t src : {1, 2, 3})
        Send(Message(127250 + src, src, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // Index 6 is Interval in the NMEA 2000 set; it shows "Freq." because the Hertz form was kept.
    EXPECT_EQ(Headers()[6], "Freq.");
    EXPECT_EQ(model.SortHeader(), "PGN");
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"127253", "127252", "127251"}));

    Send(Sentence("$GPRMC,1*00", 1000));
    // In the NMEA 0183 set the interval column is index 5, and it has the same form.
    EXPECT_EQ(Headers()[5], "Freq.");
    // Each set keeps its own sort column: NMEA 0183 has had none chosen, so it shows its default.
    EXPECT_EQ(model.SortHeader(), "Talker") << "no sort chosen for these columns yet";
    Send(Message(127250, 9, 0));
    EXPECT_EQ(model.SortHeader(), "PGN");
}

TEST_F(DataListModelTest, EveryRowShowsTheIntervalInTheHeadersUnitFromTheSwitchOn)
{
    // Stamps 0, 250 and 500 for each of two sources give each a mean of 250 ms.
    for (uint32_t t = 0; t <= 500; t += 250) {
        Send(Message(127250, 1, t));
        Send(Message(127251, 2, t));
    }
    thread.Advance(DataListModel::kPublishPeriodMs);
    // 250 ms shows as "0.25" in seconds.
    ASSERT_EQ(ColumnTexts(6), (std::vector<std::string>{"0.25", "0.25"}));
    QSignalSpy headerChanged(&model, &QAbstractItemModel::headerDataChanged);
    QSignalSpy cellsChanged(&model, &QAbstractItemModel::dataChanged);
    // Switching the form emits one headerDataChanged and one dataChanged over the interval cells
    // of every row.
    model.SetHeaderIntervalForm(IntervalForm::Hertz);
    EXPECT_EQ(headerChanged.count(), 1);
    EXPECT_EQ(Headers()[6], "Freq.");
    // 1000 / 250 ms = 4.00 Hz; no row was updated after the switch, yet each one shows the new
    // unit.
    EXPECT_EQ(ColumnTexts(6), (std::vector<std::string>{"4.00", "4.00"})) << "rows not updated since switch too";
    // One signal covers the column from row 0 to the last row, as the next two checks show.
    ASSERT_EQ(cellsChanged.count(), 1) << "the shown cells are repainted";
    EXPECT_EQ(cellsChanged[0][0].toModelIndex(), model.index(0, 6));
    EXPECT_EQ(cellsChanged[0][1].toModelIndex(), model.index(1, 6));
    // The stamp 750 keeps source 1's mean at 250 ms, so its text stays 4.00 in Hertz.
    Send(Message(127250, 1, 750));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(6), (std::vector<std::string>{"4.00", "4.00"}));
    model.SetHeaderIntervalForm(IntervalForm::Seconds);
    EXPECT_EQ(Headers()[6], "Interval");
    // Back in seconds, the same means show as 0.25 again.
    EXPECT_EQ(ColumnTexts(6), (std::vector<std::string>{"0.25", "0.25"}));
}

TEST_F(DataListModelTest, TimesStayRightOnAConnectionOpenForWeeks)
{
    // Time stamps are 32-bit milliseconds: they pass 2^31 after 24.9 days and wrap after 49.7.
    constexpr uint64_t kDay = 86'400'000;
    // Each round moves the stamp by ten days plus k minutes; the days drop out of the shown time
    // of day, leaving 14:(05+k):09.
    constexpr uint64_t kMinute = 60'000;
    // The cast keeps the low 32 bits, which is how a 32-bit millisecond counter wraps.
    const auto stamp = [](uint64_t ms) { return static_cast<uint32_t>(ms); };
    Send(Message(127250, 12, 0));
    Send(Message(127251, 35, 0));
    // From k = 3 on, the stamp has passed 2^31, and at k = 5 it wraps: 4,320,300,000 −
    // 4,294,967,296 = 25,332,704, still shown as 14:10:09.
    for (uint64_t k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        Send(Message(127250, 12, stamp(k * 10 * kDay + k * kMinute)));
        thread.Advance(DataListModel::kPublishPeriodMs);
        char expected[16];
        // For k from 1 to 6 the minute is 06 up to 11.
        std::snprintf(expected, sizeof expected, "14:%02d:09:000", static_cast<int>(5 + k));
        EXPECT_EQ(Text(0, 5), expected) << "day " << k * 10;
        // Row 1 (source 35) got no message after stamp 0 and still shows the time of its first
        // message.
        EXPECT_EQ(Text(1, 5), "14:05:09:000") << "a row not updated since keeps its time";
    }
    // One millisecond before the k = 6 stamp (60 days plus 6 minutes), after a wrap, must count as
    // earlier and not as almost 49.7 days later.
    Send(Message(127251, 35, stamp(60 * kDay + 6 * kMinute - 1)));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(Text(1, 5), "14:11:08:999") << "a stamp just before the latest one counts as earlier";
}

TEST_F(DataListModelTest, ARemovedNodeLosesItsRowsUntilItsMessagesComeAgain)
{
    Send(Message(127250, 12, 0));
    Send(Message(127488, 35, 0, 0));
    Send(Message(127488, 35, 0, 1));
    Send(Message(127250, 50, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // Source 35 had two rows, instances 0 and 1; both go.
    RemoveNode(35);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50"}));
    // The remaining rows keep their line numbers 1 and 4; no numbers are handed out again.
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "4"})) << "lines are not renumbered";
    // Only instance 1 comes back, so only one row for source 35 returns, placed by source.
    Send(Message(127488, 35, 100, 1));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "35", "50"}));
}

// The store gives a departed device's entry indices to the next new kinds of message: they are
// new rows with their own texts, never updates of the rows that left.
TEST_F(DataListModelTest, AKindThatTakesTheIndexOfADepartedDevicesEntryIsANewRow)
{
    Send(Message(127250, 12, 0));
    Send(Message(127488, 35, 0, 1));
    Send(Message(127250, 50, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // Rows are sorted 12, 35, 50, so row 1 is source 35's entry.
    const int left = model.EntryAt(1);
    ASSERT_EQ(Text(1, 2), "35");
    RemoveNode(35);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Source 60 and PGN 129025 are a new kind of message, which the store gives the freed index.
    Send(Message(129025, 60, 100));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50", "60"}));
    // The new row holds the departed entry's index yet came with a rowsInserted and its own PGN
    // text.
    EXPECT_EQ(model.EntryAt(2), left);
    EXPECT_EQ(Text(2, 1), "129025");
    EXPECT_TRUE(RowsPointIntoTheShownStore());
}

TEST_F(DataListModelTest, RowsOfANodeThatLeftStayGoneWhenTheListIsRebuilt)
{
    Send(Message(127250, 12, 0));
    Send(Message(60928, 80, 0));
    Send(Message(126996, 80, 0));
    Send(Message(127250, 50, 0));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // Both of node 80's entries go from the list, and the forgetting also goes into the store
    // through RemoveNode.
    RemoveNode(80);
    ASSERT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50"}));

    // A port-rate change: the port closes and opens again, the stores stay, and the next message
    // rebuilds the list from the whole store.
    model.OnPortClosed();
    // The first message after the close rebuilds the list from the whole store, which holds no
    // entry of node 80 anymore.
    Send(Message(127250, 12, 1000));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50"}));
    EXPECT_TRUE(RowsPointIntoTheShownStore());

    // The NMEA 0183 set and back.
    Send(Sentence("$GPRMC,1*00", 1000));
    // Back to NMEA 2000: the list is built again and still has no row for node 80.
    Send(Message(127250, 50, 1100));
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50"}));

    // The device at 80 again, or another one there: its messages are new rows.
    Send(Message(60928, 80, 1200));
    // A PGN of node 80 after its removal is a new entry and so one new row.
    thread.Advance(DataListModel::kPublishPeriodMs);
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"12", "50", "80"}));
    EXPECT_EQ(Text(2, 1), "60928");
}

TEST_F(DataListModelTest, ClearedStoresEmptyTheListAndAClosedPortTheColumnsToo)
{
    Send(Message(127250, 12, 5000));
    // Clearing the NMEA 0183 store, which is not the shown one, still empties the rows, and the
    // set stays.
    n183.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.Columns(), ColumnSet::N2K);
    Send(Message(127250, 12, 9000));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // The time reference of stamp 5000 stays: 9000 is 4 s later, so 14:05:13.
    EXPECT_EQ(Text(0, 5), "14:05:13:000") << "the time reference stays";

    model.OnPortClosed();
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    // After the close no set is shown, so the family number chooses one; family 2 gives NMEA 2000.
    model.ChooseColumnsForFamily(2);
    EXPECT_EQ(model.Columns(), ColumnSet::N2K);
    // A set is already shown, so family 1 changes nothing.
    model.ChooseColumnsForFamily(1);
    EXPECT_EQ(model.Columns(), ColumnSet::N2K) << "a family chooses only while no set is shown";
    n2k.Clear();
    Send(Message(127250, 12, 20000));
    thread.Advance(DataListModel::kPublishPeriodMs);
    // The closing dropped the reference: stamp 20000 now maps to the wall clock, 14:05:09.
    EXPECT_EQ(Text(0, 5), "14:05:09:000") << "a new time reference after the port closed";
    // The set came from the family choice and not from this message, so the shown count stays at
    // the single report from the first test message.
    EXPECT_EQ(shown.size(), 1u) << "the columns came from the gateway, so the first row is not shown again";
}

}  // namespace
