// A connection window's lists, Details and Properties in step under the user's mouse: whichever row
// a click or a right-click puts a list's highlight on, Details shows that row's message and
// Properties that row's device, through a menu closed with Escape, an edit begun in Properties and
// a round trip through the tabs.
#include "link/commands/n2k_requests.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/datalist/data_columns.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/detail/detail_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_rows.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ui::Column;
using ui::datalist::DataListModel;

class ViewsInStep : public ui_test::AppFixture {
protected:
    ViewsInStep()
    {
        MakeApp();
        frame = new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get()));
        frame->resize(1400, 1000);
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        data = frame->FindView<CDataView>();
        network = frame->FindView<CNetworkView>();
        details = frame->FindView<CDetailedView>();
        properties = frame->FindView<CNodePropView>();
    }
    ~ViewsInStep() override { delete frame; }

    CNMEAConnDoc& Doc() { return frame->GetDocument(); }
    void Claim(uint8_t address)
    {
        sCANName name{};
        name.uniqueNumber = 1000u + address;
        name.industryGroup = 4;
        ui_test::Link(Doc()).m_bus.ProcessAddressClaim(address, name);
    }
    void Send(uint32_t pgn, uint8_t source)
    {
        N2KMsg_s message = datalist_test::Message(pgn, source, {source, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70});
        ui_test::Link(Doc()).m_n2kStock.OnMessage(message);
    }
    void ClickTab(Column column, const QString& label)
    {
        QTabBar* bar = frame->Pane(column).tabBar();
        for (int tab = 0; tab < bar->count(); ++tab)
            if (bar->tabText(tab) == label)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(frame->Pane(column).tabText(frame->Pane(column).currentIndex()), label);
    }
    static QPoint At(QTableView& list, int row, int column)
    {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        EXPECT_TRUE(list.viewport()->rect().contains(cell)) << "row " << row << " is in sight";
        return cell.center();
    }
    // A right-click as the window system delivers it (the press, the context-menu event, the
    // release), then Escape: on the menu the click brought up, else on the list.
    static void RightClickThenEscape(QTableView& list, QPoint at)
    {
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
        auto escaped = std::make_shared<bool>(false);
        QTimer::singleShot(0, &list, [escaped] {
            if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && !*escaped) {
                QTest::keyClick(popup, Qt::Key_Escape);
                *escaped = true;
            }
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &menuEvent);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
        if (!*escaped)
            QTest::keyClick(&list, Qt::Key_Escape);
        *escaped = true;
    }
    // The device the network list highlights, or -1.
    int HighlightedDevice() const
    {
        const int row = network->SelectedRow();
        return row < 0 ? -1 : network->Model().AddressAt(row);
    }
    // Properties' device, or -1 while it shows none.
    int PropertiesDevice() const { return properties->NodeShown() ? properties->NodeAddress() : -1; }
    // The senders of the commands waiting their turn.
    std::vector<std::string> QueuedEdits() const
    {
        std::vector<std::string> edits;
        for (const auto& command : frame->GetDocument().QueuedCommands())
            if (const auto* change = dynamic_cast<const CChangeInstanceRequest*>(command.get()))
                edits.push_back("instance " + std::to_string(change->m_value) + " to " +
                                std::to_string(change->m_destination));
        return edits;
    }

    CNMEAConnFrame* frame;
    CDataView* data;
    CNetworkView* network;
    CDetailedView* details;
    CNodePropView* properties;
};

// Click device 35, right-click device 80, Escape, then click a value in Properties to edit it: at
// each step the highlight and Properties name the same device, and the edit goes to it.
TEST_F(ViewsInStep, TheNetworkListsHighlightAndPropertiesNameOneDeviceAndAnEditGoesToIt)
{
    for (const uint8_t address : {uint8_t{10}, uint8_t{35}, uint8_t{80}})
        Claim(address);
    ClickTab(Column::Left, "Network View");
    QTableView& list = network->List();
    const auto rowOf = [&](uint8_t address) { return network->Model().RowOf(address); };
    CEditCtrl* editor = nullptr;
    const struct {
        const char* name;
        std::function<void()> act;
        int device;
    } steps[] = {
        {"a click on 35", [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(list, rowOf(35), 2)); }, 35},
        {"a right-click on 80 and Escape", [&] { RightClickThenEscape(list, At(list, rowOf(80), 2)); }, 80},
        {"a click on a value in Properties",
         [&] {
             QTableView& values = properties->List();
             QTest::mouseClick(values.viewport(), Qt::LeftButton, {},
                               At(values, ui::properties::kDeviceInstanceRow, 1));
             editor = properties->Editor();
             ASSERT_NE(editor, nullptr);
             ASSERT_TRUE(editor->hasFocus());
         },
         80},
        {"the edit entered",
         [&] {
             editor->selectAll();
             QTest::keyClicks(editor, "3");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         80},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(HighlightedDevice(), step.device);
        EXPECT_EQ(PropertiesDevice(), step.device);
        EXPECT_EQ(Doc().Selection().Shown().address, step.device);
    }
    EXPECT_EQ(QueuedEdits(), std::vector<std::string>{"instance 3 to 80"});
}

// Click row 3, right-click row 24 and Escape (on the interval column's menu, or on the list where
// the click brings up none), then the Network View tab and back: the data list's highlight and
// Details stay on row 24, and Properties on its sender, throughout.
TEST_F(ViewsInStep, TheDataListsHighlightAndDetailsComeBackFromATabRoundTripWhereTheUserLeftThem)
{
    // Two kinds from each of fifteen devices: the rows of a device stand together.
    for (uint8_t source = 20; source < 35; ++source) {
        Claim(source);
        Send(127250, source);
        Send(127488, source);
    }
    uiThread.Advance(DataListModel::kPublishPeriodMs);
    QTableView& list = data->List();
    const auto columnOf = [&](std::string_view header) {
        for (int column = 0; column < data->Model().columnCount(); ++column)
            if (data->Model().HeaderText(column) == header)
                return column;
        return -1;
    };
    const auto sender = [&](int row) {
        return static_cast<int>(Doc().N2KMessages().entries[static_cast<std::size_t>(data->Model().EntryAt(row))]
                                    .message.source);
    };
    for (const std::string_view header : {ui::datalist::kIntervalHeader, std::string_view("SRC")}) {
        SCOPED_TRACE(std::string(header));
        const int column = columnOf(header);
        ASSERT_GE(column, 0);
        ClickTab(Column::Left, "Data View");
        const struct {
            const char* name;
            std::function<void()> act;
            int row;
        } steps[] = {
            {"a click on row 3", [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, At(list, 3, 2)); }, 3},
            {"a right-click on row 24 and Escape", [&] { RightClickThenEscape(list, At(list, 24, column)); }, 24},
            {"the Network View tab", [&] { ClickTab(Column::Left, "Network View"); }, 24},
            {"the Data View tab again", [&] { ClickTab(Column::Left, "Data View"); }, 24},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            EXPECT_EQ(data->SelectedRow(), step.row);
            EXPECT_EQ(details->ShownStore(), DetailStore_e::N2K);
            EXPECT_EQ(details->ShownIndex(), data->Model().EntryAt(step.row));
            EXPECT_EQ(PropertiesDevice(), sender(step.row));
        }
        EXPECT_EQ(HighlightedDevice(), sender(24));
    }
}

}  // namespace
