// The keyboard's row is the highlighted row: wherever the program moves a list's highlight (the
// other list's choice, the port's opening, a highlight kept through a reopen), Up and Down go on
// from it. The keys are pressed as the user presses them, to the widget that has the focus.
#include "tests/ui/frame/keyboard_fixture.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/tabbed_view.h"
#include "ui/views/datalist/data_list_model.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/network/network_view.h"
#include "ui/views/properties/node_prop_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

namespace {

using ui::Column;
using ui::datalist::DataListModel;

class KeyboardRow : public ui_test::KeyboardFixture {
protected:
    KeyboardRow()
    {
        OpenPort();
        data = Frame().FindView<CDataView>();
        network = Frame().FindView<CNetworkView>();
        properties = Frame().FindView<CNodePropView>();
    }

    void Claim(uint8_t address)
    {
        sCANName name{};
        name.uniqueNumber = 1000u + address;
        name.industryGroup = 4;
        ui_test::Link(Doc()).m_bus.ProcessAddressClaim(address, name);
    }
    // Each device claims its address and sends that many kinds of message; the list shows them.
    void Fill(const std::vector<std::pair<uint8_t, int>>& devices)
    {
        static constexpr uint32_t kPGNs[] = {127250, 127488, 127489, 128259, 129025, 129026, 130306};
        for (const auto& [address, kinds] : devices) {
            Claim(address);
            for (int kind = 0; kind < kinds; ++kind) {
                N2KMsg_s message = datalist_test::Message(kPGNs[kind], address, {address, 1, 2, 3, 4, 5, 6, 7});
                ui_test::Link(Doc()).m_n2kStock.OnMessage(message);
            }
        }
        uiThread.Advance(DataListModel::kPublishPeriodMs);
    }
    int Sender(int row)
    {
        const int entry = data->Model().EntryAt(row);
        return entry < 0 ? -1 : Doc().N2KMessages().entries[static_cast<std::size_t>(entry)].message.source;
    }
    int FirstRowOf(int sender)
    {
        for (int row = 0; row < data->Model().rowCount(); ++row)
            if (Sender(row) == sender)
                return row;
        return -1;
    }
    static void Click(QTableView& list, int row)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(row, 1)).center());
    }
    // The device of the network list's keyboard row and of its highlight, -1 for none.
    int NetworkKeyboardDevice() const { return network->Model().AddressAt(network->List().currentIndex().row()); }
    int NetworkHighlightedDevice() const { return network->Model().AddressAt(network->SelectedRow()); }
    int PropertiesDevice() const { return properties->NodeShown() ? properties->NodeAddress() : -1; }

    CDataView* data = nullptr;
    CNetworkView* network = nullptr;
    CNodePropView* properties = nullptr;
};

// Row 7 (device 12) by the keys, the network list (its highlight and keyboard on 12), Down twice to
// device 35, back to the message list: its highlight and its keyboard on 35's first row, where Down
// goes on to 35's second.
TEST_F(KeyboardRow, TheMessageListsKeyboardRowFollowsTheDeviceChosenInTheNetworkList)
{
    Fill({{10, 4}, {12, 5}, {20, 0}, {35, 2}, {36, 1}});
    QTableView& messages = data->List();
    ASSERT_EQ(Sender(7), 12);
    ASSERT_EQ(FirstRowOf(35), 9);
    Click(messages, 0);
    for (int press = 0; press < 7; ++press)
        Press(Qt::Key_Down);
    ASSERT_EQ(messages.currentIndex().row(), 7);
    ASSERT_EQ(data->SelectedRow(), 7);

    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(Frame().Pane(Column::Left).currentWidget(), network);
    ASSERT_EQ(Focus(), &network->List());
    EXPECT_EQ(NetworkHighlightedDevice(), 12);
    EXPECT_EQ(NetworkKeyboardDevice(), 12);
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    ASSERT_EQ(NetworkHighlightedDevice(), 35);

    Press(Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(Focus(), &messages);
    EXPECT_EQ(data->SelectedRow(), 9);
    EXPECT_EQ(messages.currentIndex().row(), 9);
    Press(Qt::Key_Down);
    EXPECT_EQ(data->SelectedRow(), 10);
    EXPECT_EQ(Sender(data->SelectedRow()), 35);
    EXPECT_EQ(PropertiesDevice(), 35);
}

// Device 80 clicked in the network list, then a message from 40 in the message list: back in the
// network list its highlight and its keyboard are on 40, and Down goes to 51, as Properties does.
TEST_F(KeyboardRow, TheNetworkListsKeyboardRowFollowsTheSenderOfTheMessageChosenInTheMessageList)
{
    Fill({{12, 1}, {40, 2}, {51, 1}, {80, 1}, {105, 1}});
    Frame().Pane(Column::Left).setCurrentWidget(network);
    Click(network->List(), network->Model().RowOf(80));
    ASSERT_EQ(NetworkKeyboardDevice(), 80);
    Frame().Pane(Column::Left).setCurrentWidget(data);
    Click(data->List(), FirstRowOf(40));
    ASSERT_EQ(Doc().Selection().Shown().address, 40);

    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(Focus(), &network->List());
    EXPECT_EQ(NetworkHighlightedDevice(), 40);
    EXPECT_EQ(NetworkKeyboardDevice(), 40);
    Press(Qt::Key_Down);
    EXPECT_EQ(NetworkHighlightedDevice(), 51);
    EXPECT_EQ(PropertiesDevice(), 51);
}

// The port closes and opens again: the message list highlights its first row, or the row the user
// had highlighted once that message arrives again; either way its keyboard row is the highlighted
// one, and Down goes on to the next.
TEST_F(KeyboardRow, TheMessageListsKeyboardRowIsTheRowTheReopenedPortHighlights)
{
    const struct {
        const char* name;
        bool emptied;  // a replug: the stores are emptied and the highlighted message comes last
        int highlighted;
    } cases[] = {
        {"a rate change: the kept row again", false, 2},
        {"a replug: the first row", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::Link(Doc()).m_n2kStock.Clear();
        Fill({{10, 1}, {12, 1}, {35, 1}, {36, 1}});
        QTableView& messages = data->List();
        Click(messages, 0);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        ASSERT_EQ(data->SelectedRow(), 2);

        ui_test::Link(Doc()).m_device.m_portEvents.Closed.Fire();
        if (c.emptied)
            ui_test::Link(Doc()).m_n2kStock.Clear();
        // The list shows rows again; the highlighted message (from 35) comes last.
        Fill({{10, 1}, {12, 1}, {36, 1}});
        if (!c.emptied)
            Fill({{35, 1}});
        ASSERT_EQ(data->SelectedRow(), c.highlighted);
        EXPECT_EQ(messages.currentIndex().row(), c.highlighted);
        Press(Qt::Key_Down);
        EXPECT_EQ(data->SelectedRow(), c.highlighted + 1);
    }
}

}  // namespace
