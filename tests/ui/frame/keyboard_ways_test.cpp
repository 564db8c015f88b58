// The main window from the keyboard alone, with the keys a user presses: every list and tree is one
// stop in the tab order; Ctrl+PgDn and Ctrl+PgUp, or Ctrl+Tab and Ctrl+Shift+Tab, bring the next or
// previous tab of the column that has the focus forward; F6 and Shift+F6 go round the two columns and
// the port box.
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_list_model.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using ui::Column;
using ui::ViewKind;

constexpr int32_t kNmea2000GatewayModel = 14;

std::string Describe(const QWidget* widget)
{
    if (widget == nullptr)
        return "no widget";
    return widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString();
}

class KeyboardWays : public ui_test::AppFixture {
protected:
    KeyboardWays()
    {
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        EXPECT_TRUE(app->InitInstance());
        Main().resize(1200, 800);
        Main().show();
        Main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CNMEAConnFrame& Frame() { return *Main().ActiveFrame(); }
    CNMEAConnDoc& Doc() { return Frame().GetDocument(); }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    // The key as the user presses it: to the widget that has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus() != nullptr ? Focus() : static_cast<QWidget*>(&Main()), key, modifiers);
    }

    // Port 7 open on an NMEA 2000 gateway, with rows in every list: three devices on the bus, three
    // messages in the list (the first decoded in Details, its sender in Properties) and two lines in
    // the log.
    void FillEveryList()
    {
        Doc().OpenPort(7);
        ui_test::Link(Doc()).m_device.m_modelId = kNmea2000GatewayModel;
        Doc().Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
        CConnection& link = ui_test::Link(Doc());
        for (uint8_t address : {10, 35, 36}) {
            sCANName name{};
            name.uniqueNumber = address;
            name.manufacturerCode = 273;
            name.industryGroup = 4;
            link.m_bus.ProcessAddressClaim(address, name);
        }
        for (uint8_t source : {35, 36, 10}) {
            N2KMsg_s message = datalist_test::Message(127250, source, {source, 1, 2, 3, 4, 5, 6, 7});
            link.m_n2kStock.OnMessage(message);
        }
        uiThread.Advance(ui::datalist::DataListModel::kPublishPeriodMs);
        for (const char* line : {"Harbour", "Quay"})
            Frame().FindView<CLogView>()->AddLine(line, "", "");
        QApplication::processEvents();
    }
};

// Tab and Shift+Tab leave a list or tree for the next or previous control and come back to it in
// one stop; the arrow keys move its highlight. Each list has rows, so that a list that moves
// through its cells at Tab keeps the focus.
TEST_F(KeyboardWays, EveryListAndTreeIsOneStopInTheTabOrderAndTheArrowsMoveItsHighlight)
{
    FillEveryList();
    struct Case {
        const char* name;
        ViewKind kind;
        std::function<QAbstractItemView*(CNMEAConnFrame&)> list;
    };
    const Case cases[] = {
        {"message list", ViewKind::Data, [](CNMEAConnFrame& f) { return &f.FindView<CDataView>()->List(); }},
        {"network list", ViewKind::Network, [](CNMEAConnFrame& f) { return &f.FindView<CNetworkView>()->List(); }},
        {"transmitted PGNs", ViewKind::HardwareConfig,
         [](CNMEAConnFrame& f) -> QAbstractItemView* { return f.FindView<CHardwareConfigView>()->m_txListCtrl; }},
        {"received PGNs", ViewKind::HardwareConfig,
         [](CNMEAConnFrame& f) -> QAbstractItemView* { return f.FindView<CHardwareConfigView>()->m_rxListCtrl; }},
        {"decode tree", ViewKind::Details, [](CNMEAConnFrame& f) { return &f.FindView<CDetailedView>()->Tree(); }},
        {"properties", ViewKind::NodeProperties,
         [](CNMEAConnFrame& f) { return &f.FindView<CNodePropView>()->List(); }},
        {"command log", ViewKind::CommandLog, [](CNMEAConnFrame& f) { return &f.FindView<CLogView>()->List(); }},
    };
    std::set<QAbstractItemView*> tabled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractItemView* list = c.list(Frame());
        tabled.insert(list);
        Frame().Pane(ui::ColumnOf(c.kind)).setCurrentWidget(Frame().FindView(c.kind));
        const QAbstractItemModel& rows = *list->model();
        ASSERT_TRUE(rows.rowCount() >= 2 || rows.hasChildren(rows.index(0, 0))) << "rows to move among";
        list->setFocus(Qt::MouseFocusReason);
        // The highlight on the first row as the user puts it there, so that the device the message
        // and network lists highlight is the one shown.
        Press(Qt::Key_Home, Qt::ControlModifier);
        ASSERT_EQ(list->currentIndex().row(), 0);
        ASSERT_EQ(Focus(), list);
        const QModelIndex highlight = list->currentIndex();

        Press(Qt::Key_Tab);
        EXPECT_NE(Focus(), list) << "Tab stays in the list";
        EXPECT_EQ(list->currentIndex(), highlight);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focus(), list) << "Shift+Tab goes to " << Describe(Focus());
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(Focus(), list) << "Shift+Tab stays in the list";
        EXPECT_EQ(list->currentIndex(), highlight);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focus(), list) << "Tab goes to " << Describe(Focus());

        Press(Qt::Key_Down);
        EXPECT_NE(list->currentIndex(), highlight) << "Down moves the highlight";
        Press(Qt::Key_Up);
        EXPECT_EQ(list->currentIndex().row(), highlight.row()) << "Up moves it back";
        EXPECT_EQ(Focus(), list);
    }

    // A list of the window that this table does not hold is a list no one has tried.
    std::set<QAbstractItemView*> lists;
    for (QAbstractItemView* list : Frame().findChildren<QAbstractItemView*>())
        if (qobject_cast<QHeaderView*>(list) == nullptr && list->window() == &Main())
            lists.insert(list);
    EXPECT_EQ(lists, tabled);
}

// Round the tabs of each column, with each key: the tab comes forward with the focus in its view,
// from a list, a tree or a Hardware Config control alike, while the other column and the message
// list's highlight stay as they were.
TEST_F(KeyboardWays, TheTabKeysBringTheNextOrPreviousTabOfTheFocusedColumnForwardWithTheFocusInItsView)
{
    FillEveryList();
    QAbstractItemView& messages = Frame().FindView<CDataView>()->List();
    messages.setFocus();
    Press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(messages.currentIndex().row(), 0);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int step;
    };
    const Key keys[] = {
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 1},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        // As the window system sends Shift+Tab.
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
    };
    for (const Column column : {Column::Left, Column::Right}) {
        CTabbedView& pane = Frame().Pane(column);
        CTabbedView& other = Frame().Pane(column == Column::Left ? Column::Right : Column::Left);
        ASSERT_EQ(pane.count(), 3);
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(key.name) + (column == Column::Left ? " on the left" : " on the right"));
            pane.setCurrentIndex(0);
            if (column == Column::Left)
                messages.setFocus();
            else
                Frame().FindView<CDetailedView>()->Tree().setFocus();
            int otherFront = other.currentIndex();
            for (int press = 1; press <= 3; ++press) {
                Press(key.key, key.modifiers);
                const int front = ((press * key.step) % 3 + 3) % 3;
                EXPECT_EQ(pane.currentIndex(), front) << "press " << press;
                QWidget* view = pane.widget(front);
                EXPECT_TRUE(view->isAncestorOf(Focus())) << "the focus in " << Describe(Focus());
                EXPECT_EQ(qobject_cast<QScrollArea*>(Focus()), nullptr) << "on a control, not on the page under it";
                // As a click on its tab does, Hardware Config brings the log forward.
                if (view == Frame().FindView(ViewKind::HardwareConfig))
                    otherFront = other.indexOf(Frame().FindView(ViewKind::CommandLog));
                EXPECT_EQ(other.currentIndex(), otherFront);
            }
        }
    }
    EXPECT_EQ(messages.currentIndex().row(), 0);

    // The keys are the column's, not the connection windows'.
    CNMEAConnFrame* first = &Frame();
    ASSERT_NE(app->OnFileNewConnection(), nullptr);
    Main().ActivateFrame(first);
    first->FindView<CDataView>()->List().setFocus();
    Press(Qt::Key_Tab, Qt::ControlModifier);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Main().ActiveFrame(), first);
    EXPECT_EQ(first->Pane(Column::Left).currentIndex(), 1);
}

// F6 goes from the left column to the right one, to the port box and back to the left; Shift+F6 the
// other way round. From the port box Tab reaches the baud box, and the arrow keys choose a port.
TEST_F(KeyboardWays, F6AndShiftF6GoRoundTheColumnsAndThePortBoxWhereTheArrowsChooseAPort)
{
    CCommsBar& bar = *Main().m_wndCommsBar;
    CTabbedView& left = Frame().Pane(Column::Left);
    CTabbedView& right = Frame().Pane(Column::Right);
    struct Step {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool(QWidget*)> reached;
    };
    const auto in = [](QWidget& place) { return [&place](QWidget* focus) { return place.isAncestorOf(focus); }; };
    const auto at = [](QWidget* place) { return [place](QWidget* focus) { return focus == place; }; };
    const Step steps[] = {
        {"F6 from the left", Qt::Key_F6, Qt::NoModifier, in(right)},
        {"F6 from the right", Qt::Key_F6, Qt::NoModifier, at(bar.m_cbPort)},
        {"Tab from the port box", Qt::Key_Tab, Qt::NoModifier, at(bar.m_cbBaud)},
        {"Shift+Tab from the baud box", Qt::Key_Backtab, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"F6 from the port box", Qt::Key_F6, Qt::NoModifier, in(left)},
        {"Shift+F6 from the left", Qt::Key_F6, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"Shift+F6 from the port box", Qt::Key_F6, Qt::ShiftModifier, in(right)},
        {"Shift+F6 from the right", Qt::Key_F6, Qt::ShiftModifier, in(left)},
        {"Shift+F6 from the left again", Qt::Key_F6, Qt::ShiftModifier, at(bar.m_cbPort)},
        {"Tab from the port box again", Qt::Key_Tab, Qt::NoModifier, at(bar.m_cbBaud)},
        {"F6 from the baud box", Qt::Key_F6, Qt::NoModifier, in(left)},
    };
    Frame().FindView<CDataView>()->List().setFocus();
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_TRUE(step.reached(Focus())) << step.keys << ": the focus in " << Describe(Focus());
    }

    Press(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(Focus(), bar.m_cbPort);
    Press(Qt::Key_Down);
    EXPECT_EQ(Doc().Port(), 7);
    EXPECT_TRUE(Doc().IsPortOpen());
}

}  // namespace
