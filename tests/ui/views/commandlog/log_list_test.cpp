/*
 * Drives CLogList and its log through a LogFixture. Observers attached to a Task turn fired events
 * into rows, AddLine puts free rows between them, and SaveAndClear empties the list and may also
 * write a file. Rows are read through Log().Rows() by the Outcomes helper, model and header texts
 * through Model(), and scrolling through the widget's row and scroll bar positions. The clock
 * tests use UiFixture with fixed local and UTC clocks, so times in rows and file names come out as
 * set. The follow tests show the widget, fill it past its height, and then check which row sits at
 * the bottom.
 */
#include "ui/views/commandlog/log_list.h"

#include "link/commands/controller.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "tests/ui/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFocusEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// Result and error of every row.
std::vector<Cells> Outcomes(const CLogList& view)
{
    // Only the Line, Action, Result and Error cells are kept, so these expectations never depend
    // on the Time cell.
    std::vector<Cells> rows;
    for (std::size_t r = 0; r < view.Log().Rows().Count(); ++r) {
        const auto& cells = view.Log().Rows().Row(r).cells;
        rows.push_back({cells[LogColumnLine], cells[LogColumnAction], cells[LogColumnResult], cells[LogColumnError]});
    }
    return rows;
}

std::string ReadBytes(const std::string& path)
{
    // Reads the whole file as raw bytes with no newline translation, so expected texts can hold CR
    // LF endings and single high bytes exactly; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A connection's task as the log sees it.
struct LogFixture {
    // Points the log at the fixture's task before any observer is made or attached.
    LogFixture() { view.Log().SetTask(&task); }
    // Passes the directory, logging flag and title as they stand at the call, so a test sets these
    // fields before closing.
    void ClosePort() { view.Log().SaveAndClear(directory, logging, title); }

    // A command's observer, attached to the task as the controller does when the command begins.
    CCommandLogObserver& NewCommand()
    {
        // Observers are owned by the fixture and live as long as it does, so events fired after
        // End or after the close still reach a live observer.
        observers.push_back(std::make_unique<CCommandLogObserver>(&view.Log()));
        return *observers.back();
    }
    void Begin(CCommandLogObserver& observer, const char* name)
    {
        // The name is set before Attach, so the row the observer opens on Started carries it as
        // its Action.
        task.SetName(name);
        observer.Attach(&task.m_events);
    }
    void End(CCommandLogObserver& observer) { observer.Detach(&task.m_events); }

    Task task;
    bool logging = false;
    std::string directory;
    // When a file is written this title names it: cut to its first 20 characters and with the
    // colon dropped, it becomes "COM3 USB Serial Por".
    QString title = QStringLiteral("COM3: USB Serial Port");
    CCommandLog log;
    // The view is built on log, so log is declared first and is destroyed after the view.
    CLogList view{log};
    // Declared last, so the observers are destroyed before the view and the log they point at.
    std::vector<std::unique_ptr<CCommandLogObserver>> observers;
};

TEST(CLogList, EachRunShowsItsResultAndErrorOnItsOwnRow)
{
    const struct {
        const char* name;
        std::vector<int> events;  // 0 start, 1 passed, 2 failed, 3 aborted, 4 timed out, other: an error code
        std::vector<Cells> rows;
    } cases[] = {
        {"passed", {0, 1}, {{"0", "Get Port Baudrate", "Passed", ""}}},
        {"library missing", {0, -1896, 2}, {{"0", "Get Port Baudrate", "Failed", "DLL not loaded yet! [-1896]"}}},
        {"unknown code", {0, -5000, 2}, {{"0", "Get Port Baudrate", "Failed", "Error Code meaning not defined! [-5000]"}}},
        {"cancelled", {0, 3}, {{"0", "Get Port Baudrate", "Invalid", ""}}},
        {"timed out", {0, 4}, {{"0", "Get Port Baudrate", "Timeout", ""}}},
        {"late reply", {0, 4, 1}, {{"0", "Get Port Baudrate", "Passed", ""}}},
        {"retry", {0, 4, 0, 1}, {{"0", "Get Port Baudrate", "Timeout", ""}, {"1", "Get Port Baudrate", "Passed", ""}}},
        {"result before any start", {1, -1896}, {}},
    };
    // Each case gets a fresh fixture, so rows and line numbers start again at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogFixture f;
        // The tester checks the model's signals and indexes against Qt's model rules as rows come
        // and go; in Warning mode a breach is logged rather than ending the test.
        QAbstractItemModelTester tester(const_cast<CLogModel*>(&f.view.Log().Model()),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        auto& command = f.NewCommand();
        f.Begin(command, "Get Port Baudrate");
        for (int event : c.events) {
            switch (event) {
            // Started opens a new row. In "retry" {0, 4, 0, 1} the second start opens row 1. In
            // "late reply" {0, 4, 1} the success lands on the timed-out row and turns Timeout into
            // Passed.
            case 0: f.task.m_events.Started.Fire(); break;
            case 1: f.task.m_events.Succeeded.Fire(); break;
            case 2: f.task.m_events.Failed.Fire(); break;
            case 3: f.task.m_events.Aborted.Fire(); break;
            case 4: f.task.m_events.TimedOut.Fire(); break;
            // Any other number is fired as an error code; its text and the code fill the Error
            // cell, and a code with no known text gets the undefined-meaning text instead.
            default: f.task.m_events.Error.Fire(event); break;
            }
        }
        // A result fired before any Started opens no row at all, as the last case expects.
        EXPECT_EQ(Outcomes(f.view), c.rows);
    }
}

TEST(CLogList, AFreeRowNeverTakesTheResultOfTheRunningCommand)
{
    LogFixture f;
    auto& running = f.NewCommand();
    f.Begin(running, "Get Port P Code");
    // Row 0 belongs to the running command from here on.
    f.task.m_events.Started.Fire();
    // The free row takes row 1 while the command is still running.
    f.view.Log().AddLine("Enable Rx PGN (127250)", "List Full", "");
    // The error and the success go to row 0, the command's own row, and not to the newest row. A
    // success after an error leaves the error text in place while the result reads Passed.
    f.task.m_events.Error.Fire(-1175);
    f.task.m_events.Succeeded.Fire();
    f.End(running);

    // The next command's row comes after the free row, as row 2.
    auto& next = f.NewCommand();
    f.Begin(next, "Get Port Baudrate");
    f.task.m_events.Started.Fire();
    f.task.m_events.Failed.Fire();

    const std::string busy = "Comms Library Port Number Cannot Open! [-1175]";
    EXPECT_EQ(Outcomes(f.view), (std::vector<Cells>{{"0", "Get Port P Code", "Passed", busy},
                                                    {"1", "Enable Rx PGN (127250)", "List Full", ""},
                                                    {"2", "Get Port Baudrate", "Failed", ""}}));
}

using CLogViewClock = ui_test::UiFixture;

TEST_F(CLogViewClock, RowsShowTheirLocalTimeAndWindows1252TextsAndTheColumnsTheirTitles)
{
    // The local clock fixes the Time cell; its 500 ms do not show, as the cell holds whole seconds
    // only.
    platform::SetLocalNowForTesting([] { return platform::LocalTime{2024, 5, 1, 14, 5, 9, 500, 0}; });
    LogFixture f;
    // Single high bytes are read as Windows-1252, as the expected QStrings in the next lines show.
    f.view.Log().AddLine("Water 20\xB0", "\x80", "c");
    const CLogModel& model = f.view.Log().Model();
    EXPECT_EQ(model.index(0, LogColumnTime).data().toString(), QStringLiteral("14:05:09"));
    EXPECT_EQ(model.index(0, LogColumnAction).data().toString(), QString::fromUtf8("Water 20\u00B0"));
    EXPECT_EQ(model.index(0, LogColumnResult).data().toString(), QString::fromUtf8("\u20AC"));
    QStringList titles;
    for (int c = 0; c < LogColumnCount; ++c)
        titles << f.view.Log().Model().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Line", "Time", "Action", "Result", "Error"}));
    // Widths keep the proportions of their column units.
    EXPECT_EQ(f.view.columnWidth(LogColumnAction) * 6, f.view.columnWidth(LogColumnLine) * 45);
    // Together with the line before, this means Action is 45/6 = 7.5 times as wide as Line, and
    // Result and Time get the same width.
    EXPECT_EQ(f.view.columnWidth(LogColumnResult), f.view.columnWidth(LogColumnTime));
}

TEST_F(CLogViewClock, PortCloseWritesTheFileWhenLoggingIntoADirectoryAndAlwaysEmptiesTheList)
{
    QTemporaryDir dir;
    // ASSERT, so no case runs against a temporary directory that could not be made.
    ASSERT_TRUE(dir.isValid());
    // UTC names the file and local time fills the rows: 12:00:00 UTC gives "_20240501_120000" in
    // the name, while the rows read 14:05:09.
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2024, 5, 1, 12, 0, 0, 0}; });
    platform::SetLocalNowForTesting([] { return platform::LocalTime{2024, 5, 1, 14, 5, 9, 0, 0}; });
    const struct {
        const char* name;
        bool logging;
        bool directory;
        bool written;
    } cases[] = {
        {"logging into a directory", true, true, true},
        {"logging off", false, true, false},
        {"no directory", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogFixture f;
        f.logging = c.logging;
        // Each case writes into its own subdirectory named after the case, so one case's file
        // cannot satisfy another's check; an empty string means no directory.
        f.directory = c.directory ? dir.path().toStdString() + "/" + c.name : std::string();
        if (c.directory)
            std::filesystem::create_directory(f.directory);
        auto& command = f.NewCommand();
        f.Begin(command, "Download Rx PGN Enable List");
        f.task.m_events.Started.Fire();
        f.view.Log().AddLine("Water 20\xB0", "", "");
        // The document cancels its queue before the log hears of the close.
        f.task.m_events.Aborted.Fire();
        // A file needs both logging and a directory, but the list empties in all three cases.
        f.ClosePort();

        EXPECT_EQ(f.view.Log().Rows().Count(), 0u);
        EXPECT_EQ(f.view.Log().Model().rowCount(), 0);
        if (c.written) {
            // The cleaned title comes first, then an underscore and the UTC stamp.
            const std::string path = f.directory + "/COM3 USB Serial Por_20240501_120000.txt";
            EXPECT_EQ(f.view.Log().LastFileWritten(), path);
            // Each of the five cells is followed by two spaces and each row ends in CR LF, so the
            // empty Result and Error cells leave six spaces after the Action text. That text keeps
            // its single high byte exactly as it was added.
            EXPECT_EQ(ReadBytes(path), "0  14:05:09  Download Rx PGN Enable List  Invalid    \r\n"
                                       "1  14:05:09  Water 20\xB0      \r\n");
        } else {
            EXPECT_EQ(f.view.Log().LastFileWritten(), "");
            if (c.directory) {
                // Nothing may be left behind, not even an empty file.
                EXPECT_TRUE(std::filesystem::is_empty(f.directory));
            }
        }

        // The closed run's late events and the rows after the close stay apart.
        f.task.m_events.Succeeded.Fire();
        // The closed run's Succeeded must neither bring a row back nor change one.
        EXPECT_EQ(f.view.Log().Rows().Count(), 0u);
        f.view.Log().AddLine("after", "", "");
        // Numbering starts again at 0 after the close.
        EXPECT_EQ(Outcomes(f.view), (std::vector<Cells>{{"0", "after", "", ""}}));
    }
}

TEST_F(CLogViewClock, TheFileIsNamedByTheCleanedTitleInTheFileSystemsEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 18:30:05 UTC on 2026-12-12 gives the stamp "_20261212_183005".
    platform::SetUtcNowForTesting([] { return platform::UtcTime{2026, 12, 12, 18, 30, 5, 0}; });
    LogFixture f;
    f.logging = true;
    f.directory = dir.path().toStdString();
    // The first 20 characters end in "sen". Dropping the colon and the quotes gives "COM1 20° deck
    // sen", and the slash lies past the cut.
    f.title = QString::fromUtf8("COM1: 20\u00B0 \"deck\" sensor/aft");
    f.ClosePort();
    const std::string path = f.directory + "/COM1 20\u00B0 deck sen_20261212_183005.txt";
    EXPECT_EQ(f.view.Log().LastFileWritten(), path);
    // exists() shows the file is on disk under exactly that name, not only recorded as written.
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(CLogList, AClickedRowStopsTheFollowUntilTheListLosesTheFocus)
{
    LogFixture f;
    // A height of 120 pixels holds far fewer than 30 rows, so following the newest row means
    // scrolling.
    f.view.resize(600, 120);
    f.view.show();
    for (int k = 0; k < 30; ++k)
        f.view.Log().AddLine("row " + std::to_string(k), "", "");
    EXPECT_TRUE(f.view.IsFollowing());
    // The row two pixels above the viewport's bottom is the last one in view; 29 is the last of
    // the 30 rows.
    EXPECT_EQ(f.view.rowAt(f.view.viewport()->height() - 2), 29);

    const QModelIndex third = f.view.Log().Model().index(2, 0);
    // Row 2 is scrolled into view first, so the click lands on it.
    f.view.scrollTo(third);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.view.visualRect(third).center());
    EXPECT_FALSE(f.view.IsFollowing());
    f.view.Log().AddLine("not followed", "", "");
    // Row 30 must not be scrolled to the bottom while the follow is off.
    EXPECT_NE(f.view.rowAt(f.view.viewport()->height() - 2), 30);

    QFocusEvent out(QEvent::FocusOut);
    // A focus-out alone turns the follow back on.
    QCoreApplication::sendEvent(&f.view, &out);
    EXPECT_TRUE(f.view.IsFollowing());
    f.view.Log().AddLine("followed", "", "");
    // With the follow back on, the next row, 31, is at the bottom.
    EXPECT_EQ(f.view.rowAt(f.view.viewport()->height() - 2), 31);
}

TEST(CLogList, EveryScrollClickOrNavigationKeyStopsTheFollowUntilTheListLosesTheFocus)
{
    using Action = std::function<void(CLogList&)>;
    const auto clickRow = [](CLogList& view, int row) {
        // The row must be in view, or visualRect gives no point on it to click.
        const QModelIndex cell = view.Log().Model().index(row, LogColumnLine);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
    };
    const struct {
        const char* name;
        Action action;
        // Set for actions that should also bring row 0 to the top.
        bool showsRowZero = false;
    } cases[] = {
        {"Ctrl+Home on the row already current",
         [](CLogList& view) { QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier); }, true},
        {"Up on the first row", [](CLogList& view) { QTest::keyClick(&view, Qt::Key_Up); }, true},
        {"a second click on the current row", [&](CLogList& view) { clickRow(view, 0); }},
        {"a page up in the scroll bar",
         [](CLogList& view) { view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); }},
        {"the thumb dragged",
         [](CLogList& view) {
             QScrollBar* bar = view.verticalScrollBar();
             // Holding the slider down around the move makes it a drag, so the bar emits pressed,
             // moved and released as a dragged thumb would.
             bar->setSliderDown(true);
             bar->setSliderPosition(bar->maximum() / 2);
             bar->setSliderDown(false);
         }},
        {"a wheel turn",
         [](CLogList& view) {
             const QPoint at = view.viewport()->rect().center();
             // One notch up, over the middle of the viewport, which is the widget that takes wheel
             // events in a scroll area.
             QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view.viewport(), &wheel);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogFixture f;
        f.view.resize(600, 120);
        f.view.show();
        for (int k = 0; k < 30; ++k)
            f.view.Log().AddLine("row " + std::to_string(k), "", "");
        // Row 0 was picked once; the list lost the focus since, so it follows again.
        f.view.scrollToTop();
        clickRow(f.view, 0);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&f.view, &out);
        f.view.Log().AddLine("followed", "", "");
        // These ASSERTs fix the starting state of every action: following is on, row 0 is current,
        // and row 30 is at the bottom.
        ASSERT_TRUE(f.view.IsFollowing());
        ASSERT_EQ(f.view.currentIndex().row(), 0);
        ASSERT_EQ(f.view.rowAt(f.view.viewport()->height() - 2), 30);

        // Ctrl+Home and Up leave the current row unchanged and still have to stop the follow.
        c.action(f.view);
        EXPECT_FALSE(f.view.IsFollowing());
        // top is taken right after the action, before any new row could move the list.
        const int top = f.view.rowAt(0);
        if (c.showsRowZero) {
            EXPECT_EQ(top, 0) << "the key's row comes into view";
        }
        f.view.Log().AddLine("not followed", "", "");
        // A result for kNoLogRow must not scroll the list either.
        f.view.Log().OnCommandSucceeded(kNoLogRow);
        EXPECT_EQ(f.view.rowAt(0), top) << "the list stays where the user took it";

        QCoreApplication::sendEvent(&f.view, &out);
        f.view.Log().AddLine("followed again", "", "");
        // 31 rows, "followed" and "not followed" take rows 30 and 31, so "followed again" is row
        // 32 and must sit at the bottom.
        EXPECT_EQ(f.view.rowAt(f.view.viewport()->height() - 2), 32);
    }
}

TEST(CLogList, AClickOrAKeyNeverScrollsTheFirstColumnsAway)
{
    LogFixture f;
    // Once the long texts are in, 260 pixels is narrower than the columns, so the list can scroll
    // sideways.
    f.view.resize(260, 160);
    f.view.show();
    for (int k = 0; k < 30; ++k)
        f.view.Log().AddLine("Update Product Information (remote device)", "Passed", "Error Code meaning not defined! [-5000]");
    ASSERT_GT(f.view.horizontalScrollBar()->maximum(), 0) << "the columns are wider than the list";
    // Line is in view when its column starts at the viewport's left edge.
    const auto lineShown = [&] { return f.view.columnViewportPosition(LogColumnLine) == 0; };

    // y is the middle of the sixth visible row, so both clicks hit the same row.
    const int y = f.view.visualRect(f.view.Log().Model().index(f.view.rowAt(5), 0)).center().y();
    // A click 5 pixels from the right edge lands in the part of Action that is in view, while the
    // rest of its cell lies to the right.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(f.view.viewport()->width() - 5, y));
    EXPECT_TRUE(lineShown()) << "a click on the part of Action in view";
    QTest::keyClick(&f.view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(lineShown()) << "Ctrl+End";
    QTest::keyClick(&f.view, Qt::Key_Up);
    EXPECT_TRUE(lineShown()) << "Up";

    // The user's own sideways scroll stays where it is.
    QTest::keyClick(&f.view, Qt::Key_Right);
    // The value after Right is kept so the next click can be checked against it.
    const int sideways = f.view.horizontalScrollBar()->value();
    EXPECT_GT(sideways, 0) << "Right scrolls the columns";
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(5, y));
    // A click at the left edge leaves the user's sideways scroll where it was.
    EXPECT_EQ(f.view.horizontalScrollBar()->value(), sideways);
}

TEST(CLogList, ADividerDoubleClickFitsTheWidestTextAndFourBlanks)
{
    LogFixture f;
    f.view.Log().AddLine("Short", "", "");
    f.view.Log().AddLine("Request Configuration Information (remote device)", "", "");
    const QFontMetrics metrics(f.view.font());
    // The expected width is the widest Action text plus the width of four spaces in the view's
    // font; the narrower "Short" row plays no part.
    const int expected = metrics.horizontalAdvance(QStringLiteral("Request Configuration Information (remote device)")) +
                         metrics.horizontalAdvance(QStringLiteral("    "));
    // Emits the header's signal as a double-click on Action's divider would.
    emit f.view.horizontalHeader()->sectionHandleDoubleClicked(LogColumnAction);
    EXPECT_EQ(f.view.columnWidth(LogColumnAction), expected);
    // An empty column fits its title.
    emit f.view.horizontalHeader()->sectionHandleDoubleClicked(LogColumnError);
    // Error holds only empty cells, so its title is the widest text in the column.
    EXPECT_EQ(f.view.columnWidth(LogColumnError),
              metrics.horizontalAdvance(QStringLiteral("Error")) + metrics.horizontalAdvance(QStringLiteral("    ")));
}

}  // namespace
