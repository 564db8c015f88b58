/*
 * Tests CNodePropView, the Qt list showing one node's properties, inside a document built over
 * fake services, with a command log view beside it. The fixture plants records in the document's
 * bus and sets the gateway's own address. ShowNode picks the node, the refresh timer rereads its
 * record, clicks and keys open a single CEditCtrl over an editable value, and Enter turns its text
 * into commands queued on the document. Tests read the model's value column, count the editor's
 * beeps, answer prompts and print the queue as lines. A few tests build over real message boxes to
 * check focus and deletion while a box's own event loop runs.
 */
#include "ui/views/properties/node_prop_view.h"

#include "link/commands/n2k_requests.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/modal.h"
#include "tests/ui/views/properties/node_records.h"
#include "ui/document/conn_doc.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ui::properties;

constexpr uint8_t kGateway = 10;
constexpr uint8_t kNode = 35;

// Each test starts from a document built over the fixture's fake prompts, with node 35 and the
// gateway at address 10 both holding the full test record.
class NodePropViewTest : public ui_test::DocFixture {
protected:
    NodePropViewTest() { Build(prompts); }
    ~NodePropViewTest() override { TearDownViews(); }

    // The document and its views over services that ask `asked`.
    void Build(ui::Prompts& asked)
    {
        // The old views and document go before the services they were built over are replaced.
        TearDownViews();
        services = std::make_unique<ui_test::FakeDocServices>(asked, SerialRoots());
        doc = CNMEAConnDoc::Create(*services, library.get());
        log = std::make_unique<CLogView>(*doc);
        log->OnInitialUpdate();
        view = std::make_unique<CNodePropView>(*doc);
        view->OnInitialUpdate();
        view->resize(500, 600);
        view->show();
        // Node 35 and the gateway hold the same record, so the total row reads 200 mA from 2
        // devices.
        ui_test::Link(*doc).m_device.m_address = kGateway;
        ui_test::Link(*doc).m_bus.nodes[kNode] = ui_test::FullNodeRecord();
        ui_test::Link(*doc).m_bus.nodes[kGateway] = ui_test::FullNodeRecord();
    }
    // Reset in the reverse order of creation, so no view outlives the document it was built over.
    void TearDownViews()
    {
        view.reset();
        log.reset();
        doc.reset();
    }

    // The display text of a row's value column.
    QString Value(int row) const { return view->Model().data(view->Model().index(row, 1)).toString(); }
    std::vector<QString> Values() const
    {
        std::vector<QString> values;
        for (int row = 0; row < kNodePropRowCount; ++row)
            values.push_back(Value(row));
        return values;
    }
    bool AllEmpty() const
    {
        for (const QString& v : Values())
            if (!v.isEmpty())
                return false;
        return true;
    }
    CEditCtrl* Open(int row)
    {
        // Opens an editor as a click on the value cell does. The result is nullptr when the row
        // takes no edit. An opened editor's beep is redirected to the beeps counter.
        view->OnClick(view->Model().index(row, 1));
        CEditCtrl* editor = view->Editor();
        if (editor != nullptr)
            editor->beep = [this] { ++beeps; };
        return editor;
    }
    // The list, with the keyboard in it, in the active window.
    QTableView& FocusList()
    {
        // Focus checks only hold in the active window, so this waits for activation first.
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->List().setFocus();
        return view->List();
    }
    // Types the text a key at a time, each key giving one character, as any keyboard layout may.
    static void Type(QWidget* widget, const QString& text)
    {
        // Key_unknown with the character as text makes each key deliver just that text, including
        // characters that have no Qt key code.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The submitted, not yet begun commands, a line each, with their observers.
    std::vector<std::string> Queue() const
    {
        // Uses the same line format as the rows test's request description, but reads the
        // document's queue. Unknown commands read "other", and a CCommandLogObserver among a
        // command's observers adds "logged".
        std::vector<std::string> lines;
        for (const auto& command : doc->QueuedCommands()) {
            std::string line;
            if (const auto* c = dynamic_cast<const CChangeInstanceRequest*>(command.get()))
                line = (c->m_kind == ChangeInstanceRequest_e::DeviceInstance ? "device instance " : "system instance ") +
                       std::to_string(c->m_value) + " to " + std::to_string(c->m_destination);
            else if (const auto* d = dynamic_cast<const CInstallationDetailsRequest*>(command.get()))
                line = "details " + std::to_string(static_cast<int>(d->m_field)) + " '" +
                       std::string(d->m_text, static_cast<std::size_t>(d->m_length)) + "' to " +
                       std::to_string(d->m_destination);
            else if (const auto* q = dynamic_cast<const CN2KDataRequest*>(command.get()))
                line = "data request " + std::to_string(static_cast<int>(q->m_code)) + " to " +
                       std::to_string(q->m_destination);
            else
                line = "other";
            for (const auto& observer : command->m_observers)
                if (dynamic_cast<const CCommandLogObserver*>(observer.get()) != nullptr)
                    line += " logged";
            lines.push_back(line);
        }
        return lines;
    }

    // The program's own message boxes, for a test to build the document over instead.
    ui::QtPrompts realPrompts;
    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CLogView> log;
    std::unique_ptr<CNodePropView> view;
    // Counted by the hook that Open installs; tests reset it before each case.
    int beeps = 0;
};

// Before ShowNode no node is shown and every value is empty. After it, values come from node 35's
// record, and the model ID's byte 0xB0 shows as the degree sign. Only the value cells of the
// editable rows 2, 5, 18 and 19 have a background, the colour 255, 213, 170; every other cell has
// none.
TEST_F(NodePropViewTest, TheListShowsTheChosenNodeWithItsEditableValuesInPeach)
{
    // Checks the model against Qt's item-model rules, reporting breaches as warnings instead of
    // failures.
    QAbstractItemModelTester tester(&view->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    CNodePropModel& model = view->Model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Property");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_GE(view->List().columnWidth(0), 165);
    EXPECT_EQ(view->List().columnWidth(1), 250);
    EXPECT_EQ(model.data(model.index(9, 0)).toString(), "N2K Database Version");
    EXPECT_FALSE(view->NodeShown());
    EXPECT_TRUE(AllEmpty());

    view->ShowNode(kNode);
    EXPECT_TRUE(view->NodeShown());
    EXPECT_EQ(view->NodeAddress(), kNode);
    EXPECT_EQ(Value(kSourceAddressRow), "35");
    EXPECT_EQ(Value(kDeviceFunctionRow), "PC Gateway (130)");
    EXPECT_EQ(Value(kDatabaseVersionRow), "2.100");
    EXPECT_EQ(Value(kModelIdRow), QString::fromUtf8("Depth \u00B0 Sounder")) << "Windows-1252 at the widget";
    EXPECT_EQ(Value(kInstallation1Row), "Engine room");
    EXPECT_EQ(Value(kTotalNetworkLENRow), "200 mA (from 2 devices)");
    for (int row = 0; row < kNodePropRowCount; ++row)
        for (int column = 0; column < 2; ++column) {
            const QVariant background = model.data(model.index(row, column), Qt::BackgroundRole);
            if (column == 1 && (row == 2 || row == 5 || row == 18 || row == 19))
                EXPECT_EQ(background.value<QColor>(), QColor(255, 213, 170)) << row;
            else
                EXPECT_FALSE(background.isValid()) << row << "," << column;
        }
}

// Switching to an address with no record keeps that address as the shown node but empties every
// value. No editor opens, no setter queues anything, and no bus entry is created. Once the record
// appears, the next refresh period brings back the values and edits.
TEST_F(NodePropViewTest, ANodeWithoutARecordShowsNoValuesAndTakesNoEdit)
{
    view->ShowNode(kNode);
    ASSERT_EQ(Value(kSourceAddressRow), "35");
    view->ShowNode(77);
    EXPECT_TRUE(view->NodeShown());
    EXPECT_EQ(view->NodeAddress(), 77);
    EXPECT_FALSE(view->ValuesShown());
    EXPECT_TRUE(AllEmpty()) << "not even the other device's source address stays";
    EXPECT_EQ(Open(kDeviceInstanceRow), nullptr);
    view->SetDeviceInstance("3");
    view->SetInstallationDetails1("Bow");
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(doc->Bus().nodes.count(77), 0u) << "the look-up adds no record";

    // Once the device has claimed, the next tick shows it and it takes edits.
    ui_test::Link(*doc).m_bus.nodes[77] = ui_test::FullNodeRecord();
    uiThread.Advance(CNodePropView::kRefreshPeriodMs);
    EXPECT_EQ(Value(kSourceAddressRow), "77");
    view->SetDeviceInstance("3");
    EXPECT_EQ(Queue(), std::vector<std::string>{"device instance 3 to 77 logged"});
}

// With the gateway at 254, the view shows its record, but none of the four editable rows opens an
// editor and the setters queue nothing.
TEST_F(NodePropViewTest, TheGatewayWithoutAnAddressIsShownButTakesNoEdit)
{
    ui_test::Link(*doc).m_device.m_address = 254;
    ui_test::Link(*doc).m_bus.nodes[254] = ui_test::FullNodeRecord();
    view->ShowNode(254);
    EXPECT_EQ(Value(kSourceAddressRow), "254");
    for (int row : {kSystemInstanceRow, kDeviceInstanceRow, kInstallation1Row, kInstallation2Row})
        EXPECT_EQ(Open(row), nullptr) << row;
    view->SetDeviceInstance("3");
    view->SetInstallationDetails1("Bow");
    EXPECT_TRUE(Queue().empty());
}

// Text is typed into an open editor, then the record changes under it. One millisecond before the
// period nothing has been reread. At the period the new description and device instance show,
// while the editor stays open with its typed text, and it is still there five periods later.
TEST_F(NodePropViewTest, TheRefreshTickRereadsTheRecordEverySecondWithoutDisturbingAnOpenEditor)
{
    view->ShowNode(kNode);
    CEditCtrl* editor = Open(kInstallation2Row);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Mast");
    sNodeInformation& node = ui_test::Link(*doc).m_bus.nodes[kNode];
    node.configuration.present[kInstallationDescription2] = 1;
    SetConfigurationText(node.configuration, kInstallationDescription2, "Helm");
    node.name.deviceInstanceLower = 4;

    uiThread.Advance(CNodePropView::kRefreshPeriodMs - 1);
    EXPECT_EQ(Value(kInstallation2Row), "");
    uiThread.Advance(1);
    EXPECT_EQ(Value(kInstallation2Row), "Helm");
    EXPECT_EQ(Value(kDeviceInstanceRow), "12");
    ASSERT_EQ(view->Editor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "Mast");
    uiThread.Advance(5 * CNodePropView::kRefreshPeriodMs);
    EXPECT_EQ(view->Editor(), editor);
    EXPECT_EQ(editor->text(), "Mast");
}

// PortClosed resets the view to address 254 with nothing shown, closes the open editor and
// disables the refresh timer. Later ticks leave the view empty, and no editor or setter can queue
// a command.
TEST_F(NodePropViewTest, ThePortCloseEmptiesTheViewAtAddress254AndEditsSendNothing)
{
    view->ShowNode(kNode);
    ASSERT_NE(Open(kDeviceInstanceRow), nullptr);
    doc->Events().PortClosed.Fire();
    EXPECT_FALSE(view->NodeShown());
    EXPECT_EQ(view->NodeAddress(), 254);
    EXPECT_TRUE(AllEmpty());
    EXPECT_EQ(view->Editor(), nullptr);
    EXPECT_FALSE(view->RefreshTimer().m_enabled);
    for (int row : {kSystemInstanceRow, kDeviceInstanceRow, kInstallation1Row, kInstallation2Row})
        EXPECT_EQ(Open(row), nullptr) << row;
    view->SetSystemInstance("1");
    view->SetDeviceInstance("1");
    view->SetInstallationDetails1("x");
    view->SetInstallationDetails2("x");
    EXPECT_TRUE(Queue().empty());
    uiThread.Advance(3 * CNodePropView::kRefreshPeriodMs);
    EXPECT_TRUE(AllEmpty());
}

// Clicks in the label column never open an editor. Clicks in the value column open one only on an
// editable row, holding the shown text fully selected and covering the value cell exactly.
TEST_F(NodePropViewTest, OnlyTheEditableValueCellsOpenAnEditorHoldingTheShownText)
{
    view->ShowNode(kNode);
    for (int row = 0; row < kNodePropRowCount; ++row) {
        view->OnClick(view->Model().index(row, 0));
        EXPECT_EQ(view->Editor(), nullptr) << row;
        view->OnClick(view->Model().index(row, 1));
        EXPECT_EQ(view->Editor() != nullptr, IsEditableRow(row)) << row;
        if (CEditCtrl* editor = view->Editor()) {
            EXPECT_EQ(editor->text(), Value(row)) << row;
            EXPECT_EQ(editor->selectedText(), Value(row)) << row;
            EXPECT_EQ(editor->geometry(), view->List().visualRect(view->Model().index(row, 1))) << row;
            // Closed before the next row, so each row's check starts without an editor.
            view->CloseEditor();
        }
    }
    // A real click on a peach cell opens its editor too.
    view->CloseEditor();
    // A mouse click through the viewport, instead of a direct OnClick call.
    QTest::mouseClick(view->List().viewport(), Qt::LeftButton, {},
                      view->List().visualRect(view->Model().index(kSystemInstanceRow, 1)).center());
    ASSERT_NE(view->Editor(), nullptr);
    EXPECT_EQ(view->Editor()->Row(), kSystemInstanceRow);
}

// The keys that open an editor from the keyboard, against every row, with the row's current cell
// in either column: an editable row opens its editor as a click on its value does, with the
// keyboard in it; any other row opens none. Escape gives the keyboard back to the list.
TEST_F(NodePropViewTest, F2EnterAndSpaceOnAnEditableRowOpenItsEditorAsAClickDoes)
{
    // Keypad Enter arrives as Key_Enter with KeypadModifier, as a keyboard sends it.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    const std::set<int> editable = {kSystemInstanceRow, kDeviceInstanceRow, kInstallation1Row, kInstallation2Row};
    view->ShowNode(kNode);
    QTableView& list = FocusList();
    for (const auto& k : keys)
        for (int row = 0; row < kNodePropRowCount; ++row)
            for (int column : {0, 1}) {
                SCOPED_TRACE(std::string(k.name) + " on row " + std::to_string(row) + ", column " +
                             std::to_string(column));
                // The current cell may be in the label column; the editor still opens over the
                // value cell.
                list.setCurrentIndex(view->Model().index(row, column));
                QTest::keyClick(&list, k.key, k.modifiers);
                CEditCtrl* editor = view->Editor();
                ASSERT_EQ(editor != nullptr, editable.contains(row));
                if (editor == nullptr) {
                    EXPECT_TRUE(list.hasFocus());
                    continue;
                }
                EXPECT_EQ(editor->Row(), row);
                EXPECT_EQ(editor->text(), Value(row));
                EXPECT_EQ(editor->selectedText(), Value(row));
                EXPECT_EQ(editor->geometry(), list.visualRect(view->Model().index(row, 1)));
                EXPECT_TRUE(editor->hasFocus());
                // Escape returns the keyboard to the list, which is where the loop sends its next
                // key.
                QTest::keyClick(editor, Qt::Key_Escape);
                EXPECT_EQ(view->Editor(), nullptr);
                EXPECT_TRUE(list.hasFocus()) << "the keyboard is back on the list";
            }
    // Opening and escaping editors queues nothing.
    EXPECT_TRUE(Queue().empty());
}

// From the keyboard alone: the row's editor opens, Enter sends what was typed and the list has the
// keyboard again, for the next row.
TEST_F(NodePropViewTest, AnEditOpenedFromTheKeyboardIsSentByEnterAndTheKeyboardGoesBackToTheList)
{
    view->ShowNode(kNode);
    QTableView& list = FocusList();
    // The current cell is in column 0 of the device instance row, so F2 must work from the label
    // column too.
    list.setCurrentIndex(view->Model().index(kDeviceInstanceRow, 0));
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_NE(view->Editor(), nullptr);
    Type(view->Editor(), "7");
    QTest::keyClick(view->Editor(), Qt::Key_Return);
    EXPECT_EQ(view->Editor(), nullptr);
    EXPECT_TRUE(list.hasFocus());

    // The current row stayed on the device instance row after Enter, so two Downs reach row 7, the
    // unique ID.
    QTest::keyClick(&list, Qt::Key_Down, Qt::NoModifier);
    QTest::keyClick(&list, Qt::Key_Down, Qt::NoModifier);
    ASSERT_EQ(list.currentIndex().row(), kUniqueIdRow);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(view->Editor(), nullptr) << "the unique number takes no edit";
    // Eleven more Downs, from row 7 to row 18.
    for (int down = kUniqueIdRow; down < kInstallation1Row; ++down)
        QTest::keyClick(&list, Qt::Key_Down, Qt::NoModifier);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_NE(view->Editor(), nullptr);
    EXPECT_EQ(view->Editor()->Row(), kInstallation1Row);
    Type(view->Editor(), "Bow");
    // Keypad Enter submits like Return.
    QTest::keyClick(view->Editor(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(list.hasFocus());
    // The device instance change is logged. The description is not logged and, as node 35 is not
    // the gateway, is followed by its read-back request.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"device instance 7 to 35 logged", "details 1 'Bow' to 35",
                                                 "data request 9 to 35"}));
}

// The list's keys typed into an open editor: the editor stays, with what was typed, on its row,
// until Enter sends it.
TEST_F(NodePropViewTest, TheListsKeysLeaveAnOpenEditorAndWhatWasTypedInItUntilEnter)
{
    view->ShowNode(kNode);
    QTableView& list = FocusList();
    list.setCurrentIndex(view->Model().index(kInstallation1Row, 1));
    QTest::keyClick(&list, Qt::Key_F2);
    // A QPointer, so a deleted editor shows up as null instead of a dangling pointer.
    const QPointer<CEditCtrl> editor = view->Editor();
    ASSERT_NE(editor, nullptr);
    Type(editor, "Bow");
    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"F2", Qt::Key_F2},     {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                {"Page Down", Qt::Key_PageDown}, {"Page Up", Qt::Key_PageUp}, {"F2 again", Qt::Key_F2}};
    // Each list navigation key goes to the editor and changes neither the editor, its text, its
    // focus nor the list's current row.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(editor, k.key);
        ASSERT_FALSE(editor.isNull());
        EXPECT_EQ(view->Editor(), editor.data());
        EXPECT_EQ(editor->text(), "Bow");
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(list.currentIndex().row(), kInstallation1Row);
    }
    // The Menu key, as the window system asks the editor for its menu: the editor's own, which
    // leaves the editor and its text when it closes.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, editor->rect().center(),
                              editor->mapToGlobal(editor->rect().center()));
    QApplication::sendEvent(editor, &menuKey);
    // Lets the menu show before the test looks for it.
    QApplication::processEvents();
    // The open context menu is the active popup, and Escape closes it.
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(view->Editor(), editor.data());
    EXPECT_EQ(editor->text(), "Bow");
    EXPECT_TRUE(editor->hasFocus());

    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(view->Editor(), nullptr);
    EXPECT_TRUE(list.hasFocus());
    EXPECT_EQ(Queue(), (std::vector<std::string>{"details 1 'Bow' to 35", "data request 9 to 35"}));
}

// A node without a record and a closed port show no values: no key opens an editor.
TEST_F(NodePropViewTest, NoKeyOpensAnEditorWhileNoValuesAreShown)
{
    QTableView& list = FocusList();
    for (const bool portClosed : {false, true}) {
        SCOPED_TRACE(portClosed ? "port closed" : "a node without a record");
        // The port-closed case first shows node 35, so the close has values to clear.
        if (portClosed) {
            view->ShowNode(kNode);
            doc->Events().PortClosed.Fire();
        } else {
            view->ShowNode(77);
        }
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Space}) {
            // The current cell is the device instance value, a cell that opens an editor whenever
            // values are shown.
            list.setCurrentIndex(view->Model().index(kDeviceInstanceRow, 1));
            QTest::keyClick(&list, key);
            EXPECT_EQ(view->Editor(), nullptr) << key;
        }
    }
}

// Each case fills the editor with start, puts the caret at its end and types one key per
// character. A refused character leaves the text and caret unchanged and beeps once. Refused
// characters are a letter or minus sign in an instance, and any character above 127 in a
// description, whether it is in the code page, like U+00E9, or not, like U+0141. Digits are never
// refused for length, so 253, 13 and long runs stay for Enter to judge.
TEST_F(NodePropViewTest, TheEditorRefusesACharacterItsRowCannotTakeWithABeepAndTheCaretBack)
{
    struct Case {
        const char* name;
        int row;
        const char* start;
        const char* typed;
        const char* text;
        int caret;
        int beeps;
    };
    const Case cases[] = {
        {"a letter in the device instance", kDeviceInstanceRow, "1", "a", "1", 1, 1},
        {"253 kept whole, for Enter to refuse", kDeviceInstanceRow, "", "253", "253", 3, 0},
        {"252 accepted", kDeviceInstanceRow, "", "252", "252", 3, 0},
        {"13 kept whole as a system instance", kSystemInstanceRow, "", "13", "13", 2, 0},
        {"a digit after 12 is not dropped", kSystemInstanceRow, "12", "0", "120", 3, 0},
        {"a long run of zeros stays a number", kSystemInstanceRow, "", "000000000000000000009", "000000000000000000009", 21, 0},
        {"a long run of nines", kDeviceInstanceRow, "", "99999999999", "99999999999", 11, 0},
        {"a minus sign", kSystemInstanceRow, "", "-1", "1", 1, 1},
        {"a degree sign in a description", kInstallation1Row, "", "ABC\u00B0DEF", "ABCDEF", 6, 1},
        {"a letter above 127 in a description", kInstallation2Row, "Helm", "\u00E9", "Helm", 4, 1},
        {"a character outside the code page", kInstallation2Row, "Helm", "\u0141", "Helm", 4, 1},
    };
    view->ShowNode(kNode);
    for (const Case& c : cases) {
        beeps = 0;
        CEditCtrl* editor = Open(c.row);
        ASSERT_NE(editor, nullptr) << c.name;
        // setText leaves no selection, so typed characters go after start instead of replacing it.
        editor->setText(c.start);
        editor->setCursorPosition(static_cast<int>(std::strlen(c.start)));
        Type(editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(editor->cursorPosition(), c.caret) << c.name;
        EXPECT_EQ(beeps, c.beeps) << c.name;
    }

    // Descriptions: the 71st byte is refused.
    beeps = 0;
    // insert brings the text to 70 bytes without a beep. The typed z would be the 71st byte, so it
    // is refused with the one beep.
    CEditCtrl* editor = Open(kInstallation1Row);
    editor->setText(QString(69, 'x'));
    editor->end(false);
    editor->insert(QStringLiteral("y"));
    QTest::keyClicks(editor, "z");
    EXPECT_EQ(editor->text(), QString(69, 'x') + QStringLiteral("y"));
    EXPECT_EQ(beeps, 1);
}

// The first typed key replaces the selected shown value, Backspace clears the selection, and
// Key_Enter without the keypad modifier submits too. "Bow ~" is printable ASCII and is sent with
// its read-back request. After ShowNode of the gateway, the edit goes to address 10 without a
// read-back.
TEST_F(NodePropViewTest, EnterSendsTheEditToTheShownNodeAndClosesTheEditor)
{
    view->ShowNode(kNode);
    CEditCtrl* editor = Open(kDeviceInstanceRow);
    Type(editor, "9");  // over the shown 9, selected
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(view->Editor(), nullptr);
    EXPECT_FALSE(editor->isVisible());

    editor = Open(kSystemInstanceRow);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), "");
    QTest::keyClicks(editor, "0");
    QTest::keyClick(editor, Qt::Key_Enter);

    editor = Open(kInstallation1Row);
    editor->setText(QStringLiteral("Bow ~"));
    QTest::keyClick(editor, Qt::Key_Return);

    view->ShowNode(kGateway);
    editor = Open(kInstallation2Row);
    editor->setText("Mast");
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(Queue(), (std::vector<std::string>{"device instance 9 to 35 logged", "system instance 0 to 35 logged",
                                                 "details 1 'Bow ~' to 35", "data request 9 to 35",
                                                 "details 2 'Mast' to 10"}));
}

// Delete removes the selected value, and each letter typed afterwards is refused with a beep, so
// the editor holds empty text. Enter then closes the editor, sends nothing and leaves the shown
// value unchanged. The setters called directly with empty text send nothing either.
TEST_F(NodePropViewTest, EnterInAnEmptyInstanceFieldClosesTheEditorSendingNothingAndTheValueStays)
{
    struct Case {
        const char* name;
        int row;
        const char* typed;
    };
    const Case cases[] = {
        {"device instance cleared", kDeviceInstanceRow, ""},
        {"system instance cleared", kSystemInstanceRow, ""},
        {"a letter typed into the cleared device instance", kDeviceInstanceRow, "x"},
        {"letters typed into the cleared system instance", kSystemInstanceRow, "ab"},
    };
    view->ShowNode(kNode);
    for (const Case& c : cases) {
        beeps = 0;
        const QString shown = Value(c.row);
        ASSERT_FALSE(shown.isEmpty()) << c.name;
        CEditCtrl* editor = Open(c.row);
        ASSERT_NE(editor, nullptr) << c.name;
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(editor->text(), "") << c.name;
        EXPECT_EQ(beeps, static_cast<int>(std::strlen(c.typed))) << c.name;
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(view->Editor(), nullptr) << c.name;
        EXPECT_FALSE(editor->isVisible()) << c.name;
        EXPECT_EQ(Value(c.row), shown) << c.name;
        EXPECT_TRUE(Queue().empty()) << c.name;
    }
    view->SetSystemInstance("");
    view->SetDeviceInstance("");
    EXPECT_TRUE(Queue().empty());
}

// A send needs at least one character the user typed and the editor kept. Refused letters, or no
// keys at all, leave the shown value, and Enter sends nothing. In the a3 case the refused a leaves
// the shown 9 in place and the 3 lands before it, giving 39. Typing the shown 0 again does send.
TEST_F(NodePropViewTest, EnterSendsOnlyAValueTheUserEntered)
{
    struct Case {
        const char* name;
        int row;
        const char* typed;  // over the selected value
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a letter over the device instance", kDeviceInstanceRow, "a", {}},
        {"letters over the system instance", kSystemInstanceRow, "xy", {}},
        {"a refused letter over a description", kInstallation1Row, "\u00E9", {}},
        {"nothing typed", kDeviceInstanceRow, "", {}},
        {"a digit after the refused letter is the user's", kDeviceInstanceRow, "a3", {"device instance 39 to 35 logged"}},
        {"the shown value typed again", kSystemInstanceRow, "0", {"system instance 0 to 35 logged"}},
    };
    view->ShowNode(kNode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the queue, so each case sees only its own commands.
        doc->CancelQueue();
        const QString shown = Value(c.row);
        CEditCtrl* editor = Open(c.row);
        ASSERT_NE(editor, nullptr);
        Type(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(view->Editor(), nullptr);
        EXPECT_EQ(Queue(), c.sent);
        EXPECT_EQ(Value(c.row), shown);
    }
}

// Enter on an instance above its limit shows one message naming the range, with the program's
// caption, and sends nothing. The editor stays open with the typed text selected, and typing 7
// over it and pressing Enter then sends. 99999999999 gets the same message as 253.
TEST_F(NodePropViewTest, EnterWithAnInstanceAboveItsLimitSaysTheRangeSendsNothingAndKeepsTheEntry)
{
    struct Case {
        const char* name;
        int row;
        const char* typed;  // over the selected value
        const char* said;
    };
    const Case cases[] = {
        {"device instance 253", kDeviceInstanceRow, "253", "Enter an integer between 0 and 252."},
        {"system instance 13", kSystemInstanceRow, "13", "Enter an integer between 0 and 12."},
        {"leading zeros do not hide the value", kSystemInstanceRow, "0013", "Enter an integer between 0 and 12."},
        {"a run of digits too long for any integer", kDeviceInstanceRow, "99999999999",
         "Enter an integer between 0 and 252."},
    };
    view->ShowNode(kNode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->CancelQueue();
        const std::size_t shownBefore = prompts.AllShown().size();
        const QString shown = Value(c.row);
        CEditCtrl* editor = Open(c.row);
        ASSERT_NE(editor, nullptr);
        Type(editor, QString::fromUtf8(c.typed));
        // The answer is set before Enter, so the fake prompt returns Ok as soon as it is asked.
        prompts.AnswerMessage(ui::PromptAnswer::Ok);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(prompts.AllShown().size(), shownBefore + 1);
        EXPECT_EQ(prompts.AllShown().back().text, c.said);
        EXPECT_EQ(prompts.AllShown().back().caption, "Keelsight");
        EXPECT_TRUE(Queue().empty());
        EXPECT_EQ(Value(c.row), shown);
        ASSERT_EQ(view->Editor(), editor) << "the editor stays open for the user to type anew";
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), c.typed);
        EXPECT_EQ(editor->selectedText(), c.typed) << "ready to be typed over";

        Type(editor, "7");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(view->Editor(), nullptr);
        EXPECT_EQ(Queue(), std::vector<std::string>{(c.row == kDeviceInstanceRow ? "device instance 7 to 35 logged"
                                                                                 : "system instance 7 to 35 logged")});
    }
}

// The real message box takes the focus from the editor while it shows; the editor is still there,
// with the focus back, once the box is answered.
TEST_F(NodePropViewTest, TheRangeMessageBoxTakingTheFocusLeavesTheEditorOpen)
{
    // Built over real message boxes. WhenModalShows runs its callback once the box is up, inside
    // the editor's Enter.
    Build(realPrompts);
    view->ShowNode(kNode);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    CEditCtrl* editor = Open(kDeviceInstanceRow);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasFocus());
    Type(editor, "253");
    QString said;
    bool focusWhileShown = true;
    ui_test::WhenModalShows answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        said = box->text();
        // As a window system does: the box comes to the front and takes the keyboard.
        QApplication::setActiveWindow(box);
        // Recorded while the box is the active window; the editor has no focus then.
        focusWhileShown = editor->hasFocus();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(said, "Enter an integer between 0 and 252.");
    EXPECT_FALSE(focusWhileShown);
    ASSERT_EQ(view->Editor(), editor);
    EXPECT_TRUE(editor->isVisible());
    // Making the view's window active again gives the focus back to the editor, with its text
    // still selected.
    QApplication::setActiveWindow(view.get());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "253");
    EXPECT_EQ(editor->selectedText(), "253");
    EXPECT_TRUE(Queue().empty());
}

// The port can close while the message is up: the editor goes with the values, and nothing is sent.
TEST_F(NodePropViewTest, ThePortClosingWhileTheRangeMessageShowsClosesTheEditor)
{
    // PortClosed fires inside the box's loop, and deferred deletions run there too, yet the editor
    // must survive until its own key press returns. It is hidden and dropped from the view at
    // once, and deleted by the next deferred-delete pass.
    Build(realPrompts);
    view->ShowNode(kNode);
    QPointer<CEditCtrl> editor = Open(kDeviceInstanceRow);
    ASSERT_NE(editor, nullptr);
    Type(editor, "300");
    bool editorKeptWhileShown = false;
    ui_test::WhenModalShows answer([&](QWidget* modal) {
        doc->Events().PortClosed.Fire();
        // Events of the box's own loop, a deferred deletion among them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        editorKeptWhileShown = !editor.isNull();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(editorKeptWhileShown) << "not deleted under its own key press";
    EXPECT_EQ(view->Editor(), nullptr);
    ASSERT_FALSE(editor.isNull());
    EXPECT_FALSE(editor->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull()) << "deleted once the key press is over";
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(AllEmpty());
}

// A port close while the range message shows removes the Properties tab, whose view the box's own
// loop then deletes (the tab's removal defers it), editor and all, under the editor's key press.
TEST_F(NodePropViewTest, TheViewDeletedWhileTheRangeMessageShowsIsLeftAlone)
{
    // The view is deleted from inside the box's loop. The editor, deleted with it, is gone after
    // Enter, and nothing was queued.
    Build(realPrompts);
    view->ShowNode(kNode);
    QPointer<CEditCtrl> editor = Open(kDeviceInstanceRow);
    ASSERT_NE(editor, nullptr);
    Type(editor, "253");
    ui_test::WhenModalShows answer([&](QWidget* modal) {
        // release hands the view to deleteLater, so the fixture's unique_ptr does not delete it a
        // second time.
        view.release()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(Queue().empty());
}

// The setters apply the description rule too. A degree sign, a character outside the Basic
// Multilingual Plane and U+0141 each make the whole text refused, while plain ASCII is sent with
// its read-back.
TEST_F(NodePropViewTest, ADescriptionSetterSendsOnlyPrintableASCII)
{
    view->ShowNode(kNode);
    view->SetInstallationDetails1(QStringLiteral("ABC\u00B0DEF"));
    view->SetInstallationDetails2(QStringLiteral("Ship \U0001F6A2"));
    view->SetInstallationDetails2(QStringLiteral("Helm \u0141"));
    EXPECT_TRUE(Queue().empty());
    view->SetInstallationDetails1(QStringLiteral("ABC DEF"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"details 1 'ABC DEF' to 35", "data request 9 to 35"}));
}

TEST_F(NodePropViewTest, OtherKeysKeepTheEditorAndLosingTheFocusClosesItWithoutSending)
{
    view->ShowNode(kNode);
    CEditCtrl* editor = Open(kInstallation1Row);
    // Tab keeps the editor open; a focus-out event then closes it without sending anything.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(view->Editor(), editor);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(editor, &out);
    EXPECT_EQ(view->Editor(), nullptr);
    EXPECT_TRUE(Queue().empty());
}

// Escape hides the editor without deleting it at once and drops its text. A Return sent to the
// hidden editor afterwards sends nothing and shows no prompt, even for 253.
TEST_F(NodePropViewTest, EscapeClosesTheEditorAndSendsNothing)
{
    struct Case {
        const char* name;
        int row;
        const char* typed;  // over the selected value
    };
    const Case cases[] = {
        {"a device instance typed", kDeviceInstanceRow, "7"},
        {"a system instance typed", kSystemInstanceRow, "3"},
        {"an instance above its limit", kDeviceInstanceRow, "253"},
        {"a description typed", kInstallation1Row, "Bow"},
        {"nothing typed", kInstallation2Row, ""},
    };
    view->ShowNode(kNode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = Value(c.row);
        QPointer<CEditCtrl> editor = Open(c.row);
        ASSERT_NE(editor, nullptr);
        Type(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(view->Editor(), nullptr);
        ASSERT_FALSE(editor.isNull());
        EXPECT_FALSE(editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(Queue().empty());
        EXPECT_EQ(Value(c.row), shown);
    }
    EXPECT_TRUE(prompts.AllShown().empty());
}

// Opening a second editor marks the first as closing. That editor's focus loss and Return neither
// close the new one nor send anything, and it is deleted at the next deferred-delete pass. A
// refresh of the same node keeps the editor, while showing another node closes it.
TEST_F(NodePropViewTest, OnlyOneEditorExistsAndAnOldEditorsFocusLossLeavesTheNewOneOpen)
{
    view->ShowNode(kNode);
    QPointer<CEditCtrl> first = Open(kDeviceInstanceRow);
    CEditCtrl* second = Open(kInstallation1Row);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.data(), second);
    EXPECT_TRUE(first->IsClosing());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(first, &out);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(view->Editor(), second);
    EXPECT_TRUE(Queue().empty()) << "a closing editor sends nothing";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the closed editor is deleted";

    // Choosing another node closes the editor; the refresh of the same node does not.
    uiThread.Advance(CNodePropView::kRefreshPeriodMs);
    EXPECT_EQ(view->Editor(), second);
    view->ShowNode(kGateway);
    EXPECT_EQ(view->Editor(), nullptr);
}

// At 220 pixels wide, each label cell is still as wide as its size hint and wider than its text,
// so the list scrolls sideways instead. Scrolling to the maximum moves the value column left by
// exactly that amount.
TEST_F(NodePropViewTest, EveryLabelShowsWholeAndANarrowViewScrollsSideways)
{
    view->resize(220, 600);
    QTableView& list = view->List();
    const QFontMetrics metrics(list.font());
    for (int row = 0; row < kNodePropRowCount; ++row) {
        const QModelIndex label = view->Model().index(row, 0);
        SCOPED_TRACE(label.data().toString().toStdString());
        const QRect room = list.visualRect(label);
        EXPECT_GE(room.width(), list.sizeHintForIndex(label).width());
        EXPECT_GT(room.width(), metrics.horizontalAdvance(label.data().toString()));
    }
    // Lets the layout settle, so the scroll bar's range reflects the narrow width.
    QApplication::processEvents();
    QScrollBar& sideways = *list.horizontalScrollBar();
    ASSERT_GT(sideways.maximum(), 0);
    const int left = list.visualRect(view->Model().index(0, 1)).left();
    sideways.setValue(sideways.maximum());
    EXPECT_EQ(list.visualRect(view->Model().index(0, 1)).left(), left - sideways.maximum());
}

// A double-click on column 0's divider fits the column to its texts. The expected width is that of
// N2K Certification Level plus the width of four spaces.
TEST_F(NodePropViewTest, ADoubleClickOnAHeaderDividerFitsTheColumnToItsTexts)
{
    view->ShowNode(kNode);
    view->OnHeaderDividerDblClick(0);
    const QFontMetrics metrics(view->List().font());
    const int blanks = metrics.horizontalAdvance("    ");
    EXPECT_EQ(view->List().columnWidth(0), metrics.horizontalAdvance("N2K Certification Level") + blanks);
}

}  // namespace
