/*
 * Drives CDataView, the widget over DataListModel, inside a real connection document built from
 * the DocFixture services. The device commands are replaced, so each NMEA 2000 write lands in sent
 * and returns writeStatus. Send puts messages straight into the document's stores and Publish
 * advances the virtual UI thread by one publish period. The tests cover column widths, row
 * selection as seen by a fake property view and by Details, and context menus from the mouse and
 * the keyboard. They also run the Modify Data Instance dialog through the m_runDialog hook or a
 * real modal, with the messages it sends and the errors it reports, and follow the list through
 * refresh, port closing and node removal.
 */
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/fake_node_props.h"
#include "tests/ui/support/modal.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/section_sizes.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/datalist/mod_data_inst_dlg.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/list_helpers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ui::datalist::ColumnSet;
using ui::datalist::DataListModel;

using datalist_test::FakeNodeProps;

using datalist_test::Message;
using datalist_test::Sentence;

// prompts and uiThread used below belong to DocFixture.
class DataViewTest : public ui_test::DocFixture {
protected:
    DataViewTest()
    {
        MakeServices();
        // The view is built on the document and initialised before the device commands are
        // replaced, so any call it makes while starting up goes to the fixture's own devices.
        doc = CNMEAConnDoc::Create(*services, library.get());
        view = std::make_unique<CDataView>(*doc);
        view->OnInitialUpdate();
        view->resize(900, 400);
        // The stream command is answered with 0 and does nothing else.
        ui_test::Link(*doc).m_device.m_cmdSetStream = [](stream_t) { return 0; };
        // Each NMEA 2000 write is copied into sent, and its result is whatever writeStatus holds
        // at that moment.
        ui_test::Link(*doc).m_device.m_cmdN2KWrite = [this](N2KMsg_s* m) {
            sent.push_back(*m);
            return writeStatus;
        };
    }
    // The Details connection is cut and the objects built on the document are destroyed before the
    // document itself.
    ~DataViewTest() override
    {
        details.connections.DisconnectAll();
        props.reset();
        view.reset();
        doc.reset();
    }

    // The gateway's port opens (its queued opening requests are dropped).
    void OpenPort()
    {
        // Port 7 has to be listed before it can be opened.
        services->m_portList.ports[7] = PortInfo{"COM7", "Gateway"};
        doc->OpenPort(7);
        ASSERT_TRUE(doc->IsPortOpen());
        // The queued opening requests are dropped, so a test that checks QueuedCommands sees only
        // commands of its own.
        doc->CancelQueue();
    }
    void Send(N2KMsg_s m) { ui_test::Link(*doc).m_n2kStock.OnMessage(m); }
    void Send(N183Msg_s s) { ui_test::Link(*doc).m_n183Stock.OnMessage(s); }
    // One period is enough for all changes so far to reach the rows.
    void Publish() { uiThread.Advance(DataListModel::kPublishPeriodMs); }
    DataListModel& Model() { return view->Model(); }
    std::string Text(int row, int column) { return Model().data(Model().index(row, column)).toString().toStdString(); }
    // The first row whose SRC column shows the address; -1 when there is none.
    int RowOfSource(uint8_t source)
    {
        for (int r = 0; r < Model().rowCount(); ++r)
            if (Text(r, 2) == std::to_string(source))
                return r;
        return -1;
    }
    // Selects the whole row and leaves the current index where it was.
    void Select(int row)
    {
        view->List().selectionModel()->select(Model().index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The item of the menu that is up, chosen as with the keys.
    static void Choose(QWidget& popup, const QString& text)
    {
        // With several actions of the same text, the last one becomes active; Return then triggers
        // it as the keyboard would.
        auto* menu = qobject_cast<QMenu*>(&popup);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == text)
                menu->setActiveAction(action);
        ASSERT_NE(menu->activeAction(), nullptr);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    static QStringList Texts(const QMenu& menu)
    {
        QStringList texts;
        for (const QAction* a : menu.actions())
            texts << a->text() + (a->isChecked() ? " [x]" : "") + " " + a->data().toString();
        return texts;
    }

    // What the menu that `ask` brings up offers and where it shows on screen, read before `close`
    // (Escape unless given) closes it; nothing when no menu comes up.
    struct MenuShown {
        QStringList texts;
        QPoint at;
    };
    // The returned value is empty when no popup menu came up.
    std::optional<MenuShown> MenuBroughtUpBy(const std::function<void()>& ask,
                                             const std::function<void(QWidget& popup)>& close = {})
    {
        std::optional<MenuShown> shown;
        // The zero timer runs at the next pass of the event loop: inside the menu's own loop when
        // ask opens one, or at the processEvents below when none opens.
        QTimer::singleShot(0, view.get(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            shown = MenuShown{Texts(*menu), menu->pos()};
            if (close)
                close(*menu);
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        // A menu that ask opens blocks here until the timer's lambda closes it.
        ask();
        // With no menu up, the check runs here.
        QApplication::processEvents();
        return shown;
    }
    // A right-click on the cell, as the window system reports it to the list.
    void RightClick(int row, int column)
    {
        // The click lands at the middle of the cell, with its position in the viewport and on
        // screen.
        const QPoint at = view->List().visualRect(Model().index(row, column)).center();
        // The reason Mouse makes the list treat it as a right-click and not as a keyboard request.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->List().viewport(), &click);
    }
    // The row's whole width on screen.
    QRect RowOnScreen(int row)
    {
        QTableView& list = view->List();
        // The row spans the whole viewport width, from its top at rowViewportPosition, and is then
        // mapped to screen coordinates.
        const QRect rect(0, list.rowViewportPosition(row), list.viewport()->width(), list.rowHeight(row));
        return QRect(list.viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    // The view shown in the active window, its list with the keyboard.
    QTableView& FocusList()
    {
        // Keys sent through the window system reach only the focused widget of the active window,
        // so the view is shown and activated first.
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->List().setFocus();
        return view->List();
    }

    // What Details is told through the selection: the highlighted entry, and "shown" or "cleared"
    // at each change.
    struct DetailsTold {
        int shownEntry = -1;
        std::vector<std::string> told;
        ScopedConnections connections;
    };
    // Follows Details into `details`, then sends messages from sources 50, 35 and 12 and clicks
    // the row of 35: its entry.
    int FollowDetailsAndClickSource35AmongThree()
    {
        // Each MessageChanged records the highlighted entry and whether it is shown (0 or more) or
        // cleared (-1).
        details.connections.Connect(doc->Selection().MessageChanged, [this] {
            details.shownEntry = doc->Selection().Highlighted().entry;
            details.told.push_back(details.shownEntry < 0 ? "cleared" : "shown");
            return 0;
        });
        Send(Message(127250, 50, {1}));
        Send(Message(127250, 35, {1}));
        Send(Message(127250, 12, {1}));
        Publish();
        Select(RowOfSource(35));
        // Calls the click handler directly after the selection, as a mouse click would.
        view->OnClick();
        return Model().EntryAt(RowOfSource(35));
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CDataView> view;
    DetailsTold details;
    std::unique_ptr<FakeNodeProps> props;
    std::vector<N2KMsg_s> sent;
    int writeStatus = 0;
};

TEST_F(DataViewTest, ColumnWidthsAreWholeColumnUnitsOfTheHeaderFont)
{
    const QFontMetrics metrics(view->List().horizontalHeader()->font());
    // The unit is the header font's width of these 62 letters and digits divided by 62, rounded
    // down, plus 1.
    EXPECT_EQ(view->ColumnUnit(),
              metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") / 62 + 1);
    EXPECT_TRUE(view->List().font().bold());
    // Both sets are set up in turn, and every column is checked against its spec.
    for (auto [set, columns] : {std::pair{ColumnSet::N2K, ui::datalist::ColumnsOf(ColumnSet::N2K)},
                                std::pair{ColumnSet::N183, ui::datalist::ColumnsOf(ColumnSet::N183)}}) {
        if (set == ColumnSet::N2K)
            view->SetN2KColumns();
        else
            view->SetN183Columns();
        // ColumnSetMode is the set as a number; other tests see 1 with NMEA 2000 columns, 2 with
        // NMEA 0183 and 0 with none.
        EXPECT_EQ(view->ColumnSetMode(), static_cast<int>(set));
        ASSERT_EQ(static_cast<std::size_t>(Model().columnCount()), columns.size());
        for (int c = 0; c < Model().columnCount(); ++c) {
            EXPECT_EQ(Model().headerData(c, Qt::Horizontal).toString(), columns[static_cast<std::size_t>(c)].header);
            EXPECT_EQ(view->List().columnWidth(c), columns[static_cast<std::size_t>(c)].widthUnits * view->ColumnUnit());
        }
    }
}

// Each column set keeps the widths the user gave its columns: through a port that closes and opens
// again (a rate change), whether the gateway's report or the first message brings the set back,
// through switches to the other set and back, and through a restored session choosing the set.
TEST_F(DataViewTest, EachColumnSetKeepsTheWidthsTheUserGaveItThroughReopensAndSwitches)
{
    // The widths of the header sections are compared at the end of each step.
    QHeaderView& header = *view->List().horizontalHeader();
    const auto widths = [&] { return ui_test::SectionSizes(header); };
    // Sets the device model ID and fires the operating-mode report that the document raises when
    // the gateway reports in.
    const auto report = [&](int32_t model) {
        ui_test::Link(*doc).m_device.m_modelId = model;
        doc->Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
    };
    const auto close = [&] { doc->Events().PortClosed.Fire(); };
    const N2KMsg_s heading = Message(127250, 50, {1});
    const N183Msg_s position = Sentence("$GPRMC,1*00");

    Send(heading);
    // The widths are changed after the first message has put up the NMEA 2000 columns, so they are
    // the widths the user gave that set.
    header.resizeSection(4, 100);  // "Name" narrowed
    header.resizeSection(7, 50);
    const std::vector<int> n2k = widths();
    Send(position);
    header.resizeSection(3, 77);
    const std::vector<int> n183 = widths();
    // 8 against 7 columns, so a step that shows the wrong set fails on size alone.
    ASSERT_NE(n2k.size(), n183.size());

    // The steps run in order, each on the state the previous one left, and after each one the
    // widths must be those saved for the set it shows.
    const struct {
        const char* name;
        std::function<void()> act;
        const std::vector<int>& expected;
    } steps[] = {
        {"NMEA 0183: a reopen, the report first", [&] { close(); report(7); }, n183},
        {"NMEA 0183: a reopen, a sentence first", [&] { close(); Send(position); }, n183},
        {"NMEA 2000 after NMEA 0183", [&] { Send(heading); }, n2k},
        {"NMEA 2000: a reopen, the report first", [&] { close(); report(14); }, n2k},
        {"NMEA 2000: a reopen, a message first", [&] { close(); Send(heading); }, n2k},
        {"NMEA 0183 after NMEA 2000", [&] { Send(position); }, n183},
        {"NMEA 2000 chosen by a restored session", [&] { view->SetN2KColumns(); }, n2k},
        {"the same again", [&] { view->SetN2KColumns(); }, n2k},
    };
    // SCOPED_TRACE names the step in any failure message.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(widths(), step.expected);
    }
}

TEST_F(DataViewTest, TheFirstMessageSelectsRowZeroAndTheRowsDriveThePropertyView)
{
    props = std::make_unique<FakeNodeProps>(*doc);
    // The first message selects row 0 at once, without a publish, and the property view shows its
    // source.
    Send(Message(127250, 50, {1}));
    EXPECT_EQ(view->SelectedRow(), 0);
    EXPECT_EQ(props->shown, std::vector<uint8_t>{50});
    Send(Message(127250, 12, {1}));
    Send(Message(127250, 35, {1}));
    Publish();
    ASSERT_EQ(Model().rowCount(), 3);

    // The rows are sorted by source, so the row is found by its SRC text.
    const int row35 = RowOfSource(35);
    QTest::mouseClick(view->List().viewport(), Qt::LeftButton, {},
                      view->List().visualRect(Model().index(row35, 1)).center());
    EXPECT_EQ(view->SelectedRow(), row35);
    EXPECT_EQ(props->shown.back(), 35);

    // Up and Down move the selection first, then show the row they moved to.
    view->List().setCurrentIndex(Model().index(row35, 0));
    QTest::keyClick(&view->List(), Qt::Key_Down);
    EXPECT_EQ(props->shown.back(), std::stoi(Text(row35 + 1, 2)));
    QTest::keyClick(&view->List(), Qt::Key_Up);
    EXPECT_EQ(props->shown.back(), 35);
}

TEST_F(DataViewTest, WithoutAPropertyViewRowsAreShownAllTheSame)
{
    // No FakeNodeProps exists in this test; the handlers must work without one.
    Send(Message(127250, 50, {1}));
    Send(Message(127250, 12, {1}));
    Publish();
    Select(1);
    view->OnClick();
    view->OnDblClick();
    view->OnActivateView();
    EXPECT_EQ(view->SelectedRow(), 1);
}

// The test reads the column's menu through MakeContextMenu with no click at all.
TEST_F(DataViewTest, TheIntervalColumnsMenuSwitchesTheHeaderAndChecksTheCurrentForm)
{
    Send(Message(127250, 50, {1}));
    const int interval = Model().IntervalColumn();
    auto menu = view->MakeContextMenu(interval);
    ASSERT_NE(menu, nullptr);
    // Only the current form is checked: seconds at first, Hertz after the first action.
    EXPECT_EQ(Texts(*menu), (QStringList{"Frequency (Hz) 40039", "Interval (second) [x] 40040"}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(Model().headerData(interval, Qt::Horizontal).toString(), "Freq.");
    menu = view->MakeContextMenu(interval);
    EXPECT_EQ(Texts(*menu), (QStringList{"Frequency (Hz) [x] 40039", "Interval (second) 40040"}));
    menu->actions()[1]->trigger();
    EXPECT_EQ(Model().headerData(interval, Qt::Horizontal).toString(), "Interval");
    // Columns 1 and 6 are left out: PGN has a menu of its own that depends on the selection.
    for (int column : {0, 2, 3, 4, 5, 7})
        EXPECT_EQ(view->MakeContextMenu(column), nullptr) << column;
}

TEST_F(DataViewTest, ThePGNColumnOffersModifyDataInstanceOnlyForASelectedInstanceMessage)
{
    Send(Message(127508, 17, {1, 0, 0, 0, 0, 0, 0, 0}));
    Send(Message(127250, 18, {1, 0, 0, 0, 0, 0, 0, 0}));
    Publish();
    view->List().selectionModel()->clearSelection();
    // With no selected row the PGN column offers nothing.
    EXPECT_EQ(view->MakeContextMenu(1), nullptr) << "no selected row";
    Select(RowOfSource(18));
    // A Vessel Heading row has no instance, so no menu.
    EXPECT_EQ(view->MakeContextMenu(1), nullptr) << "heading carries no instance";
    Select(RowOfSource(17));
    auto menu = view->MakeContextMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(*menu), (QStringList{"Modify Data Instance 40041"}));

    Send(Sentence("$GPRMC,1*00"));
    Select(0);
    // The same column index in the NMEA 0183 set gives nothing.
    EXPECT_EQ(view->MakeContextMenu(1), nullptr) << "NMEA 0183 columns";
}

// The keys on the highlighted row bring up what a right-click there does: the menu of the cell the
// keyboard stands on where its column has one, else the row's own, its PGN cell's; placed on the row.
TEST_F(DataViewTest, TheMenuKeyAndShiftF10OpenTheHighlightedRowsMenuAtTheRow)
{
    // Battery Status and Fluid Level both offer Modify Data Instance; Vessel Heading offers
    // nothing.
    Send(Message(127508, 17, {1, 0, 0, 0, 0, 0, 0, 0}));     // Battery Status
    Send(Message(127505, 19, {0x31, 0x20, 0x4E, 0, 0, 0, 0, 0}));  // Fluid Level
    Send(Message(127250, 18, {1, 0, 0, 0, 0, 0, 0, 0}));     // Vessel Heading
    Publish();
    // Keys go to the list only when the view is the active window and the list has the focus.
    QTableView& list = FocusList();
    const int pgn = 1;
    const int interval = Model().IntervalColumn();
    const QStringList modify = {"Modify Data Instance 40041"};
    const QStringList intervalForms = {"Frequency (Hz) 40039", "Interval (second) [x] 40040"};
    // Both keys that ask for a context menu are tried on every row.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    // Line (0) and Name (4) have no menu of their own, so the keys fall back to the PGN cell; the
    // interval cell has its own menu.
    const struct {
        const char* name;
        uint8_t source;
        int keyboardColumn;  // the column of the list's current cell
        int clickedColumn;   // where a right-click brings up the same
        QStringList offered;
    } rows[] = {
        {"a Battery row", 17, 0, pgn, modify},
        {"a Fluid Level row", 19, 4, pgn, modify},
        {"a Battery row's PGN cell", 17, pgn, pgn, modify},
        {"a Battery row's interval cell", 17, interval, interval, intervalForms},
        {"a Heading row", 18, 0, pgn, {}},
    };
    // 2 keys × 5 rows, with the same selection set up before each pair of requests.
    for (const auto& k : keys)
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(k.name) + " on " + r.name);
            const int row = RowOfSource(r.source);
            Select(row);
            // NoUpdate moves the current cell without changing the selection.
            list.selectionModel()->setCurrentIndex(Model().index(row, r.keyboardColumn), QItemSelectionModel::NoUpdate);
            // The right-click and the key press are compared with each other; each menu is closed
            // with Escape before the next request.
            const std::optional<MenuShown> clicked = MenuBroughtUpBy([&] { RightClick(row, r.clickedColumn); });
            const std::optional<MenuShown> keyed = MenuBroughtUpBy([&] { QTest::keyClick(&list, k.key, k.modifiers); });
            // Neither way of asking changes the highlighted row.
            EXPECT_EQ(view->SelectedRow(), row);
            // Where nothing is offered, neither the click nor the key brings up a menu.
            if (r.offered.isEmpty()) {
                EXPECT_FALSE(clicked.has_value());
                EXPECT_FALSE(keyed.has_value());
                continue;
            }
            ASSERT_TRUE(clicked.has_value());
            ASSERT_TRUE(keyed.has_value());
            EXPECT_EQ(clicked->texts, r.offered);
            EXPECT_EQ(keyed->texts, r.offered);
            // A keyboard menu has no mouse position, so it must come up inside the row it is for.
            EXPECT_TRUE(RowOnScreen(row).contains(keyed->at))
                << keyed->at.x() << "," << keyed->at.y() << " outside the row";
        }
}

// The row out of sight comes into view for its menu, and what the menu does is for that row.
TEST_F(DataViewTest, TheMenuKeyBringsTheHighlightedRowIntoViewAndModifiesItsMessage)
{
    // The port is open, so Modify can send.
    OpenPort();
    for (uint8_t source = 20; source < 60; ++source)
        Send(Message(127508, source, {1, 0, 0, 0, 0, 0, 0, 0}));
    Publish();
    QTableView& list = FocusList();
    const int row = RowOfSource(57);
    Select(row);
    // With 40 rows the view is scrolled to the top, and the check below proves row 57 is out of
    // sight.
    list.scrollToTop();
    ASSERT_FALSE(list.viewport()->rect().intersects(list.visualRect(Model().index(row, 0))));
    // Instead of a modal dialog, the hook types 2, clicks Modify and returns the dialog's result.
    view->m_runDialog = [](CModDataInstDlg& dialog) {
        dialog.NewValueEdit().setText("2");
        dialog.ModifyButton().click();
        return dialog.result();
    };
    // The popup is closed by choosing the item, which runs the dialog through the hook.
    const std::optional<MenuShown> shown = MenuBroughtUpBy([&] { QTest::keyClick(&list, Qt::Key_Menu); },
                                                           [](QWidget& popup) { Choose(popup, "Modify Data Instance"); });
    ASSERT_TRUE(shown.has_value());
    // The menu key scrolled the row into view before the menu came up.
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(Model().index(row, 1))));
    EXPECT_TRUE(RowOnScreen(row).contains(shown->at));
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    // The message goes to the address of the row that was out of sight, 57.
    EXPECT_EQ(sent[0].destination, 57);
}

// From the keyboard alone: the Menu key on a Fluid Level row, Modify Data Instance, then the new
// value typed and Enter, each key going where the window system sends it, to the focus.
TEST_F(DataViewTest, TheDialogOpenedFromTheMenuKeySendsTheValueTypedAtOnceAndEnter)
{
    // The port is open and the real dialog runs as a modal; WhenModalShows acts on it once it is
    // up.
    OpenPort();
    Send(Message(127505, 17, {0x31, 0x20, 0x4E, 0, 0, 0, 0, 0}));
    Publish();
    QTableView& list = FocusList();
    Select(0);
    // The keyboard stands on the PGN cell of the only row.
    list.selectionModel()->setCurrentIndex(Model().index(0, 1), QItemSelectionModel::NoUpdate);
    bool answered = false;
    // The keys go to the dialog's window handle, so they reach whichever widget has the focus, as
    // real key presses would.
    ui_test::WhenModalShows typeAndEnter([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CModDataInstDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The value field has the focus with its whole text "0" selected, so the first key typed
        // replaces it.
        EXPECT_EQ(dialog->focusWidget(), &dialog->NewValueEdit());
        EXPECT_EQ(dialog->NewValueEdit().selectedText(), "0");
        QTest::keyClick(dialog->windowHandle(), '3');
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        answered = true;
        // If Enter did not close the dialog, reject ends it so the menu's handler returns and the
        // checks below can fail.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The popup closes by choosing Modify Data Instance; the modal then runs inside that choice.
    const std::optional<MenuShown> shown = MenuBroughtUpBy([&] { QTest::keyClick(&list, Qt::Key_Menu); },
                                                           [](QWidget& popup) { Choose(popup, "Modify Data Instance"); });
    ASSERT_TRUE(shown.has_value());
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_EQ(sent.size(), 1u);
    // The last byte is the value typed, 3.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].data, sent[0].data + sent[0].length),
              (std::vector<uint8_t>{5, 0x11, 0xF2, 1, 0xFF, 1, 1, 1, 1, 1, 3}));
}

TEST_F(DataViewTest, ModifySendsWriteFieldsToTheMessagesSourceAtOnceWithOrWithoutANodeShown)
{
    struct Case {
        const char* name;
        bool propertyView;
        const char* typed;
        bool accept;
        std::vector<uint8_t> bytes;  // empty: nothing sent
    };
    // The first case sends; the second types 300, which the dialog refuses with a prompt; the
    // third is cancelled.
    const Case cases[] = {
        {"tank 1 of fluid type 3 becomes tank 2", false, "2", true, {5, 0x11, 0xF2, 1, 0xFF, 1, 1, 1, 1, 1, 2}},
        {"a value past the four-bit field is refused in the dialog", true, "300", true, {}},
        {"cancelled", true, "2", false, {}},
    };
    // The port is opened once for all three cases.
    OpenPort();
    for (const Case& c : cases) {
        sent.clear();
        props.reset();
        if (c.propertyView)
            props = std::make_unique<FakeNodeProps>(*doc);
        // The store is cleared for each case so row 0 is the new Fluid Level message.
        ui_test::Link(*doc).m_n2kStock.Clear();
        Send(Message(127505, 17, {0x31, 0x20, 0x4E, 0, 0, 0, 0, 0}));
        Publish();
        Select(0);
        auto menu = view->MakeContextMenu(1);
        ASSERT_NE(menu, nullptr) << c.name;
        // The hook types the case's text; when nothing is to be sent, the prompt is answered with
        // Ok before Modify is clicked.
        view->m_runDialog = [&](CModDataInstDlg& dialog) {
            dialog.NewValueEdit().clear();
            QTest::keyClicks(&dialog.NewValueEdit(), c.typed);
            // A value the dialog refuses leaves a prompt, and Ok answers it ahead of time.
            if (c.accept && c.bytes.empty())
                prompts.AnswerMessage(ui::PromptAnswer::Ok);
            if (c.accept)
                dialog.ModifyButton().click();
            // A dialog that is still not accepted is cancelled, so each case ends in a result.
            if (dialog.result() != QDialog::Accepted)
                dialog.CancelButton().click();
            return dialog.result();
        };
        menu->actions()[0]->trigger();
        if (c.bytes.empty()) {
            EXPECT_TRUE(sent.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.name;
        // The message goes to the row's source, 17, at priority 3 with 255 as its own source.
        EXPECT_EQ(sent[0].pgn, 126208u) << c.name;
        EXPECT_EQ(sent[0].destination, 17) << c.name;
        EXPECT_EQ(sent[0].priority, 3) << c.name;
        EXPECT_EQ(sent[0].source, 255) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(sent[0].data, sent[0].data + sent[0].length), c.bytes) << c.name;
        // The write goes straight to the device, not into the document's command queue.
        EXPECT_TRUE(doc->QueuedCommands().empty()) << "outside the command queue";
    }
}

TEST_F(DataViewTest, AModifyThePortOrTheLibraryRefusesIsSaidWithItsReason)
{
    struct Case {
        const char* name;
        bool closeWhileOpen;  // the port closes while the dialog is open
        int writeStatus;
        const char* said;
    };
    // Two cases: the port closes while the dialog is open, and the write is refused with a status
    // of -1896.
    const Case cases[] = {
        {"the port closed under the dialog", true, 0,
         "The new data instance for address 17 was not sent: the port is not open."},
        {"the library refuses the message", false, -1896,
         "The new data instance for address 17 was not sent: DLL not loaded yet! [-1896]."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPort();
        sent.clear();
        writeStatus = c.writeStatus;
        // OpenPort at the top of each case opens the port again after the first case closed it.
        Send(Message(127508, 17, {1, 0, 0, 0, 0, 0, 0, 0}));
        Publish();
        Select(0);
        auto menu = view->MakeContextMenu(1);
        ASSERT_NE(menu, nullptr);
        view->m_runDialog = [&](CModDataInstDlg& dialog) {
            QTest::keyClicks(&dialog.NewValueEdit(), "2");
            // OpenPort(0) is how this case closes the port while the dialog is open.
            if (c.closeWhileOpen)
                doc->OpenPort(0);
            dialog.ModifyButton().click();
            return dialog.result();
        };
        // Only the prompts raised from here on are compared.
        const int shownBefore = prompts.MessageTexts().size();
        // The Ok answer is queued before the action runs, so the error prompt is answered when it
        // comes up.
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        menu->actions()[0]->trigger();
        // Exactly one prompt is raised, holding the address and the reason; for a refused write it
        // also gives the status in brackets.
        EXPECT_EQ(prompts.MessageTexts().mid(shownBefore), QStringList{c.said});
        EXPECT_EQ(sent.size(), c.closeWhileOpen ? 0u : 1u);
    }
}

TEST_F(DataViewTest, DividerDoubleClickFitsTheColumnToItsWidestTextAndFourBlanks)
{
    Send(Message(127250, 50, {1}));
    Send(Message(127245, 12, {1}));
    Send(Message(1, 13, {1}));
    Publish();
    const int name = 4;
    const QFontMetrics cells(view->List().font());
    const QFontMetrics header(view->List().horizontalHeader()->font());
    // The header text "Name" plus four spaces in the header font is the least the column can get.
    int expected = header.horizontalAdvance("Name") + header.horizontalAdvance("    ");
    // Each cell of the Name column, plus four spaces in the cell font, can widen it.
    for (int r = 0; r < Model().rowCount(); ++r)
        expected = std::max(expected, cells.horizontalAdvance(QString::fromStdString(Text(r, name))) +
                                          cells.horizontalAdvance("    "));
    // The header's divider double-click signal is emitted directly.
    emit view->List().horizontalHeader()->sectionHandleDoubleClicked(name);
    EXPECT_EQ(view->List().columnWidth(name), expected);
}

TEST_F(DataViewTest, RefreshPortCloseAndNodeRemovalEmptyTheList)
{
    Send(Message(127250, 50, {1}));
    Send(Message(127250, 35, {1}));
    Send(Message(127508, 35, {1}));
    Publish();
    // Source 35 had two rows, so one row is left.
    doc->Events().NodeRemoved.Fire(35);
    EXPECT_EQ(Model().rowCount(), 1);

    // Refresh empties the NMEA 2000 store as well as the list, but keeps the columns.
    view->Refresh();
    EXPECT_TRUE(doc->N2KMessages().entries.empty());
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(view->ColumnSetMode(), 1);

    // A closed port takes the columns away as well.
    doc->Events().PortClosed.Fire();
    EXPECT_EQ(view->ColumnSetMode(), 0);
    EXPECT_EQ(Model().columnCount(), 0);
    // A report with family 1 brings back the NMEA 0183 columns (mode 2).
    ui_test::Link(*doc).m_device.m_modelId = 7;  // family 1
    doc->Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
    EXPECT_EQ(view->ColumnSetMode(), 2);
}

// Details shows the highlighted row's message: when a device leaves and takes the highlighted row
// with it, no row is highlighted and Details shows nothing; another device leaving changes neither.
TEST_F(DataViewTest, ADeviceLeavingWithTheHighlightedRowLeavesDetailsShowingNothing)
{
    // Details show the clicked row of source 35.
    const int entry35 = FollowDetailsAndClickSource35AmongThree();
    ASSERT_EQ(details.shownEntry, entry35);

    details.told.clear();
    // Removing another source changes neither the highlight nor Details, and Details are told
    // nothing.
    doc->Events().NodeRemoved.Fire(12);
    EXPECT_EQ(Text(view->SelectedRow(), 2), "35");
    EXPECT_EQ(details.shownEntry, entry35);
    EXPECT_TRUE(details.told.empty());

    // Removing the highlighted row's source leaves no row highlighted and tells Details once that
    // they are cleared.
    doc->Events().NodeRemoved.Fire(35);
    EXPECT_EQ(view->SelectedRow(), -1);
    EXPECT_EQ(details.shownEntry, -1);
    EXPECT_EQ(details.told, std::vector<std::string>{"cleared"});
}

// Details follows the highlight wherever keys move it. When the device of a message Details showed
// before leaves, Details stays on the highlighted row, also once the store has given the departed
// entry's index to the next new kind of message.
TEST_F(DataViewTest, DetailsStayOnTheHighlightedRowWhileTheDeviceOfAnotherRowLeaves)
{
    // Details start on source 35's row.
    const int entry35 = FollowDetailsAndClickSource35AmongThree();
    ASSERT_EQ(details.shownEntry, entry35);
    // End, unless 35 is already the last row, in which case Home; either way the highlight leaves
    // 35.
    QTest::keyClick(&view->List(), RowOfSource(35) == Model().rowCount() - 1 ? Qt::Key_Home : Qt::Key_End);
    ASSERT_NE(view->SelectedRow(), RowOfSource(35));
    const int highlighted = Model().EntryAt(view->SelectedRow());
    EXPECT_EQ(details.shownEntry, highlighted) << "Details follow the keys";

    details.told.clear();
    // 35 leaves while another row is highlighted: Details stay and are told nothing.
    doc->Events().NodeRemoved.Fire(35);
    EXPECT_EQ(details.shownEntry, highlighted);
    EXPECT_TRUE(details.told.empty());
    EXPECT_GE(view->SelectedRow(), 0) << "the highlighted row stays";

    // The new kind of message takes the departed entry's index; Details must not take it for the
    // entry they were on.
    Send(Message(129025, 60, {1}));
    Publish();
    EXPECT_EQ(Model().EntryAt(RowOfSource(60)), entry35) << "the new kind took the departed entry's index";
    EXPECT_EQ(Text(RowOfSource(60), 1), "129025");
    EXPECT_EQ(details.shownEntry, highlighted);
    EXPECT_TRUE(details.told.empty());
}

// However the highlight moves (a click, a right-click, Ctrl+click, paging keys), Details shows the
// highlighted row's message, or nothing when no row is highlighted.
TEST_F(DataViewTest, DetailsShowTheHighlightedRowsMessageOrNothingHoweverTheHighlightMoves)
{
    // A real Details view on the same document, so the tests read what it actually shows.
    CDetailedView details(*doc);
    details.OnInitialUpdate();
    // Whole messages, which decode.
    const std::vector<uint8_t> heading = {1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFC};
    Send(Message(127250, 50, heading));
    Send(Message(127250, 35, heading));
    Send(Message(127250, 12, heading));
    Publish();
    view->show();
    QTableView& list = view->List();
    const auto at = [&](int row) { return list.visualRect(Model().index(row, 2)).center(); };
    // The steps run in order, each starting from the highlight the one before left.
    const struct {
        const char* name;
        std::function<void()> act;
        int highlighted;  // -1: none
    } steps[] = {
        {"a click", [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(1)); }, 1},
        {"a right-click", [&] { QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(2)); }, 2},
        {"Page Up", [&] { QTest::keyClick(&list, Qt::Key_PageUp); }, 0},
        {"Page Down", [&] { QTest::keyClick(&list, Qt::Key_PageDown); }, 2},
        {"a right-click on the highlighted row", [&] { QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(2)); }, 2},
        {"Ctrl+click on the highlighted row",
         [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, at(2)); }, -1},
        {"Ctrl+click on another row",
         [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, at(0)); }, 0},
    };
    // For each step the highlighted row is checked, then what Details show: the N2K store at that
    // row's entry, or no store and an empty tree.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_EQ(view->SelectedRow(), step.highlighted);
        if (step.highlighted < 0) {
            EXPECT_EQ(details.ShownStore(), DetailStore_e::None);
            EXPECT_EQ(details.Tree().topLevelItemCount(), 0);
        } else {
            EXPECT_EQ(details.ShownStore(), DetailStore_e::N2K);
            EXPECT_EQ(details.ShownIndex(), Model().EntryAt(step.highlighted));
        }
    }
}

TEST_F(DataViewTest, ActivationSelectsTheFirstRowOfTheNodeThePropertyViewShows)
{
    props = std::make_unique<FakeNodeProps>(*doc);
    Send(Message(127250, 12, {1}));
    Send(Message(127488, 50, {0}));
    Send(Message(127488, 50, {1}));
    Publish();
    doc->Selection().ShowDevice(50);
    view->OnActivateView();
    EXPECT_EQ(view->SelectedRow(), RowOfSource(50));
    EXPECT_EQ(Text(view->SelectedRow(), 2), "50");
}

}  // namespace

// A right-click highlights its row, Details follow it and its sender is the shown device, as after a
// click; the pop-up menu that comes with it, and the Modify Data Instance dialog run from that menu,
// leave the highlight, Details and the shown device on that row when they close, however they close.
TEST_F(DataViewTest, AMenuOrTheDialogClosingLeavesTheHighlightOnTheRowTheUserPutItOn)
{
    // A fake property view records the address it shows; the port is opened so a sent Modify
    // reaches sent.
    props = std::make_unique<FakeNodeProps>(*doc);
    OpenPort();
    // Battery Status data with instance 1, so every row offers Modify Data Instance.
    const std::vector<uint8_t> battery = {1, 0, 0, 0, 0, 0, 0, 0};
    // Four ways the menu closes; where a dialog function is given, it runs as a real exec with a
    // zero timer clicking inside its own loop.
    const struct {
        const char* name;
        std::function<void(QWidget& popup)> close;
        std::function<int(CModDataInstDlg& dialog)> dialog;  // empty: the menu only
    } cases[] = {
        {"Escape on the menu", [](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); }, {}},
        {"Modify Data Instance cancelled",
         [](QWidget& popup) { Choose(popup, "Modify Data Instance"); },
         [](CModDataInstDlg& dialog) {
             QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelButton().click(); });
             return dialog.exec();
         }},
        {"Modify Data Instance cancelled while a new row is placed above",
         [](QWidget& popup) { Choose(popup, "Modify Data Instance"); },
         [&](CModDataInstDlg& dialog) {
             Send(Message(127508, 5, battery));
             Publish();
             QTimer::singleShot(0, &dialog, [&dialog] { dialog.CancelButton().click(); });
             return dialog.exec();
         }},
        {"Modify Data Instance sent",
         [](QWidget& popup) { Choose(popup, "Modify Data Instance"); },
         [](CModDataInstDlg& dialog) {
             QTimer::singleShot(0, &dialog, [&dialog] {
                 dialog.NewValueEdit().setText("2");
                 dialog.ModifyButton().click();
             });
             return dialog.exec();
         }},
    };
    // Each case starts again from an empty store and three rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is cleared so each case gets the same three rows afresh.
        ui_test::Link(*doc).m_n2kStock.Clear();
        sent.clear();
        Send(Message(127508, 50, battery));
        Send(Message(127508, 35, battery));
        Send(Message(127508, 12, battery));
        Publish();
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        QTableView& list = view->List();
        const auto at = [&](int row) { return list.visualRect(Model().index(row, 1)).center(); };
        // A left click on source 35 first, so the right-click must move the highlight and the
        // shown device away from it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(RowOfSource(35)));
        ASSERT_TRUE(list.hasFocus());
        ASSERT_EQ(props->address, std::optional<uint8_t>(35));
        const int row12 = RowOfSource(12);
        // The right-click alone moves the highlight, Details and the shown device to source 12.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at(row12));
        ASSERT_EQ(view->SelectedRow(), row12);
        ASSERT_EQ(doc->Selection().Highlighted().entry, Model().EntryAt(row12));
        ASSERT_EQ(props->address, std::optional<uint8_t>(12));

        // Without a dialog function the hook is left as it was: the Escape case never runs a
        // dialog.
        if (c.dialog)
            view->m_runDialog = c.dialog;
        // closed shows that a popup was really up when the timer ran.
        bool closed = false;
        // The zero timer runs inside the menu's own loop and closes it the case's way.
        QTimer::singleShot(0, view.get(), [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                c.close(*popup);
                closed = true;
            }
        });
        // The context menu request is emitted directly with the point of source 12's row.
        emit list.customContextMenuRequested(at(row12));
        ASSERT_TRUE(closed) << "the menu came up and was closed";
        QApplication::processEvents();
        // Only the case whose name ends with "sent" sends a message.
        EXPECT_EQ(sent.size(), std::string(c.name).ends_with("sent") ? 1u : 0u);

        // Row indices are looked up again, since the source 5 row placed above moves source 12
        // down one row.
        EXPECT_EQ(view->SelectedRow(), RowOfSource(12));
        EXPECT_EQ(Text(view->SelectedRow(), 2), "12");
        EXPECT_EQ(doc->Selection().Highlighted().entry, Model().EntryAt(RowOfSource(12))) << "Details stay on the row";
        EXPECT_EQ(props->address, std::optional<uint8_t>(12));
        // The view is hidden so the next case shows and activates it again.
        view->hide();
    }
}
