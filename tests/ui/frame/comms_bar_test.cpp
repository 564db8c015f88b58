/*
 * Drives the communications bar's port and baud boxes. The fixture fills them from a port list
 * holding three ports and records each choice the bar reports through its callbacks. The tests
 * select in code, refill the list, keep an absent port, press keys and turn the wheel. They then
 * compare the boxes' item data, texts and colours with the recorded choices, which only a user's
 * action may add to.
 */
#include "ui/frame/comms_bar.h"

#include "tests/ui/support/wheel.h"
#include "ui/frame/port_combo_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ui_test::kWheelNotchDown;
using ui_test::TurnWheel;

class CommsBarTest : public ::testing::Test {
protected:
    CommsBarTest()
    {
        // Cleared first, so that whatever the list held when it was built, the box lists just
        // these three, keyed by port number.
        ports.ports.clear();
        ports.ports[3] = {"COM3", "USB Serial Port"};
        ports.ports[10] = {"COM10", "FT232"};
        ports.ports[200] = {"COM200", "Keelsight gateway simulator"};
        // The callbacks only record, so a test can tell which actions reached the owner.
        bar.m_onPortSelChange = [this](int port) { portChoices.push_back(port); };
        bar.m_onBaudSelChange = [this](int baud) { baudChoices.push_back(baud); };
        bar.m_onPortDropDown = [this] { ++dropDowns; };
        bar.FillPortList(ports);
        bar.FillBaudList(ports.baudRates);
    }

    // The item data in box order, which is each entry's port number or baud rate.
    std::vector<int> Data(const QComboBox& box) const
    {
        std::vector<int> data;
        for (int i = 0; i < box.count(); ++i)
            data.push_back(box.itemData(i).toInt());
        return data;
    }

    std::string logDirectory = "/nonexistent-keelsight-logs";
    PortList ports{logDirectory, {"/nonexistent", "/nonexistent", "/nonexistent"}};
    CCommsBar bar;
    std::vector<int> portChoices;
    std::vector<int> baudChoices;
    int dropDowns = 0;
};

TEST_F(CommsBarTest, ListsThePortsByTextAndTheRatesInOrder)
{
    // After the empty entry the ports sort by text, not by number: "COM10" and "COM200" come
    // before "COM3" because '1' < '2' < '3'.
    EXPECT_EQ(Data(*bar.m_cbPort), (std::vector<int>{0, 10, 200, 3}));
    EXPECT_EQ(bar.m_cbPort->itemText(0), QString(" - NOT SELECTED - "));
    EXPECT_EQ(bar.m_cbPort->itemText(3), QString("COM3: USB Serial Port"));
    EXPECT_EQ(bar.SelectedPort(), 0);
    EXPECT_EQ(bar.m_cbBaud->itemText(0), QString("4800"));
    EXPECT_EQ(bar.m_cbBaud->itemData(0).toInt(), 4800);
    EXPECT_EQ(bar.m_cbBaud->count(), static_cast<int>(ports.baudRates.size()));
    EXPECT_EQ(bar.SelectedBaudRate(), 4800);
    EXPECT_EQ(bar.PortColour(), ui::kPortInitial);
}

TEST_F(CommsBarTest, SelectsByItemDataAndKeepsTheSelectionForAnUnknownValue)
{
    struct Case {
        int request;
        int selected;
    };
    // An unknown request keeps the last selection: 42 after 200 stays 200, and -1 after 10 stays
    // 10.
    const Case cases[] = {{3, 3}, {200, 200}, {42, 200}, {0, 0}, {10, 10}, {-1, 10}};
    for (const Case& c : cases) {
        bar.SelectPort(c.request);
        EXPECT_EQ(bar.SelectedPort(), c.selected) << c.request;
    }
    bar.SelectBaudRate(115200);
    EXPECT_EQ(bar.SelectedBaudRate(), 115200);
    bar.SelectBaudRate(12345);
    EXPECT_EQ(bar.SelectedBaudRate(), 115200);
    EXPECT_TRUE(portChoices.empty());
    EXPECT_TRUE(baudChoices.empty());
}

TEST_F(CommsBarTest, RefillKeepsTheSelectedPortAndFallsBackToTheEmptyEntry)
{
    bar.SelectPort(200);
    ports.ports[1] = {"COM1", "Built-in"};
    bar.FillPortList(ports);
    // COM1 lands after COM10 because their texts differ first at ':' against '0', and '0' sorts
    // first.
    EXPECT_EQ(Data(*bar.m_cbPort), (std::vector<int>{0, 10, 1, 200, 3}));
    EXPECT_EQ(bar.SelectedPort(), 200);

    ports.ports.erase(200);
    bar.FillPortList(ports);
    // With its port gone, the refill falls back to the empty entry without reporting a choice.
    EXPECT_EQ(bar.SelectedPort(), 0);
    EXPECT_EQ(bar.m_cbPort->currentText(), QString(" - NOT SELECTED - "));
    EXPECT_TRUE(portChoices.empty());
}

// The port a connection keeps while it is not present: its entry stays through refills until
// the connection no longer keeps it there, and a user may choose it again.
TEST_F(CommsBarTest, AKeptPortThatIsNotPresentHasItsEntryUntilItIsNoLongerAbsent)
{
    bar.ShowAbsentPort(7);
    bar.SelectPort(7);
    // The absent port's entry is appended after the sorted entries and shows its own text while
    // selected.
    EXPECT_EQ(Data(*bar.m_cbPort), (std::vector<int>{0, 10, 200, 3, 7}));
    EXPECT_EQ(bar.m_cbPort->currentText(), QString("COM7 (not present)"));

    ports.ports[1] = {"COM1", "Built-in"};
    bar.FillPortList(ports);
    EXPECT_EQ(Data(*bar.m_cbPort), (std::vector<int>{0, 10, 1, 200, 3, 7}));
    EXPECT_EQ(bar.SelectedPort(), 7);
    EXPECT_EQ(bar.m_cbPort->currentText(), QString("COM7 (not present)"));

    bar.SelectPort(0);
    bar.show();
    bar.m_cbPort->setFocus();
    // End picks the last entry, the absent port, and because it is a key press it counts as the
    // user's choice.
    QTest::keyClick(bar.m_cbPort, Qt::Key_End);
    EXPECT_EQ(portChoices, (std::vector<int>{7}));

    // The port back in the list: its own entry, under the same number.
    ports.ports[7] = {"COM7", "FT232"};
    bar.FillPortList(ports);
    bar.ShowAbsentPort(0);
    // Listed again, port 7 has an entry sorted by its own text, in the same place, and the
    // selection stays on it after ShowAbsentPort(0).
    EXPECT_EQ(Data(*bar.m_cbPort), (std::vector<int>{0, 10, 1, 200, 3, 7}));
    EXPECT_EQ(bar.SelectedPort(), 7);
    EXPECT_EQ(bar.m_cbPort->currentText(), QString("COM7: FT232"));

    bar.ShowAbsentPort(200);
    // Keeping a port that is still listed gives the entry found for 200 the not-present text.
    EXPECT_EQ(bar.m_cbPort->itemText(bar.m_cbPort->findData(200)), QString("COM200 (not present)"));
    EXPECT_EQ(bar.SelectedPort(), 7);
    ports.ports.erase(7);
    bar.FillPortList(ports);
    // Port 7 was selected but is now neither listed nor the kept port (200), so the refill drops
    // to the empty entry, again unreported.
    EXPECT_EQ(bar.SelectedPort(), 0) << "a port neither listed nor kept";
    EXPECT_EQ(portChoices, (std::vector<int>{7}));
}

TEST_F(CommsBarTest, OnlyAUsersChoiceReachesTheOwner)
{
    bar.show();
    bar.m_cbPort->setFocus();
    QTest::keyClick(bar.m_cbPort, Qt::Key_Down);
    QTest::keyClick(bar.m_cbPort, Qt::Key_Down);
    // Each Down press moves one entry on from the empty one: first 10, then 200.
    EXPECT_EQ(portChoices, (std::vector<int>{10, 200}));
    bar.m_cbBaud->setFocus();
    QTest::keyClick(bar.m_cbBaud, Qt::Key_Down);
    EXPECT_EQ(baudChoices, (std::vector<int>{9600}));

    bar.m_cbPort->showPopup();
    // Opening the list reports exactly one drop-down.
    EXPECT_EQ(dropDowns, 1);
    bar.m_cbPort->hidePopup();
}

TEST_F(CommsBarTest, TheWheelChoosesOnlyInABoxThatHasTheFocus)
{
    bar.show();
    bar.SelectPort(10);
    bar.SelectBaudRate(115200);
    for (QComboBox* box : {static_cast<QComboBox*>(bar.m_cbPort), bar.m_cbBaud}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Neither box has the focus yet, so the two wheel turns below must change nothing.
        ASSERT_FALSE(box->hasFocus());
        TurnWheel(*box, kWheelNotchDown);
        TurnWheel(*box, -kWheelNotchDown);
        // The policy by which the window system's wheel would first give the box the focus.
        EXPECT_NE(box->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << "the wheel gives no focus";
    }
    EXPECT_EQ(bar.SelectedPort(), 10);
    EXPECT_EQ(bar.SelectedBaudRate(), 115200);
    EXPECT_TRUE(portChoices.empty());
    EXPECT_TRUE(baudChoices.empty());

    bar.m_cbBaud->setFocus();
    bar.activateWindow();
    // A focus set in an inactive window only takes hold once the window is active, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.m_cbBaud->hasFocus(); }));
    TurnWheel(*bar.m_cbBaud, kWheelNotchDown);
    // One notch down moves a focused box one entry on: 115200 to 230400 here, and port 10 to 200
    // below.
    EXPECT_EQ(baudChoices, (std::vector<int>{230400}));
    bar.m_cbPort->setFocus();
    ASSERT_TRUE(bar.m_cbPort->hasFocus());
    TurnWheel(*bar.m_cbPort, kWheelNotchDown);
    EXPECT_EQ(portChoices, (std::vector<int>{200}));
}

TEST_F(CommsBarTest, PortColourReachesTheBoxAndItsList)
{
    for (const QColor& colour : {ui::kPortNotOpen, ui::kPortOpen, ui::kPortInUse}) {
        bar.SetPortColour(colour);
        EXPECT_EQ(bar.PortColour(), colour);
        const QImage field = bar.m_cbPort->grab().toImage();
        // x = 3 lies inside the border, in the field that carries the port colour.
        EXPECT_EQ(field.pixelColor(3, field.height() / 2), colour) << colour.name().toStdString();
        EXPECT_EQ(bar.m_cbPort->view()->palette().color(QPalette::Base), colour);
    }
}

// The box's colour says the port's state, so the focus shows as a ring inside its border, clearly
// unlike each colour, on all four sides, with the field inside it in the port colour still.
TEST_F(CommsBarTest, ThePortBoxShowsAFocusRingOnEachPortColour)
{
    const auto distance = [](const QColor& a, const QColor& b) {
        // The sum of the channel differences: 0 for equal colours, at most 765.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    for (const QColor& colour : {ui::kPortNotOpen, ui::kPortOpen, ui::kPortInUse}) {
        SCOPED_TRACE(colour.name().toStdString());
        bar.SetPortColour(colour);
        bar.m_cbBaud->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(bar.m_cbPort->hasFocus());
        // The grabs differ only in whether the focus is on the baud box or on the port box.
        const QImage without = bar.m_cbPort->grab().toImage();
        bar.m_cbPort->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(bar.m_cbPort->hasFocus());
        const QImage with = bar.m_cbPort->grab().toImage();

        const int w = with.width();
        const int h = with.height();
        const struct {
            const char* side;
            QPoint inside;
        } sides[] = {{"left", {1, h / 2}}, {"top", {w / 2, 1}}, {"right", {w - 2, h / 2}}, {"bottom", {w / 2, h - 2}}};
        for (const auto& side : sides) {
            EXPECT_EQ(without.pixelColor(side.inside), colour) << side.side << " without the focus";
            // 150 out of a possible 765 keeps the ring clearly unlike every port colour.
            EXPECT_GT(distance(with.pixelColor(side.inside), colour), 150) << side.side << " with the focus";
        }
        EXPECT_EQ(with.pixelColor(3, h / 2), colour) << "the field inside the ring";
    }
}

}  // namespace
